/*
 * Shows a cash-position card: a heading with an Add button, a stack of entry lines that can be
 * rebuilt, a divider and a captioned total. setLines clears the stack and builds one row per
 * entry; each row's delete button emits deleteRequested with that entry's index, and Add emits
 * addRequested, leaving the owner to act on both. FundsCard and LiabilitiesCard turn a
 * CashFlowReport's fund accounts or liabilities into lines in report order and pass the report's
 * own total.
 */
#include "features/finance/cash_position_cards.h"

#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/common/elided_label.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {

// lines_ is made without a parent and gets one when it is added to the card's layout below. total_
// is parented to the card at once.
CashPositionCard::CashPositionCard(const QString& title, const QString& totalCaption, TextTone tone, QWidget* parent)
    : QFrame(parent),
      totalCaption_(totalCaption),
      tone_(tone),
      lines_(new QVBoxLayout),
      total_(styledLabel(QString(), TextRole::BodyStrong, tone, this))
{
    setProperty(AppTheme::kCardProperty, true);
    auto* heading = styledLabel(title, TextRole::SectionHeading, this);
    // The button only emits addRequested; what it opens is up to the owner.
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("addButton"));
    add->setAccessibleName(tr("Add to %1").arg(title));
    add->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    add->setProperty(AppTheme::kCompactButtonProperty, true);
    add->setIcon(lineIcon(LineIcon::Add, QColor::fromRgba(AppTheme::light().primary), 16));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(heading, 1);
    titleRow->addWidget(add);
    total_->setObjectName(QStringLiteral("totalLabel"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLayoutSpacing(*lines_, Space::Tight);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::XLarge, Space::Large);
    setLayoutSpacing(*layout, Space::Small);
    layout->addLayout(titleRow);
    // Entry lines sit between the title row and the divider, whatever setLines puts there.
    layout->addLayout(lines_);
    layout->addWidget(divider(this));
    layout->addWidget(total_);
    connect(add, &QPushButton::clicked, this, &CashPositionCard::addRequested);
}

void CashPositionCard::setLines(const std::vector<Line>& lines, qint64 totalCents)
{
    // Old lines are removed before new ones are built. Using deleteLater rather than delete lets
    // the owner rebuild from within a line's own delete click without destroying that button while
    // its signal is still running.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppTheme& theme = AppTheme::light();
    // at is the entry's index in lines, so deleteRequested(at) points back into the same vector
    // the owner passed. For example, the third fund's button emits 2.
    for (int at = 0; at < int(lines.size()); ++at) {
        const Line& entry = lines[size_t(at)];
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("positionLine"));
        auto* texts = new QVBoxLayout;
        setLayoutSpacing(*texts, Space::None);
        auto* title = styledLabel(entry.title, TextRole::Body, line);
        title->setWordWrap(true);
        texts->addWidget(title);
        // Without a detail, only the title shows.
        if (entry.detail) {
            // A group name of any length stays on one line: cut to the card, whole in its tooltip.
            auto* detail = new ElidedLabel(line);
            setTextRole(*detail, TextRole::Caption);
            setTextTone(*detail, TextTone::Hint);
            detail->setFullText(*entry.detail);
            detail->setToolTip(plainToolTip(*entry.detail));
            texts->addWidget(detail);
        }
        // Amounts take the card's tone, as the total does.
        auto* amount = styledLabel(Money::format(entry.amountCents), TextRole::BodyStrong, tone_, line);
        amount->setObjectName(QStringLiteral("lineAmount"));
        auto* remove = iconButton(LineIcon::Delete, tr("Delete %1").arg(entry.title), theme.danger, 18, line);
        remove->setObjectName(QStringLiteral("deleteLine"));
        auto* layout = new QHBoxLayout(line);
        setLayoutMargins(*layout, Space::None);
        layout->addLayout(texts, 1);
        layout->addWidget(amount);
        layout->addWidget(remove);
        lines_->addWidget(line);
        connect(remove, &QToolButton::clicked, this, [this, at] { emit deleteRequested(at); });
    }
    // The total is the caller's figure, not a sum of the lines; the caption is joined directly
    // before it.
    total_->setText(totalCaption_ + Money::format(totalCents));
}

QString CashPositionCard::totalText() const
{
    // The text returned includes the caption as well as the amount.
    return total_->text();
}

FundsCard::FundsCard(QWidget* parent)
    : CashPositionCard(tr("Actual Fund"), tr("Total Fund:  "), TextTone::Primary, parent)
{
    setObjectName(QStringLiteral("FundsCard"));
}

// Each fund's location becomes the line title and its comment the optional detail.
void FundsCard::showReport(const CashFlowReport& report)
{
    std::vector<Line> lines;
    for (const FundAccount& fund : report.funds)
        lines.push_back({fund.location, fund.comment, fund.amountCents});
    // report.fundsCents is shown as the total.
    setLines(lines, report.fundsCents);
}

LiabilitiesCard::LiabilitiesCard(QWidget* parent)
    : CashPositionCard(tr("Year-to-Date Debt / Liabilities"), tr("Total Debt:  "), TextTone::Danger, parent)
{
    setObjectName(QStringLiteral("LiabilitiesCard"));
}

// Each liability's label becomes the title and its group name the detail, shown on one elided
// line.
void LiabilitiesCard::showReport(const CashFlowReport& report)
{
    std::vector<Line> lines;
    for (const Liability& liability : report.liabilities)
        lines.push_back({liability.label, liability.groupName, liability.amountCents});
    setLines(lines, report.liabilitiesCents);
}

}  // namespace virav
