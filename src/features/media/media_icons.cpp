/*
 * Draws the media library's pictograms as QPainter strokes on a 24-by-24 unit grid and turns them
 * into QIcons of any colour and size. It also maps a file's stored extension to a pictogram, a
 * theme colour and a spoken type name. mediaIcon prepares a painter (scale, pen, empty brush) and
 * drawMediaIcon issues the strokes for one icon, with small helpers standing in for the rectangle,
 * line and polyline calls. fileTypeName switches on fileTypeIcon's result, so a type's spoken name
 * follows the pictogram chosen for it.
 */
#include "features/media/media_icons.h"

#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace virav {
namespace {

// Corners are rounded with a radius of 2 grid units by default, measured before the painter's
// scale.
void mediaRect(QPainter& p, qreal x, qreal y, qreal w, qreal h, qreal r = 2)
{
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

void mediaLine(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Takes a brace list so each shape is written inline as its coordinates. The polyline stays open
// unless the last point repeats the first, as the folder outline's does.
void mediaPolyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolyline(points.begin(), int(points.size()));
}

// A sheet with its top right corner folded.
void mediaSheet(QPainter& p)
{
    // One polyline for the whole sheet: along the top to the fold, down the left, across the
    // bottom, up the right to (18, 7), diagonally back to (14, 3), then the fold's inner edges
    // down to (14, 7) and across to (18, 7).
    mediaPolyline(p, {{14, 3}, {6, 3}, {6, 21}, {18, 21}, {18, 7}, {14, 3}, {14, 7}, {18, 7}});
}

void mediaFolderShape(QPainter& p)
{
    // A closed outline: up the left side, along the tab to (9, 5), down its slope to (11, 7.5),
    // across to the right edge and back along the bottom. Folder, NewFolder and ZippedFolder share
    // it.
    mediaPolyline(p, {{3, 19}, {3, 5}, {9, 5}, {11, 7.5}, {21, 7.5}, {21, 19}, {3, 19}});
}

// Ten points, 36 degrees apart, alternate between an outer radius of 9.5 and an inner radius of
// 4.2 around (12, 12.5), starting straight up. For example, i = 0 at -90° gives (12, 3); i = 1 at
// -54° on the inner radius gives about (14.47, 9.10).
QPainterPath mediaStarPath()
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 9.5 : 4.2;
        const qreal angle = (-90.0 + i * 36.0) * M_PI / 180.0;
        const QPointF point(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    // Joins the last inner point back to the top point so the outline can be filled.
    star.closeSubpath();
    return star;
}

// Draws one icon with whatever pen the caller set. The filled cases (StarFilled, MoreVertical) set
// the brush to the pen's colour themselves, and that brush stays on the painter afterwards.
void drawMediaIcon(QPainter& p, MediaIcon icon)
{
    switch (icon) {
    case MediaIcon::Folder:
        mediaFolderShape(p);
        return;
    case MediaIcon::FolderOpen:
        mediaPolyline(p, {{3, 19}, {3, 5}, {9, 5}, {11, 7.5}, {19, 7.5}, {19, 10}});
        mediaPolyline(p, {{3, 19}, {6, 10.5}, {22, 10.5}, {19, 19}, {3, 19}});
        return;
    case MediaIcon::NewFolder:
        mediaFolderShape(p);
        mediaLine(p, 12, 10.5, 12, 16.5);
        mediaLine(p, 9, 13.5, 15, 13.5);
        return;
    case MediaIcon::Home:
        mediaPolyline(p, {{3, 11.5}, {12, 3.5}, {21, 11.5}});
        mediaPolyline(p, {{5.5, 9.5}, {5.5, 20}, {18.5, 20}, {18.5, 9.5}});
        mediaPolyline(p, {{10, 20}, {10, 14}, {14, 14}, {14, 20}});
        return;
    case MediaIcon::Star:
        p.drawPath(mediaStarPath());
        return;
    case MediaIcon::StarFilled:
        // Filling with the pen's colour gives the filled star the same colour as its outline.
        p.setBrush(p.pen().color());
        p.drawPath(mediaStarPath());
        return;
    case MediaIcon::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        mediaLine(p, 15.5, 15.5, 21, 21);
        return;
    case MediaIcon::Upload:
        mediaLine(p, 12, 16, 12, 4);
        mediaPolyline(p, {{7, 9}, {12, 4}, {17, 9}});
        mediaPolyline(p, {{4, 16}, {4, 20}, {20, 20}, {20, 16}});
        return;
    case MediaIcon::Trash:
        mediaLine(p, 4, 6.5, 20, 6.5);
        mediaPolyline(p, {{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}});
        mediaPolyline(p, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
        mediaLine(p, 10, 10, 10, 17);
        mediaLine(p, 14, 10, 14, 17);
        return;
    case MediaIcon::Restore: {
        QPainterPath arc;
        arc.moveTo(5, 12);
        // The circle is centred at (13, 12) with radius 8. Starting at 180° (the left point, 5,
        // 12), a sweep of -270° runs clockwise over the top and the right side and ends at the
        // bottom (13, 20). The chevron below is drawn at the arc's start, and the clock hands sit
        // inside it.
        arc.arcTo(QRectF(5, 4, 16, 16), 180, -270);
        p.drawPath(arc);
        mediaPolyline(p, {{2, 9}, {5, 12}, {8, 9}});
        mediaPolyline(p, {{13, 8}, {13, 12}, {16, 14}});
        return;
    }
    case MediaIcon::DeleteForever:
        mediaLine(p, 4, 6.5, 20, 6.5);
        mediaPolyline(p, {{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}});
        mediaPolyline(p, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
        // The same bin as Trash, with a cross in place of its two slats.
        mediaLine(p, 9.5, 10.5, 14.5, 16.5);
        mediaLine(p, 14.5, 10.5, 9.5, 16.5);
        return;
    case MediaIcon::MoreVertical:
        // The three dots are filled with the pen colour so they stay solid at small sizes.
        p.setBrush(p.pen().color());
        for (const qreal y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 1.2, 1.2);
        return;
    case MediaIcon::Picture:
        mediaRect(p, 3, 4, 18, 16);
        mediaPolyline(p, {{3, 17}, {9, 11}, {13, 15}, {16, 12}, {21, 17}});
        p.drawEllipse(QPointF(16, 8.5), 1.6, 1.6);
        return;
    case MediaIcon::PdfDocument:
        mediaSheet(p);
        mediaPolyline(p, {{9, 17.5}, {9, 11.5}, {11.5, 11.5}, {11.5, 14.5}, {9, 14.5}});
        mediaPolyline(p, {{14, 11.5}, {14, 17.5}});
        mediaPolyline(p, {{14, 11.5}, {16, 11.5}});
        mediaPolyline(p, {{14, 14.5}, {15.5, 14.5}});
        return;
    case MediaIcon::TextDocument:
        mediaSheet(p);
        mediaLine(p, 9, 11, 15, 11);
        mediaLine(p, 9, 14, 15, 14);
        mediaLine(p, 9, 17, 13, 17);
        return;
    case MediaIcon::Table:
        mediaRect(p, 3, 4, 18, 16);
        mediaLine(p, 3, 9.5, 21, 9.5);
        mediaLine(p, 3, 14.75, 21, 14.75);
        mediaLine(p, 9, 4, 9, 20);
        return;
    case MediaIcon::SlideShow:
        mediaRect(p, 3, 4, 18, 13);
        mediaLine(p, 12, 17, 12, 21);
        mediaLine(p, 8, 21, 16, 21);
        mediaPolyline(p, {{10, 8}, {15, 10.5}, {10, 13}, {10, 8}});
        return;
    case MediaIcon::ZippedFolder:
        mediaFolderShape(p);
        // Three short teeth on the zip, crossed by the vertical zip line drawn next.
        for (const qreal y : {9.5, 12.5, 15.5})
            mediaLine(p, 13, y, 15, y);
        mediaLine(p, 15, 8, 15, 17.5);
        return;
    case MediaIcon::Article:
        mediaRect(p, 5, 3, 14, 18);
        mediaLine(p, 8.5, 8, 15.5, 8);
        mediaLine(p, 8.5, 12, 15.5, 12);
        mediaLine(p, 8.5, 16, 13, 16);
        return;
    case MediaIcon::PlainFile:
        mediaSheet(p);
        return;
    }
}

}  // namespace

// Renders the same drawing into a 1x and a 2x pixmap so the icon stays sharp on high-density
// screens.
QIcon mediaIcon(MediaIcon icon, const QColor& color, int size)
{
    QIcon result;
    // With the device pixel ratio set, the painter works in logical units on both pixmaps. At
    // ratio 2 and size 20, the pixmap is 40 pixels wide but is still painted over 20 units.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // Starts transparent so only the strokes show over whatever lies behind the icon.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid onto the requested size; for example, size 20 gives a factor of
        // 20/24, about 0.83. The pen width below is in grid units too, so the strokes thin with
        // the icon.
        painter.scale(size / 24.0, size / 24.0);
        // Round caps and joins keep line ends and polyline corners soft at every scale.
        painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        drawMediaIcon(painter, icon);
        // The painter has to end before the pixmap is handed to the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

// Maps the shared file-type classification onto this file's pictograms one to one.
MediaIcon fileTypeIcon(const std::optional<QString>& extension)
{
    switch (media_types::iconForExt(extension)) {
    case media_types::FileIcon::Picture:
        return MediaIcon::Picture;
    case media_types::FileIcon::PdfDocument:
        return MediaIcon::PdfDocument;
    case media_types::FileIcon::TextDocument:
        return MediaIcon::TextDocument;
    case media_types::FileIcon::Table:
        return MediaIcon::Table;
    case media_types::FileIcon::SlideShow:
        return MediaIcon::SlideShow;
    case media_types::FileIcon::ZippedFolder:
        return MediaIcon::ZippedFolder;
    case media_types::FileIcon::Article:
        return MediaIcon::Article;
    case media_types::FileIcon::PlainFile:
        return MediaIcon::PlainFile;
    }
    // Reached only for a value outside the enumeration; such a value is shown as a plain file.
    return MediaIcon::PlainFile;
}

// Reads the colours from the light theme on each call.
QColor fileTypeColor(const std::optional<QString>& extension)
{
    const AppTheme& theme = AppTheme::light();
    switch (media_types::colorForExt(extension)) {
    case media_types::FileTint::Blue:
        return QColor::fromRgba(theme.primary);
    case media_types::FileTint::Success:
        return QColor::fromRgba(theme.success);
    case media_types::FileTint::Danger:
        return QColor::fromRgba(theme.danger);
    case media_types::FileTint::Muted:
        return QColor::fromRgba(theme.mutedInk);
    }
    return QColor::fromRgba(theme.mutedInk);
}

QIcon fileTypeIconFor(const std::optional<QString>& extension, int size)
{
    return mediaIcon(fileTypeIcon(extension), fileTypeColor(extension), size);
}

// Names a type through its pictogram, so any extension that falls back to PlainFile is called
// "File".
QString fileTypeName(const std::optional<QString>& extension)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("virav::MediaIcons", text); };
    switch (fileTypeIcon(extension)) {
    case MediaIcon::Picture:
        return tr("Picture");
    case MediaIcon::PdfDocument:
        return tr("PDF document");
    case MediaIcon::TextDocument:
        return tr("Text document");
    case MediaIcon::Table:
        return tr("Spreadsheet");
    case MediaIcon::SlideShow:
        return tr("Presentation");
    case MediaIcon::ZippedFolder:
        return tr("Zip archive");
    case MediaIcon::Article:
        return tr("Text file");
    // Covers PlainFile together with the pictograms that are never file types.
    default:
        return tr("File");
    }
}

QColor folderColor()
{
    return QColor::fromRgba(AppTheme::light().secondary);
}

}  // namespace virav
