/*
 * Edits or creates an operational expense in a form dialog. The chosen date, category uuid and
 * attachment list live in date_, category_ and attachments_, apart from the widgets. The date
 * changes only through pickDay, the category only when the user picks a combo entry, and the
 * attachments through copy and remove. Amount and title go through FieldChecks; save runs them,
 * then checks the date, builds an ExpenseValues and submits an update or a create. Categories come
 * from expenseCategoriesProvider, and the combo is refilled on every change while keeping the
 * chosen uuid.
 */
#include "features/finance/expense_form_dialog.h"

#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/date_field.h"
#include "features/common/elided_combo_box.h"
#include "features/common/elided_label.h"
#include "features/common/file_dialogs.h"
#include "features/common/file_opener_provider.h"
#include "features/common/flow_layout.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/pick_day.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/finance/expenses_providers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kExpenseFormWidth = 480;
constexpr int kExpenseChipNameWidth = 200;

// Pesos with two decimals and no grouping, as the amount field shows a stored amount.
QString expenseAmountText(qint64 cents)
{
    // Negating through quint64 works for every qint64, the most negative included. For example,
    // -150005 gives magnitude 150005 and prints as -1500.05, while 7 prints as 0.07.
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// A field's caption over it, with the line that tells what is wrong with it under it.
QWidget* expenseField(const QString& caption, QWidget* field, QLabel* problem, QWidget* parent)
{
    // problem is optional; the date and category fields pass none.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Tight);
    layout->addWidget(fieldCaption(caption, field, CaptionStyle::Form, box));
    layout->addWidget(field);
    if (problem)
        layout->addWidget(problem);
    return box;
}

}  // namespace

