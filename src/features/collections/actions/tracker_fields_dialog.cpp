/*
 * Edits an account's tracker fields and submits them together as one TrackerInput. The constructor
 * fills each field from the account and attaches checks to both amount fields. It gives the level
 * field a case-insensitive completer that matches anywhere in the text, and filters the field's
 * keys so Down can open the suggestions. save runs the checks first, then reads both amounts again
 * with trackerAmount, which the passed checks show will give a value. The text fields go through
 * givenText.
 */
#include "features/collections/actions/tracker_fields_dialog.h"

#include "core/collections/text_trim.h"
#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/date_field.h"
#include "features/common/field_checks.h"
#include "features/common/form_fields.h"
#include "features/common/pick_day.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace virav {
namespace {

// The fixed content width this form passes to the base dialog.
constexpr int kTrackerContentWidth = 440;

// A zero amount shows as an empty field rather than "0", and trackerAmount reads an empty field
// back as 0, so zero survives a save unchanged.
QString amountText(qint64 cents)
{
    return cents == 0 ? QString() : Money::plain(cents);
}

// A blank field is 0; a text that does not read as an amount is none.
std::optional<qint64> trackerAmount(const QString& text)
{
    // Blank text is caught before Money::parse sees it, so it is stored as 0 instead of being
    // refused.
    if (isBlankText(text))
        return 0;
    return Money::parse(text);
}

// Why an amount field of the tracker cannot be saved; a discount cannot be below zero.
std::optional<FieldChecks::Problem> trackerAmountProblem(const QString& text, bool discount)
{
    // The checks run in order: unreadable text first, then a negative discount, then size. Plus OB
    // may be negative, so "-500" passes for plus OB but is refused for the discount.
    const std::optional<qint64> cents = trackerAmount(text);
    if (!cents)
        return FieldChecks::Problem{QCoreApplication::translate("virav::TrackerFieldsDialog", "Enter a valid amount."),
                                    TextTone::Warning};
    if (discount && *cents < 0)
        return FieldChecks::Problem{
            QCoreApplication::translate("virav::TrackerFieldsDialog", "The discounted amount cannot be below zero."),
            TextTone::Warning};
    // The limit applies in both directions, so a value beyond kLargestFormAmountCents of either
    // sign gets the shared too-large message.
    if (*cents > kLargestFormAmountCents || *cents < -kLargestFormAmountCents)
        return FieldChecks::Problem{amountTooLargeText(), TextTone::Warning};
    return std::nullopt;
}

}  // namespace

const QStringList& TrackerFieldsDialog::levelSuggestions()
{
    // The list is built once, on first use, and every later call returns the same list.
    static const QStringList suggestions{QStringLiteral("1st Demand"),   QStringLiteral("2nd Demand"),
                                         QStringLiteral("Final Demand"), QStringLiteral("Legal"),
                                         QStringLiteral("Field"),        QStringLiteral("Skip")};
    return suggestions;
}

