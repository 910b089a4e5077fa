/*
 * Lays a demand letter out in points on A4 and paints it page by page. LetterComposer turns the
 * letter into two lists of LetterItems, body and footer, each an unbreakable height with a paint
 * closure, and LetterComposer::paint places them across pages. Texts are wrapped by
 * LetterTextBlock objects that the composer owns, so the closures' references to them stay valid
 * until painting ends. LetterPdfRenderer::paint scales the painter to points, composes and paints;
 * pdf does this on a 72 dpi QPdfWriter writing into bytes. The constructor registers the theme's
 * fonts and the destructor removes them.
 */
#include "features/messaging/letter_pdf_renderer.h"

#include "core/platform/letter_fonts.h"
#include "core/state/hand_over.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <functional>
#include <memory>

namespace virav {
namespace {

// The page, in points: A4 upright with the letter's margins.
constexpr qreal kLetterPageWidth = 595.28;
constexpr qreal kLetterPageHeight = 841.89;
constexpr qreal kLetterMarginLeft = 50;
constexpr qreal kLetterMarginTop = 50;
constexpr qreal kLetterMarginRight = 50;
constexpr qreal kLetterMarginBottom = 40;
// 595.28 - 50 - 50 = 495.28 points of text width.
constexpr qreal kLetterContentWidth = kLetterPageWidth - kLetterMarginLeft - kLetterMarginRight;
constexpr qreal kLetterDefaultSize = 12;
// Width of the label column in a key/value row; the value starts after it plus the colon's width.
constexpr qreal kLetterLabelWidth = 150;

// Printed colours: a letter looks the same whatever the application's theme.
const QColor kLetterNavy(0x13, 0x29, 0x4B);
const QColor kLetterGold(0xC7, 0x9A, 0x3B);
const QColor kLetterRuleGrey(0xBD, 0xBD, 0xBD);
const QColor kLetterNoteGrey(0x75, 0x75, 0x75);

// A font of the given size in points as it comes out on a device of the given resolution once the
// painter is scaled to points.
struct LetterFontMaker {
    QStringList families;
    qreal dpi = 72;

    QFont make(qreal sizePt, bool bold = false, bool italic = false, bool underline = false) const
    {
        QFont font;
        font.setFamilies(families);
        font.setStyleHint(QFont::SansSerif);
        // The painter is scaled by dpi/72, so the size is divided by the same factor: at 300 dpi a
        // 12 pt font is set to 2.88 pt and comes out 12 pt on paper.
        font.setPointSizeF(sizePt * 72.0 / dpi);
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        // No ligatures: a text taken from the PDF (a search, a copy) reads "fi", not one glyph.
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }
    QFont make(const RichTextStyle& style) const
    {
        return make(style.sizePt, style.bold, style.italic, style.underline);
    }
};

struct LetterSpan {
    QString text;
    QFont font;
    QColor colour = Qt::black;
};

// A piece of text wrapped to a width, drawn a line at a time so that a page can end between lines.
class LetterTextBlock {
public:
    // Joins the spans into one string with one format range per span, so mixed fonts wrap as one
    // paragraph; spans "Dear " and "Sir" give ranges (0,5) and (5,3). With no spans the layout
    // gets a default font.
    LetterTextBlock(const std::vector<LetterSpan>& spans, Qt::Alignment align, qreal width, QPaintDevice* device)
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const LetterSpan& span : spans) {
            QTextCharFormat format;
            format.setFont(span.font);
            format.setForeground(span.colour);
            formats.append({static_cast<int>(text.size()), static_cast<int>(span.text.size()), format});
            text += span.text;
        }
        const QFont base = spans.empty() ? QFont() : spans.front().font;
        layout_ = std::make_unique<QTextLayout>(text, base, device);
        layout_->setFormats(formats);
        QTextOption option(align);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_->setTextOption(option);
        layout_->beginLayout();
        qreal y = 0;
        // Each line gets the full width and sits directly under the previous one, so height_ ends
        // as the sum of the line heights.
        for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout_->endLayout();
        height_ = y;
    }

    int lineCount() const { return layout_->lineCount(); }
    qreal height() const { return height_; }
    qreal lineHeight(int line) const { return layout_->lineAt(line).height(); }
    // The widest laid-out line, used to measure the colon so the value column starts right after
    // it.
    qreal naturalWidth() const { return layout_->maximumWidth(); }