// A given expense means edit mode: date, category and attachments start from it, with the
// attachments decoded from its stored JSON. Otherwise the date is the clock's current time, with
// no category and no attachments.
ExpenseFormDialog::ExpenseFormDialog(state::ProviderContainer& container,
                                     const std::optional<OperationalExpense>& expense, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      expense_(expense),
      date_(expense ? expense->expenseDate : container.read(clockProvider)()),
      category_(expense ? expense->categoryUuid : std::nullopt),
      attachments_(expense ? ExpenseAttachmentsJson::decode(expense->attachments) : ExpenseAttachments()),
      checks_(new FieldChecks(this)),
      dateField_(new DateField(tr("Choose a date"), false)),
      amount_(amountField(tr("e.g. 1500.00"))),
      amountProblem_(fieldProblemLine(QStringLiteral("amountProblem"))),
      categoryBox_(new ElidedComboBox),
      categoryLoading_(new QProgressBar),
      title_(new QLineEdit),
      titleProblem_(fieldProblemLine(QStringLiteral("titleProblem"))),
      description_(textArea(2)),
      attach_(new QPushButton(tr("Attach file"))),
      chips_(new QWidget),
      chipsLayout_(new FlowLayout(chips_))
{
    setObjectName(QStringLiteral("ExpenseFormDialog"));
    const QString heading = expense ? tr("Edit Expense") : tr("New Expense");
    setWindowTitle(heading);
    setHeading(heading);
    setBodyWidth(kExpenseFormWidth);

    dateField_->setObjectName(QStringLiteral("expenseDate"));
    // A stored date that could not be read (a row pulled from another PC) shows as no date.
    dateField_->setDate(date_.isValid() ? std::optional(date_) : std::nullopt);
    amount_->setObjectName(QStringLiteral("amountField"));
    categoryBox_->setObjectName(QStringLiteral("categoryBox"));
    categoryLoading_->setObjectName(QStringLiteral("categoryLoading"));
    // A range of 0 to 0 makes the bar show as busy instead of showing a fraction.
    categoryLoading_->setRange(0, 0);
    categoryLoading_->setTextVisible(false);
    categoryLoading_->setMaximumHeight(4);
    categoryLoading_->setAccessibleName(tr("Loading categories"));
    title_->setObjectName(QStringLiteral("titleField"));
    description_->setObjectName(QStringLiteral("descriptionField"));
    attach_->setObjectName(QStringLiteral("attachButton"));
    attach_->setIcon(lineIcon(LineIcon::Attach, QColor::fromRgba(AppTheme::light().primary), 16));
    attach_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    // With auto-default off, this button never becomes the dialog's default when it gets focus.
    attach_->setAutoDefault(false);
    chips_->setObjectName(QStringLiteral("attachmentChips"));
    if (expense) {
        title_->setText(expense->title);
        description_->setPlainText(expense->description.value_or(QString()));
        // The stored amount is shown in the ungrouped, two-decimal form that expenseAmountText
        // builds.
        amount_->setText(expenseAmountText(expense->amountCents));
    }

    auto* firstRow = new QHBoxLayout;
    setLayoutSpacing(*firstRow, Space::Medium);
    firstRow->addWidget(expenseField(tr("Date"), dateField_, nullptr, nullptr), 1, Qt::AlignTop);
    firstRow->addWidget(expenseField(tr("Amount (\u20B1) *"), amount_, amountProblem_, nullptr), 1, Qt::AlignTop);
    addRow(firstRow);
    // Each check is bound to its field and to the problem line under it; save runs them all
    // through passAll.
    checks_->add(*amount_, *amountProblem_, [this] { return amountProblem(); });
    checks_->add(*title_, *titleProblem_, [this] { return titleProblem(); });
    auto* category = new QWidget;
    auto* categoryLayout = new QVBoxLayout(category);
    setLayoutMargins(*categoryLayout, Space::None);
    categoryLayout->addWidget(categoryBox_);
    categoryLayout->addWidget(categoryLoading_);
    addRow(expenseField(tr("Category"), category, nullptr, nullptr));
    categoryBox_->setAccessibleName(tr("Category"));
    addRow(expenseField(tr("Title *"), title_, titleProblem_, nullptr));
    addField(tr("Description"), description_);
    auto* attachRow = new QHBoxLayout;
    attachRow->addWidget(attach_);
    attachRow->addStretch(1);
    addRow(attachRow);
    addRow(chips_);
    addButtons(expense ? tr("Save") : tr("Add"));

    // The date field only asks for a pick; pickDate does the picking and writes both date_ and the
    // field.
    connect(dateField_, &DateField::pickRequested, this, &ExpenseFormDialog::pickDate);
    connect(attach_, &QPushButton::clicked, this, &ExpenseFormDialog::attachFiles);
    // activated fires only on a user's pick, not on setCurrentIndex, so refilling the combo never
    // changes category_. The "(No category)" item has no data, so picking it clears category_.
    connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
        const QVariant picked = categoryBox_->itemData(index);
        category_ = picked.isValid() ? std::optional(picked.toString()) : std::nullopt;
    });
    container_.listen(expenseCategoriesProvider, this, [this](const auto&) { showCategories(); });
    // Called once now for the current value, and again on each change.
    showCategories();
    showAttachments();
    // Focus starts on the amount.
    amount_->setFocus();
}

void ExpenseFormDialog::showCategories()
{
    const auto& categories = container_.read(expenseCategoriesProvider);
    // An error counts as not loaded, so the loading bar shows instead of the combo.
    const bool loaded = categories.hasValue() && !categories.hasError();
    categoryBox_->setVisible(loaded);
    categoryLoading_->setVisible(!loaded);
    if (!loaded)
        return;
    // Refilled from scratch each time; the first item carries no data.
    categoryBox_->clear();
    categoryBox_->addItem(tr("(No category)"));
    for (const ExpenseCategory& category : categories.value())
        categoryBox_->addItem(category.title, category.uuid);
    // A category that is no longer listed shows no entry; it is kept unless the user picks one.
    categoryBox_->setCurrentIndex(category_ ? categoryBox_->findData(*category_) : 0);
}

