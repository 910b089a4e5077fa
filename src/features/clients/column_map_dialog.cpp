/*
 * Maps each MlField of the masterlist to one column header of a client's file. On opening it reads
 * the saved ColumnMap and then the fields detected in the client's imported accounts, one after
 * the other, and loaded merges them into map_ and headers_. Picking a sample file replaces
 * headers_ with that file's headers instead. map_, headers_, scanned_, pickedPath_ and reading_
 * make up alignmentState, and refresh redraws every control from them after each change. The
 * primary action, chosen by ColumnAlignment::primaryAction, either stores the map and keeps the
 * picked file for import, or confirms and re-derives the existing accounts. The screen reads
 * fileToImport_ or appliedAccounts_ once the dialog is accepted.
 */
#include "features/clients/column_map_dialog.h"

#include "core/collections/ml_field.h"
#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "data/xlsx_reader/grid_file_reader.h"
#include "features/clients/clients_providers.h"
#include "features/common/busy_button.h"
#include "features/common/busy_spinner.h"
#include "features/common/confirm_dialog.h"
#include "features/common/dialog_parts.h"
#include "features/common/elided_combo_box.h"
#include "features/common/file_dialogs.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <tuple>

namespace virav {
namespace {

constexpr int kColumnMapWidth = 620;
// The body asks for room for most fields at once, and takes less on a small screen.
constexpr int kColumnMapBodyHeight = 440;
constexpr int kColumnMapMinimumHeight = 200;
// The row with this key is the one refresh colours as danger while it is unmapped.
const QString kCustomerNameKey = QStringLiteral("customerName");

// A button shows "&" as the mark of its shortcut letter: a text of the user's or with "&" in it is
// doubled to show as it stands.
QString columnMapButtonText(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The none item carries no data, so choosing it maps the field to nullopt in the activated
// handler.
QString noneItemText()
{
    return QCoreApplication::translate("ColumnMapDialog", "\u2014 none \u2014");
}

}  // namespace

ColumnMapDialog::ColumnMapDialog(state::ProviderContainer& container, const Client& client, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      client_(client)
{
    setObjectName(QStringLiteral("ColumnMapDialog"));
    const QString title = tr("Align columns \u00B7 %1").arg(client.name);
    setWindowTitle(title);
    setHeading(title, TextRole::Heading, HeadingLines::One);
    setBodyWidth(kColumnMapWidth);
    setBodyHeight(kColumnMapBodyHeight);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    auto* pickRow = new QHBoxLayout;
    setLayoutSpacing(*pickRow, Space::Small);
    pick_ = new QPushButton(tr("Pick file (bagong import)"), content);
    pick_->setObjectName(QStringLiteral("pickFile"));
    pick_->setIcon(lineIcon(LineIcon::Folder, QColor::fromRgba(AppTheme::light().primary), 18));
    pick_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    pick_->setAutoDefault(false);
    readingSpinner_ = new BusySpinner(QColor::fromRgba(AppTheme::light().primary), 16, content);
    readingSpinner_->hide();
    columnsLine_ = styledLabel(QString(), TextRole::Caption, content);
    columnsLine_->setObjectName(QStringLiteral("columnsLine"));
    pickRow->addWidget(pick_);
    pickRow->addWidget(readingSpinner_);
    pickRow->addWidget(columnsLine_, 1);
    layout->addLayout(pickRow);
    intro_ = styledLabel(QString(), TextRole::Caption, content);
    intro_->setObjectName(QStringLiteral("introLine"));
    intro_->setWordWrap(true);
    layout->addWidget(intro_);
    layout->addWidget(divider(content));
    body_ = new QStackedWidget(content);
    auto* noHeaders = themedParagraph(QStringLiteral("noHeaders"),
                                      tr("Pumili ng file, o mag-import muna, para makita ang mga column."),
                                      TextRole::Lead, TextTone::Caption, body_);
    noHeaders->setAlignment(Qt::AlignCenter);
    body_->addWidget(noHeaders);
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("fieldRows"));
    auto* gridLayout = new QGridLayout(grid);
    setLayoutMargins(*gridLayout, Space::None, Space::None, Space::Small, Space::None);
    gridLayout->setColumnStretch(1, 1);
    // There is one grid row per MlField, in the order of MlField::all(), so a row's index in rows_
    // is also its grid row.
    for (const MlField& field : MlField::all()) {
        const int row = int(rows_.size());
        auto* label = styledLabel(field.label, TextRole::BodyStrong, grid);
        auto* headers = new ElidedComboBox(grid);
        headers->setObjectName(QStringLiteral("map_%1").arg(field.key));
        headers->setAccessibleName(field.label);
        headers->setProperty(AppTheme::kDenseProperty, true);
        label->setBuddy(headers);
        gridLayout->addWidget(label, row, 0);
        gridLayout->addWidget(headers, row, 1);
        rows_.push_back({field.key, label, headers});
        // activated fires only on a user's choice. The none item's invalid data keeps the key in
        // map_ but with no header.
        connect(headers, &QComboBox::activated, this, [this, key = field.key, headers](int index) {
            const QVariant chosen = headers->itemData(index);
            map_[key] = chosen.isValid() ? std::optional(chosen.toString()) : std::nullopt;
            refresh();
        });
    }
    // Page 0 of body_ is the hint and page 1 is the grid; refresh picks page 1 only once headers_
    // has entries.
    body_->addWidget(scrollingColumn(grid, body_));
    layout->addWidget(body_, 1);

    // The blank widget serves as the empty view. The content appears only when loaded calls
    // showValue, so a failed read leaves the error in its place.
    states_ = new LoadStateView(content, new QWidget, this);
    states_->setObjectName(QStringLiteral("columnMapState"));
    states_->setMinimumHeight(kColumnMapMinimumHeight);
    body().addWidget(states_, 1);

    saveMapping_ = new QPushButton(tr("Save mapping"), &buttonBox());
    saveMapping_->setObjectName(QStringLiteral("saveMapping"));
    saveMapping_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    saveMapping_->setAutoDefault(false);
    buttonBox().addButton(saveMapping_, QDialogButtonBox::ActionRole);
    // "Save & Import" is shown as "Save && Import" so the ampersand appears instead of marking a
    // shortcut.
    addButtons(columnMapButtonText(tr("Save & Import")), QStringLiteral("primaryAction"));

    connect(pick_, &QPushButton::clicked, this, &ColumnMapDialog::pickFile);
    connect(saveMapping_, &QPushButton::clicked, this, [this] { storeMap(false); });

    // This first refresh sets the buttons and text for the empty state before the saved map
    // arrives.
    refresh();
    const auto& collections = container.read(clientsCollectionsProvider);
    const auto& clients = container.read(clientsAdminRepositoryProvider);
    const qint64 clientId = client.id;
    using Read = std::tuple<ColumnMap, FieldDetection>;
    // Reads the saved map, then runs the field detection, and pairs the two results. unwrap
    // flattens the nested future, so a failure in either step reaches the onFailed below.
    handOver(collections->masterlist().columnMapFor(clientId))
        .then(this,
              [this, clients, clientId](const ColumnMap& saved) -> QFuture<Read> {
                  return handOver(clients->detectFields(clientId)).then(this, [saved](const FieldDetection& detection) {
                      return std::make_tuple(saved, detection);
                  });
              })
        .unwrap()
        .then(this,
              [this](const std::tuple<ColumnMap, FieldDetection>& read) {
                  const auto& [saved, detection] = read;
                  QStringList keys;
                  for (const DetectedField& field : detection.fields)
                      keys << field.key;
                  // The scanned count is the first detected field's total, and 0 when nothing was
                  // detected.
                  loaded(saved, detection.fields.empty() ? 0 : detection.fields.front().total, keys);
              })
        .onFailed(this, [this] { states_->showError(state::exceptionMessage(std::current_exception())); });
}

// Saved entries overwrite map_ first, and autoSuggest then works from that map. headers_ is
// replaced only when something was detected, so with nothing detected the hint page stays up.
void ColumnMapDialog::loaded(const ColumnMap& saved, qint64 scanned, const QStringList& detected)
{
    for (const auto& [key, header] : saved)
        map_[key] = header;
    scanned_ = scanned;
    if (!detected.isEmpty()) {
        map_ = ColumnAlignment::autoSuggest(detected, map_);
        headers_ = detected;
    }
    fillDropDowns();
    refresh();
    states_->showValue(false);
}

void ColumnMapDialog::fillDropDowns()
{
    const QStringList distinct = ColumnAlignment::distinctHeaders(headers_);
    for (const FieldRowWidgets& row : rows_) {
        // The signal blocker keeps the clearing and refilling from emitting the combo box's own
        // signals.
        const QSignalBlocker quiet(row.headers);
        row.headers->clear();
        row.headers->addItem(noneItemText());
        for (const QString& header : distinct)
            row.headers->addItem(header, header);
        const auto mapped = map_.find(row.key);
        // A mapped header that is not among the current headers finds no item (-1) and shows as
        // none, but map_ still keeps it. For example, customerName→"NAME" against headers without
        // "NAME" shows none.
        const int index = mapped != map_.end() && mapped->second ? row.headers->findData(*mapped->second) : -1;
        row.headers->setCurrentIndex(index < 0 ? 0 : index);
    }
}

ColumnAlignment::State ColumnMapDialog::alignmentState() const
{
    return {.scannedAccounts = scanned_,
            .filePicked = pickedPath_.has_value(),
            .busy = isBusy(),
            .headersEmpty = headers_.isEmpty(),
            .customerNameMapped = ColumnAlignment::hasCustomerName(map_)};
}

void ColumnMapDialog::refresh()
{
    pick_->setText(pickedPath_ ? columnMapButtonText(QFileInfo(*pickedPath_).fileName())
                               : tr("Pick file (bagong import)"));
    // The pick button is disabled while headers are being read or while a save or apply is
    // running.
    pick_->setEnabled(!reading_ && !isBusy());
    readingSpinner_->setVisible(reading_);
    columnsLine_->setVisible(!headers_.isEmpty() && !reading_);
    columnsLine_->setText(ColumnAlignment::columnsLine(headers_, map_));
    intro_->setText(
        scanned_ > 0 && !pickedPath_
            ? tr("Naka-load ang columns mula sa %1 na na-import na account. I-map (hal. OS\u2192Outstanding, "
                 "DPD\u2192Aging) tapos \"Apply to existing\" \u2014 walang re-import.")
                  .arg(scanned_)
            : tr("I-map ang bawat ViRAV field sa tamang column. Auto-suggested ang tumutugma; Customer Name "
                 "kailangan."));
    body_->setCurrentIndex(headers_.isEmpty() ? 0 : 1);
    // Only the customer name row is recoloured: primary when it is mapped, danger when it is not.
    for (const FieldRowWidgets& row : rows_) {
        if (row.key != kCustomerNameKey)
            continue;
        setTextTone(*row.label, ColumnAlignment::hasCustomerName(map_) ? TextTone::Primary : TextTone::Danger);
    }
    const ColumnAlignment::State state = alignmentState();
    saveMapping_->setEnabled(ColumnAlignment::saveMappingEnabled(state));
    const ColumnMapPrimaryAction action = ColumnAlignment::primaryAction(state);
    BusyButton& primary = primaryButton();
    // While the primary button is busy, its text, icon and enabled state are left as they are.
    if (!primary.isBusy()) {
        primary.setText(columnMapButtonText(action.text));
        primary.setIcon(
            lineIcon(action.kind == ColumnMapPrimaryAction::Kind::ApplyToExisting ? LineIcon::Wand : LineIcon::Upload,
                     QColor::fromRgba(AppTheme::light().onDark), 18));
        primary.setEnabled(action.enabled);
    }
}

void ColumnMapDialog::showBusy(bool busy)
{
    FormDialog::showBusy(busy);
    refresh();
}

void ColumnMapDialog::pickFile()
{
    // A second pick is ignored while headers are still being read or while a store is running.
    if (reading_ || isBusy())
        return;
    handOver(
        container_.read(fileDialogsProvider)
            ->openFile(this, tr("Choose a sample masterlist file"), {QStringLiteral("csv"), QStringLiteral("xlsx")}))
        .then(this, [this](const std::optional<QString>& path) {
            // A cancelled file dialog changes nothing.
            if (!path)
                return;
            // The previous path is kept so a failed read can restore it. headers_ is cleared while
            // reading, which hides the columns line and the grid. After a failure, headers_ stays
            // empty.
            const std::optional<QString> before = pickedPath_;
            pickedPath_ = *path;
            reading_ = true;
            headers_.clear();
            refresh();
            handOver(GridFileReader::readHeaders(*path))
                .then(this,
                      [this](const QStringList& headers) {
                          // autoSuggest builds on the current map_ with the new file's headers.
                          map_ = ColumnAlignment::autoSuggest(headers, map_);
                          headers_ = headers;
                          reading_ = false;
                          fillDropDowns();
                          refresh();
                      })
                .onFailed(this, [this, before] {
                    reading_ = false;
                    pickedPath_ = before;
                    messageBar().error(state::exceptionMessage(std::current_exception()));
                    refresh();
                });
        });
}

void ColumnMapDialog::save()
{
    // The action is checked again here because save can be reached without the button being
    // enabled.
    const ColumnMapPrimaryAction action = ColumnAlignment::primaryAction(alignmentState());
    if (!action.enabled)
        return;
    if (action.kind == ColumnMapPrimaryAction::Kind::ApplyToExisting)
        applyToExisting();
    else
        storeMap(true);
}

void ColumnMapDialog::storeMap(bool thenImport)
{
    const ColumnAlignment::State state = alignmentState();
    if (!ColumnAlignment::saveMappingEnabled(state))
        return;
    // "Save mapping" calls this with false. Saving and importing also needs the primary action to
    // be enabled.
    if (thenImport && !ColumnAlignment::primaryAction(state).enabled)
        return;
    // A path is kept only for the import, and fileToImport_ is set only after the map has been
    // stored.
    const std::optional<QString> path = thenImport ? pickedPath_ : std::nullopt;
    submit(handOver(container_.read(clientsCollectionsProvider)
                        ->remap()
                        .saveColumnMap(client_.id, ColumnAlignment::cleanMap(map_)))
               .then(this, [this, path] { fileToImport_ = path; }));
}

// Re-deriving resets the balances of every live account of the client from its raw data: the user
// confirms how many first, counted as the engine will rewrite them.
void ColumnMapDialog::applyToExisting()
{
    // Nothing starts when runner().begin() refuses.
    if (!runner().begin())
        return;
    const auto& collections = container_.read(clientsCollectionsProvider);
    // The count of accounts to be reset is taken first and shown in the confirmation, so the user
    // sees the number before anything is rewritten.
    runner().after(collections->remap().accountsToReset(client_.id), [this, collections](qint64 accounts) {
        auto* confirm =
            new ConfirmDialog(tr("Apply to existing accounts?"), ColumnAlignment::applyConfirmation(accounts),
                              tr("Reset %1 balance(s)").arg(accounts), ConfirmDialog::Kind::Destructive, this);
        confirm->setObjectName(QStringLiteral("applyConfirmation"));
        runner().ask(confirm, [this, collections](const ConfirmDialog&) {
            // A 0-to-0 range shows an indefinite bar until report sets a maximum. The dialog
            // appears only if the work lasts more than 300 milliseconds.
            auto* progress = new QProgressDialog(tr("Applying the mapping\u2026"), QString(), 0, 0, this);
            progress->setObjectName(QStringLiteral("applyProgress"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(300);
            const QPointer<QProgressDialog> bar(progress);
            // The QPointer stops a report from reaching a progress dialog that has already been
            // deleted.
            const auto report = [bar](qint64 done, qint64 total) {
                if (!bar)
                    return;
                bar->setMaximum(int(total));
                bar->setValue(int(done));
            };
            const qint64 clientId = client_.id;
            const Actor actor = sessionActor(container_);
            // The current map is saved before the existing accounts are re-derived from it, and
            // unwrap flattens the two steps into one count.
            QFuture<qint64> applied =
                handOver(collections->remap().saveColumnMap(clientId, ColumnAlignment::cleanMap(map_)))
                    .then(this,
                          [collections, clientId, actor, report] {
                              return collections->remap().applyMappingToExisting(clientId, actor, report);
                          })
                    .unwrap();
            // The progress goes with the outcome, whichever it is; result() passes a failure on.
            QFuture<qint64> ended = handOver(applied).then(this, [bar](QFuture<qint64> settled) {
                if (bar)
                    bar->deleteLater();
                return settled.result();
            });
            // The rewritten count is kept for the screen's success message, and the runner
            // finishes before the dialog is accepted.
            runner().after(ended, [this](qint64 rewritten) {
                appliedAccounts_ = rewritten;
                runner().finish();
                accept();
            });
        });
    });
}

}  // namespace virav
