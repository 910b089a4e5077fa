#include "core/theme/app_theme.h"

namespace virav {
namespace {

quint32 withAlpha(quint32 argb, int alpha)
{
    return (quint32(alpha) << 24) | (argb & 0x00FFFFFF);
}

}  // namespace

AppTheme AppTheme::light()
{
    return AppTheme{
        .preferredFontFamily = QStringLiteral("Segoe UI"),
        .primary = 0xFF13294B,
        .secondary = 0xFFC79A3B,
        .surface = 0xFFFFFFFF,
        .background = 0xFFF4F6FA,
        .divider = 0xFFE2E6ED,
        .ink = 0xFF1A2230,
        .mutedInk = 0xFF5F6B7A,
        .success = 0xFF2E7D5B,
        .warning = 0xFFC98A0F,
        .danger = 0xFFB3352E,
        .hintInk = 0xFF8A93A2,
        .captionInk = 0xFF5B6472,
        .deepOrange = 0xFFFF5722,
        .darkRed = 0xFFD32F2F,
        .deepPurple = 0xFF673AB7,
        .teal = 0xFF009688,
        .title = {22, 700},
        .heading = {16, 600},
        .figure = {20, 700},
        .cardLabel = {13, 700},
        .body = {14, 400},
        .label = {13, 400},
        .caption = {12, 400},
        .captionBold = {12, 600},
        .small = {11, 400},
        .smallBold = {11, 700},
        .cardRadius = 12,
        .buttonRadius = 8,
        .buttonPaddingX = 20,
        .buttonPaddingY = 16,
        .buttonFontSize = 14,
        .buttonFontWeight = 600,
        .fieldRadius = 8,
        .fieldPadding = 14,
    };
}

QString AppTheme::css(quint32 argb)
{
    const int alpha = int(argb >> 24);
    const int red = int((argb >> 16) & 0xFF), green = int((argb >> 8) & 0xFF), blue = int(argb & 0xFF);
    if (alpha == 0xFF)
        return QStringLiteral("#%1").arg(argb & 0x00FFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(red).arg(green).arg(blue).arg(alpha);
}

QString AppTheme::iconButtonStyleSheet(quint32 hoverBackground, int padding) const
{
    return QStringLiteral("QToolButton { border: %1px solid transparent; border-radius: %2px; padding: %3px; }"
                          " QToolButton:hover { background: %4; }"
                          " QToolButton:focus { border-color: %5; }")
        .arg(kFocusRingWidth)
        .arg(buttonRadius)
        .arg(padding - kFocusRingWidth)
        .arg(css(hoverBackground), css(focusRing()));
}

quint32 AppTheme::tint(quint32 argb, int percent)
{
    return withAlpha(argb, (qBound(0, percent, 100) * 255 + 50) / 100);
}

QString AppTheme::css(TextStyle style)
{
    return QStringLiteral("font-size: %1px; font-weight: %2;").arg(style.size).arg(style.weight);
}

QString AppTheme::styleSheet(const QString& fontFamily, const ArrowImages& arrows) const
{
    // Style sheet borders are whole pixels: the 1.5 focus outline is drawn 2 wide, and the padding
    // gives back the extra pixel so the text does not move when a field takes the focus.
    const int focusBorder = kFocusRingWidth;
    QString sheet;
    sheet += QStringLiteral("QWidget { font-family: \"%1\"; }\n").arg(fontFamily);
    // Buttons always carry the ring's width of border, transparent until they take the focus, so
    // nothing moves when it comes.
    sheet += QStringLiteral("QPushButton { background: %1; color: %2; border: %10px solid transparent;"
                            " border-radius: %3px; padding: %4px %5px; font-size: %6px; font-weight: %7; }\n"
                            "QPushButton:hover { background: %8; }\n"
                            "QPushButton:pressed { background: %9; }\n")
                 .arg(css(primary), css(surface))
                 .arg(buttonRadius)
                 .arg(buttonPaddingY - focusBorder)
                 .arg(buttonPaddingX - focusBorder)
                 .arg(buttonFontSize)
                 .arg(buttonFontWeight)
                 .arg(css(0xFF1D3A66), css(0xFF0C1C34))
                 .arg(focusBorder);
    sheet += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n")
                 .arg(css(withAlpha(primary, 0x99)), css(withAlpha(surface, 0xCC)));
    sheet += QStringLiteral("QPushButton[%1=\"%2\"] { background: transparent; color: %3; border-color: %3; }\n"
                            "QPushButton[%1=\"%2\"]:hover { background: %4; }\n")
                 .arg(QLatin1String(kButtonStyleProperty), QLatin1String(kOutlinedButton), css(primary),
                      css(withAlpha(primary, 0x14)));
    sheet += QStringLiteral("QPushButton[%1=\"%2\"] { background: transparent; color: %3; border-color: %3; }\n"
                            "QPushButton[%1=\"%2\"]:hover { background: %4; }\n"
                            "QPushButton[%1=\"%5\"] { background: %3; color: %6; }\n"
                            "QPushButton[%1=\"%5\"]:hover { background: %7; }\n")
                 .arg(QLatin1String(kButtonStyleProperty), QLatin1String(kDangerOutlinedButton), css(danger),
                      css(tint(danger, 8)), QLatin1String(kDangerButton), css(surface), css(tint(danger, 85)));
    // After the kinds above, which would otherwise win: a disabled button of any kind looks disabled.
    sheet += QStringLiteral("QPushButton[%1=\"%2\"]:disabled, QPushButton[%1=\"%3\"]:disabled"
                            " { background: transparent; color: %4; border-color: %5; }\n"
                            "QPushButton[%1=\"%6\"]:disabled { background: %7; color: %8; }\n")
                 .arg(QLatin1String(kButtonStyleProperty), QLatin1String(kOutlinedButton),
                      QLatin1String(kDangerOutlinedButton), css(hintInk), css(divider), QLatin1String(kDangerButton),
                      css(tint(danger, 60)), css(withAlpha(surface, 0xCC)));
    sheet += QStringLiteral("QPushButton:focus, QToolButton:focus { border: %1px solid %2; }\n")
                 .arg(focusBorder)
                 .arg(css(focusRing()));
    sheet +=
        QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDateEdit, QDateTimeEdit, QTimeEdit"
                       " { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: %5px; }\n"
                       "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
                       " QDateEdit:focus, QDateTimeEdit:focus, QTimeEdit:focus"
                       " { border: %6px solid %7; padding: %8px; }\n")
            .arg(css(surface), css(ink), css(divider))
            .arg(fieldRadius)
            .arg(fieldPadding)
            .arg(focusBorder)
            .arg(css(secondary))
            .arg(fieldPadding - (focusBorder - 1));
    sheet += QStringLiteral("QFrame[%1=\"true\"] { background: %2; border: 1px solid %3; border-radius: %4px; }\n")
                 .arg(QLatin1String(kCardProperty), css(surface), css(divider))
                 .arg(cardRadius);
    // Dense fields: the filter rows of list screens.
    sheet += QStringLiteral("QLineEdit[%1=\"true\"], QComboBox[%1=\"true\"] { padding: 6px 10px; }\n"
                            "QLineEdit[%1=\"true\"]:focus, QComboBox[%1=\"true\"]:focus { padding: 5px 9px; }\n")
                 .arg(QLatin1String(kDenseProperty));
    // A menu button's label carries its own arrow.
    sheet += QStringLiteral("QComboBox, QComboBox:focus { padding-right: 28px; }\n"
                            "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
                            " width: 24px; border: none; }\n"
                            "QPushButton::menu-indicator { image: none; width: 0; }\n");
    if (!arrows.down.isEmpty()) {
        sheet += QStringLiteral("QComboBox::down-arrow, QHeaderView::down-arrow { image: url(\"%1\"); width: 12px;"
                                " height: 12px; }\n"
                                "QHeaderView::up-arrow { image: url(\"%2\"); width: 12px; height: 12px; }\n")
                     .arg(QString(arrows.down).replace(QLatin1Char('\\'), QLatin1Char('/')),
                          QString(arrows.up).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    // Table headings tinted navy at 4 %, in the caption type.
    sheet += QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none;"
                            " border-bottom: 1px solid %3; padding: 6px 8px; %4 }\n"
                            "QTableView { gridline-color: %3; selection-background-color: %5;"
                            " selection-color: %2; }\n")
                 .arg(css(tint(primary, 4)), css(ink), css(divider), css(captionBold), css(tint(secondary, 22)));
    return sheet;
}

}  // namespace virav
