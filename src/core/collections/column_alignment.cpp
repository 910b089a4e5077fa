/*
 * Derives the column alignment dialog's suggestions, saved map, header list and button states from
 * plain values, keeping no state between calls. Suggestions match normalised headers against each
 * MlField's aliases. An entry counts as mapped only while its header is present and not blank, the
 * test that hasHeaderFor, cleanMap and hasCustomerName share.
 */
#include "core/collections/column_alignment.h"

#include "core/collections/ml_field.h"
#include "core/collections/text_trim.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace virav {
namespace {

const QString kCustomerNameKey = QStringLiteral("customerName");

bool hasHeaderFor(const ColumnMapInput& map, const QString& key)
{
    const auto found = map.find(key);
    // A key missing from the map, a key held as none, and a key with a blank header all count as
    // unmapped.
    return found != map.end() && found->second && !isBlankText(*found->second);
}

}  // namespace

QString ColumnAlignment::normalise(QStringView text)
{
    const QString lower = text.toString().toLower();
    QString result;
    result.reserve(lower.size());
    for (const QChar c : lower) {
        // Only ASCII letters and digits survive, so non-ASCII letters are dropped: "Nº Cuenta"
        // gives "ncuenta".
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            result.append(c);
    }
    return result;
}

ColumnMapInput ColumnAlignment::autoSuggest(const QStringList& headers, ColumnMapInput map)
{
    QHash<QString, QString> index;
    for (const QString& header : headers)
        index.insert(normalise(header), header);  // a later header that normalises alike wins
    for (const MlField& field : MlField::all()) {
        // Fields are visited in MlField::all() order, and nothing stops two fields from mapping to
        // the same header.
        if (hasHeaderFor(map, field.key))
            continue;
        for (const QString& alias : field.aliases) {
            const auto found = index.constFind(normalise(alias));
            if (found != index.cend()) {
                map[field.key] = *found;
                break;
            }
        }
    }
    return map;
}

ColumnMapInput ColumnAlignment::cleanMap(const ColumnMapInput& map)
{
    ColumnMapInput clean;
    for (const auto& [key, header] : map) {
        if (header && !isBlankText(*header))
            clean.emplace(key, header);
    }
    return clean;
}

QStringList ColumnAlignment::distinctHeaders(const QStringList& headers)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& header : headers) {
        if (!seen.contains(header)) {
            seen.insert(header);
            distinct << header;
        }
    }
    return distinct;
}

QString ColumnAlignment::columnsLine(const QStringList& headers, const ColumnMapInput& map)
{
    return QCoreApplication::translate("ColumnMapDialog", "%1 columns \u00B7 %2 mapped")
        .arg(headers.size())
        .arg(cleanMap(map).size());
}

bool ColumnAlignment::hasCustomerName(const ColumnMapInput& map)
{
    return hasHeaderFor(map, kCustomerNameKey);
}

ColumnMapPrimaryAction ColumnAlignment::primaryAction(const State& state)
{
    // Re-applying is offered only when accounts were scanned and no file is picked. Picking a file
    // switches the button to Save & Import even when accounts were scanned.
    if (state.scannedAccounts > 0 && !state.filePicked) {
        return {ColumnMapPrimaryAction::Kind::ApplyToExisting,
                state.busy
                    ? QCoreApplication::translate("ColumnMapDialog", "Applying\u2026")
                    : QCoreApplication::translate("ColumnMapDialog", "Apply to %1 existing").arg(state.scannedAccounts),
                !state.busy && !state.headersEmpty};
    }
    // Importing also needs a picked file and a mapped customer name. Without the customer name the
    // button reads Save & Import but stays disabled.
    return {ColumnMapPrimaryAction::Kind::SaveAndImport,
            state.busy ? QCoreApplication::translate("ColumnMapDialog", "Saving\u2026")
                       : QCoreApplication::translate("ColumnMapDialog", "Save & Import"),
            !state.busy && !state.headersEmpty && state.filePicked && state.customerNameMapped};
}

QString ColumnAlignment::applyConfirmation(qint64 accounts)
{
    return QCoreApplication::translate(
               "ColumnMapDialog",
               "Re-derive %1 account(s) from their masterlist rows? Every mapped field is read again from the "
               "imported file's data, and the balances of these %1 account(s) are reset to it. Payments recorded "
               "since the import are not subtracted again.")
        .arg(accounts);
}

QString ColumnAlignment::appliedMessage(qint64 accounts)
{
    return QCoreApplication::translate("ColumnMapDialog", "Applied mapping to %1 account(s).").arg(accounts);
}

}  // namespace virav
