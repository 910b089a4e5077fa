/*
 * Shows an account's aging on the DPD tab: three stat boxes for aging days, bucket and
 * outstanding, one AgingBar per bucket from current due through 180 days, and lines for past due,
 * minimum due, credit limit, grand total and payment due date. The constructor builds every widget
 * once; setAccount rewrites all texts and gives each bar its amount and a fill from fills, scaled
 * so the largest bucket fills its track. AgingBar paints its own label, track, fill and amount.
 */
#include "features/collections/account/dpd_tab.h"

#include "core/collections/dpd.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/account_display.h"
#include "features/common/form_fields.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace virav {
namespace {

constexpr int kBarHeight = 12;
constexpr int kBucketLabelWidth = 80;
constexpr int kAmountWidth = 130;
constexpr int kRowGap = 12;

struct BarLook {
    // label is the bar's caption; color points at a member of AppTheme, read from the light theme
    // when the bar is created.
    const char* label;
    quint32 AppTheme::*color;
};

// The tab's own colours: gold for 30 and 60, amber for 90, red from 120 on.
constexpr std::array<BarLook, DpdTab::kBuckets> kBars{{
    {"Current", &AppTheme::success},
    {"30 DPD", &AppTheme::secondary},
    {"60 DPD", &AppTheme::secondary},
    {"90 DPD", &AppTheme::warning},
    {"120 DPD", &AppTheme::danger},
    {"150 DPD", &AppTheme::danger},
    {"180 DPD", &AppTheme::danger},
}};

}  // namespace

AgingBar::AgingBar(const QString& label, quint32 color, QWidget* parent) : QWidget(parent), label_(label), color_(color)
{
    setFont(themeFont(AppTheme::light().label));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sets the amount text and accessible name before any account arrives; a zero fill draws no
    // coloured bar.
    setAmount(0, 0);
}

void AgingBar::setAmount(qint64 cents, double fill)
{
    amount_ = Money::format(cents);
    fill_ = fill;
    // The accessible name joins label and formatted amount, so each bar is read as one item.
    setAccessibleName(label_ + QStringLiteral(" ") + amount_);
    update();
}

QSize AgingBar::sizeHint() const
{
    // Room for the label and amount columns plus 200 pixels of track; height is the taller of a
    // text line and the bar, plus 4.
    return {kBucketLabelWidth + kAmountWidth + 200, std::max(QFontMetrics(font()).height(), kBarHeight) + 4};
}

