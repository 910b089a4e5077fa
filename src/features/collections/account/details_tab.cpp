/*
 * Builds and refreshes the account dialog's Details tab. The constructor assembles a scrolling
 * column of sections, creating each widget inside its final parent, then draws everything from
 * account_ through showAccount; the assignment line also redraws when the can-assign or
 * assignable-agents providers change, and only the latest-arrangement listener draws the
 * arrangement line. User picks in the two combo boxes and toggles of the three chips go to the
 * repository's actions through assign, changeStatus and toggleFlag. afterWrite leaves success to
 * the refreshed account arriving through setAccount and, on failure, redraws the control from
 * account_ and shows the error.
 */
#include "features/collections/account/details_tab.h"

#include "core/collections/account_status.h"
#include "core/collections/arrangement_status.h"
#include "core/collections/dpd.h"
#include "core/money/money.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/account_display.h"
#include "features/collections/account/full_record.h"
#include "features/collections/actions/arrangement_dialog.h"
#include "features/collections/actions/tracker_fields_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/deliberate_combo_box.h"
#include "features/common/flow_layout.h"
#include "features/common/form_fields.h"
#include "features/common/icon_pill.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

#include <array>

namespace virav {
namespace {

// Fixed width of every row label, so the values of all rows start at the same x and line up as a
// column.
constexpr int kDetailLabelWidth = 150;
// Used both as the column's spacing between sections and as the extra space inserted before the
// third and fourth row groups.
constexpr int kGroupGap = 10;
constexpr int kDetailValueGap = 6;  // between a row's label and its value

// The rows of each block, in order; a gap or a divider stands between blocks.
const std::vector<QStringList>& rowGroups()
{
    // Built once on first call. Every name here must also come out of rowsFor and the reverse:
    // rowsBlock makes one layout per name here, and showRows looks up each rowsFor name with
    // rows_.at, which throws for a name missing here.
    static const std::vector<QStringList> groups{
        {QStringLiteral("campaign"), QStringLiteral("level"), QStringLiteral("plusOb"), QStringLiteral("discount"),
         QStringLiteral("fieldDate"), QStringLiteral("statusField"), QStringLiteral("statusDate")},
        {QStringLiteral("accountNo"), QStringLiteral("cardNo"), QStringLiteral("client"), QStringLiteral("collector")},
        {QStringLiteral("outstanding"), QStringLiteral("currentDue"), QStringLiteral("pastDue"),
         QStringLiteral("minimumDue"), QStringLiteral("creditLimit"), QStringLiteral("aging"),
         QStringLiteral("dpdBreakdown")},
        {QStringLiteral("mobile"), QStringLiteral("phone"), QStringLiteral("home"), QStringLiteral("office"),
         QStringLiteral("other"), QStringLiteral("email"), QStringLiteral("address"), QStringLiteral("employer"),
         QStringLiteral("company"), QStringLiteral("spouse")},
    };
    return groups;
}

// Turns an absent value into kMissingValue, so rows built through it are never left out; rows that
// pass their optional field straight through disappear when it is empty.
std::optional<QString> orMissing(const std::optional<QString>& text)
{
    return text.value_or(kMissingValue);
}

// Lays out the six older buckets on two lines, three per line, each as bucket and formatted amount
// joined by a spaced middle dot; the current due is not part of it. For due30Cents 1500 the first
// part reads "30: " followed by Money::format(1500).
QString breakdown(const CollectionAccount& account)
{
    const QString dot = QStringLiteral("  \u00B7  ");
    const auto part = [](const char* bucket, qint64 cents) {
        return QStringLiteral("%1: %2").arg(QLatin1String(bucket), Money::format(cents));
    };
    return part("30", account.due30Cents) + dot + part("60", account.due60Cents) + dot +
           part("90", account.due90Cents) + QLatin1Char('\n') + part("120", account.due120Cents) + dot +
           part("150", account.due150Cents) + dot + part("180", account.due180Cents);
}

// True when any of the six older buckets is above zero; with all of them zero or negative the DPD
// Breakdown row gets no value and is left out.
bool hasOlderBuckets(const CollectionAccount& a)
{
    return a.due30Cents > 0 || a.due60Cents > 0 || a.due90Cents > 0 || a.due120Cents > 0 || a.due150Cents > 0 ||
           a.due180Cents > 0;
}

// Everything a wrapping label's measure of its height reads.
struct LabelMeasure {
    int width = 0;
    QString text;
    QFont font;
    QMargins contents;
    int margin = 0;
    int indent = 0;
    int frame = 0;
    int alignment = 0;
    int interaction = 0;
    QSize minimum;
    int maximumWidth = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    // Defaulted equality compares every field, so a kept height is reused only when the width and
    // all these properties match.
    bool operator==(const LabelMeasure&) const = default;
};

// A row's value wraps, so while the tab is laid out its height is asked for the same few widths over
// and over (the scroll area's own width, the column's natural width), each time measuring the whole
// text again. The answer depends only on the width and on what the label shows and how, so it is
// kept for the last few widths and measured again when any of that changes.
class RowValueLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Looks through the four kept slots for an equal measure and returns its height; otherwise
    // measures with QLabel and writes the result into the slot at next_, which then advances
    // modulo four. The fifth distinct measure therefore overwrites the first slot, the sixth the
    // second, and so on, oldest first.
    int heightForWidth(int width) const override
    {
        const LabelMeasure measure = measured(width);
        for (const auto& known : heights_) {
            if (known && known->first == measure)
                return known->second;
        }
        const int height = QLabel::heightForWidth(width);
        heights_[next_] = std::pair(measure, height);
        next_ = (next_ + 1) % heights_.size();
        return height;
    }

protected:
    // Every change event empties the kept heights before QLabel handles it, so a change that the
    // measure does not record still leads to a fresh measurement.
    void changeEvent(QEvent* event) override
    {
        heights_ = {};
        QLabel::changeEvent(event);
    }