    void drawLine(QPainter& painter, int line, QPointF topLeft) const
    {
        const QTextLine textLine = layout_->lineAt(line);
        // QTextLine::draw adds the line's own y to the position, so subtracting it puts this
        // line's top exactly at topLeft.
        textLine.draw(&painter, QPointF(topLeft.x(), topLeft.y() - textLine.y()));
    }
    void draw(QPainter& painter, QPointF topLeft) const
    {
        for (int i = 0; i < lineCount(); ++i)
            drawLine(painter, i, QPointF(topLeft.x(), topLeft.y() + layout_->lineAt(i).y()));
    }

private:
    std::unique_ptr<QTextLayout> layout_;
    qreal height_ = 0;
};

// One unit that a page break never splits: a line of a paragraph, a row, a rule, a gap.
struct LetterItem {
    // Items without paint are gaps; paint receives the item's top in points.
    qreal height = 0;
    std::function<void(QPainter&, qreal top)> paint;
};

Qt::Alignment letterAlignment(RichAlign align)
{
    switch (align) {
    case RichAlign::Center:
        return Qt::AlignHCenter;
    case RichAlign::Right:
        return Qt::AlignRight;
    case RichAlign::Justify:
        return Qt::AlignJustify;
    case RichAlign::Left:
        // Left leaves the switch and gets AlignLeft below.
        break;
    }
    return Qt::AlignLeft;
}

// Builds the items of one letter and keeps the laid-out texts they draw alive.
class LetterComposer {
public:
    // The device gives the text layouts their metrics, so wrapping matches what is painted on it.
    LetterComposer(LetterFontMaker fonts, QPaintDevice* device) : fonts_(std::move(fonts)), device_(device) {}

    // A gap has no paint closure, which is how LetterComposer::paint recognises it at a page end.
    void gap(qreal height) { body_.push_back({height, {}}); }

    // A horizontal rule of a thickness, centred in a band of the given height.
    void rule(std::vector<LetterItem>& items, const QColor& colour, qreal thickness, qreal band)
    {
        // With band 16 and thickness 2 the rule is filled from top + 7 to top + 9.
        items.push_back({band, [colour, thickness, band](QPainter& painter, qreal top) {
                             painter.fillRect(QRectF(kLetterMarginLeft, top + (band - thickness) / 2,
                                                     kLetterContentWidth, thickness),
                                              colour);
                         }});
    }

    // Every line its own item; spaceBelow goes under the last one.
    void text(std::vector<LetterItem>& items, const std::vector<LetterSpan>& spans, Qt::Alignment align,
              qreal indent = 0, qreal spaceBelow = 0)
    {
        // The block lives in blocks_, so the closures below may hold it by reference; an indent
        // narrows the wrap width and shifts every line right by the same amount.
        const LetterTextBlock& block = keep(spans, align, kLetterContentWidth - indent);
        for (int i = 0; i < block.lineCount(); ++i) {
            const bool last = i + 1 == block.lineCount();
            items.push_back(
                {block.lineHeight(i) + (last ? spaceBelow : 0), [&block, i, indent](QPainter& painter, qreal top) {
                     block.drawLine(painter, i, QPointF(kLetterMarginLeft + indent, top));
                 }});
        }
        // Without any line the space below would be lost, so it is kept as a plain gap.
        if (block.lineCount() == 0 && spaceBelow > 0)
            gap(spaceBelow);
    }

    // Appends to body_ and footer_, so it is called once per composer before paint. The address
    // line appears only under a name, empty when no address is set; a body paragraph with no runs
    // becomes just its space below.
    void compose(const DemandLetter& letter)
    {
        header(letter);
        rule(body_, kLetterNavy, 2, 16);
        gap(14);
        if (letter.addresseeName) {
            text(body_, {{*letter.addresseeName, fonts_.make(kLetterDefaultSize, true)}}, Qt::AlignLeft);
            text(body_, {{letter.address.value_or(QString()), fonts_.make(10)}}, Qt::AlignLeft);
        }
        gap(14);
        text(body_, {{letter.title, fonts_.make(13, true), kLetterNavy}}, Qt::AlignHCenter, 0, 14);
        for (const DemandLetterRow& row : letter.rows)
            keyValue(row);
        gap(16);
        text(body_, {{letter.salutation, fonts_.make(kLetterDefaultSize, true)}}, Qt::AlignLeft, 0, 8);
        for (const RichParagraph& paragraph : letter.body) {
            if (paragraph.runs.empty()) {
                gap(paragraph.spaceBelowPt);
                continue;
            }
            std::vector<LetterSpan> spans;
            for (const RichRun& run : paragraph.runs)
                spans.push_back({run.text, fonts_.make(run.style)});
            text(body_, spans, letterAlignment(paragraph.align), paragraph.leftIndentPt, paragraph.spaceBelowPt);
        }
        gap(24);
        text(body_, {{letter.closing, fonts_.make(11)}}, Qt::AlignLeft, 0, 24);
        text(body_, {{letter.signature, fonts_.make(11, true)}}, Qt::AlignLeft);

        rule(footer_, kLetterRuleGrey, 1, 16);
        text(footer_, {{letter.note, fonts_.make(8, false, true), kLetterNoteGrey}}, Qt::AlignLeft);
        QFont tagline = fonts_.make(8);
        // Two points of extra space after every character of the tagline.
        tagline.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        text(footer_, {{letter.tagline, tagline, kLetterGold}}, Qt::AlignHCenter);
    }

