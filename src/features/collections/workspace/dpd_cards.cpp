/*
 * Draws the DPD bucket cards and keeps a sideways row of them in step with the latest summaries.
 * DpdCard stores one DpdSummary and a selected flag, sizes itself from the widest of its three
 * texts, and paints label, count and balance itself. DpdCardsRow reuses its cards across calls to
 * showSummaries, adding or deleting only the difference and handing each card its summary again.
 * It places new cards in the Tab order where the row sits, and re-emits a card's click as
 * bucketClicked with that card's current bucket.
 */
#include "features/collections/workspace/dpd_cards.h"

#include "core/collections/dpd.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/account_display.h"
#include "features/common/pill.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>

namespace virav {
namespace {

// The width a card asks for when its figures fit; wider figures widen it, as sizeHint computes.
constexpr int kCardWidth = 150;
constexpr int kCardPadding = 12;

}  // namespace

DpdCard::DpdCard(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("DpdCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    // A button's hint is its least width; a card may narrow to its figures.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DpdCard::setSummary(const DpdSummary& summary, bool selected)
{
    // Every page change hands the cards their figures again; a card whose figures stand is not redrawn.
    if (shown_ && summary == summary_ && selected == selected_)
        return;
    // shown_ makes the first call take effect even when the summary equals the default-constructed
    // one.
    shown_ = true;
    summary_ = summary;
    selected_ = selected;
    setObjectName(QStringLiteral("dpdCard_") + summary.bucket);
    const QString label = Dpd::label(summary.bucket);
    setText(label);
    setAccessibleName(QStringLiteral("%1, %2 accounts, %3")
                          .arg(label, QLocale().toString(summary.count), Money::format(summary.balanceCents)));
    setAccessibleDescription(selected ? tr("Selected filter") : QString());
    // The width hint depends on the figures, so the layout is told to ask for it again.
    updateGeometry();
    update();
}

int DpdCard::contentWidth() const
{
    const AppTheme theme = AppTheme::light();
    const QFontMetrics figure(themeFont(theme.figure));
    const QFontMetrics caption(themeFont(theme.caption));
    // The widest of count, balance and label, each in its own font, plus padding on both sides: a
    // widest text of 100 pixels gives 124, so sizeHint stays at 150, while 140 gives 164 and the
    // card grows to that.
    const int width = std::max({figure.horizontalAdvance(QLocale().toString(summary_.count)),
                                caption.horizontalAdvance(Money::format(summary_.balanceCents)),
                                QFontMetrics(themeFont(theme.cardLabel)).horizontalAdvance(text())});
    return width + 2 * kCardPadding;
}

QSize DpdCard::sizeHint() const
{
    return {std::max(kCardWidth, contentWidth()), kHeight};
}

QSize DpdCard::minimumSizeHint() const
{
    return {contentWidth(), kHeight};
}

void DpdCard::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::light();
    const QColor accent = QColor::fromRgba(dpdColor(summary_.bucket, theme));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the box is inset by half the border to keep the whole
    // stroke inside the widget.
    const qreal border = selected_ ? 2 : 1;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(selected_ ? accent : QColor::fromRgba(theme.divider), border));
    painter.setBrush(selected_ ? QColor::fromRgba(AppTheme::tint(accent.rgba(), 14)) : QColor::fromRgba(theme.surface));
    painter.drawRoundedRect(box, theme.cardRadius, theme.cardRadius);
    // Focus shows as a dashed ring 3 pixels inside the border, its radius reduced by the same 3 so
    // the corners stay parallel.
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(theme.secondary), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), theme.cardRadius - 3, theme.cardRadius - 3);
    }

    // The text area keeps the full padding at the sides and 2 pixels less at the top and bottom.
    const QRect inner = rect().adjusted(kCardPadding, kCardPadding - 2, -kCardPadding, -kCardPadding + 2);
    const QFont labelFont = themeFont(theme.cardLabel);
    const QFont figureFont = themeFont(theme.figure);
    const QFont captionFont = themeFont(theme.caption);
    const int labelHeight = QFontMetrics(labelFont).height();
    const int figureHeight = QFontMetrics(figureFont).height();
    painter.setFont(labelFont);
    painter.setPen(accent);
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    painter.setFont(figureFont);
    painter.setPen(QColor::fromRgba(theme.ink));
    painter.drawText(QRect(inner.left(), inner.top() + labelHeight, inner.width(), figureHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QLocale().toString(summary_.count));
    painter.setFont(captionFont);
    painter.setPen(QColor::fromRgba(theme.hintInk));
    painter.drawText(QRect(inner.left(), inner.top() + labelHeight + figureHeight, inner.width(),
                           inner.height() - labelHeight - figureHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, Money::format(summary_.balanceCents));
}

// The strip is made inside the viewport it stays in: moved there once made, it would be styled
// twice.
DpdCardsRow::DpdCardsRow(QWidget* parent)
    : QScrollArea(parent),
      strip_(new QWidget(viewport())),
      layout_(new QHBoxLayout(strip_))
{
    setObjectName(QStringLiteral("dpdCards"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFixedHeight(DpdCard::kHeight + 14);  // room for the sideways scroll bar
    setLayoutMargins(*layout_, Space::None);
    setLayoutSpacing(*layout_, Space::Regular);
    // The stretch stays last; cards are inserted before it at their own index, so they pack to the
    // left.
    layout_->addStretch();
    strip_->setAutoFillBackground(false);
    setWidget(strip_);
    viewport()->setAutoFillBackground(false);
    // The cards are the Tab stops; the row around them would be one that shows nothing. A focused
    // card is still scrolled into view.
    setFocusPolicy(Qt::NoFocus);
}

QWidget* DpdCardsRow::controlBefore() const
{
    // Walks backwards from the row, skipping the row's own cards, until a widget that takes Tab
    // focus appears; coming back round to the row ends the walk with nullptr.
    for (QWidget* each = previousInFocusChain(); each && each != this; each = each->previousInFocusChain()) {
        if ((each->focusPolicy() & Qt::TabFocus) && !isAncestorOf(each))
            return each;
    }
    return nullptr;
}

void DpdCardsRow::showSummaries(const std::optional<std::vector<DpdSummary>>& summaries,
                                const std::optional<QString>& selectedBucket)
{
    // No summaries means no cards; the fixed height keeps the empty band.
    const size_t wanted = summaries ? summaries->size() : 0;
    // Extra cards are deleted from the end, so the remaining cards keep their places and their Tab
    // order.
    while (cards_.size() > wanted) {
        delete cards_.back();
        cards_.pop_back();
    }
    while (cards_.size() < wanted) {
        auto* card = new DpdCard(strip_);
        // The bucket is read at click time, so a card reused for another bucket emits the new one.
        connect(card, &DpdCard::clicked, this, [this, card] { emit bucketClicked(card->summary().bucket); });
        layout_->insertWidget(int(cards_.size()), card);
        // A new widget joins the end of its window's focus chain; the cards arrive after the rest of
        // the screen is built, so Tab would reach them last. They take the row's place instead.
        if (QWidget* before = cards_.empty() ? controlBefore() : cards_.back())
            QWidget::setTabOrder(before, card);
        cards_.push_back(card);
    }
    // Every card gets its summary on each call, and setSummary skips cards whose figures and
    // selection are unchanged; a card is selected when its bucket equals selectedBucket.
    for (size_t i = 0; i < wanted; ++i)
        cards_[i]->setSummary((*summaries)[i], selectedBucket && *selectedBucket == (*summaries)[i].bucket);
}

}  // namespace virav
