/*
 * Holds the application's single light theme and turns its colours, type sizes and spacings into
 * Qt style sheet text. light() holds the values. The lookups map each text role, tone, gap and
 * surface to a value or to the name a selector matches, and css() renders colours and styles as
 * sheet text. styleSheet() appends the button, field, card, combo box, header and tool button
 * rules in a fixed order, then the slim, field-button, check box, surface and text role rules,
 * because among rules of equal weight the later one wins. Widgets choose a look by setting the
 * properties these selectors match.
 */
#include "core/theme/app_theme.h"

#include <utility>

namespace virav {
namespace {

// Replaces the top (alpha) byte of an 0xAARRGGBB colour and keeps its red, green and blue; callers
// pass 0 to 255, so withAlpha(0xFF13294B, 0x99) gives 0x9913294B.
quint32 withAlpha(quint32 argb, int alpha)
{
    return (quint32(alpha) << 24) | (argb & 0x00FFFFFF);
}

}  // namespace

const AppTheme& AppTheme::light()
{
    // A function-local static, built once on the first call and kept until the program ends, so
    // every caller shares one theme by reference. Colours are 0xAARRGGBB: the onDark variants are
    // white with a lower alpha byte, 0xB8 giving about 72 %. Text styles are {size in px, weight},
    // the order textStyle() relies on when it builds {body.size, smallBold.weight}. Designated
    // fields must appear in the struct's declaration order, and a field not named here takes its
    // default.
    static const AppTheme theme{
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
        .blue = 0xFF2B6CB0,
        .brickRed = 0xFFD64541,
        .primaryLight = 0xFF1D3A66,
        .primaryDeep = 0xFF0C1C34,
        .accentInk = 0xFF8A6A22,
        .onDark = 0xFFFFFFFF,
        .onDarkSoft = 0xB8FFFFFF,
        .onDarkMuted = 0x96FFFFFF,
        .onDarkRule = 0x1FFFFFFF,
        .display = {26, 700},
        .title = {22, 700},
        .headline = {20, 700},
        .heading = {16, 600},
        .headingStrong = {16, 700},
        .figure = {20, 700},
        .cardLabel = {13, 700},
        .body = {14, 400},
        .bodyStrong = {14, 600},
        .fieldLabel = {13, 600},
        .label = {13, 400},
        .caption = {12, 400},
        .captionBold = {12, 600},
        .small = {11, 400},
        .smallBold = {11, 700},
        .spacing = {2, 4, 6, 8, 10, 12, 16, 20, 24, 32},
        .brandCardRadius = 18,
        .cardRadius = 12,
        .buttonRadius = 8,
        .buttonPaddingX = 20,
        .buttonPaddingY = 16,
        .buttonFontSize = 14,
        .buttonFontWeight = 600,
        .fieldRadius = 8,
        .fieldPadding = 14,
        .checkBoxRadius = 4,
        .checkBoxPaddingX = 3,
        .checkBoxPaddingY = 1,
    };
    return theme;
}

// Most roles return their own stored style, and two are composed. SectionHeading takes body's size
// with smallBold's weight (14 px at 700); Lead takes heading's size with body's weight (16 px at
// 400). Subtitle shares body's style and differs only in colour.
AppTheme::TextStyle AppTheme::textStyle(TextRole role) const
{
    switch (role) {
    case TextRole::Display:
        return display;
    case TextRole::Title:
        return title;
    case TextRole::Headline:
        return headline;
    case TextRole::Figure:
        return figure;
    case TextRole::Heading:
        return heading;
    case TextRole::HeadingStrong:
        return headingStrong;
    case TextRole::Body:
    case TextRole::Subtitle:
        return body;
    case TextRole::BodyStrong:
        return bodyStrong;
    case TextRole::SectionHeading:
        return {body.size, smallBold.weight};
    case TextRole::Lead:
        return {heading.size, body.weight};
    case TextRole::FieldLabel:
        return fieldLabel;
    case TextRole::Label:
        return label;
    case TextRole::CardLabel:
        return cardLabel;
    case TextRole::Caption:
        return caption;
    case TextRole::CaptionStrong:
        return captionBold;
    case TextRole::Small:
        return small;
    case TextRole::SmallStrong:
        return smallBold;
    }
    // Reached only by a value outside the enumerators, such as an integer cast to TextRole.
    return body;
}

// Only six roles leave the main ink: Subtitle and Lead are muted, the two caption roles take
// caption ink, and the two small roles take hint ink. Every other role falls to ink through the
// default.
quint32 AppTheme::textColor(TextRole role) const
{
    switch (role) {
    case TextRole::Subtitle:
    case TextRole::Lead:
        return mutedInk;
    case TextRole::Caption:
    case TextRole::CaptionStrong:
        return captionInk;
    case TextRole::Small:
    case TextRole::SmallStrong:
        return hintInk;
    default:
        return ink;
    }
}

// Each tone maps to one palette colour. Accent is the secondary colour, Highlight is deep purple
// and Info is blue; a value outside the enumerators falls back to ink.
quint32 AppTheme::toneColor(TextTone tone) const
{
    switch (tone) {
    case TextTone::Ink:
        return ink;
    case TextTone::Muted:
        return mutedInk;
    case TextTone::Caption:
        return captionInk;
    case TextTone::Hint:
        return hintInk;
    case TextTone::Primary:
        return primary;
    case TextTone::Accent:
        return secondary;
    case TextTone::Success:
        return success;
    case TextTone::Warning:
        return warning;
    case TextTone::Danger:
        return danger;
    case TextTone::Highlight:
        return deepPurple;
    case TextTone::Info:
        return blue;
    case TextTone::OnDark:
        return onDark;
    case TextTone::OnDarkMuted:
        return onDarkMuted;
    }
    return ink;
}

// None is 0 and is not stored in the scale. Each other gap reads the spacing field of the same
// name, so changing a value in light() moves every use of that gap.
int AppTheme::space(Space gap) const
{
    switch (gap) {
    case Space::None:
        return 0;
    case Space::Hairline:
        return spacing.hairline;
    case Space::Tight:
        return spacing.tight;
    case Space::Compact:
        return spacing.compact;
    case Space::Small:
        return spacing.small;
    case Space::Regular:
        return spacing.regular;
    case Space::Medium:
        return spacing.medium;
    case Space::Large:
        return spacing.large;
    case Space::XLarge:
        return spacing.xLarge;
    case Space::Section:
        return spacing.section;
    case Space::Page:
        return spacing.page;
    }
    return 0;
}

// These strings are the values that textRoleRules() matches against the text role property. A
// widget whose property holds any other string, such as an old name after a rename here, matches
// no role rule.
QLatin1StringView AppTheme::textRoleName(TextRole role)
{
    switch (role) {
    case TextRole::Display:
        return QLatin1StringView("display");
    case TextRole::Title:
        return QLatin1StringView("title");
    case TextRole::Headline:
        return QLatin1StringView("headline");
    case TextRole::Figure:
        return QLatin1StringView("figure");
    case TextRole::Heading:
        return QLatin1StringView("heading");
    case TextRole::HeadingStrong:
        return QLatin1StringView("headingStrong");
    case TextRole::Body:
        return QLatin1StringView("body");
    case TextRole::BodyStrong:
        return QLatin1StringView("bodyStrong");
    case TextRole::SectionHeading:
        return QLatin1StringView("sectionHeading");
    case TextRole::Subtitle:
        return QLatin1StringView("subtitle");
    case TextRole::Lead:
        return QLatin1StringView("lead");
    case TextRole::FieldLabel:
        return QLatin1StringView("fieldLabel");
    case TextRole::Label:
        return QLatin1StringView("label");
    case TextRole::CardLabel:
        return QLatin1StringView("cardLabel");
    case TextRole::Caption:
        return QLatin1StringView("caption");
    case TextRole::CaptionStrong:
        return QLatin1StringView("captionStrong");
    case TextRole::Small:
        return QLatin1StringView("small");
    case TextRole::SmallStrong:
        return QLatin1StringView("smallStrong");
    }
    return QLatin1StringView("body");
}

// These are the tone property values matched by textRoleRules(), under the same rule as the role
// names: the strings must agree exactly.
QLatin1StringView AppTheme::textToneName(TextTone tone)
{
    switch (tone) {
    case TextTone::Ink:
        return QLatin1StringView("ink");
    case TextTone::Muted:
        return QLatin1StringView("muted");
    case TextTone::Caption:
        return QLatin1StringView("caption");
    case TextTone::Hint:
        return QLatin1StringView("hint");
    case TextTone::Primary:
        return QLatin1StringView("primary");
    case TextTone::Accent:
        return QLatin1StringView("accent");
    case TextTone::Success:
        return QLatin1StringView("success");
    case TextTone::Warning:
        return QLatin1StringView("warning");
    case TextTone::Danger:
        return QLatin1StringView("danger");
    case TextTone::Highlight:
        return QLatin1StringView("highlight");
    case TextTone::Info:
        return QLatin1StringView("info");
    case TextTone::OnDark:
        return QLatin1StringView("onDark");
    case TextTone::OnDarkMuted:
        return QLatin1StringView("onDarkMuted");
    }
    return QLatin1StringView("ink");
}

// An opaque colour is written as uppercase hex with its alpha dropped, so 0xFF13294B gives
// "#13294B". Any other colour becomes rgba() with the alpha as a 0–255 integer, the scale Qt style
// sheets read, so 0xB8FFFFFF gives "rgba(255, 255, 255, 184)".
QString AppTheme::css(quint32 argb)
{
    const int alpha = int(argb >> 24);
    const int red = int((argb >> 16) & 0xFF), green = int((argb >> 8) & 0xFF), blue = int(argb & 0xFF);
    if (alpha == 0xFF)
        return QStringLiteral("#%1").arg(argb & 0x00FFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(red).arg(green).arg(blue).arg(alpha);
}

// A tool button sheet kept apart from styleSheet(). A transparent border of the ring's width is
// always present and only its colour changes with the focus. The padding is reduced by that width,
// so the icon sits `padding` pixels in from the edge in every state. Hover fills with the given
// colour.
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

// Sets the alpha to a share of 255, clamped to 0–100 and rounded to nearest. For 8: (8·255+50)/100
// = 20, which is 0x14. For 85 the result is 217, and -5 or 150 give 0 or 255. The colour's own
// alpha is discarded.
quint32 AppTheme::tint(quint32 argb, int percent)
{
    return withAlpha(argb, (qBound(0, percent, 100) * 255 + 50) / 100);
}

// Yields declarations only, with no selector or braces, for splicing into a rule: {14, 600} gives
// "font-size: 14px; font-weight: 600;".
QString AppTheme::css(TextStyle style)
{
    return QStringLiteral("font-size: %1px; font-weight: %2;").arg(style.size).arg(style.weight);
}

// The plain button rule takes its border width from %10, filled by the last arg() call. Each arg()
// replaces the lowest-numbered markers still left, so that width must stay the final argument. Its
// paddings are the configured 16 and 20 px less the ring width, so border plus padding keeps the
// configured size.
QString AppTheme::styleSheet(const QString& fontFamily, const ArrowImages& arrows) const
{
    // Style sheet borders are whole pixels: the 1.5 focus outline is drawn 2 wide, and the padding
    // gives back the extra pixel so the text does not move when a field takes the focus.
    const int focusBorder = kFocusRingWidth;
    QString sheet;
    // Every widget inherits this family, so the rules below set only sizes and weights.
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
                 .arg(css(primaryLight), css(primaryDeep))
                 .arg(focusBorder);
    // Disabled plain buttons keep navy and white but fade them: alpha 0x99 (60 %) for the fill and
    // 0xCC (80 %) for the text.
    sheet += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n")
                 .arg(css(withAlpha(primary, 0x99)), css(withAlpha(surface, 0xCC)));
    // The outlined variant clears the fill and colours the border that the plain rule keeps
    // transparent. The outline therefore has the ring's width and the button sizes like a plain
    // one. Its hover is navy at alpha 0x14, the same as tint(primary, 8).
    sheet += QStringLiteral("QPushButton[%1=\"%2\"] { background: transparent; color: %3; border-color: %3; }\n"
                            "QPushButton[%1=\"%2\"]:hover { background: %4; }\n")
                 .arg(QLatin1String(kButtonStyleProperty), QLatin1String(kOutlinedButton), css(primary),
                      css(withAlpha(primary, 0x14)));
    // Danger comes in two looks. One is a red outline with an 8 % red hover. The other is a filled
    // red button with white text, whose hover lightens the fill to 85 % alpha.
    sheet += QStringLiteral("QPushButton[%1=\"%2\"] { background: transparent; color: %3; border-color: %3; }\n"
                            "QPushButton[%1=\"%2\"]:hover { background: %4; }\n"
                            "QPushButton[%1=\"%5\"] { background: %3; color: %6; }\n"
                            "QPushButton[%1=\"%5\"]:hover { background: %7; }\n")
                 .arg(QLatin1String(kButtonStyleProperty), QLatin1String(kDangerOutlinedButton), css(danger),
                      css(tint(danger, 8)), QLatin1String(kDangerButton), css(surface), css(tint(danger, 85)));
    // Outlined actions in another colour than navy, among a row of them.
    for (const auto& [variant, color] :
         {std::pair{kSuccessOutlinedButton, success}, std::pair{kMutedOutlinedButton, hintInk}}) {
        // Each pair gets the outlined look in its own colour, with an 8 % tint of that colour on
        // hover.
        sheet += QStringLiteral("QPushButton[%1=\"%2\"] { background: transparent; color: %3; border-color: %3; }\n"
                                "QPushButton[%1=\"%2\"]:hover { background: %4; }\n")
                     .arg(QLatin1String(kButtonStyleProperty), QLatin1String(variant), css(color), css(tint(color, 8)));
    }
    // Pressed, it stays gold; disabled, a paler gold.
    sheet += QStringLiteral("QPushButton[%1=\"%2\"], QPushButton[%1=\"%2\"]:pressed { background: %3; }\n"
                            "QPushButton[%1=\"%2\"]:hover { background: %4; }\n"
                            "QPushButton[%1=\"%2\"]:disabled { background: %5; }\n")
                 .arg(QLatin1String(kButtonStyleProperty), QLatin1String(kAccentButton), css(secondary),
                      css(tint(secondary, 85)), css(tint(secondary, 60)));
    // After the variants, so a disabled button of any variant looks disabled: greyed, its outline
    // faded to the divider.
    // (The grey outlined action already looks unavailable, and keeps its outline.)
    sheet += QStringLiteral("QPushButton[%1=\"%2\"]:disabled, QPushButton[%1=\"%3\"]:disabled,"
                            " QPushButton[%1=\"%9\"]:disabled"
                            " { background: transparent; color: %4; border-color: %5; }\n"
                            "QPushButton[%1=\"%6\"]:disabled { background: %7; color: %8; }\n")
                 .arg(QLatin1String(kButtonStyleProperty), QLatin1String(kOutlinedButton),
                      QLatin1String(kDangerOutlinedButton), css(hintInk), css(divider), QLatin1String(kDangerButton),
                      css(tint(danger, 45)), css(withAlpha(surface, 0xCC)), QLatin1String(kSuccessOutlinedButton));
    // Compact buttons halve both configured paddings, giving 8 px by 10 px, in place of the plain
    // rule's padding.
    sheet += QStringLiteral("QPushButton[%1=\"true\"] { padding: %2px %3px; }\n")
                 .arg(QLatin1String(kCompactButtonProperty))
                 .arg(buttonPaddingY / 2)
                 .arg(buttonPaddingX / 2);
    // Placed after the variant outlines, so at equal weight a focused outlined button shows the
    // ring colour rather than its own. The width equals the border every button already carries,
    // so only the colour changes.
    sheet += QStringLiteral("QPushButton:focus, QToolButton:focus { border: %1px solid %2; }\n")
                 .arg(focusBorder)
                 .arg(css(focusRing()));
    // At rest a field has a 1 px divider border and 14 px padding. With the focus, the border
    // grows to the ring width in the secondary colour and the padding drops by the extra width.
    // Border plus padding stays 15 px, so the text does not move.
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
    // Cards are frames whose card property is "true": white, edged with the divider colour, with
    // the 12 px card radius.
    sheet += QStringLiteral("QFrame[%1=\"true\"] { background: %2; border: 1px solid %3; border-radius: %4px; }\n")
                 .arg(QLatin1String(kCardProperty), css(surface), css(divider))
                 .arg(cardRadius);
    // Dense fields: the filter rows of list screens.
    sheet += QStringLiteral("QLineEdit[%1=\"true\"], QComboBox[%1=\"true\"] { padding: 6px 10px; }\n"
                            "QLineEdit[%1=\"true\"]:focus, QComboBox[%1=\"true\"]:focus { padding: 5px 9px; }\n")
                 .arg(QLatin1String(kDenseProperty));
    // A menu button's label carries its own arrow.
    // The list opens under the box, as tall as its choices up to its limit, and scrolls by its own
    // bar past that: the menu-like list would measure its rows without their padding and open
    // one short, behind scroll arrows.
    sheet += QStringLiteral("QComboBox { combobox-popup: 0; }\n");
    // The 28 px right padding clears the 24 px drop-down area at the right edge. Naming :focus as
    // well keeps that room: this rule comes later than the focused field rule, which sets all four
    // paddings, and has the same weight.
    sheet += QStringLiteral("QComboBox, QComboBox:focus { padding-right: 28px; }\n"
                            "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
                            " width: 24px; border: none; }\n"
                            "QPushButton::menu-indicator { image: none; width: 0; }\n");
    // Arrows are replaced only when a down image is given; otherwise the style's own arrows stay.
    // Backslashes in both paths become slashes, because a style sheet string reads a backslash as
    // an escape. The up image serves only the header sort arrow and is not checked separately.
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
    // Large buttons take no vertical padding and keep the full 20 px at the sides, with the ring
    // width not taken off.
    sheet += QStringLiteral("QPushButton[%1=\"true\"] { padding: 0 %2px; letter-spacing: 1px; }\n")
                 .arg(QLatin1String(kLargeButtonProperty))
                 .arg(buttonPaddingX);
    // Flat tool buttons: no frame even with the focus, which shows as a gold tint instead.
    sheet +=
        QStringLiteral("QToolButton[%1=\"%2\"], QToolButton[%1=\"%3\"]"
                       " { border: none; border-radius: %4px; background: transparent; }\n"
                       "QToolButton[%1=\"%2\"]:hover, QToolButton[%1=\"%3\"]:hover { background: %5; }\n"
                       "QToolButton[%1=\"%2\"]:focus, QToolButton[%1=\"%3\"]:focus"
                       " { border: none; background: %6; }\n"
                       "QToolButton[%1=\"%2\"] { color: %7; %8 }\n"
                       "QToolButton[%1=\"%2\"]:disabled { color: %9; }\n")
            .arg(QLatin1String(kFlatButtonProperty), QLatin1String(kFlatTextButton), QLatin1String(kFlatIconButton))
            .arg(buttonRadius)
            .arg(css(tint(primary, 8)), css(tint(secondary, 25)), css(primary), css(captionBold), css(hintInk));
    // Each of these sheets is appended after every rule it overrides at equal weight, and the text
    // role and tone rules come last of all.
    sheet += slimButtonRules();
    sheet += fieldButtonRules();
    sheet += ringedCheckBoxRules();
    sheet += surfaceRules();
    // Surface rules such as the accent badge and the avatars also set a colour. A widget carrying
    // both a surface and a text role takes the role's colour, since this equal-weight rule comes
    // later.
    sheet += textRoleRules();
    return sheet;
}

// Last of the button rules: at equal weight they win over the plain button's pressed, disabled and
// focused looks, which these buttons do not take.
QString AppTheme::slimButtonRules() const
{
    // Each slim variant draws a 1 px outline in its colour, not the ring width, with no vertical
    // padding and half the side padding (10 px). Hover and focus share a 10 % tint (alpha 26) and
    // restate the same border, so a focused slim button shows no ring. When disabled, its text and
    // outline turn hint grey.
    QString rules;
    for (const auto& [variant, color] :
         {std::pair{kSuccessSlimButton, success}, std::pair{kDangerSlimButton, danger}}) {
        rules += QStringLiteral(
                     "QPushButton[%1=\"%2\"] { background: transparent; color: %3; border: 1px solid %3;"
                     " border-radius: %4px; padding: 0px %5px; %6 }\n"
                     "QPushButton[%1=\"%2\"]:hover, QPushButton[%1=\"%2\"]:focus"
                     " { background: %7; border: 1px solid %3; }\n"
                     "QPushButton[%1=\"%2\"]:disabled { color: %8; border-color: %8; background: transparent; }\n")
                     .arg(QLatin1String(kButtonStyleProperty), QLatin1String(variant), css(color))
                     .arg(buttonRadius)
                     .arg(buttonPaddingX / 2)
                     .arg(css(captionBold), css(tint(color, 10)), css(hintInk));
    }
    return rules;
}

// A field's frame, which keeps its width with the focus (only its colour changes), and its
// background whether pointed at, pressed or disabled.
QString AppTheme::fieldButtonRules() const
{
    // A push button with this property looks like a line edit at rest: white, with a 1 px divider
    // border, the field radius and 14 px padding, and left-aligned text in body type. Its hover
    // keeps the white instead of the plain button's lighter navy. Its focus keeps the border at 1
    // px and changes only its colour to the ring's.
    return QStringLiteral("QPushButton[%1=\"true\"] { background: %2; color: %3; border: 1px solid %4;"
                          " border-radius: %5px; padding: %6px; text-align: left; %7 }\n"
                          "QPushButton[%1=\"true\"]:hover { background: %2; }\n"
                          "QPushButton[%1=\"true\"]:focus { border: 1px solid %8; }\n")
        .arg(QLatin1String(kFieldButtonProperty), css(surface), css(ink), css(divider))
        .arg(fieldRadius)
        .arg(fieldPadding)
        .arg(css(body), css(focusRing()));
}

// The ring's width of border is always there, so nothing moves when the focus comes.
QString AppTheme::ringedCheckBoxRules() const
{
    // The padding is 1 px vertical and 3 px horizontal, inside a border of the ring's width that
    // stays transparent until the focus colours it.
    return QStringLiteral("QCheckBox[%1=\"true\"] { border: %2px solid transparent; border-radius: %3px;"
                          " padding: %4px %5px; }\n"
                          "QCheckBox[%1=\"true\"]:focus { border-color: %6; }\n")
        .arg(QLatin1String(kRingedProperty))
        .arg(kFocusRingWidth)
        .arg(checkBoxRadius)
        .arg(checkBoxPaddingY)
        .arg(checkBoxPaddingX)
        .arg(css(focusRing()));
}

// These are the surface property values that surfaceRules() matches. A value outside the
// enumerators yields "plain".
QLatin1StringView AppTheme::surfaceName(Surface surface)
{
    switch (surface) {
    case Surface::Page:
        return QLatin1StringView("page");
    case Surface::Plain:
        return QLatin1StringView("plain");
    case Surface::Bar:
        return QLatin1StringView("bar");
    case Surface::Navy:
        return QLatin1StringView("navy");
    case Surface::NavyRule:
        return QLatin1StringView("navyRule");
    case Surface::BrandCard:
        return QLatin1StringView("brandCard");
    case Surface::SuccessBadge:
        return QLatin1StringView("successBadge");
    case Surface::AccentBadge:
        return QLatin1StringView("accentBadge");
    case Surface::DangerNotice:
        return QLatin1StringView("dangerNotice");
    case Surface::Avatar:
        return QLatin1StringView("avatar");
    case Surface::Rule:
        return QLatin1StringView("rule");
    case Surface::ClientAvatar:
        return QLatin1StringView("clientAvatar");
    case Surface::TintedBox:
        return QLatin1StringView("tintedBox");
    case Surface::DangerBanner:
        return QLatin1StringView("dangerBanner");
    case Surface::SuccessBanner:
        return QLatin1StringView("successBanner");
    case Surface::WarningBanner:
        return QLatin1StringView("warningBanner");
    case Surface::SuccessPanel:
        return QLatin1StringView("successPanel");
    case Surface::DangerPanel:
        return QLatin1StringView("dangerPanel");
    case Surface::StatBox:
        return QLatin1StringView("statBox");
    case Surface::MessageNeutral:
        return QLatin1StringView("messageNeutral");
    case Surface::MessageSuccess:
        return QLatin1StringView("messageSuccess");
    case Surface::MessageWarning:
        return QLatin1StringView("messageWarning");
    case Surface::MessageError:
        return QLatin1StringView("messageError");
    }
    return QLatin1StringView("plain");
}

QString AppTheme::surfaceRules() const
{
    // Each surface rule uses the universal selector with the surface property, so a widget of any
    // type can take a surface.
    const auto rule = [](Surface kind, const QString& declarations) {
        return QStringLiteral("*[%1=\"%2\"] { %3 }\n")
            .arg(QLatin1String(kSurfaceProperty), surfaceName(kind), declarations);
    };
    // Kept as a selector prefix, so scroll bars anywhere inside a navy surface match as its
    // descendants.
    const QString navy =
        QStringLiteral("*[%1=\"%2\"]").arg(QLatin1String(kSurfaceProperty), surfaceName(Surface::Navy));
    QString rules;
    rules += rule(Surface::Page, QStringLiteral("background: %1;").arg(css(background)));
    rules += rule(Surface::Plain, QStringLiteral("background: %1;").arg(css(surface)));
    rules += rule(Surface::Bar,
                  QStringLiteral("background: %1; border-bottom: 1px solid %2;").arg(css(surface), css(divider)));
    // The navy surface drops any border, so only the fill shows.
    rules += rule(Surface::Navy, QStringLiteral("background: %1; border: none;").arg(css(primary)));
    // Thin scroll bars on navy, the handle a light tint, no arrows.
    rules += QStringLiteral("%1 QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0; }\n"
                            "%1 QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px; }\n"
                            "%1 QScrollBar::add-line:vertical, %1 QScrollBar::sub-line:vertical { height: 0; }\n"
                            "%1 QScrollBar::add-page:vertical, %1 QScrollBar::sub-page:vertical"
                            " { background: transparent; }\n")
                 .arg(navy, css(tint(onDark, 22)));
    // The rule line on navy is white at alpha 0x1F, about 12 %.
    rules += rule(Surface::NavyRule, QStringLiteral("background: %1;").arg(css(onDarkRule)));
    // The brand card is white with the 18 px radius, the largest in the theme.
    rules += rule(Surface::BrandCard,
                  QStringLiteral("background: %1; border-radius: %2px;").arg(css(surface)).arg(brandCardRadius));
    // Pills: the radius is half their height, set by whoever sizes them.
    rules +=
        rule(Surface::SuccessBadge, QStringLiteral("background: %1; border-radius: 14px;").arg(css(tint(success, 12))));
    rules += rule(Surface::AccentBadge,
                  QStringLiteral("background: %1; color: %2; border-radius: 13px; padding: 5px 14px; %3")
                      .arg(css(tint(secondary, 18)), css(accentInk), css(fieldLabel)));
    // The danger notice pairs an 8 % red fill with a full-strength red border at the button
    // radius.
    rules += rule(Surface::DangerNotice, QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px;")
                                             .arg(css(tint(danger, 8)), css(danger))
                                             .arg(buttonRadius));
    // The avatar is a gold disc with deep navy text in the strong heading type.
    rules += rule(Surface::Avatar, QStringLiteral("background: %1; color: %2; border-radius: 19px; %3")
                                       .arg(css(secondary), css(primaryDeep), css(headingStrong)));
    rules += rule(Surface::Rule, QStringLiteral("background: %1; border: none;").arg(css(divider)));
    // The client avatar is an 8 % navy disc with navy text in the heading type.
    rules += rule(Surface::ClientAvatar, QStringLiteral("background: %1; color: %2; border-radius: 22px; %3")
                                             .arg(css(tint(primary, 8)), css(primary), css(heading)));
    rules += rule(Surface::TintedBox,
                  QStringLiteral("background: %1; border-radius: %2px;").arg(css(tint(primary, 5))).arg(fieldRadius));
    // The danger banner is lighter than the notice: a 10 % fill with a 40 % border.
    rules += rule(Surface::DangerBanner, QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px;")
                                             .arg(css(tint(danger, 10)), css(tint(danger, 40)))
                                             .arg(fieldRadius));
    rules += rule(Surface::SuccessBanner,
                  QStringLiteral("background: %1; border-radius: %2px;").arg(css(tint(success, 12))).arg(fieldRadius));
    rules += rule(Surface::WarningBanner,
                  QStringLiteral("background: %1; border-radius: %2px;").arg(css(tint(warning, 12))).arg(fieldRadius));
    rules += rule(Surface::SuccessPanel,
                  QStringLiteral("background: %1; border-radius: %2px;").arg(css(tint(success, 8))).arg(fieldRadius));
    rules += rule(Surface::DangerPanel,
                  QStringLiteral("background: %1; border-radius: %2px;").arg(css(tint(danger, 8))).arg(fieldRadius));
    rules += rule(Surface::StatBox, QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px;")
                                        .arg(css(tint(primary, 4)), css(divider))
                                        .arg(fieldRadius));
    // Message surfaces fill with the opaque palette colour, unlike the tinted banners and panels
    // above. They set no text colour.
    const auto message = [&](Surface kind, quint32 fill) {
        return rule(kind, QStringLiteral("background: %1; border-radius: %2px;").arg(css(fill)).arg(fieldRadius));
    };
    rules += message(Surface::MessageNeutral, primary);
    rules += message(Surface::MessageSuccess, success);
    rules += message(Surface::MessageWarning, warning);
    rules += message(Surface::MessageError, danger);
    return rules;
}

QString AppTheme::textRoleRules() const
{
    // Tones come after roles: at the same weight the later rule wins, so a tone overrides the
    // colour of any role.
    QString rules;
    // The loop walks every integer from Display to SmallStrong, so it counts on the enumerators
    // being consecutive, with those two at the ends; a role outside that run gets no rule. Each
    // rule sets the role's colour and its size and weight.
    for (int role = int(TextRole::Display); role <= int(TextRole::SmallStrong); ++role) {
        const auto textRole = TextRole(role);
        rules += QStringLiteral("*[%1=\"%2\"] { color: %3; %4 }\n")
                     .arg(QLatin1String(kTextRoleProperty), textRoleName(textRole), css(textColor(textRole)),
                          css(textStyle(textRole)));
    }
    // The loop walks every integer from Ink to OnDarkMuted and so counts on the same run of
    // consecutive tones. Its rules set only a colour, leaving size and weight to the role.
    for (int tone = int(TextTone::Ink); tone <= int(TextTone::OnDarkMuted); ++tone) {
        const auto textTone = TextTone(tone);
        rules += QStringLiteral("*[%1=\"%2\"] { color: %3; }\n")
                     .arg(QLatin1String(kTextToneProperty), textToneName(textTone), css(toneColor(textTone)));
    }
    return rules;
}

}  // namespace virav
