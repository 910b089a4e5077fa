#pragma once

#include <QLatin1StringView>
#include <QString>

namespace virav {

// What a piece of text is: its size, weight and usual colour come from the theme. A widget takes
// a role through the "textRole" property, which the application style sheet styles.
enum class TextRole {
    Display,         // the one big greeting of a page (sign-in)
    Title,           // a screen's title
    Headline,        // the title in the top bar
    Figure,          // a card's big number
    Heading,         // an empty state's or a dialog section's heading
    HeadingStrong,   // a heading on a dark band
    Body,            // ordinary text
    BodyStrong,      // a name or a figure in a box, in body size
    SectionHeading,  // a bold heading over a list ("History")
    Subtitle,        // the muted line under a title
    Lead,            // a muted message that stands alone in the middle of a page
    FieldLabel,      // the caption over a field
    Label,           // notes and messages in a box
    CardLabel,       // a card's label
    Caption,         // pager, hints, secondary lines
    CaptionStrong,   // the pager's page, pills and chips, badges
    Small,           // badges and strip pills
    SmallStrong,
};

// A colour for text that differs from its role's usual one, through the "textTone" property.
enum class TextTone {
    Ink,
    Muted,
    Caption,
    Hint,
    Primary,
    Accent,  // gold
    Success,
    Warning,
    Danger,
    Highlight,    // deep purple: figures set apart from the navy, green and red ones (promises)
    Info,         // blue
    OnDark,       // white on navy
    OnDarkMuted,  // dimmed white on navy
};

// What a widget's background is, through the "surface" property: the colours, outline and
// rounding of the band or box it draws.
enum class Surface {
    Page,           // the page background behind cards
    Plain,          // white, no outline
    Bar,            // white with the divider under it (the top bar)
    Navy,           // the sidebar's navy, with thin light scroll bars
    NavyRule,       // a thin rule on navy
    BrandCard,      // the white card of the product mark
    SuccessBadge,   // a pill tinted green (the offline badge)
    AccentBadge,    // a pill tinted gold with dark gold text (a schedule)
    DangerNotice,   // a red-outlined box tinted red (a refused sign-in)
    Avatar,         // a gold disc with the user's initial
    Rule,           // a one-pixel divider line
    ClientAvatar,   // a navy-tinted disc with a client's initial (44 px)
    TintedBox,      // a box tinted navy: a balance, the arrangement in force
    DangerBanner,   // a red-tinted box with a soft red outline (a blocked action)
    SuccessBanner,  // a green-tinted rounded box (a gateway that is set)
    WarningBanner,  // an amber-tinted rounded box (a gateway that is not set)
    SuccessPanel,   // a box tinted green at 8 %: a setting that lets work run (kill switch off)
    DangerPanel,    // a box tinted red at 8 %: a setting that stops work (kill switch on)
    StatBox,        // a box tinted navy at 4 % with the divider outline: one figure of an account's standing
    // The message bar, filled in its tone's colour; its text takes TextTone::OnDark.
    MessageNeutral,
    MessageSuccess,
    MessageWarning,
    MessageError,
};

// The gaps of the spacing scale, for layout margins and spacings.
enum class Space {
    None,      // 0
    Hairline,  // 2
    Tight,     // 4
    Compact,   // 6
    Small,     // 8
    Regular,   // 10
    Medium,    // 12
    Large,     // 16
    XLarge,    // 20
    Section,   // 24
    Page,      // 32
};

// The application's one visual theme, as values: colours (0xAARRGGBB), corner radii, paddings and
// the style sheet built from them. It needs no GUI library, so the values can be read anywhere;
// the application turns them into a palette, a font and the style sheet when it mounts its root
// page (the start-up error page deliberately stays unthemed).
//
// Screens opt into the variants through dynamic properties:
//   QPushButton  buttonStyle = "outlined"   the secondary (outlined) button
//   QPushButton  buttonStyle = "dangerOutlined"   a destructive action among others (red outline)
//   QPushButton  buttonStyle = "danger"     the primary button of a destructive confirmation (red)
//   QPushButton  buttonStyle = "successOutlined" | "mutedOutlined"   an outlined action in green or grey
//   QPushButton  buttonStyle = "accent"     a gold primary button (the one action a page is about)
//   QPushButton  buttonStyle = "successSlim" | "dangerSlim"   a short, thinly outlined action in small
//                                           type, tinted while pointed at or focused (under a tile)
//   QPushButton  compact = true             half the padding, for rows of many actions
//   QPushButton  fieldButton = true         a button that looks like a field (a date picked from a calendar)
//   QCheckBox    ringed = true              the focus ring drawn round the box and its text
//   QFrame       card = true                a white card with the divider border
//   QLineEdit, QComboBox  dense = true      the compact field of a filter row
//   any widget   textRole = TextRole name   the text's size, weight and colour (textRoleName)
//   any widget   textTone = TextTone name   the text's colour, over its role's (textToneName)
struct AppTheme {
    static constexpr char kButtonStyleProperty[] = "buttonStyle";
    static constexpr char kOutlinedButton[] = "outlined";
    static constexpr char kDangerOutlinedButton[] = "dangerOutlined";
    static constexpr char kDangerButton[] = "danger";
    static constexpr char kSuccessOutlinedButton[] = "successOutlined";
    static constexpr char kMutedOutlinedButton[] = "mutedOutlined";
    static constexpr char kAccentButton[] = "accent";
    static constexpr char kSuccessSlimButton[] = "successSlim";
    static constexpr char kDangerSlimButton[] = "dangerSlim";
    static constexpr char kFieldButtonProperty[] = "fieldButton";
    static constexpr char kRingedProperty[] = "ringed";
    static constexpr char kCompactButtonProperty[] = "compact";
    static constexpr char kCardProperty[] = "card";
    static constexpr char kDenseProperty[] = "dense";
    static constexpr char kTextRoleProperty[] = "textRole";
    static constexpr char kTextToneProperty[] = "textTone";
    static constexpr char kSurfaceProperty[] = "surface";
    static constexpr char kLargeButtonProperty[] = "large";  // QPushButton: the tall, spaced sign-in button
    // QToolButton flatButton = "text" | "icon": flat until pointed at, the focus a gold tint.
    static constexpr char kFlatButtonProperty[] = "flatButton";
    static constexpr char kFlatTextButton[] = "text";
    static constexpr char kFlatIconButton[] = "icon";

