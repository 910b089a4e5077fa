/*
 * Lets a user choose which of a client's detected columns are shown, give each one a label, and
 * put them in order. The detected fields and the saved config are read one after the other and
 * merged into rows_, and each row then gets a line of widgets in widgets_ at the same index. Ticks
 * and labels live in the widgets while the user edits. takeTicks copies them into rows_ before any
 * FieldVisibility operation, a move or a save, and showTicks pushes ticks back out afterwards. A
 * row is reordered by dragging its handle or pressing the arrow keys on it, and the handle's
 * events arrive through eventFilter.
 */
#include "features/clients/field_config_dialog.h"

#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/clients/clients_providers.h"
#include "features/common/busy_button.h"
#include "features/common/dialog_parts.h"
#include "features/common/elided_label.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace virav {
namespace {

constexpr int kFieldConfigWidth = 560;
// The body asks for room for a dozen fields at once, and takes less on a small screen.
constexpr int kFieldConfigBodyHeight = 380;
constexpr int kFieldConfigMinimumHeight = 200;
// The key column has a fixed width, so the label fields line up across rows; keys that are too
// long are elided, and the full key is in the tool tip.
constexpr int kFieldKeyWidth = 150;

}  // namespace

FieldConfigDialog::FieldConfigDialog(state::ProviderContainer& container, const Client& client, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      client_(client)
{
    setObjectName(QStringLiteral("FieldConfigDialog"));
    const QString title = tr("Columns \u00B7 %1").arg(client.name);
    setWindowTitle(title);
    setHeading(title, TextRole::Heading, HeadingLines::One);
    setBodyWidth(kFieldConfigWidth);
    setBodyHeight(kFieldConfigBodyHeight);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    auto* top = new QHBoxLayout;
    summary_ = styledLabel(QString(), TextRole::Caption, content);
    summary_->setObjectName(QStringLiteral("fieldSummary"));
    summary_->setWordWrap(true);
    auto* all = textButton(tr("All"), std::nullopt, content);
    all->setObjectName(QStringLiteral("showAll"));
    auto* none = textButton(tr("None"), std::nullopt, content);
    none->setObjectName(QStringLiteral("showNone"));
    auto* hideBlank = textButton(tr("Itago blangko"), LineIcon::EyeOff, content);
    hideBlank->setObjectName(QStringLiteral("hideBlank"));
    top->addWidget(summary_, 1);
    top->addWidget(all);
    top->addWidget(none);
    top->addWidget(hideBlank);
    layout->addLayout(top);
    layout->addWidget(divider(content));
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("fieldRows"));
    listLayout_ = new QVBoxLayout(list_);
    setLayoutMargins(*listLayout_, Space::None, Space::None, Space::Small, Space::None);
    setLayoutSpacing(*listLayout_, Space::Tight);
    layout->addWidget(scrollingColumn(list_, content), 1);

    auto* empty =
        themedParagraph(QStringLiteral("noFields"),
                        tr("Walang na-detect na column.\nMag-import muna ng masterlist para sa client na ito."),
                        TextRole::Lead, TextTone::Caption, nullptr);
    empty->setAlignment(Qt::AlignCenter);
    states_ = new LoadStateView(content, empty, this);
    states_->setObjectName(QStringLiteral("fieldConfigState"));
    states_->setMinimumHeight(kFieldConfigMinimumHeight);
    body().addWidget(states_, 1);
    addButtons(tr("Save"));
    primaryButton().setEnabled(false);

    connect(all, &QToolButton::clicked, this, [this] {
        // The whole-list actions first take the current ticks and labels, so labels typed but not
        // yet taken are not lost when rows_ is rewritten.
        takeTicks();
        FieldVisibility::setAllVisible(rows_, true);
        showTicks();
    });
    connect(none, &QToolButton::clicked, this, [this] {
        takeTicks();
        FieldVisibility::setAllVisible(rows_, false);
        showTicks();
    });
    connect(hideBlank, &QToolButton::clicked, this, [this] {
        takeTicks();
        FieldVisibility::hideNearEmpty(rows_);
        showTicks();
    });

    const auto& clients = container.read(clientsAdminRepositoryProvider);
    const qint64 clientId = client.id;
    using Read = std::tuple<FieldDetection, std::vector<ClientFieldConfig>>;
    // The field config is asked for only after detection succeeds; unwrap flattens the nested
    // future so both results reach loaded() together, and a failure in either goes to onFailed.
    handOver(clients->detectFields(clientId))
        .then(this,
              [this, clients, clientId](const FieldDetection& detection) -> QFuture<Read> {
                  return handOver(clients->fieldConfig(clientId))
                      .then(this, [detection](const std::vector<ClientFieldConfig>& saved) {
                          return std::make_tuple(detection, saved);
                      });
              })
        .unwrap()
        .then(this,
              [this](const std::tuple<FieldDetection, std::vector<ClientFieldConfig>>& read) {
                  loaded(std::get<0>(read).fields, std::get<1>(read));
              })
        .onFailed(this, [this] { states_->showError(state::exceptionMessage(std::current_exception())); });
}