TrackerFieldsDialog::TrackerFieldsDialog(state::ProviderContainer& container, const CollectionAccount& account,
                                         QWidget* parent)
    : AccountActionDialog(container, account, tr("Edit Tracker"), kTrackerContentWidth, parent),
      checks_(new FieldChecks(this)),
      campaign_(new QLineEdit(account.campaign.value_or(QString()))),
      level_(new QLineEdit(account.level.value_or(QString()))),
      plusOb_(amountField(QString())),
      discount_(amountField(QString())),
      fieldDate_(new DateField(tr("Not set"), true)),
      statusField_(new QLineEdit(account.statusField.value_or(QString())))
{
    setObjectName(QStringLiteral("TrackerFieldsDialog"));
    campaign_->setObjectName(QStringLiteral("campaign"));
    level_->setObjectName(QStringLiteral("level"));
    level_->setPlaceholderText(tr("1st Demand, Final, Legal\u2026"));
    // With MatchContains and case-insensitive matching, typing "final" offers "Final Demand". The
    // popup mode shows the matches as a list under the field.
    auto* completer = new QCompleter(levelSuggestions(), level_);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    level_->setCompleter(completer);
    // The filter lets eventFilter see the Down key before the line edit handles it.
    level_->installEventFilter(this);
    plusOb_->setObjectName(QStringLiteral("plusOb"));
    plusOb_->setText(amountText(account.plusObCents));
    discount_->setObjectName(QStringLiteral("discount"));
    discount_->setText(amountText(account.discountAmountCents));
    fieldDate_->setObjectName(QStringLiteral("fieldDate"));
    // A stored date that cannot be read (pulled from another PC) shows, and is saved, as not set.
    fieldDate_->setDate(account.fieldDate && account.fieldDate->isValid() ? account.fieldDate : std::nullopt);
    statusField_->setObjectName(QStringLiteral("statusField"));
    statusField_->setPlaceholderText(tr("e.g. For endorsement, Under nego\u2026"));
    // A small wrapped note that sits under the status field.
    auto* note = styledLabel(tr("Date of Status auto-updates when you change Status Field."), TextRole::Small);
    note->setWordWrap(true);

    addField(tr("Campaign"), campaign_);
    addField(tr("Level / Stage"), level_);
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(12);
    // Each check closure reads its field's text afresh when it runs. Aligning both fields to the
    // top keeps them level when only one shows a problem beneath it.
    amounts->addWidget(
        labelled(tr("Plus OB (\u20B1)"), checks_->add(plusOb_, QStringLiteral("plusObProblem"),
                                                      [this] { return trackerAmountProblem(plusOb_->text(), false); })),
        1, Qt::AlignTop);
    amounts->addWidget(labelled(tr("Discounted Amount (\u20B1)"),
                                checks_->add(discount_, QStringLiteral("discountProblem"),
                                             [this] { return trackerAmountProblem(discount_->text(), true); })),
                       1, Qt::AlignTop);
    addRow(amounts);
    addField(tr("Date Field"), fieldDate_);
    addField(tr("Status Field"), statusField_);
    addRow(note);
    addActions(tr("Cancel"), tr("Save"));
    connect(fieldDate_, &DateField::pickRequested, this, &TrackerFieldsDialog::pickFieldDate);
}

bool TrackerFieldsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Down in the level field lists the suggestions that match, all six while it is empty.
    if (watched == level_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !level_->completer()->popup()->isVisible()) {
        // The prefix is the field's text as it stands, so "dem" lists the three Demand levels.
        // Returning true consumes the key. While the popup is already showing, the condition above
        // is false and Down goes on as usual.
        level_->completer()->setCompletionPrefix(level_->text());
        level_->completer()->complete();
        return true;
    }
    return AccountActionDialog::eventFilter(watched, event);
}

void TrackerFieldsDialog::pickFieldDate()
{
    // The picker opens on the stored field date, or on today when none is set.
    const QDate today = container().read(clockProvider)().toLocalTime().date();
    const QDate opening = fieldDate_->date() ? fieldDate_->date()->toLocalTime().date() : today;
    // The range runs from January 1 three years back to January 1 two years ahead. For today in
    // year Y, that is January 1 of Y − 3 through January 1 of Y + 2.
    pickDay(container(), this, {opening, QDate(today.year() - 3, 1, 1), QDate(today.year() + 2, 1, 1)},
            [this](const QDateTime& day) { fieldDate_->setDate(day); });
}

void TrackerFieldsDialog::save()
{
    // If any check fails, nothing is submitted.
    if (!checks_->passAll())
        return;
    // Both are dereferenced below. The passed checks ensure that each amount reads, with blank
    // counted as 0.
    const std::optional<qint64> plusOb = trackerAmount(plusOb_->text());
    const std::optional<qint64> discount = trackerAmount(discount_->text());
    // An empty fieldDate_->date() is submitted as is, so the field date is saved as not set.
    submit(container()
               .read(collectionsRepositoryProvider)
               ->actions()
               .updateTracker(account(), actor(),
                              TrackerInput{.campaign = givenText(campaign_->text()),
                                           .discountAmountCents = *discount,
                                           .fieldDate = fieldDate_->date(),
                                           .level = givenText(level_->text()),
                                           .plusObCents = *plusOb,
                                           .statusField = givenText(statusField_->text())}));
}

}  // namespace virav
