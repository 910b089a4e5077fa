/*
 * Shows an account's imported raw record as a grid of label and value rows behind a checkable
 * toggle. setAccount stores the raw data and client id and, when the client changes or the
 * subscription is inactive, subscribes to that client's visible-field configuration; both paths
 * end in showRows. showRows decodes the raw data, chooses rows through rowsFor and, only when they
 * differ from what is shown, updates the toggle caption, hides the widget if there are no rows,
 * and rebuilds an existing body. The body grid is built on first expansion and is afterwards only
 * hidden or shown by the toggle.
 */
#include "features/collections/account/full_record.h"

#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/account_display.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

// Pixel width of the label column; both the grid column minimum and each label use it so every
// value starts at the same x.
constexpr int kFieldLabelWidth = 180;

// An empty result makes rowsFor return no rows, which hides the whole section.
RawRecord decoded(const std::optional<QString>& rawData)
{
    try {
        return ColumnRemap::decodeRaw(rawData);
    } catch (const RawDataError&) {
        // Raw data that is not a JSON object has no fields to list.
        return {};
    }
}

}  // namespace

FullRecord::FullRecord(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      toggle_(new QToolButton(this))
{
    setObjectName(QStringLiteral("FullRecord"));
    const AppTheme theme = AppTheme::light();
    toggle_->setObjectName(QStringLiteral("fullRecordToggle"));
    toggle_->setCheckable(true);
    toggle_->setAutoRaise(true);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setIcon(lineIcon(LineIcon::ExpandMore, QColor::fromRgba(theme.primary), 18));
    toggle_->setStyleSheet(QStringLiteral("QToolButton { color: %1; %2 border: none; }"
                                          " QToolButton:focus { background: %3; }")
                               .arg(AppTheme::css(theme.primary), AppTheme::css(theme.captionBold),
                                    AppTheme::css(AppTheme::tint(theme.secondary, 25))));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(toggle_, 0, Qt::AlignLeft);
    // Collapsing only hides the body; it is created the first time the section opens.
    connect(toggle_, &QToolButton::toggled, this, [this, theme](bool open) {
        toggle_->setIcon(
            lineIcon(open ? LineIcon::ExpandLess : LineIcon::ExpandMore, QColor::fromRgba(theme.primary), 18));
        if (open && !body_)
            buildBody();
        if (body_)
            body_->setVisible(open);
    });
    // The section stays hidden until showRows finds at least one row.
    hide();
}

RecordRows FullRecord::rowsFor(const RawRecord& record, const std::optional<std::vector<VisibleField>>& visible)
{
    // A record with no entries yields no rows even under a field configuration, so no all-"—" list
    // appears.
    if (record.empty())
        return {};
    if (!visible)
        return record;
    RecordRows rows;
    rows.reserve(visible->size());
    for (const VisibleField& field : *visible) {
        // Each configured field is looked up linearly and the first entry with its key wins;
        // record keys not in the configuration are left out. Record {a: "1", b: "2"} with fields
        // [b as "B", c as "C"] gives ("B", "2") then ("C", kMissingValue).
        const auto found = std::find_if(record.begin(), record.end(),
                                        [&field](const auto& entry) { return entry.first == field.key; });
        rows.emplace_back(field.label, found == record.end() ? kMissingValue : found->second);
    }
    return rows;
}

bool FullRecord::isExpanded() const
{
    return toggle_->isChecked();
}

void FullRecord::setAccount(const CollectionAccount& account)
{
    // Re-subscribing only on a client change keeps one listener across repeated setAccount calls
    // for the same client.
    const bool clientChanged = account.clientId != clientId_ || !visibleFields_.isActive();
    rawData_ = account.rawData;
    clientId_ = account.clientId;
    if (clientChanged) {
        visibleFields_ = {};
        if (clientId_)
            visibleFields_ =
                container_.listen(clientVisibleFieldsProvider(*clientId_), [this](const auto&) { showRows(); });
    }
    // Rows are recomputed on every call because the raw data can change while the client stays the
    // same.
    showRows();
}

void FullRecord::showRows()
{
    std::optional<std::vector<VisibleField>> visible;
    if (clientId_) {
        // While the configuration is read it counts as none.
        const auto& fields = container_.read(clientVisibleFieldsProvider(*clientId_));
        // A failed read is treated like a pending one, so every record entry is listed.
        if (fields.hasValue() && !fields.hasError())
            visible = fields.value();
    }
    RecordRows rows = rowsFor(decoded(rawData_), visible);
    // shown_ forces the first call through: rows_ starts empty, so an empty first result would
    // otherwise skip the caption and the hiding below.
    if (shown_ && rows == rows_)
        return;
    shown_ = true;
    rows_ = std::move(rows);
    toggle_->setText(tr("All masterlist fields (%1)").arg(rows_.size()));
    toggle_->setAccessibleName(toggle_->text());
    setVisible(!rows_.empty());
    // An existing body is rebuilt only when expanded; a collapsed one is dropped and built again
    // on next opening.
    if (body_) {
        delete body_;
        body_ = nullptr;
        if (isExpanded())
            buildBody();
    }
}

void FullRecord::buildBody()
{
    const AppTheme theme = AppTheme::light();
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("fullRecordRows"));
    auto* grid = new QGridLayout(body_);
    grid->setContentsMargins(8, 4, 0, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(0, kFieldLabelWidth);
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < int(rows_.size()); ++row) {
        auto* label = styledLabel(rows_[size_t(row)].first, TextRole::CaptionStrong, TextTone::Hint, body_);
        label->setFixedWidth(kFieldLabelWidth);
        label->setWordWrap(true);
        auto* value = styledLabel(rows_[size_t(row)].second, TextRole::Caption, TextTone::Ink, body_);
        value->setWordWrap(true);
        // Values can be selected with the mouse so they can be copied.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
    }
    // The body is appended under the toggle in the vertical layout.
    layout()->addWidget(body_);
}

}  // namespace virav