    bool event(QEvent* event) override
    {
        // A move to another screen empties them as well, since the same text can measure
        // differently there.
        if (event->type() == QEvent::ScreenChangeInternal)
            heights_ = {};
        return QLabel::event(event);
    }

private:
    LabelMeasure measured(int width) const
    {
        return {width,          text(),           font(),           contentsMargins(),           margin(),
                indent(),       frameWidth(),     int(alignment()), int(textInteractionFlags()), minimumSize(),
                maximumWidth(), layoutDirection()};
    }

    // Mutable because heightForWidth is const; empty slots are nullopt and never match. next_ is
    // the slot the next new measurement replaces.
    mutable std::array<std::optional<std::pair<LabelMeasure, int>>, 4> heights_{};
    mutable size_t next_ = 0;
};

// Each choice is written at once, so only a pick in the open list chooses: stepping through the
// closed box with the arrows would write every status it passes.
QComboBox* comboNamed(const QString& name, QWidget* parent)
{
    auto* box = new DeliberateComboBox(parent);
    box->setObjectName(name);
    // The box's width comes from sixteen characters rather than from its longest item, so
    // refilling it with a longer agent name or status label does not resize the row.
    box->setMinimumContentsLength(16);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

}  // namespace

DetailsTab::DetailsTab(state::ProviderContainer& container, const CollectionAccount& account, MessageBar& messageBar,
                       QWidget* parent)
    : QWidget(parent),
      container_(container),
      account_(account),
      messageBar_(messageBar)
{
    setObjectName(QStringLiteral("DetailsTab"));
    // Built from the top down, each widget in its final parent: a widget moved into another parent
    // has its style worked out again for its whole subtree, which under the application's style
    // sheet is most of what building this tab would cost.
    auto* content = new QWidget;
    fillWithScrollingColumn(this, content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(kGroupGap);
    column->addWidget(controlRow(content));
    column->addWidget(divider(content));
    column->addWidget(flagRow(content));
    column->addWidget(arrangementRow(content));
    column->addWidget(divider(content));
    column->addWidget(trackerHeader(content));
    column->addWidget(rowsBlock(content));
    // FullRecord gets its account only from showAccount, after every other section exists.
    fullRecord_ = new FullRecord(container_, content);
    column->addWidget(fullRecord_);
    column->addStretch();

    // Either provider changing redraws the assignment control from account_ and the current
    // provider values; the callbacks ignore the value passed in and read the providers again.
    container_.listen(canAssignProvider, this, [this](bool) { showAssignment(); });
    container_.listen(assignableAgentsProvider, this, [this](const auto&) { showAssignment(); });
    // Only this listener calls showArrangement; showAccount does not touch the arrangement line,
    // so a new account alone leaves it as last drawn.
    container_.listen(
        latestArrangementProvider(account_.uuid), this, [this](const auto&) { showArrangement(); }, true);
    // Draws assignment, status, chips, rows and full record from the account passed in; the row
    // widgets do not exist until this first call gives them values.
    showAccount();
}

QWidget* DetailsTab::controlRow(QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, 16, 8);
    setLayoutMargins(*flow, Space::None);
    // Each box is made in its captioned box: its list, made with it, would otherwise be styled again
    // when the box moved in.
    assignmentBox_ = fieldBox(row);
    assignment_ = comboNamed(QStringLiteral("assignedAgent"), assignmentBox_);
    captionField(tr("Assigned agent"), assignment_);
    // Starts with no text; showAssignment sets the assignee's name or Unassigned and whether it
    // shows.
    assigneeChip_ = new IconPill(LineIcon::Person, QString(), theme.captionInk, row);
    assigneeChip_->setObjectName(QStringLiteral("assigneeChip"));
    QWidget* statusBox = fieldBox(row);
    status_ = comboNamed(QStringLiteral("status"), statusBox);
    captionField(tr("Status"), status_);
    flow->addWidget(assignmentBox_);
    flow->addWidget(assigneeChip_);
    flow->addWidget(statusBox);
    // activated fires only on a user's pick, not on the setCurrentIndex calls in showAssignment
    // and showStatus, so refilling the boxes after a refresh never writes.
    connect(assignment_, &QComboBox::activated, this, &DetailsTab::assign);
    connect(status_, &QComboBox::activated, this, &DetailsTab::changeStatus);
    return row;
}

QWidget* DetailsTab::flagRow(QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, 8, 8);
    setLayoutMargins(*flow, Space::None);
    doNotContact_ = new Chip(tr("Do Not Contact"), theme.danger, row);
    doNotContact_->setObjectName(QStringLiteral("doNotContact"));
    consentCall_ = new Chip(tr("Consent: Call"), theme.primary, row);
    consentCall_->setObjectName(QStringLiteral("consentCall"));
    consentSms_ = new Chip(tr("Consent: SMS"), theme.primary, row);
    consentSms_->setObjectName(QStringLiteral("consentSms"));
    attempts_ = styledLabel(QString(), TextRole::CaptionStrong, TextTone::Hint, row);
    attempts_->setObjectName(QStringLiteral("attempts"));
    // Each chip's lambda carries the chip itself, and toggleFlag compares that pointer against the
    // three members to pick which write to make.
    for (Chip* chip : {doNotContact_, consentCall_, consentSms_}) {
        flow->addWidget(chip);
        connect(chip, &Chip::toggled, this, [this, chip](bool on) { toggleFlag(chip, on); });
    }
    flow->addWidget(attempts_);
    return row;
}