    // Places the items top to bottom, starting a page when the next one does not fit, and the
    // footer at the bottom margin of the last page (on a page of its own when the body left no
    // room for it). Returns the number of pages.
    int paint(QPainter& painter, QPagedPaintDevice& device) const
    {
        // 841.89 - 40 = 801.89: no item may end below this on a page.
        const qreal bottom = kLetterPageHeight - kLetterMarginBottom;
        qreal footerHeight = 0;
        for (const LetterItem& item : footer_)
            footerHeight += item.height;
        int pages = 1;
        qreal y = kLetterMarginTop;
        const auto newPage = [&] {
            device.newPage();
            ++pages;
            y = kLetterMarginTop;
        };
        for (const LetterItem& item : body_) {
            // A break happens only when the item does not fit and the page already holds
            // something, so an item taller than a page is still drawn once instead of starting
            // empty pages forever.
            if (y + item.height > bottom && y > kLetterMarginTop) {
                if (!item.paint)
                    continue;  // a gap at the end of a page is not carried to the next one
                newPage();
            }
            if (item.paint)
                item.paint(painter, y);
            y += item.height;
        }
        // The footer is anchored to the bottom margin; if the body already runs below the footer's
        // top, it goes alone onto a fresh page.
        if (y + footerHeight > bottom)
            newPage();
        y = bottom - footerHeight;
        for (const LetterItem& item : footer_) {
            item.paint(painter, y);
            y += item.height;
        }
        return pages;
    }

private:
    // unique_ptr keeps each block at a fixed address while blocks_ grows, which the returned
    // reference and the closures rely on.
    const LetterTextBlock& keep(const std::vector<LetterSpan>& spans, Qt::Alignment align, qreal width)
    {
        blocks_.push_back(std::make_unique<LetterTextBlock>(spans, align, width, device_));
        return *blocks_.back();
    }

    // Brand and brand line stack in the left half, the date is right-aligned in the right half and
    // centred against the taller side; all three form one item, so a page never splits the header.
    void header(const DemandLetter& letter)
    {
        const LetterTextBlock& brand =
            keep({{letter.brand, fonts_.make(22, true), kLetterNavy}}, Qt::AlignLeft, kLetterContentWidth / 2);
        const LetterTextBlock& line =
            keep({{letter.brandLine, fonts_.make(9), kLetterGold}}, Qt::AlignLeft, kLetterContentWidth / 2);
        const LetterTextBlock& date =
            keep({{letter.dateText, fonts_.make(10)}}, Qt::AlignRight, kLetterContentWidth / 2);
        const qreal left = brand.height() + line.height();
        const qreal height = std::max(left, date.height());
        body_.push_back({height, [&brand, &line, &date, height](QPainter& painter, qreal top) {
                             brand.draw(painter, QPointF(kLetterMarginLeft, top));
                             line.draw(painter, QPointF(kLetterMarginLeft, top + brand.height()));
                             date.draw(painter, QPointF(kLetterMarginLeft + kLetterContentWidth / 2,
                                                        top + (height - date.height()) / 2));
                         }});
    }