void FieldConfigDialog::loaded(const std::vector<DetectedField>& detected, const std::vector<ClientFieldConfig>& saved)
{
    // Built once. Row widgets are appended in rows_ order, so widgets_[i] belongs to rows_[i] from
    // here on.
    rows_ = FieldVisibility::rows(detected, saved);
    scanned_ = FieldVisibility::scannedAccounts(detected);
    const AppTheme& theme = AppTheme::light();
    for (const FieldRow& row : rows_) {
        auto* line = new QWidget(list_);
        line->setObjectName(QStringLiteral("fieldRow_%1").arg(row.key));
        auto* rowLayout = new QHBoxLayout(line);
        setLayoutMargins(*rowLayout, Space::None, Space::Hairline);
        setLayoutSpacing(*rowLayout, Space::Small);
        auto* visible = new QCheckBox(line);
        visible->setObjectName(QStringLiteral("visible"));
        visible->setAccessibleName(tr("Show %1").arg(row.key));
        visible->setChecked(row.visible);
        auto* keyBlock = new QWidget(line);
        keyBlock->setFixedWidth(kFieldKeyWidth);
        auto* keyColumn = new QVBoxLayout(keyBlock);
        setLayoutMargins(*keyColumn, Space::None);
        setLayoutSpacing(*keyColumn, Space::None);
        auto* key = new ElidedLabel(keyBlock);
        setTextRole(*key, TextRole::BodyStrong);
        key->setFullText(row.key);
        key->setToolTip(plainToolTip(row.key));
        auto* fill = styledLabel(row.fillText(), TextRole::Small, keyBlock);
        fill->setObjectName(QStringLiteral("fillLine"));
        // The near-empty mark makes the line longer than the key's column: it takes a second line.
        fill->setWordWrap(true);
        setTextTone(*fill, row.nearEmpty() ? TextTone::Danger : TextTone::Hint);
        keyColumn->addWidget(key);
        keyColumn->addWidget(fill);
        auto* label = new QLineEdit(row.label, line);
        label->setObjectName(QStringLiteral("label"));
        label->setPlaceholderText(row.key);
        label->setAccessibleName(tr("Label of %1").arg(row.key));
        label->setProperty(AppTheme::kDenseProperty, true);
        auto* handle =
            iconButton(LineIcon::DragHandle, tr("Move %1 (drag, or arrow keys)").arg(row.key), theme.hintInk, 18, line);
        handle->setObjectName(QStringLiteral("dragHandle"));
        handle->setCursor(Qt::SizeVerCursor);
        // The handle's presses and keys come to eventFilter, which carries out the drag and
        // arrow-key moves.
        handle->installEventFilter(this);
        rowLayout->addWidget(visible);
        rowLayout->addWidget(keyBlock);
        rowLayout->addWidget(label, 1);
        rowLayout->addWidget(handle);
        widgets_.push_back({line, visible, label, handle});
        // takeTicks runs before refresh so the summary counts the box just toggled.
        connect(visible, &QCheckBox::toggled, this, [this] {
            takeTicks();
            refresh();
        });
    }
    layRows();
    loaded_ = true;
    refresh();
    // With no rows, the empty-state paragraph is shown in place of the list.
    states_->showValue(rows_.empty());
}

std::vector<FieldRow> FieldConfigDialog::rows() const
{
    std::vector<FieldRow> result = rows_;
    // Bounded by both sizes, so it also works before the row widgets exist, when widgets_ is still
    // empty.
    for (size_t each = 0; each < result.size() && each < widgets_.size(); ++each) {
        result[each].visible = widgets_[each].visible->isChecked();
        result[each].label = widgets_[each].label->text();
    }
    return result;
}

void FieldConfigDialog::takeTicks()
{
    rows_ = rows();
}

