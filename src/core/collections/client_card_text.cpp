/*
 * Computes the client card's texts and manager choices from Client and User records, as static
 * functions with no shared state. The target reading returns a value, a message or neither, never
 * both.
 */
#include "core/collections/client_card_text.h"

#include "core/access/app_role.h"
#include "core/collections/collections_capabilities.h"
#include "core/collections/text_trim.h"

#include <QCoreApplication>

#include <algorithm>

namespace virav {
namespace {

// The first character as a person sees it: a surrogate pair stays whole.
QString clientCardFirstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Takes two UTF-16 units only when they form a surrogate pair, so an emoji avatar is not cut
    // to a lone high surrogate. Any other first unit, a lone surrogate included, gives one unit.
    const qsizetype length = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    return text.left(length).toUpper();
}

}  // namespace

QString ClientCardText::avatarText(const Client& client)
{
    // A code that trims to empty counts as no code, so a blank code falls back to the name.
    const QString code = client.code ? trimText(*client.code) : QString();
    return clientCardFirstCharacter(code.isEmpty() ? trimText(client.name) : code);
}

QString ClientCardText::detailLine(const Client& client, qint64 accounts)
{
    QString line = accounts == 1 ? QCoreApplication::translate("ClientCard", "%1 account").arg(accounts)
                                 : QCoreApplication::translate("ClientCard", "%1 accounts").arg(accounts);
    if (client.targetLeads)
        line += QCoreApplication::translate("ClientCard", "  \u00B7  target %1").arg(*client.targetLeads);
    if (client.notes && !isBlankText(*client.notes))
        line += QStringLiteral("  \u00B7  ") + *client.notes;
    return line;
}

QString ClientCardText::toggleTooltip(const Client& client)
{
    return client.isActive ? QCoreApplication::translate("ClientCard", "Deactivate")
                           : QCoreApplication::translate("ClientCard", "Activate");
}

bool ClientCardText::showsClientTools(const std::optional<User>& user)
{
    return CollectionsCapabilities::canManageData(user);
}

bool ClientCardText::isAssignableManager(const User& user)
{
    // Compares the raw role text exactly rather than going through app_role, so a differently
    // cased role such as "Admin" is not listed.
    return user.role == QLatin1String("admin") || user.role == QLatin1String("manager") ||
           user.role == QLatin1String("supervisor");
}

std::vector<User> ClientCardText::assignableManagers(const std::vector<User>& staff)
{
    std::vector<User> eligible;
    for (const User& user : staff) {
        if (isAssignableManager(user))
            eligible.push_back(user);
    }
    return eligible;
}

ClientTargetReading ClientTargetReading::read(QStringView text)
{
    QString digits = trimText(text);
    // Commas are removed anywhere, not only between thousands, so "1,0,0" reads as 100.
    digits.remove(u',');
    if (digits.isEmpty())
        return {};
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Requiring every character to be a digit refuses input that toLongLong would accept, such as
    // "+5". A number past the qint64 range fails toLongLong and gets the same message.
    const bool plainDigits = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); });
    if (!ok || !plainDigits || value < 0)
        return {std::nullopt,
                QCoreApplication::translate("ClientForm", "Enter the target as a whole number, such as 10000.")};
    return {value, std::nullopt};
}

}  // namespace virav