    // Label wraps in 150 points, the colon in 20, the value in what is left, 495.28 - 150 - colon
    // width. The row is as tall as the tallest part plus 2 points above and below, with each part
    // centred on the row's middle.
    void keyValue(const DemandLetterRow& row)
    {
        constexpr qreal kPad = 2;
        const LetterTextBlock& label = keep({{row.label, fonts_.make(11)}}, Qt::AlignLeft, kLetterLabelWidth);
        const LetterTextBlock& colon = keep({{QStringLiteral(": "), fonts_.make(11)}}, Qt::AlignLeft, 20);
        const qreal colonWidth = colon.naturalWidth();
        const LetterTextBlock& value = keep({{row.value, fonts_.make(11, true)}}, Qt::AlignLeft,
                                            kLetterContentWidth - kLetterLabelWidth - colonWidth);
        const qreal inner = std::max({label.height(), colon.height(), value.height()});
        body_.push_back(
            {inner + 2 * kPad, [&label, &colon, &value, inner, colonWidth](QPainter& painter, qreal top) {
                 const qreal middle = top + kPad + inner / 2;
                 label.draw(painter, QPointF(kLetterMarginLeft, middle - label.height() / 2));
                 colon.draw(painter, QPointF(kLetterMarginLeft + kLetterLabelWidth, middle - colon.height() / 2));
                 value.draw(painter,
                            QPointF(kLetterMarginLeft + kLetterLabelWidth + colonWidth, middle - value.height() / 2));
             }});
    }

    LetterFontMaker fonts_;
    QPaintDevice* device_;
    std::vector<std::unique_ptr<LetterTextBlock>> blocks_;
    std::vector<LetterItem> body_;
    std::vector<LetterItem> footer_;
};

int registerLetterFont(const PdfFont& font)
{
    // Qt returns a negative id when the data cannot be loaded as a font.
    return QFontDatabase::addApplicationFontFromData(font.data);
}

}  // namespace

// Bold and italic are registered only after the base succeeded, and are skipped when their data
// equals the base's. Every successful id is recorded for the destructor; without a theme, or if
// the base fails, the platform's fallback families are used.
LetterPdfRenderer::LetterPdfRenderer(const std::optional<PdfFontTheme>& theme)
{
    if (theme) {
        const int base = registerLetterFont(theme->base);
        if (base >= 0) {
            registeredFonts_.push_back(base);
            families_ = QFontDatabase::applicationFontFamilies(base);
            for (const PdfFont* styled : {&theme->bold, &theme->italic}) {
                if (styled->data == theme->base.data)
                    continue;
                if (const int id = registerLetterFont(*styled); id >= 0)
                    registeredFonts_.push_back(id);
            }
        }
    }
    if (families_.isEmpty())
        families_ = platform::fallbackDocumentFontFamilies();
}

LetterPdfRenderer::~LetterPdfRenderer()
{
    for (const int id : registeredFonts_)
        QFontDatabase::removeApplicationFont(id);
}

int LetterPdfRenderer::paint(const DemandLetter& letter, QPainter& painter, QPagedPaintDevice& device) const
{
    const qreal dpi = device.logicalDpiX();
    // Saved and restored around the work, so the caller gets its painter back with the same
    // transform.
    painter.save();
    // Everything below is measured in points from the paper's corner.
    const QRectF paper = device.pageLayout().fullRectPixels(static_cast<int>(dpi));
    const QRectF paintable = device.pageLayout().paintRectPixels(static_cast<int>(dpi));
    // Moves the origin from the paintable area's corner to the paper's corner, so the margin
    // constants count from the paper edge; with zero page margins the shift is zero.
    painter.translate(paper.topLeft() - paintable.topLeft());
    painter.scale(dpi / 72.0, dpi / 72.0);
    // The composer is local, so its text blocks live only as long as this call.
    LetterComposer composer(LetterFontMaker{families_, dpi}, &device);
    composer.compose(letter);
    const int pages = composer.paint(painter, device);
    painter.restore();
    return pages;
}

QFuture<QByteArray> LetterPdfRenderer::pdfWhenFontsReady(PdfFonts& fonts, const DemandLetter& letter, QObject* context,
                                                         const QString& title)
{
    // The theme is awaited first, then a renderer is built inside the continuation, so its fonts
    // are registered for the PDF and removed right after. Letter and title are captured by value
    // because the caller's objects may be gone by then.
    return handOver(fonts.theme()).then(context, [letter, title](const std::optional<PdfFontTheme>& theme) {
        return LetterPdfRenderer(theme).pdf(letter, title);
    });
}

QByteArray LetterPdfRenderer::pdf(const DemandLetter& letter, const QString& title) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dpi a device pixel is a point, so paint's scale is 1 and font sizes stay as given.
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("ViRAV"));
        // No page margins: the letter places its content with its own margin constants.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        paint(letter, painter, writer);
    }
    return bytes;
}

}  // namespace virav
