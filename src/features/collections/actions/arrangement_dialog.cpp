/*
 * Builds the payment arrangement form on top of AccountActionDialog. The form has an amount
 * checked through FieldChecks, a free-text schedule, an optional first due date taken from a day
 * picker, a signed box and notes. When a latest arrangement is passed in, a tinted box above the
 * form shows it next to a status menu. Picking a status there saves it through the payments
 * repository and accepts the dialog, or on failure puts back the stored status and shows the
 * error. save, run by the base dialog's save action, stops on any failing check and otherwise
 * hands the new arrangement to submit.
 */
#include "features/collections/actions/arrangement_dialog.h"

#include "core/collections/arrangement_status.h"
#include "core/collections/text_trim.h"
#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/date_line.h"
#include "features/common/deliberate_combo_box.h"
#include "features/common/field_checks.h"
#include "features/common/form_fields.h"
#include "features/common/message_bar.h"
#include "features/common/pick_day.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace virav {
namespace {

// Content width handed to AccountActionDialog for this dialog's column.
constexpr int kArrangementContentWidth = 440;

}  // namespace

ArrangementDialog::ArrangementDialog(state::ProviderContainer& container, const CollectionAccount& account,
                                     const std::optional<PaymentArrangement>& latest, QWidget* parent)
    : AccountActionDialog(container, account, tr("Payment Arrangement"), kArrangementContentWidth, parent),
      latest_(latest),
      checks_(new FieldChecks(this)),
      amount_(amountField(QString())),
      schedule_(new QLineEdit),
      firstDue_(new DateLine(
          {.empty = tr("First due date (optional)"), .prefix = tr("First due"), .field = tr("first due date")})),
      signed_(new QCheckBox(tr("Signed by debtor"))),
      notes_(textArea(2))
{
    setObjectName(QStringLiteral("ArrangementDialog"));
    amount_->setObjectName(QStringLiteral("amount"));
    schedule_->setObjectName(QStringLiteral("schedule"));
    schedule_->setPlaceholderText(tr("e.g. \u20B15,000/month x 6, or lump sum"));
    firstDue_->setObjectName(QStringLiteral("firstDue"));
    signed_->setObjectName(QStringLiteral("signed"));
    notes_->setObjectName(QStringLiteral("notes"));

    // Inserting at indexes 0, 1 and 2 puts the current arrangement, a divider and the caption
    // above every field added below. Without a latest arrangement the form starts at once and
    // status_ stays null.
    if (latest_) {
        body().insertWidget(0, currentBox(*latest_));
        body().insertWidget(1, divider());
        body().insertWidget(2, styledLabel(tr("Or create a new arrangement:"), TextRole::Caption));
    }
    // FieldChecks runs this lambda on the amount's current text whenever it checks. Any problem
    // positiveAmountProblem finds in the parsed value is shown as a warning, and passAll fails
    // while it stands.
    addField(tr("Amount (\u20B1)"),
             checks_->add(amount_, QStringLiteral("amountProblem"), [this]() -> std::optional<FieldChecks::Problem> {
                 if (const auto problem = positiveAmountProblem(Money::parse(amount_->text())))
                     return FieldChecks::Problem{*problem, TextTone::Warning};
                 return std::nullopt;
             }));
    addField(tr("Schedule"), schedule_);
    addRow(firstDue_);
    addRow(signed_);
    addField(tr("Notes (optional)"), notes_);
    addActions(tr("Close"), tr("Save Arrangement"));
    // The DateLine only asks for a pick; pickFirstDue opens the day picker and writes the chosen
    // day back into it.
    connect(firstDue_, &DateLine::pickRequested, this, &ArrangementDialog::pickFirstDue);
}

QWidget* ArrangementDialog::currentBox(const PaymentArrangement& latest)
{
    // The light theme supplies the label font given to the status menu.
    const AppTheme theme = AppTheme::light();
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("currentBox"));
    setSurface(*box, Surface::TintedBox);
    // For example, a stored amount in cents with schedule "monthly" reads "Current: ", then
    // Money::format of those cents, then " · monthly"; with no schedule the text ends after the
    // amount.
    QString text = QStringLiteral("Current: ") + Money::format(latest.amountCents);
    if (latest.schedule)
        text += QStringLiteral(" \u00B7 ") + *latest.schedule;
    auto* current = styledLabel(text, TextRole::BodyStrong, box);
    current->setObjectName(QStringLiteral("current"));
    current->setWordWrap(true);

    // Choosing saves and closes the dialog, so only a deliberate pick chooses: an arrow key on the
    // closed box opens its list.
    status_ = new DeliberateComboBox(box);
    status_->setObjectName(QStringLiteral("arrangementStatus"));
    status_->setAccessibleName(tr("Arrangement status"));
    status_->setFont(themeFont(theme.label));
    for (const QString& code : ArrangementStatus::codes())
        status_->addItem(ArrangementStatus::label(code), code);
    // A status outside the five is shown as stored, so the menu never claims another one.
    if (status_->findData(latest.status) < 0)
        status_->addItem(latest.status, latest.status);
    // After the possible extra item, findData always finds the stored code, so the menu opens on
    // the stored status and never on index -1.
    status_->setCurrentIndex(status_->findData(latest.status));
    // activated fires only on a user's choice, not on setCurrentIndex. So setting the index here,
    // or putting it back after a failed save, never triggers another save.
    connect(status_, &QComboBox::activated, this,
            [this](int index) { changeStatus(status_->itemData(index).toString()); });

    auto* layout = new QHBoxLayout(box);
    // Left margin 12, top, right and bottom 8.
    layout->setContentsMargins(12, 8, 8, 8);
    layout->addWidget(current, 1);
    layout->addWidget(status_);
    return box;
}

void ArrangementDialog::changeStatus(const QString& status)
{
    // The menu saves at once; it stays disabled until then, so a second choice cannot race it.
    status_->setEnabled(false);
    // latest_ always holds a value here, since the menu only exists when a latest arrangement was
    // given. On failure the menu already shows the refused choice, so it is set back to the stored
    // status before the error is shown.
    handOver(
        container().read(collectionsRepositoryProvider)->payments().setArrangementStatus(*latest_, status, actor()))
        .then(this, [this] { accept(); })
        .onFailed(this, [this](const std::exception& error) {
            status_->setEnabled(true);
            status_->setCurrentIndex(status_->findData(latest_->status));
            messageBar().error(QString::fromUtf8(error.what()));
        });
}

void ArrangementDialog::pickFirstDue()
{
    // The days offered are bounded by DayLimits::aroundToday, built from the clock provider's
    // current time.
    pickDay(container(), this, DayLimits::aroundToday(container().read(clockProvider)()),
            [this](const QDateTime& day) { firstDue_->setDate(day); });
}

void ArrangementDialog::save()
{
    // cents is dereferenced below without its own test, so the amount check must stop save first
    // whenever the text does not parse.
    if (!checks_->passAll())
        return;
    const std::optional<qint64> cents = Money::parse(amount_->text());
    // Notes and schedule go through givenText, which yields optional values; submit receives the
    // repository's write for the new arrangement.
    submit(container()
               .read(collectionsRepositoryProvider)
               ->payments()
               .recordArrangement(account(), actor(), *cents, firstDue_->date(), givenText(notes_->toPlainText()),
                                  givenText(schedule_->text()), signed_->isChecked()));
}

}  // namespace virav