QWidget* DetailsTab::arrangementRow(QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* row = new QWidget(parent);
    auto* icon = new QLabel(row);
    icon->setPixmap(lineIcon(LineIcon::Handshake, QColor::fromRgba(theme.primary), 20).pixmap(20, 20));
    arrangement_ = styledLabel(QString(), TextRole::Body, TextTone::Hint, row);
    arrangement_->setObjectName(QStringLiteral("arrangement"));
    // Its caption switches between Set and Update in showArrangement, depending on whether an
    // arrangement was read.
    arrangementButton_ = textButton(tr("Set"), LineIcon::Edit, row);
    arrangementButton_->setObjectName(QStringLiteral("arrangementButton"));
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(icon);
    layout->addWidget(styledLabel(tr("Payment Arrangement: "), TextRole::BodyStrong, row));
    // Stretch factor 1 gives the text all spare width, keeping the button at the row's right edge.
    layout->addWidget(arrangement_, 1);
    layout->addWidget(arrangementButton_);
    connect(arrangementButton_, &QToolButton::clicked, this, &DetailsTab::openArrangement);
    return row;
}

QWidget* DetailsTab::trackerHeader(QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* row = new QWidget(parent);
    auto* icon = new QLabel(row);
    icon->setPixmap(lineIcon(LineIcon::Tune, QColor::fromRgba(theme.primary), 20).pixmap(20, 20));
    auto* edit = textButton(tr("Edit tracker"), std::nullopt, row);
    edit->setObjectName(QStringLiteral("editTracker"));
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(icon);
    layout->addWidget(sectionHeading(tr("Tracker"), row), 1);
    layout->addWidget(edit);
    // Each click opens a TrackerFieldsDialog for the account_ held at that moment.
    connect(edit, &QToolButton::clicked, this, &DetailsTab::openTracker);
    return row;
}