    // The light theme every screen is designed against; made once, never changed.
    static const AppTheme& light();

    QString preferredFontFamily;

    quint32 primary;     // navy: neutral emphasis, primary buttons
    quint32 secondary;   // gold: promises, focus outline
    quint32 surface;     // cards, fields, bars
    quint32 background;  // page background
    quint32 divider;
    quint32 ink;         // body and display text
    quint32 mutedInk;    // secondary text
    quint32 success;     // green: success, connected, kept, paid, current
    quint32 warning;     // amber: warnings, invalid input, the 60-day bucket
    quint32 danger;      // red: danger, blocked, broken, the oldest buckets
    quint32 hintInk;     // grey: missing values, hints, secondary lines
    quint32 captionInk;  // slate: captions, subtitles, empty-list texts
    quint32 deepOrange;
    quint32 darkRed;
    quint32 deepPurple;
    quint32 teal;          // an account endorsed to another team
    quint32 blue;          // follow-ups, open tasks, a new account in the charts
    quint32 brickRed;      // the 120- and 150-day buckets of the charts
    quint32 primaryLight;  // a hovered primary button; the light end of navy gradients
    quint32 primaryDeep;   // a pressed primary button; the dark end of navy gradients
    quint32 accentInk;     // dark gold text on a gold tint
    quint32 onDark;        // text on navy
    quint32 onDarkSoft;    // icons and rows on navy that are not the current one
    quint32 onDarkMuted;   // secondary text on navy
    quint32 onDarkRule;    // rules and hover backgrounds on navy

    // Type by role: a size in pixels and a CSS weight.
    struct TextStyle {
        int size;
        int weight;
    };
    TextStyle display;   // the sign-in greeting
    TextStyle title;     // a screen's title
    TextStyle headline;  // the top bar's title
    TextStyle heading;   // an empty state's or a dialog section's heading
    TextStyle headingStrong;
    TextStyle figure;     // a card's big number
    TextStyle cardLabel;  // a card's label
    TextStyle body;       // ordinary text
    TextStyle bodyStrong;
    TextStyle fieldLabel;   // the caption over a form field
    TextStyle label;        // notes, messages in a box
    TextStyle caption;      // pager, hints, secondary lines
    TextStyle captionBold;  // the pager's page, pills and chips
    TextStyle small;        // badges and strip pills
    TextStyle smallBold;

    // The spacing scale, in pixels, in the order of Space.
    struct Spacing {
        int hairline;
        int tight;
        int compact;
        int small;
        int regular;
        int medium;
        int large;
        int xLarge;
        int section;
        int page;
    };
    Spacing spacing;

    int brandCardRadius;
    int cardRadius;
    int buttonRadius;
    int buttonPaddingX;
    int buttonPaddingY;
    int buttonFontSize;
    int buttonFontWeight;
    int fieldRadius;
    int fieldPadding;
    // The room round a check box's text that its focus ring takes.
    int checkBoxRadius;
    int checkBoxPaddingX;
    int checkBoxPaddingY;

    // Picture files of the small arrows that style sheets cannot draw themselves (drop-downs,
    // sorted table headings), made in the theme's colours by whoever applies the theme.
    struct ArrowImages {
        QString down;
        QString up;
    };

    // The application style sheet with the given font family (the preferred one, or the
    // platform's sans-serif where that is not installed).
    QString styleSheet(const QString& fontFamily, const ArrowImages& arrows = {}) const;

    // A role's type and usual colour, a tone's colour and a gap of the scale.
    TextStyle textStyle(TextRole role) const;
    quint32 textColor(TextRole role) const;
    quint32 toneColor(TextTone tone) const;
    int space(Space gap) const;
    // The property values that name a role and a tone ("title", "captionStrong", "onDark").
    static QLatin1StringView textRoleName(TextRole role);
    static QLatin1StringView textToneName(TextTone tone);
    static QLatin1StringView surfaceName(Surface surface);

    // The outline of the control that has the keyboard focus, on light and on navy surfaces.
    quint32 focusRing() const { return secondary; }
    static constexpr int kFocusRingWidth = 2;

    // A flat icon button (QToolButton): no frame until it is hovered (the given background) or has
    // the focus (the ring), drawn inside its size so neither moves anything.
    QString iconButtonStyleSheet(quint32 hoverBackground, int padding) const;

    // The rules that give text roles and tones their look, part of the application style sheet.
    QString textRoleRules() const;
    // The rules of the surfaces, part of the application style sheet.
    QString surfaceRules() const;
    // The rules of the slim buttons, the field-like button and the ringed check box, part of the
    // application style sheet.
    QString slimButtonRules() const;
    QString fieldButtonRules() const;
    QString ringedCheckBoxRules() const;

    // "#RRGGBB" or, with transparency, "rgba(r, g, b, a)" for style sheets.
    static QString css(quint32 argb);
    // The colour at the given opacity (0 to 100 %), for tinted backgrounds.
    static quint32 tint(quint32 argb, int percent);
    // "font-size: Npx; font-weight: W;" for style sheets.
    static QString css(TextStyle style);
};

}  // namespace virav