void ExpenseFormDialog::pickDate()
{
    // An unreadable date opens the picker on the current day.
    const QDateTime opening = date_.isValid() ? date_ : container_.read(clockProvider)();
    // The picker opens on the local date of opening, bounded by the two dates given.
    pickDay(container_, this, {opening.toLocalTime().date(), QDate(2000, 1, 1), QDate(2100, 1, 1)},
            [this](const QDateTime& day) {
                // The picked day replaces date_ whole, which makes an unreadable stored date valid
                // again.
                date_ = day;
                dateField_->setDate(date_);
            });
}

void ExpenseFormDialog::attachFiles()
{
    // One attach runs at a time through the runner; if begin is refused, the click is dropped.
    if (!runner().begin())
        return;
    runner().after(container_.read(fileDialogsProvider)->openFiles(this, tr("Attach file")),
                   [this](const QStringList& paths) {
                       // An empty list, as from a cancelled chooser, ends the run with nothing
                       // copied.
                       if (paths.isEmpty()) {
                           runner().finish();
                           return;
                       }
                       // The files are first copied into the attachment store; only the
                       // descriptions of those copies join the list.
                       runner().after(container_.read(expensesRepositoryProvider)->copyAttachments(paths),
                                      [this](const ExpenseAttachments& copied) {
                                          // Copies are appended after the attachments already
                                          // listed, in the order returned.
                                          attachments_.insert(attachments_.end(), copied.begin(), copied.end());
                                          showAttachments();
                                          runner().finish();
                                      });
                   });
}

void ExpenseFormDialog::showAttachments()
{
    // Every chip is rebuilt from attachments_.
    chipsLayout_->clear();
    // With no attachments, the chip area is hidden and takes no space.
    chips_->setVisible(!attachments_.empty());
    const AppTheme& theme = AppTheme::light();
    for (size_t at = 0; at < attachments_.size(); ++at) {
        // Held as a copy, so the lambdas below still have it after attachments_ changes.
        const ExpenseAttachment attachment = attachments_[at];
        auto* chip = new QFrame(chips_);
        chip->setObjectName(QStringLiteral("attachmentChip"));
        setSurface(*chip, Surface::TintedBox);
        auto* name = new ElidedLabel(chip);
        name->setFullText(attachment.name);
        name->setToolTip(plainToolTip(attachment.name));
        name->setMaximumWidth(kExpenseChipNameWidth);
        auto* open = iconButton(LineIcon::Attach, tr("Open %1").arg(attachment.name), theme.primary, 16, chip);
        open->setObjectName(QStringLiteral("openAttachment"));
        auto* remove = iconButton(LineIcon::Close, tr("Remove %1").arg(attachment.name), theme.hintInk, 16, chip);
        remove->setObjectName(QStringLiteral("removeAttachment"));
        auto* layout = new QHBoxLayout(chip);
        setLayoutMargins(*layout, Space::Small, Space::Hairline);
        setLayoutSpacing(*layout, Space::Tight);
        layout->addWidget(open);
        layout->addWidget(name);
        layout->addWidget(remove);
        chipsLayout_->addWidget(chip);
        connect(open, &QToolButton::clicked, this, [this, attachment] { openAttachment(attachment); });
        // at is the chip's index in the list as it stood when the chips were built.
        connect(remove, &QToolButton::clicked, this, [this, at] {
            // A second click before the queued rebuild can carry an index past the end. For
            // example, with three chips, removing the last and then clicking it again gives at 2
            // against size 2, and that click is ignored.
            if (at >= attachments_.size())
                return;
            // The stored copy stays: only the expense's list changes.
            attachments_.erase(attachments_.begin() + qsizetype(at));
            // Focus moves to Attach before the chip holding it is destroyed.
            attach_->setFocus();
            // The chips are made anew once this click is over: this button is one of them.
            QMetaObject::invokeMethod(this, &ExpenseFormDialog::showAttachments, Qt::QueuedConnection);
        });
    }
}