QWidget* DetailsTab::rowsBlock(QWidget* parent)
{
    rowsBlock_ = new QWidget(parent);
    auto* column = new QVBoxLayout(rowsBlock_);
    setLayoutMargins(*column, Space::None);
    column->setSpacing(6);
    const auto& groups = rowGroups();
    // Group 0 follows the tracker header directly, group 1 is preceded by a divider and groups 2
    // and 3 by kGroupGap of extra space, on top of the block's own spacing of 6.
    for (size_t group = 0; group < groups.size(); ++group) {
        if (group == 1)
            column->addWidget(divider(rowsBlock_));
        else if (group > 1)
            column->addSpacing(kGroupGap);
        for (const QString& name : groups[group]) {
            // Each row's place; its label and value come when it first has a value to show. A row
            // with nothing in its place, or with both hidden, is left out, gap and all.
            auto* line = new QHBoxLayout;
            line->setSpacing(kDetailValueGap);
            column->addLayout(line);
            // Only the layout is kept for now; label and value stay null until showRows meets a
            // value for this name.
            rows_[name] = {line};
        }
    }
    return rowsBlock_;
}

// Creates a row's label and value the first time it has a value, as children of rowsBlock_ added
// to the row's existing line; const because it changes only the RowWidgets passed in and makes new
// child widgets.
void DetailsTab::fillRow(RowWidgets& row, const QString& name, const QString& label) const
{
    row.label = styledLabel(label, TextRole::CaptionStrong, TextTone::Hint, rowsBlock_);
    row.label->setFixedWidth(kDetailLabelWidth);
    row.value = new RowValueLabel(rowsBlock_);
    // Plain text so account data is shown literally even when it looks like markup.
    row.value->setTextFormat(Qt::PlainText);
    setTextRole(*row.value, TextRole::Body);
    row.value->setObjectName(name);
    // Word wrap makes the label's height depend on its width, which is what RowValueLabel keeps
    // per width.
    row.value->setWordWrap(true);
    selectableOnPointer(*row.value);
    // Both align to the top so the label sits beside the first line of a value that wraps.
    row.line->addWidget(row.label, 0, Qt::AlignTop);
    row.line->addWidget(row.value, 1, Qt::AlignTop);
}

