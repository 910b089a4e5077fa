/*
 * Lets the user pick which assignable users receive the matching accounts, and shows what that
 * pick would mean. The constructor adds one checkable item per user in users_ order, so row i of
 * model_ stands for users_[i]. StaffPickDelegate draws each row and turns a left click or Space
 * into a check toggle. Each toggle raises itemChanged, and showPicks then brings Select all, the
 * share estimate and the primary button's text and enabled state in line with the picks. The
 * static estimateText and buttonText hold the wording and arithmetic, so they work without a
 * dialog.
 */
#include "features/collections/workspace/distribute_dialog.h"

#include "core/access/app_role.h"
#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/dialog_parts.h"
#include "features/common/pill.h"
#include "features/common/theme_roles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace virav {
namespace {

// A custom item data role that holds the user's role label, which the delegate reads back for the
// second line.
constexpr int kRoleLabelRole = Qt::UserRole + 1;
constexpr int kRowPadding = 8;
constexpr int kAgentLineGap = 2;
constexpr int kVisibleRows = 5;

// One assignable user: a check box before the name, the role's label under it. A click anywhere
// on the row, or Space, toggles the pick.
class StaffPickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const AppTheme theme = AppTheme::light();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

        QStyleOptionViewItem check(item);
        check.rect = checkBox(item);
        // The indicator gets no focus state of its own; focus is drawn once, around the whole row,
        // at the end of paint.
        check.state &= ~QStyle::State_HasFocus;
        // On or Off comes from the model's check state, so the drawn box follows both setData and
        // setCheckState.
        check.state |= index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                                             : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);

        const QFont nameFont = themeFont(theme.body);
        const QFont roleFont = themeFont(theme.caption);
        const int left = check.rect.right() + kRowPadding + 2;
        const QRect text = item.rect.adjusted(left - item.rect.left(), kRowPadding, -kRowPadding, -kRowPadding);
        const int nameHeight = QFontMetrics(nameFont).height();
        painter->save();
        painter->setFont(nameFont);
        painter->setPen(QColor::fromRgba(theme.ink));
        // Long names are elided at the right edge; the role line below is drawn as it is.
        painter->drawText(QRect(text.left(), text.top(), text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(nameFont).elidedText(item.text, Qt::ElideRight, text.width()));
        painter->setFont(roleFont);
        painter->setPen(QColor::fromRgba(theme.captionInk));
        painter->drawText(
            QRect(text.left(), text.top() + nameHeight + kAgentLineGap, text.width(), QFontMetrics(roleFont).height()),
            Qt::AlignLeft | Qt::AlignVCenter, index.data(kRoleLabelRole).toString());
        if (item.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(QColor::fromRgba(theme.secondary), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(item.rect.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is fixed, so every row matches rowHeight(), which the dialog also uses for
        // the list's minimum height.
        return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight()};
    }

    static int rowHeight()
    {
        const AppTheme theme = AppTheme::light();
        // Two text lines plus the gap, with padding above and below: e.g. a 17-pixel body line and
        // a 14-pixel caption give 17 + 2 + 14 + 16 = 49.
        const int lines = QFontMetrics(themeFont(theme.body)).height() + kAgentLineGap +
                          QFontMetrics(themeFont(theme.caption)).height();
        return lines + 2 * kRowPadding;
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                     const QModelIndex& index) override
    {
        // A left-button release, or a Space or Select key press, toggles the pick; any other event
        // returns false and is left unhandled here.
        const bool click =
            event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                                                               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Select);
        if (!click && !key)
            return false;
        const bool picked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        // The setData result is returned, so a toggle counts as handled only if the model accepted
        // it; QStandardItemModel then emits itemChanged, which drives showPicks.
        return model->setData(index, picked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    static QRect checkBox(const QStyleOptionViewItem& item)
    {
        const QWidget* widget = item.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &item, widget);
        return {item.rect.left() + kRowPadding, item.rect.center().y() - side / 2, side, side};
    }
};

}  // namespace

