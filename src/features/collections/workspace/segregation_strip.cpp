/*
 * Shows today's six contact counts as coloured pills in a wrapping flow layout. showCounts first
 * removes the old pills and the accessible name, so an empty optional leaves the strip blank.
 * Otherwise it adds one Pill per count in a fixed order, each with its own colour, and names the
 * widget from texts(), which reads the pill texts back from the layout in order.
 */
#include "features/collections/workspace/segregation_strip.h"

#include "core/theme/app_theme.h"
#include "features/common/flow_layout.h"
#include "features/common/pill.h"

#include <QLocale>

namespace virav {

SegregationStrip::SegregationStrip(QWidget* parent) : QWidget(parent), layout_(new FlowLayout(this, 6, 4))
{
    setObjectName(QStringLiteral("SegregationStrip"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SegregationStrip::showCounts(const std::optional<TodaySegregation>& counts)
{
    layout_->clear();
    setAccessibleName(QString());
    if (!counts)
        return;
    const AppTheme theme = AppTheme::light();
    const std::pair<const char*, std::pair<qint64, quint32>> pills[] = {
        {"Today", {counts->contacts, theme.hintInk}},    {"Conn", {counts->connected, theme.success}},
        {"Unconn", {counts->unconnected, theme.danger}}, {"RPC", {counts->rpc, theme.primary}},
        {"TPC", {counts->tpc, theme.secondary}},         {"PTP", {counts->ptp, theme.deepPurple}},
    };
    for (const auto& [label, value] : pills) {
        // Label and count are joined with a space, e.g. "Conn" and 8 give "Conn 8".
        const QString text = QStringLiteral("%1 %2").arg(QLatin1String(label)).arg(value.first);
        auto* pill = new Pill(text, value.second, theme.smallBold, this, 10);
        pill->setObjectName(QStringLiteral("segregation_") + QLatin1String(label));
        layout_->addWidget(pill);
    }
    // Example accessible name: "Today 12, Conn 8, …".
    setAccessibleName(texts().join(QStringLiteral(", ")));
}

QStringList SegregationStrip::texts() const
{
    QStringList result;
    for (int i = 0; i < layout_->count(); ++i) {
        if (const auto* pill = qobject_cast<const Pill*>(layout_->itemAt(i)->widget()))
            result << pill->text();
    }
    return result;
}

}  // namespace virav