std::vector<DetailRow> DetailsTab::rowsFor(const CollectionAccount& a)
{
    // For agingDays 45 this gives "45 days (" followed by Dpd::label of the bucket and ")".
    const QString aging = QStringLiteral("%1 days (%2)").arg(a.agingDays).arg(Dpd::label(a.dpdBucket));
    // Same order and names as rowGroups. Rows built with orMissing always carry a value; the DPD
    // breakdown carries none when hasOlderBuckets is false, and the other entries carry whatever
    // their field or helper gives.
    return {
        {QStringLiteral("campaign"), tr("Campaign"), orMissing(a.campaign)},
        {QStringLiteral("level"), tr("Level"), orMissing(a.level)},
        {QStringLiteral("plusOb"), tr("Plus OB"), Money::format(a.plusObCents)},
        {QStringLiteral("discount"), tr("Discounted Amount"), Money::format(a.discountAmountCents)},
        {QStringLiteral("fieldDate"), tr("Date Field"), shortDate(a.fieldDate)},
        {QStringLiteral("statusField"), tr("Status Field"), orMissing(a.statusField)},
        {QStringLiteral("statusDate"), tr("Date of Status"), shortDate(a.statusDate)},
        {QStringLiteral("accountNo"), tr("Account No"), orMissing(a.accountNo)},
        {QStringLiteral("cardNo"), tr("Card No"), orMissing(a.cardNo)},
        {QStringLiteral("client"), tr("Client"), a.client},
        {QStringLiteral("collector"), tr("Collector"), a.collector},
        {QStringLiteral("outstanding"), tr("Outstanding"), Money::format(a.outstandingCents)},
        {QStringLiteral("currentDue"), tr("Current Due"), Money::format(a.currDueCents)},
        {QStringLiteral("pastDue"), tr("Past Due"), Money::format(a.pastDueCents)},
        {QStringLiteral("minimumDue"), tr("Minimum Due"), Money::format(a.minDueCents)},
        {QStringLiteral("creditLimit"), tr("Credit Limit"), Money::format(a.creditLimitCents)},
        {QStringLiteral("aging"), tr("Aging"), aging},
        {QStringLiteral("dpdBreakdown"), tr("DPD Breakdown"),
         hasOlderBuckets(a) ? std::optional<QString>(breakdown(a)) : std::nullopt},
        {QStringLiteral("mobile"), tr("Mobile"), orMissing(a.mobile)},
        {QStringLiteral("phone"), tr("Phone"), a.phone},
        {QStringLiteral("home"), tr("Home"), a.homeNumber},
        {QStringLiteral("office"), tr("Office"), a.officeNumber},
        {QStringLiteral("other"), tr("Other"), a.otherNumber},
        {QStringLiteral("email"), tr("Email"), orMissing(a.email)},
        {QStringLiteral("address"), tr("Address"), orMissing(a.address)},
        {QStringLiteral("employer"), tr("Employer"), a.employerName},
        {QStringLiteral("company"), tr("Company"), a.company},
        {QStringLiteral("spouse"), tr("Spouse"), a.spouseName},
    };
}

std::pair<QString, quint32> DetailsTab::arrangementLook(const std::optional<PaymentArrangement>& arrangement)
{
    const AppTheme theme = AppTheme::light();
    // No arrangement reads None in hintInk.
    if (!arrangement)
        return {tr("None"), theme.hintInk};
    // Otherwise the text is the formatted amount, a spaced middle dot and the status label, with a
    // check mark appended when signed.
    QString text = Money::format(arrangement->amountCents) + QStringLiteral(" \u00B7 ") +
                   ArrangementStatus::label(arrangement->status);
    if (arrangement->isSigned)
        text += QStringLiteral(" \u2713");
    // Broken wins over signed: a broken arrangement is danger even when signed; the rest are
    // success when signed and warning when not.
    if (arrangement->status == ArrangementStatus::kBroken)
        return {text, theme.danger};
    return {text, arrangement->isSigned ? theme.success : theme.warning};
}

void DetailsTab::setAccount(const CollectionAccount& account)
{
    // A re-read that finds the account as shown changes nothing on screen.
    if (account == account_)
        return;
    // Any field that differs redraws every section below, while the arrangement line keeps
    // following its own provider.
    account_ = account;
    showAccount();
}

void DetailsTab::showAccount()
{
    // Assignment and status refill their boxes and reset shownAssignee_ and shownStatus_ to the
    // stored values, so a pick still on its way is forgotten once the account reloads.
    showAssignment();
    showStatus();
    showFlags();
    showRows();
    fullRecord_->setAccount(account_);
}