void FieldConfigDialog::showTicks()
{
    for (size_t each = 0; each < rows_.size(); ++each) {
        // Blocked so each setChecked does not fire the toggled handler, with its takeTicks and
        // refresh; a single refresh follows.
        const QSignalBlocker quiet(widgets_[each].visible);
        widgets_[each].visible->setChecked(rows_[each].visible);
    }
    refresh();
}

void FieldConfigDialog::layRows()
{
    // Deleting a layout item leaves its widget alive, so the row widgets survive and are added
    // back in widgets_ order.
    while (QLayoutItem* item = listLayout_->takeAt(0))
        delete item;
    for (const RowWidgets& row : widgets_)
        listLayout_->addWidget(row.row);
    // The stretch keeps the rows at the top when they do not fill the scroll area.
    listLayout_->addStretch(1);
    // Tab follows the rows' order on screen.
    QWidget* previous = nullptr;
    for (const RowWidgets& row : widgets_) {
        for (QWidget* each : {static_cast<QWidget*>(row.visible), static_cast<QWidget*>(row.label),
                              static_cast<QWidget*>(row.handle)}) {
            if (previous)
                setTabOrder(previous, each);
            previous = each;
        }
    }
}

void FieldConfigDialog::moveRow(qsizetype from, qsizetype to)
{
    // Taken first so rows_ holds the current ticks and labels before it is reordered, and before
    // it is read against the reordered widgets.
    takeTicks();
    const qsizetype count = qsizetype(rows_.size());
    // Out-of-range targets come from an arrow key at either end, for example Up on row 0 gives -1,
    // and are ignored.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    FieldVisibility::move(rows_, from, to);
    // widgets_ gets the same erase-then-insert at from and to. For example, moving 0 to 2 among A
    // B C gives B C A.
    const RowWidgets moved = widgets_[size_t(from)];
    widgets_.erase(widgets_.begin() + from);
    widgets_.insert(widgets_.begin() + to, moved);
    layRows();
}

void FieldConfigDialog::refresh()
{
    summary_->setText(FieldVisibility::summaryLine(rows_, scanned_));
    // The busy button is left alone; FormDialog re-enables it when the save ends.
    if (!primaryButton().isBusy())
        primaryButton().setEnabled(loaded_ && !rows_.empty());
}

qsizetype FieldConfigDialog::rowAt(int y) const
{
    for (size_t each = 0; each < widgets_.size(); ++each) {
        // Row geometry is in list_ coordinates, the same space the drop y is mapped into. Example:
        // bottoms at 30, 62 and 94 send y=40 to row 1.
        if (y < widgets_[each].row->geometry().bottom())
            return qsizetype(each);
    }
    // Below every row it means the last row; with no rows it gives -1.
    return qsizetype(widgets_.size()) - 1;
}

bool FieldConfigDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto handleIndex = [this, watched]() -> qsizetype {
        for (size_t each = 0; each < widgets_.size(); ++each) {
            if (widgets_[each].handle == watched)
                return qsizetype(each);
        }
        return -1;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            dragging_ = handleIndex();
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_ >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Mapped from the global position, because the release is reported relative to the
            // handle, not the list.
            const int y = list_->mapFromGlobal(mouse->globalPosition().toPoint()).y();
            const qsizetype from = dragging_;
            const qsizetype to = rowAt(y);
            dragging_ = -1;
            moveRow(from, to);
            // Focus follows the moved row to its new place, so the user can keep moving it with
            // the arrow keys.
            widgets_[size_t(to)].handle->setFocus();
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const qsizetype at = handleIndex();
        if (at >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            const qsizetype to = key == Qt::Key_Up ? at - 1 : at + 1;
            moveRow(at, to);
            // Clamped because `to` is out of range when the move was ignored at either end.
            // Returning true consumes the key, so the arrow does not also move focus or scroll.
            widgets_[size_t(std::clamp<qsizetype>(to, 0, qsizetype(widgets_.size()) - 1))].handle->setFocus();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return FormDialog::eventFilter(watched, event);
}

void FieldConfigDialog::save()
{
    if (!loaded_ || rows_.empty())
        return;
    // Labels typed since the last tick or move are only in the line edits, so they are taken
    // before the inputs are built.
    takeTicks();
    submit(
        container_.read(clientsAdminRepositoryProvider)->saveFieldConfig(client_.id, FieldVisibility::inputs(rows_)));
}

}  // namespace virav