DistributeDialog::DistributeDialog(qint64 matching, std::vector<User> assignable, QWidget* parent)
    : FormDialog(parent),
      matching_(matching),
      users_(std::move(assignable)),
      model_(new QStandardItemModel(this))
{
    const AppTheme theme = AppTheme::light();
    setObjectName(QStringLiteral("DistributeDialog"));
    setWindowTitle(tr("Distribute leads"));

    QLabel* intro =
        themedParagraph(QStringLiteral("introText"),
                        tr("%1 lead(s) na tugma sa kasalukuyang filter. Piliin kung sino ang tatanggap \u2014 hahatiin "
                           "nang pantay (round-robin). Gamitin ang mga filter sa taas para piliin ang batch.")
                            .arg(matching_),
                        TextRole::Body, TextTone::Ink, this);
    intro->setMinimumWidth(420);

    selectAll_ =
        themedCheckBox(QStringLiteral("selectAll"), tr("Select all"), {theme.body.size, theme.cardLabel.weight}, this);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(theme.divider)));

    // One item per user, in order. The flags leave items checkable but neither selectable nor
    // editable, and the role label goes both to the custom role and to the accessible description.
    for (const User& user : users_) {
        const QString role = app_role::label(app_role::fromValue(user.role));
        auto* item = new QStandardItem(user.name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(role, kRoleLabelRole);
        item->setData(role, Qt::AccessibleDescriptionRole);
        model_->appendRow(item);
    }
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("staffList"));
    list_->setAccessibleName(tr("Assignable staff"));
    list_->setModel(model_);
    list_->setItemDelegate(new StaffPickDelegate(list_));
    // With no selection and no edit triggers, a row's check state is changed from the row only
    // through the delegate's editorEvent.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows at the dialog's first size: a row cut in half reads as a missing line.
    list_->setMinimumHeight(kVisibleRows * StaffPickDelegate::rowHeight());
    list_->setFrameShape(QFrame::NoFrame);

    estimate_ = themedParagraph(QStringLiteral("estimateText"), {}, TextRole::Caption, TextTone::Caption, this);

    setLayoutMargins(*layout(), Space::Section, Space::Section, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout(), Space::Large);  // a little more above the buttons than between the rows
    setLayoutSpacing(body(), Space::Regular);
    body().addWidget(intro);
    body().addWidget(selectAll_);
    body().addWidget(divider);
    body().addWidget(list_, 1);
    body().addWidget(estimate_);
    addButtons(QString(), QStringLiteral("distributeButton"));
    setButtonGap(space(Space::Regular));

    // clicked carries the box's new state after the user's click, and setEveryPick copies it to
    // every row; setChecked in showPicks does not emit clicked, so the two never loop.
    connect(selectAll_, &QCheckBox::clicked, this, &DistributeDialog::setEveryPick);
    connect(model_, &QStandardItemModel::itemChanged, this, &DistributeDialog::showPicks);
    // Runs once before any change, so the dialog opens with the button reading "Assign", disabled,
    // and the estimate hidden.
    showPicks();
    selectAll_->setFocus();
}

std::vector<DistributionTarget> DistributeDialog::targets() const
{
    std::vector<DistributionTarget> picked;
    for (int row = 0; row < model_->rowCount(); ++row) {
        // Rows match users by index, which holds because rows are added one per user in users_
        // order and are never removed.
        if (isPicked(row))
            picked.push_back({users_[size_t(row)].name, users_[size_t(row)].uuid});
    }
    return picked;
}

QString DistributeDialog::estimateText(qint64 matching, qint64 picked)
{
    // With fewer than two picks there is no share to estimate, and with no accounts there is
    // nothing to share.
    if (picked <= 1 || matching <= 0)
        return {};
    const qint64 low = matching / picked;
    // Round-robin shares differ by at most one: 10 accounts over 3 users gives low 3 and high 4; 9
    // over 3 gives 3 and 3; 2 over 3 gives 0 and 1.
    const qint64 high = low + (matching % picked == 0 ? 0 : 1);
    return QStringLiteral("\u2248 %1\u2013%2 kada tao").arg(low).arg(high);
}

QString DistributeDialog::buttonText(qint64 matching, qint64 picked)
{
    // Zero or one pick reads as "Assign"; showPicks keeps the button disabled at zero.
    if (picked > 1)
        return QStringLiteral("Distribute %1 \u2192 %2").arg(matching).arg(picked);
    return QStringLiteral("Assign %1").arg(matching);
}

bool DistributeDialog::isPicked(int row) const
{
    return model_->item(row)->checkState() == Qt::Checked;
}

qint64 DistributeDialog::pickedCount() const
{
    qint64 picked = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        picked += isPicked(row) ? 1 : 0;
    return picked;
}

void DistributeDialog::setEveryPick(bool picked)
{
    for (int row = 0; row < model_->rowCount(); ++row)
        model_->item(row)->setCheckState(picked ? Qt::Checked : Qt::Unchecked);
    showPicks();  // also when nothing changed: the box follows the picks, not the click
}

void DistributeDialog::showPicks()
{
    const qint64 picked = pickedCount();
    // Checked only when every row is picked; with no rows at all, picked is 0, so the box stays
    // unchecked.
    selectAll_->setChecked(picked > 0 && picked == model_->rowCount());
    const QString estimate = estimateText(matching_, picked);
    estimate_->setText(estimate);
    estimate_->setVisible(!estimate.isEmpty());
    primaryButton().setText(buttonText(matching_, picked));
    // Proceeding needs both a positive match count and at least one pick.
    primaryButton().setEnabled(matching_ > 0 && picked >= 1);
}

}  // namespace virav
