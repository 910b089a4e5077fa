/*
 * Builds a card with one grid row per aging bucket (a label, a fill bar and an amount), made once
 * from the labels of an empty set of buckets and refreshed in place by showAging. The bars, the
 * amounts and values_ stay in step by row index, so showAging relies on the constructor having
 * made one bar and one amount per label. Each refresh also rewrites the accessible texts of the
 * bars and of the card from the same figures.
 */
#include "features/dashboard/aging_card.h"

#include "core/money/money.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/dashboard/dashboard_look.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace virav {
namespace {

constexpr int kAgingBarHeight = 10;
constexpr int kAgingLabelWidth = 56;

// A horizontal bar on a light track, filled from the left to a fraction.
class AgingFillBar : public QWidget {
public:
    AgingFillBar(quint32 color, QWidget* parent) : QWidget(parent), color_(color)
    {
        setFixedHeight(kAgingBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setFraction(double fraction)
    {
        // Out-of-range shares are clamped so the fill never runs past the track or backwards: 1.4
        // draws a full bar and -0.2 draws only the track.
        fraction_ = std::clamp(fraction, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Half the height as the radius gives both the track and the fill fully round ends.
        const qreal radius = height() / 2.0;
        painter.setBrush(QColor::fromRgba(AppTheme::light().background));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        if (fraction_ <= 0)
            return;
        painter.setBrush(QColor::fromRgba(color_));
        // The fill is never narrower than it is high, so a tiny share still shows as a round dot:
        // at 10 high and 300 wide, a fraction of 0.01 gives 3 pixels but is drawn 10 wide.
        painter.drawRoundedRect(QRectF(0, 0, std::max(height() * 1.0, width() * fraction_), height()), radius, radius);
    }

private:
    quint32 color_;
    double fraction_ = 0;
};

}  // namespace

AgingCard::AgingCard(QWidget* parent) : QWidget(parent)
{
    const AppTheme& theme = AppTheme::light();
    const TitledCard card = titledCard(tr("Aging (Days Past Due)"), QStringLiteral("agingCard"), this);
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    outer->addWidget(card.card);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(space(Space::Medium));
    grid->setVerticalSpacing(space(Space::Medium));
    // Only the bar column stretches; the label and amount columns keep their own widths.
    grid->setColumnStretch(1, 1);
    card.content->addLayout(grid);
    card.content->addStretch(1);

    // Row colours in bucket order, from success to danger; row n takes colors[n].
    const quint32 colors[] = {theme.success, theme.secondary, theme.warning, theme.deepOrange, theme.danger};
    // Built from empty buckets only to get the labels, which fix how many rows the card has.
    values_ = ChartValues::aging({});
    for (int row = 0; row < values_.labels.size(); ++row) {
        QLabel* label = styledLabel(values_.labels[row], TextRole::Body, card.card);
        label->setMinimumWidth(kAgingLabelWidth);
        grid->addWidget(label, row, 0);
        auto* bar = new AgingFillBar(colors[row], card.card);
        bar->setAccessibleName(values_.labels[row]);
        grid->addWidget(bar, row, 1);
        bars_.push_back(bar);
        // Each amount reads zero until the first showAging.
        QLabel* amount = styledLabel(Money::format(0), TextRole::BodyStrong, card.card);
        amount->setObjectName(QStringLiteral("agingAmount%1").arg(row));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(amount, row, 2);
        amounts_.push_back(amount);
    }
}

void AgingCard::showAging(const AgingBuckets& aging)
{
    values_ = ChartValues::aging(aging);
    QStringList figures;
    // Walks the bars the constructor made; the new values_ is read at the same row index.
    for (std::size_t row = 0; row < bars_.size(); ++row) {
        static_cast<AgingFillBar*>(bars_[row])->setFraction(values_.fraction(row));
        const QString amount = Money::format(values_.values[row]);
        amounts_[row]->setText(amount);
        bars_[row]->setAccessibleDescription(amount);
        figures << values_.labels[int(row)] + QStringLiteral(": ") + amount;
    }
    // The card as a whole reads as "label: amount" pairs joined by semicolons.
    setAccessibleDescription(figures.join(QStringLiteral("; ")));
}

QString AgingCard::amountText(int row) const
{
    // at() throws for a row outside the rows the constructor made.
    return amounts_.at(std::size_t(row))->text();
}

}  // namespace virav