std::optional<QString> DetailsTab::rowText(const QString& name) const
{
    const auto found = rows_.find(name);
    // Gives nullopt for an unknown name, for a row whose widgets were never made because it never
    // had a value, and for a row hidden after losing its value.
    if (found == rows_.end() || !found->second.value || found->second.value->isHidden())
        return std::nullopt;
    return found->second.value->text();
}

void DetailsTab::showAssignment()
{
    const bool canAssign = container_.read(canAssignProvider);
    const auto& agents = container_.read(assignableAgentsProvider);
    // The box is listed only when the user may assign and the agent list has loaded without error.
    const bool listed = canAssign && agents.hasValue() && !agents.hasError();
    assignmentBox_->setVisible(listed);
    // The chip shows whenever the user may not assign; while the list is loading or has failed for
    // a user who may assign, neither box nor chip shows.
    assigneeChip_->setVisible(!canAssign);
    // Refreshed even while hidden, so it is right when it next shows.
    assigneeChip_->setPill(LineIcon::Person, account_.assignedName.value_or(tr("Unassigned")),
                           AppTheme::light().captionInk);
    if (!listed)
        return;
    // clear and addItem do not emit activated, so refilling writes nothing.
    assignment_->clear();
    // Empty data marks Unassigned; assign turns it into a nullopt assignee.
    assignment_->addItem(tr("Unassigned"), QString());
    for (const User& agent : agents.value())
        assignment_->addItem(agent.name, agent.uuid);
    // An account with no assignee looks up the empty string and so selects Unassigned at index 0.
    const QString assigned = account_.assignedTo.value_or(QString());
    // Someone outside the assignable list is shown by name, so the box never names another agent.
    if (assignment_->findData(assigned) < 0)
        assignment_->addItem(account_.assignedName.value_or(assigned), assigned);
    // The lookup cannot miss here: the assignee was either listed or just added.
    assignment_->setCurrentIndex(assignment_->findData(assigned));
    // Resets the reference that assign compares picks against.
    shownAssignee_ = assigned;
}

void DetailsTab::showStatus()
{
    status_->clear();
    for (const QString& code : AccountStatus::codes())
        status_->addItem(AccountStatus::label(code), code);
    // A stored status outside AccountStatus::codes is added with its raw code as label, so the box
    // still shows it and picking it again writes nothing.
    if (status_->findData(account_.status) < 0)
        status_->addItem(account_.status, account_.status);
    status_->setCurrentIndex(status_->findData(account_.status));
    shownStatus_ = account_.status;
}

void DetailsTab::showFlags()
{
    doNotContact_->showChecked(account_.doNotContact);
    consentCall_->showChecked(account_.consentCall);
    consentSms_->showChecked(account_.consentSms);
    attempts_->setText(tr("Attempts: %1").arg(account_.attempts));
}

void DetailsTab::showArrangement()
{
    const auto& latest = container_.read(latestArrangementProvider(account_.uuid));
    // A value still loading or failed counts as no arrangement, so the line shows None and the
    // button reads Set.
    const std::optional<PaymentArrangement> arrangement =
        latest.hasValue() && !latest.hasError() ? latest.value() : std::nullopt;
    const auto [text, color] = arrangementLook(arrangement);
    arrangement_->setText(text);
    const AppTheme& theme = AppTheme::light();
    // The tone is recovered from the colour by comparing against the theme: danger, then success,
    // then warning, and hint for anything else, which covers the hintInk of None.
    const TextTone tone = color == theme.danger    ? TextTone::Danger
                          : color == theme.success ? TextTone::Success
                          : color == theme.warning ? TextTone::Warning
                                                   : TextTone::Hint;
    setTextTone(*arrangement_, tone);
    arrangementButton_->setText(arrangement ? tr("Update") : tr("Set"));
}