void AgingBar::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::light();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgba(theme.ink));
    // The label takes the first 80 pixels and the amount the last 130, right aligned; the track
    // lies between, ending kRowGap short of the amount.
    painter.drawText(QRect(0, 0, kBucketLabelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
    painter.drawText(QRect(width() - kAmountWidth, 0, kAmountWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                     amount_);
    const QRectF track(kBucketLabelWidth, (height() - kBarHeight) / 2.0,
                       width() - kBucketLabelWidth - kAmountWidth - kRowGap, kBarHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(theme.divider));
    painter.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    if (fill_ > 0) {
        painter.setBrush(QColor::fromRgba(color_));
        QRectF bar = track;
        // A fill above zero is drawn at least kBarHeight wide, so a tiny bucket still shows as a
        // round dot: on a 300 pixel track a fill of 0.01 gives 3 pixels, widened to 12.
        bar.setWidth(std::max(track.width() * fill_, double(kBarHeight)));
        painter.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
    }
}

DpdTab::DpdTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DpdTab"));
    const AppTheme theme = AppTheme::light();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(kRowGap);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(kRowGap);
    aging_ = stat(tr("Aging"), QStringLiteral("agingStat"), stats);
    bucket_ = stat(tr("Bucket"), QStringLiteral("bucketStat"), stats);
    outstanding_ = stat(tr("Outstanding"), QStringLiteral("outstandingStat"), stats);
    column->addLayout(stats);

    column->addWidget(sectionHeading(tr("Aging breakdown")));
    for (size_t i = 0; i < kBars.size(); ++i) {
        // theme.*color reads the colour member named in kBars from the light theme.
        bars_[i] = new AgingBar(QString::fromLatin1(kBars[i].label), theme.*(kBars[i].color));
        bars_[i]->setObjectName(QStringLiteral("bar%1").arg(i));
        column->addWidget(bars_[i]);
    }
    column->addWidget(divider());
    pastDue_ = line(tr("Past Due"), QStringLiteral("pastDue"), column);
    minDue_ = line(tr("Minimum Due"), QStringLiteral("minimumDue"), column);
    creditLimit_ = line(tr("Credit Limit"), QStringLiteral("creditLimit"), column);
    grandTotal_ = line(tr("Grand Total"), QStringLiteral("grandTotal"), column);
    dueDate_ = line(tr("Payment Due Date"), QStringLiteral("paymentDueDate"), column);
    // Keeps the due date's whole row, the value's parent made by line, so setAccount can hide
    // caption and value together.
    dueDateRow_ = dueDate_->parentWidget();
    column->addStretch();

    // content goes into the scroll area after all its children are built.
    fillWithScrollingColumn(this, content);
}

QLabel* DpdTab::stat(const QString& caption, const QString& name, QLayout* row)
{
    auto* box = new QFrame;
    box->setObjectName(name + QStringLiteral("Box"));
    setSurface(*box, Surface::StatBox);
    auto* value = styledLabel(QString(), TextRole::HeadingStrong, TextTone::Primary, box);
    value->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    setLayoutMargins(*layout, Space::Medium, Space::Regular);
    setLayoutSpacing(*layout, Space::Hairline);
    layout->addWidget(styledLabel(caption, TextRole::Caption, TextTone::Hint, box));
    layout->addWidget(value);
    row->addWidget(box);
    return value;
}

QLabel* DpdTab::line(const QString& label, const QString& name, QVBoxLayout* column)
{
    const AppTheme theme = AppTheme::light();
    auto* row = new QWidget;
    auto* value = styledLabel(QString(), TextRole::BodyStrong, row);
    value->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(styledLabel(label, TextRole::Body, TextTone::Hint, row));
    layout->addStretch();
    layout->addWidget(value);
    column->addWidget(row);
    return value;
}

std::array<double, DpdTab::kBuckets> DpdTab::fills(const std::array<qint64, kBuckets>& amounts)
{
    // At least 1, so an account whose buckets are all zero or negative divides by 1 and every fill
    // is 0.
    const qint64 divisor = std::max<qint64>(1, *std::max_element(amounts.begin(), amounts.end()));
    std::array<double, kBuckets> result{};
    for (size_t i = 0; i < amounts.size(); ++i)
        result[i] = std::clamp(double(amounts[i]) / double(divisor), 0.0, 1.0);
    return result;
}

std::array<qint64, DpdTab::kBuckets> DpdTab::bucketAmounts(const CollectionAccount& account)
{
    // Current due first, then the six older buckets, in the same order as kBars.
    return {account.currDueCents, account.due30Cents,  account.due60Cents, account.due90Cents,
            account.due120Cents,  account.due150Cents, account.due180Cents};
}

void DpdTab::setAccount(const CollectionAccount& account)
{
    aging_->setText(tr("%1 days").arg(account.agingDays));
    bucket_->setText(Dpd::label(account.dpdBucket));
    outstanding_->setText(Money::format(account.outstandingCents));
    const auto amounts = bucketAmounts(account);
    const auto filled = fills(amounts);
    for (size_t i = 0; i < bars_.size(); ++i)
        bars_[i]->setAmount(amounts[i], filled[i]);
    pastDue_->setText(Money::format(account.pastDueCents));
    minDue_->setText(Money::format(account.minDueCents));
    creditLimit_->setText(Money::format(account.creditLimitCents));
    grandTotal_->setText(Money::format(account.grandTotalCents));
    // The due date row is hidden when the account has none; the text is set either way.
    dueDateRow_->setVisible(account.paymentDueDate.has_value());
    dueDate_->setText(shortDate(account.paymentDueDate));
}

}  // namespace virav
