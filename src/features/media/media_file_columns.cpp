/*
 * Builds the column descriptions that the media library's file list and the trash's two lists give
 * their table models. For each column it sets a heading and how a row's text, colour, weight,
 * icon, tool tip and spoken text are derived, and how wide the column is. Every list is keyed by
 * uuid. The order of each column list must match the enum declared beside its struct, because
 * callers such as MediaScreen::onFileCell pick a cell's behaviour by that index. All headings and
 * cell strings are translated under one fixed context.
 */
#include "features/media/media_file_columns.h"

#include "core/media/byte_text.h"
#include "core/theme/app_theme.h"
#include "features/media/media_icons.h"
#include "tables/media_folders_table.h"

#include <QCoreApplication>
#include <QLocale>

namespace virav {
namespace {

// Every cell icon in these lists is drawn 20 pixels square, so mediaIcon scales the 24-unit
// drawings by 20/24.
constexpr int kMediaCellIconSize = 20;

// Uses one fixed translation context for every string here, whichever list it belongs to, so they
// are all looked up in the same group of translations.
QString mediaColumnText(const char* text)
{
    return QCoreApplication::translate("virav::MediaFileColumns", text);
}

// Theme colours are packed ARGB numbers (quint32) and are turned into a QColor only here, when the
// icon is drawn.
QIcon mediaActionIcon(MediaIcon icon, quint32 color)
{
    return virav::mediaIcon(icon, QColor::fromRgba(color), kMediaCellIconSize);
}

}  // namespace

// Converts the stored moment to local time before taking its date, so the day shown is the local
// one, which can differ from the stored time's own day near midnight; the month name comes from
// the default QLocale.
QString MediaFileColumns::addedText(const MediaFile& file)
{
    return QLocale().toString(file.createdAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

TableColumns<MediaFile> MediaFileColumns::make()
{
    // The lambdas below copy the theme colours when make() runs, so the columns keep the colours
    // of that moment.
    const AppTheme& theme = AppTheme::light();
    TableColumns<MediaFile> columns;
    // The key gives each row its identity by uuid rather than by position.
    columns.key = [](const MediaFile& file) { return file.uuid; };
    // The order here is the Column enum's order: Name, Size, Added, Favorite, Actions. A column
    // inserted here needs the enum shifted with it, or clicks reach the wrong handler. Widths are
    // either measured from a sample text (the name column capped at 420) or fixed.
    columns.columns = {
        {.heading = mediaColumnText("Name"),
         .text = [](const MediaFile& file) { return file.name; },
         .weight = [](const MediaFile&) { return std::optional(QFont::DemiBold); },
         .accessibleText =
             [](const MediaFile& file) { return fileTypeName(file.extension) + QStringLiteral(": ") + file.name; },
         .icon = [](const MediaFile& file) { return fileTypeIconFor(file.extension, kMediaCellIconSize); },
         .width = {.sample = QStringLiteral("Quarterly statement of account 2026.pdf"), .cap = 420}},
        {.heading = mediaColumnText("Size"),
         .text = [](const MediaFile& file) { return formatBytes(file.size); },
         .numeric = true,
         .color = [color = theme.mutedInk](const MediaFile&) { return std::optional(color); },
         .width = {.sample = QStringLiteral("1023.9 KB")}},
        {.heading = mediaColumnText("Added"),
         .text = [](const MediaFile& file) { return addedText(file); },
         .color = [color = theme.mutedInk](const MediaFile&) { return std::optional(color); },
         .width = {.sample = QStringLiteral("Sep 30, 2026")}},
        {.heading = mediaColumnText("Favorite"),
         .headingAsToolTip = true,
         .text = [](const MediaFile&) { return QString(); },
         .accessibleText =
             [](const MediaFile& file) {
                 // The favourite cell shows no text, only a star, so its spoken text carries both
                 // the state and what Enter does.
                 return file.isFavorite ? mediaColumnText("Favorite, press Enter to unmark")
                                        : mediaColumnText("Not a favorite, press Enter to mark");
             },
         .icon =
             [gold = theme.secondary, grey = theme.hintInk](const MediaFile& file) {
                 // A gold filled star for a favourite and a grey outline otherwise. The icon
                 // depends on the row, so it is drawn on each call.
                 return file.isFavorite ? mediaActionIcon(MediaIcon::StarFilled, gold)
                                        : mediaActionIcon(MediaIcon::Star, grey);
             },
         .toolTip = [](const MediaFile&) { return mediaColumnText("Favorite"); },
         .width = {.fixed = 44}},
        {.heading = QString(),
         .text = [](const MediaFile&) { return QString(); },
         .accessibleText = [](const MediaFile& file) { return mediaColumnText("Actions for %1").arg(file.name); },
         .icon = [grey = theme.mutedInk](const MediaFile&) { return mediaActionIcon(MediaIcon::MoreVertical, grey); },
         .toolTip = [](const MediaFile&) { return mediaColumnText("More actions"); },
         .width = {.fixed = 40}},
    };
    return columns;
}

// The trash's folder list. Its second column has the same text, icon and primary colour on every
// row, so the whole cell reads as a "Restore" button. The order follows FolderColumn.
TableColumns<MediaFolder> TrashColumns::folders()
{
    const AppTheme& theme = AppTheme::light();
    TableColumns<MediaFolder> columns;
    columns.key = [](const MediaFolder& folder) { return folder.uuid; };
    columns.columns = {
        {.heading = mediaColumnText("Name"),
         .text = [](const MediaFolder& folder) { return folder.name; },
         .accessibleText = [](const MediaFolder& folder) { return mediaColumnText("Folder: %1").arg(folder.name); },
         .icon =
             [](const MediaFolder&) { return virav::mediaIcon(MediaIcon::Folder, folderColor(), kMediaCellIconSize); },
         .width = {.sample = QStringLiteral("Quarterly statements of account 2026"), .cap = 420}},
        {.heading = QString(),
         .text = [](const MediaFolder&) { return mediaColumnText("Restore"); },
         .color = [color = theme.primary](const MediaFolder&) { return std::optional(color); },
         .weight = [](const MediaFolder&) { return std::optional(QFont::DemiBold); },
         .accessibleText = [](const MediaFolder& folder) { return mediaColumnText("Restore %1").arg(folder.name); },
         .icon = [color = theme.primary](const MediaFolder&) { return mediaActionIcon(MediaIcon::Restore, color); },
         .width = {.fixed = 120}},
    };
    return columns;
}

// Like the library's list but with no bold name and no Added or Favorite column; Restore and a
// permanent delete take their place. The order follows FileColumn: FileName, FileSize,
// FileRestore, FileDelete.
TableColumns<MediaFile> TrashColumns::files()
{
    const AppTheme& theme = AppTheme::light();
    TableColumns<MediaFile> columns;
    columns.key = [](const MediaFile& file) { return file.uuid; };
    columns.columns = {
        {.heading = mediaColumnText("Name"),
         .text = [](const MediaFile& file) { return file.name; },
         .accessibleText =
             [](const MediaFile& file) { return fileTypeName(file.extension) + QStringLiteral(": ") + file.name; },
         .icon = [](const MediaFile& file) { return fileTypeIconFor(file.extension, kMediaCellIconSize); },
         .width = {.sample = QStringLiteral("Quarterly statement of account 2026.pdf"), .cap = 420}},
        {.heading = mediaColumnText("Size"),
         .text = [](const MediaFile& file) { return formatBytes(file.size); },
         .numeric = true,
         .color = [color = theme.mutedInk](const MediaFile&) { return std::optional(color); },
         .width = {.sample = QStringLiteral("1023.9 KB")}},
        {.heading = QString(),
         .text = [](const MediaFile&) { return mediaColumnText("Restore"); },
         .color = [color = theme.primary](const MediaFile&) { return std::optional(color); },
         .weight = [](const MediaFile&) { return std::optional(QFont::DemiBold); },
         .accessibleText = [](const MediaFile& file) { return mediaColumnText("Restore %1").arg(file.name); },
         .icon = [color = theme.primary](const MediaFile&) { return mediaActionIcon(MediaIcon::Restore, color); },
         .width = {.fixed = 120}},
        {.heading = QString(),
         .text = [](const MediaFile&) { return QString(); },
         .accessibleText =
             [](const MediaFile& file) { return mediaColumnText("Delete %1 permanently").arg(file.name); },
         .icon = [color = theme.danger](const MediaFile&) { return mediaActionIcon(MediaIcon::DeleteForever, color); },
         .toolTip = [](const MediaFile&) { return mediaColumnText("Delete permanently"); },
         .width = {.fixed = 48}},
    };
    return columns;
}

}  // namespace virav