void DetailsTab::showRows()
{
    for (const DetailRow& row : rowsFor(account_)) {
        RowWidgets& widgets = rows_.at(row.name);
        // A row without widgets gets them only once it has a value; until then it stays an empty
        // layout taking no room.
        if (!widgets.value) {
            if (!row.value)
                continue;
            fillRow(widgets, row.name, row.label);
        }
        // Once made, the widgets are kept: a later account without a value hides both and clears
        // the text, and one with a value shows them again.
        widgets.label->setVisible(row.value.has_value());
        widgets.value->setVisible(row.value.has_value());
        widgets.value->setText(row.value.value_or(QString()));
    }
}

// The undo step runs only when the write fails; it redraws the control from account_, which still
// holds the stored value because nothing here changes account_ when a write is sent.
void DetailsTab::afterWrite(QFuture<void> write, std::function<void()> undo)
{
    // Success needs nothing here: the refreshed account redraws the tab.
    handOver(write).onFailed(this, [this, undo = std::move(undo)](const std::exception& error) {
        // The control is put back before the error is shown.
        undo();
        messageBar_.error(QString::fromUtf8(error.what()));
    });
}

void DetailsTab::assign(int index)
{
    // Picking what the box already showed changes nothing. The box, not the account, is the
    // reference: a pick made before the previous one has come back still counts.
    const QString uuid = assignment_->itemData(index).toString();
    // std::exchange records the new pick as shown and returns the previous one. With A shown,
    // picking B writes and records B; picking B again before the write returns writes nothing;
    // picking A then writes again. A failed write's undo, through showAssignment, sets the
    // reference back to the stored assignee.
    if (uuid == std::exchange(shownAssignee_, uuid))
        return;
    // The Unassigned entry's empty data becomes a nullopt assignee and nullopt name; any other
    // pick sends its uuid with the item's text as name.
    const std::optional<QString> assignee = uuid.isEmpty() ? std::nullopt : std::optional<QString>(uuid);
    const std::optional<QString> name = assignee ? std::optional<QString>(assignment_->itemText(index)) : std::nullopt;
    afterWrite(container_.read(collectionsRepositoryProvider)
                   ->actions()
                   .assign(account_, assignee, sessionActor(container_), name),
               [this] { showAssignment(); });
}

void DetailsTab::changeStatus(int index)
{
    const QString status = status_->itemData(index).toString();
    // Same reference pattern as assign, against shownStatus_; a failure's undo goes through
    // showStatus, which resets it to the stored status.
    if (status == std::exchange(shownStatus_, status))
        return;
    afterWrite(
        container_.read(collectionsRepositoryProvider)->actions().setStatus(account_, status, sessionActor(container_)),
        [this] { showStatus(); });
}

void DetailsTab::toggleFlag(Chip* chip, bool on)
{
    const auto& actions = container_.read(collectionsRepositoryProvider)->actions();
    const Actor actor = sessionActor(container_);
    QFuture<void> write;
    // The consent write takes call then SMS, and the consent not toggled is passed as nullopt. A
    // chip that is neither of the first two is taken as the SMS chip.
    if (chip == doNotContact_)
        write = actions.setDoNotContact(account_, on, actor);
    else if (chip == consentCall_)
        write = actions.setConsent(account_, actor, on, std::nullopt);
    else
        write = actions.setConsent(account_, actor, std::nullopt, on);
    // On failure showFlags redraws all three chips from account_, putting the toggled one back.
    afterWrite(write, [this] { showFlags(); });
}

void DetailsTab::openArrangement()
{
    const auto& latest = container_.read(latestArrangementProvider(account_.uuid));
    // Read afresh on each click; while loading or on error the dialog gets nullopt, as for no
    // arrangement.
    const std::optional<PaymentArrangement> arrangement =
        latest.hasValue() && !latest.hasError() ? latest.value() : std::nullopt;
    auto* dialog = new ArrangementDialog(container_, account_, arrangement, this);
    // open shows the dialog window-modal and returns at once; WA_DeleteOnClose deletes it when
    // closed, and this tab as parent deletes it if the tab goes first.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void DetailsTab::openTracker()
{
    auto* dialog = new TrackerFieldsDialog(container_, account_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace virav