void ExpenseFormDialog::openAttachment(const ExpenseAttachment& attachment)
{
    // Files are opened from the folder of the repository's attachment store.
    const ExpenseAttachmentStore& store = container_.read(expensesRepositoryProvider)->attachmentStore();
    // storedName is a uuid and an extension; a name from another PC that reaches outside the folder
    // is not opened.
    if (attachment.storedName.isEmpty() || attachment.storedName.contains(u'/') ||
        attachment.storedName.contains(u'\\') || attachment.storedName.startsWith(u'.')) {
        messageBar().error(tr("%1 has no stored copy on this PC.").arg(attachment.name));
        return;
    }
    // The stored name is joined to the store's folder. A listed attachment whose copy is gone gets
    // the same message as a refused name.
    const QString path = QDir(store.folder()).filePath(attachment.storedName);
    if (!QFileInfo::exists(path)) {
        messageBar().error(tr("%1 has no stored copy on this PC.").arg(attachment.name));
        return;
    }
    // A refusal from the default-app opener gets its own message.
    if (!container_.read(fileOpenerProvider)->openWithDefaultApp(path))
        messageBar().error(tr("Cannot open %1.").arg(attachment.name));
}

std::optional<FieldChecks::Problem> ExpenseFormDialog::amountProblem() const
{
    // Parsed from the field exactly as save parses it.
    const std::optional<qint64> cents = Money::parse(amount_->text());
    // Unreadable input is an error, while an out-of-range amount gets the warning tone.
    if (!cents)
        return FieldChecks::Problem{tr("Invalid amount")};
    if (*cents > kLargestFormAmountCents || *cents < -kLargestFormAmountCents)
        return FieldChecks::Problem{amountTooLargeText(), TextTone::Warning};
    return std::nullopt;
}

std::optional<FieldChecks::Problem> ExpenseFormDialog::titleProblem() const
{
    const QString title = title_->text().trimmed();
    // Titles follow the same rules as category names: trimmed, required, and no longer than the
    // column allows. With a limit of 100, for example, 101 characters fail with a warning.
    if (title.isEmpty())
        return FieldChecks::Problem{tr("Title is required")};
    // Refused here, in words: the store would refuse the whole row in its own.
    const std::optional<int> longest = longestText(OperationalExpensesTable::definition(), u"title");
    if (longest && title.size() > *longest)
        return FieldChecks::Problem{tooLongText(tr("title"), *longest), TextTone::Warning};
    return std::nullopt;
}

void ExpenseFormDialog::save()
{
    // Once passAll succeeds, amountProblem has found a value, so *cents below holds one.
    if (!checks_->passAll())
        return;
    const std::optional<qint64> cents = Money::parse(amount_->text());
    const QString title = title_->text().trimmed();
    // The date is not among the checks, so an unreadable stored date left unchanged stops the save
    // here, with focus on the date field.
    if (!date_.isValid()) {
        refuse(tr("Choose the expense's date."), dateField_->field());
        return;
    }
    // A blank description is stored as none rather than as an empty string.
    const QString description = description_->toPlainText().trimmed();
    // The attachment list is saved as it stands, including files copied during this dialog.
    const ExpenseValues values{.expenseDate = date_,
                               .categoryUuid = category_,
                               .title = title,
                               .description = description.isEmpty() ? std::nullopt : std::optional(description),
                               .amountCents = *cents,
                               .attachments = attachments_};
    const Actor actor = sessionActor(container_);
    const auto& repository = container_.read(expensesRepositoryProvider);
    // expense_ decides between update and create; the update also receives the original expense.
    if (expense_)
        submit(repository->updateExpense(*expense_, actor, values));
    else
        submit(repository->createExpense(actor, values));
}

}  // namespace virav
