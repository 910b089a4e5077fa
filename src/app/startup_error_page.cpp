/*
 * Builds the start-up error page as a widget tree with its own fixed styling. A frameless scroll
 * area holds a canvas whose horizontal layout centres one column between two stretches, and the
 * column is capped at kMaxContentWidth. The column stacks the headline, the optional explanation,
 * the advice, a dark box with the error and stack trace in a monospace FittedTextBlock, and the
 * log line. Colours and sizes come from inline style sheets keyed by object name, not from the
 * application palette. Each FittedTextBlock grows to the height of its text on every resize, so
 * only the outer scroll area ever scrolls.
 */
#include "app/startup_error_page.h"

#include "features/common/window_reading.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace virav {
namespace {

constexpr auto kNavy = "#13294B";

// Read-only text that wraps anywhere (stack frames are long unbroken words) and grows to show all
// of itself, so the page scrolls as one instead of the box scrolling inside it.
class FittedTextBlock : public QTextEdit {
public:
    explicit FittedTextBlock(const QString& text, QWidget* parent) : QTextEdit(parent)
    {
        setPlainText(text);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        // The vertical policy is fixed because the height comes only from setFixedHeight in
        // resizeEvent, so layouts can neither stretch nor squash the block.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // With no margin, the document height measured in resizeEvent is exactly the height the
        // widget needs, with no padding to add.
        document()->setDocumentMargin(0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTextEdit::resizeEvent(event);
        // The width must be set to the viewport's before measuring, since the wrapped height
        // depends on it. Rounding up gives a 301.4 px document 302 px, so the last line is not
        // clipped.
        document()->setTextWidth(viewport()->width());
        const int height = int(std::ceil(document()->size().height()));
        // An unchanged height is skipped, so a resize with the same content causes no extra
        // relayout.
        if (height != this->height())
            setFixedHeight(height);
    }
};

QLabel* textLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Paths and error texts: shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

StartupErrorPage::StartupErrorPage(StartupFailure failure, QWidget* parent)
    : QWidget(parent),
      failure_(std::move(failure))
{
    setObjectName(QStringLiteral("startupErrorPage"));
    setWindowTitle(QStringLiteral("ViRAV"));
    readAsWindow(*this);
    // A plain QWidget paints a style-sheet background only with this attribute, so without it the
    // navy ground would not show.
    setAttribute(Qt::WA_StyledBackground);
    // The sheet matches three object names, which the widgets below must keep. This gives the
    // page, the scroll area and the canvas the same borderless navy ground.
    setStyleSheet(
        QStringLiteral("#startupErrorPage, #startupErrorScroll, #startupErrorColumn { background: %1; border: none; }")
            .arg(QLatin1String(kNavy)));
    resize(960, 640);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("startupErrorScroll"));
    // Because the scroll area resizes its widget, the canvas takes the viewport width and the
    // column can be centred. Horizontal scrolling is off because every text wraps.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* canvas = new QWidget(scroll);
    canvas->setObjectName(QStringLiteral("startupErrorColumn"));
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(kMaxContentWidth);
    // The column has stretch 1 and grows up to kMaxContentWidth; beyond that the two spacers share
    // the spare width. For a 960 px canvas the column gets 720 px and each side 120 px.
    centring->addStretch();
    centring->addWidget(column, 1);
    centring->addStretch();
    scroll->setWidget(canvas);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);

    auto* headline =
        textLabel(failure_.headline.isEmpty() ? QStringLiteral("ViRAV could not start") : failure_.headline,
                  QStringLiteral("color: white; font-size: 24px; font-weight: bold;"), column);
    headline->setObjectName(QStringLiteral("startupErrorHeadline"));
    layout->addWidget(headline);
    layout->addSpacing(10);
    // The explanation appears only when it is present, and the advice below depends on it: with an
    // explanation, the advice refers back to it.
    if (!failure_.explanation.isEmpty()) {
        auto* explanation = textLabel(failure_.explanation, QStringLiteral("color: white; font-size: 16px;"), column);
        explanation->setObjectName(QStringLiteral("startupErrorExplanation"));
        explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(explanation);
        layout->addSpacing(10);
    }
    const QString advice =
        failure_.explanation.isEmpty()
            ? QStringLiteral("Something failed while starting the app. Please screenshot this and send it to your "
                             "provider.")
            : QStringLiteral("If that does not help, please screenshot this and send it to your provider.");
    layout->addWidget(textLabel(advice, QStringLiteral("color: rgba(255, 255, 255, 179); font-size: 14px;"), column));
    layout->addSpacing(18);

    auto* box = new QFrame(column);
    box->setObjectName(QStringLiteral("startupErrorBox"));
    box->setStyleSheet(QStringLiteral("#startupErrorBox { background: rgba(0, 0, 0, 66); border-radius: 8px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 14, 14, 14);
    // The error and stack trace are joined by a blank line into one selectable block, so a user
    // copies both at once. With an empty trace, the block ends in two newlines.
    auto* details = new FittedTextBlock(failure_.errorText + QStringLiteral("\n\n") + failure_.stackTrace, box);
    details->setObjectName(QStringLiteral("startupErrorDetails"));
    // The system fixed-width font keeps the columns of stack frames aligned. A pixel size matches
    // the px sizes used in the labels' style sheets.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    details->setFont(mono);
    // The transparent background lets the box's translucent dark fill show behind the text.
    details->setStyleSheet(QStringLiteral("background: transparent; color: #FFC1B0;"));
    boxLayout->addWidget(details);
    layout->addWidget(box);
    layout->addSpacing(14);

    // Only a file that holds this failure is worth pointing at.
    const QString logText = failure_.logPath.isEmpty() ? QStringLiteral("No start-up log could be written.")
                                                       : QStringLiteral("Log file: ") + failure_.logPath;
    auto* logLine = textLabel(logText, QStringLiteral("color: rgba(255, 255, 255, 97); font-size: 11px;"), column);
    logLine->setObjectName(QStringLiteral("startupErrorLogPath"));
    logLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(logLine);
    // The trailing stretch keeps the content at the top when the page is taller than the content.
    layout->addStretch();
}

}  // namespace virav
