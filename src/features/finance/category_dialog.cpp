/*
 * Manages expense categories through a list dialog and an editor dialog. CategoryDialog listens to
 * expenseCategoriesProvider and rebuilds its list on each change, so creates, edits and deletes
 * show without a refresh. Each line's edit button opens a CategoryEditDialog, and its delete
 * button calls the repository directly. The editor fills a report-group choice from
 * ReportGroup::codes, checks the name through FieldChecks, and submits a create or an update. The
 * list learns of the result through the provider, not from the editor.
 */
#include "features/finance/category_dialog.h"

#include "core/finance/report_group.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/elided_combo_box.h"
#include "features/common/field_checks.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/finance/expenses_providers.h"
#include "tables/expense_categories_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kCategoryListWidth = 440;
constexpr int kCategoryListHeight = 420;

// Takes the edit and delete buttons made by the caller and reparents them into the new line, so
// they are destroyed with it.
QWidget* expenseCategoryLine(const ExpenseCategory& category, QToolButton* edit, QToolButton* remove, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("categoryLine"));
    auto* texts = new QVBoxLayout;
    setLayoutSpacing(*texts, Space::None);
    auto* title = styledLabel(category.title, TextRole::Body, line);
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setWordWrap(true);
    // The second text line shows the group's label, not its stored code.
    auto* group = styledLabel(ReportGroup::label(category.reportGroup), TextRole::Caption, TextTone::Hint, line);
    group->setObjectName(QStringLiteral("categoryGroup"));
    texts->addWidget(title);
    texts->addWidget(group);
    auto* layout = new QHBoxLayout(line);
    setLayoutMargins(*layout, Space::None, Space::Compact);
    layout->addLayout(texts, 1);
    edit->setParent(line);
    remove->setParent(line);
    layout->addWidget(edit);
    layout->addWidget(remove);
    return line;
}

}  // namespace

CategoryDialog::CategoryDialog(state::ProviderContainer& container, QWidget* parent)
    : FormDialog(parent),
      container_(container)
{
    setObjectName(QStringLiteral("CategoryDialog"));
    setWindowTitle(tr("Expense Categories"));
    setBodyWidth(kCategoryListWidth);

    auto* titleRow = new QHBoxLayout;
    auto* title = styledLabel(tr("Expense Categories"), TextRole::Heading, TextTone::Ink);
    title->setObjectName(QStringLiteral("dialogTitle"));
    auto* add = textButton(tr("New"), LineIcon::Add);
    add->setObjectName(QStringLiteral("newCategoryButton"));
    titleRow->addWidget(title, 1);
    titleRow->addWidget(add);
    body().addLayout(titleRow);

    auto* list = new QWidget;
    listLayout_ = new QVBoxLayout(list);
    setLayoutMargins(*listLayout_, Space::None);
    setLayoutSpacing(*listLayout_, Space::None);
    // The list scrolls inside a column capped at kCategoryListHeight.
    auto* scroll = scrollingColumn(list);
    scroll->setMaximumHeight(kCategoryListHeight);
    states_ = new LoadStateView(scroll, new QWidget);
    states_->setObjectName(QStringLiteral("categoryStates"));
    body().addWidget(states_, 1);

    addButtons(tr("Close"), QStringLiteral("closeButton"));
    // The manager has one way out: "Close" (or Esc).
    cancelButton().hide();
    // nullopt opens the editor in new-category mode.
    connect(add, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    // Every value the provider publishes rebuilds the list; the first build is the call just
    // below.
    container_.listen(expenseCategoriesProvider, this, [this](const auto&) { showList(); });
    showList();
}

void CategoryDialog::showList()
{
    const auto& categories = container_.read(expenseCategoriesProvider);
    states_->follow(categories, [](const std::vector<ExpenseCategory>&) { return false; });
    // Without a value, the list is left as it was.
    if (!categories.hasValue())
        return;
    // Every old line and divider is removed. deleteLater keeps a clicked button alive until its
    // own click handler returns.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppTheme& theme = AppTheme::light();
    bool first = true;
    for (const ExpenseCategory& category : categories.value()) {
        // A divider goes before every line but the first, so n categories give n − 1 dividers.
        if (!first)
            listLayout_->addWidget(divider());
        first = false;
        auto* edit = iconButton(LineIcon::Edit, tr("Edit %1").arg(category.title), theme.primary, 18);
        edit->setObjectName(QStringLiteral("editCategory"));
        auto* remove = iconButton(LineIcon::Delete, tr("Delete %1").arg(category.title), theme.danger, 18);
        remove->setObjectName(QStringLiteral("deleteCategory"));
        // The buttons are made without a parent; expenseCategoryLine gives them the line as
        // parent.
        listLayout_->addWidget(expenseCategoryLine(category, edit, remove, nullptr));
        // category is captured by value, so each button keeps its own copy after the list is
        // rebuilt.
        connect(edit, &QToolButton::clicked, this, [this, category] { openEditor(category); });
        connect(remove, &QToolButton::clicked, this, [this, category] { deleteCategory(category); });
    }
    // The trailing stretch keeps the lines packed at the top when they take less than the
    // available height.
    listLayout_->addStretch(1);
}

void CategoryDialog::openEditor(const std::optional<ExpenseCategory>& category)
{
    // The editor is parented to this dialog and deletes itself on close. open() shows it without
    // blocking here.
    auto* editor = new CategoryEditDialog(container_, category, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
}

void CategoryDialog::deleteCategory(const ExpenseCategory& category)
{
    // If the runner will not begin, the click does nothing.
    if (!runner().begin())
        return;
    // The list is not touched here; the deletion shows when the provider publishes the new
    // categories.
    runner().after(container_.read(expensesRepositoryProvider)->deleteCategory(category, sessionActor(container_)),
                   [this] { runner().finish(); });
}

CategoryEditDialog::CategoryEditDialog(state::ProviderContainer& container,
                                       const std::optional<ExpenseCategory>& category, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      category_(category),
      checks_(new FieldChecks(this)),
      name_(new QLineEdit),
      group_(new ElidedComboBox)
{
    setObjectName(QStringLiteral("CategoryEditDialog"));
    // A given category means edit mode; none means new.
    const QString heading = category ? tr("Edit Category") : tr("New Category");
    setWindowTitle(heading);
    setHeading(heading);
    setBodyWidth(360);
    name_->setObjectName(QStringLiteral("nameField"));
    group_->setObjectName(QStringLiteral("groupBox"));
    // Each item shows a group's label and carries its code as data, which save reads back.
    for (const QString& code : ReportGroup::codes())
        group_->addItem(ReportGroup::label(code), code);
    // A new category starts on kOther.
    const QString stored = category ? category->reportGroup : ReportGroup::kOther;
    // choiceIndex picks the item for the stored code. Save keeps the stored group whenever the
    // combo ends up with no current item.
    group_->setCurrentIndex(ReportGroup::choiceIndex(stored));
    if (category)
        name_->setText(category->title);
    addField(tr("Name"),
             checks_->add(name_, QStringLiteral("nameProblem"), [this]() -> std::optional<FieldChecks::Problem> {
                 // Checked on the trimmed text, the same text that save stores.
                 const QString name = name_->text().trimmed();
                 if (name.isEmpty())
                     return FieldChecks::Problem{tr("Name is required")};
                 // Refused here, in words: the store would refuse the whole row in its own.
                 const std::optional<int> longest = longestText(ExpenseCategoriesTable::definition(), u"title");
                 // If the column has no known length, there is no length limit here. With a limit
                 // of 100, for example, 101 characters fail with a warning tone.
                 if (longest && name.size() > *longest)
                     return FieldChecks::Problem{tooLongText(tr("name"), *longest), TextTone::Warning};
                 return std::nullopt;
             }));
    name_->setAccessibleName(tr("Name"));
    addField(tr("Report Group"), group_);
    addButtons(tr("Save"));
    name_->setFocus();
}

void CategoryEditDialog::save()
{
    // Any failing check stops the save before anything is read.
    if (!checks_->passAll())
        return;
    const QString name = name_->text().trimmed();
    // No choice made on an unknown stored group keeps that group.
    const QString group = group_->currentIndex() >= 0 ? group_->currentData().toString()
                          : category_                 ? category_->reportGroup
                                                      : ReportGroup::kOther;
    // Both paths use the same repository; category_ decides between update and create.
    const auto& repository = container_.read(expensesRepositoryProvider);
    if (category_)
        submit(repository->updateCategory(*category_, name, group, sessionActor(container_)));
    else
        submit(repository->createCategory(name, group, sessionActor(container_)));
}

}  // namespace virav
