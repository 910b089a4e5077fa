#pragma once

#include <QString>

namespace virav {

// The application's one visual theme, as values: colours (0xAARRGGBB), corner radii, paddings and
// the style sheet built from them. It needs no GUI library, so the values can be read anywhere;
// the application turns them into a palette, a font and the style sheet when it mounts its root
// page (the start-up error page deliberately stays unthemed).
//
// Screens opt into the variants through dynamic properties:
//   QPushButton  buttonStyle = "outlined"   the secondary (outlined) button
//   QPushButton  buttonStyle = "dangerOutlined"   a destructive action among others (red outline)
//   QPushButton  buttonStyle = "danger"     the primary button of a destructive confirmation (red)
//   QFrame       card = true                a white card with the divider border
//   QLineEdit, QComboBox  dense = true      the compact field of a filter row
struct AppTheme {
    static constexpr char kButtonStyleProperty[] = "buttonStyle";
    static constexpr char kOutlinedButton[] = "outlined";
    static constexpr char kDangerOutlinedButton[] = "dangerOutlined";
    static constexpr char kDangerButton[] = "danger";
    static constexpr char kCardProperty[] = "card";
    static constexpr char kDenseProperty[] = "dense";

    // The light theme every screen is designed against.
    static AppTheme light();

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

    // Type by role: a size in pixels and a CSS weight.
    struct TextStyle {
        int size;
        int weight;
    };
    TextStyle title;        // a screen's title
    TextStyle heading;      // an empty state's or a dialog section's heading
    TextStyle figure;       // a card's big number
    TextStyle cardLabel;    // a card's label
    TextStyle body;         // ordinary text
    TextStyle label;        // field labels, notes
    TextStyle caption;      // pager, hints, secondary lines
    TextStyle captionBold;  // the pager's page, pills and chips
    TextStyle small;        // badges and strip pills
    TextStyle smallBold;

    int cardRadius;
    int buttonRadius;
    int buttonPaddingX;
    int buttonPaddingY;
    int buttonFontSize;
    int buttonFontWeight;
    int fieldRadius;
    int fieldPadding;

    // Picture files of the small arrows that style sheets cannot draw themselves (drop-downs,
    // sorted table headings), made in the theme's colours by whoever applies the theme.
    struct ArrowImages {
        QString down;
        QString up;
    };

    // The application style sheet with the given font family (the preferred one, or the
    // platform's sans-serif where that is not installed).
    QString styleSheet(const QString& fontFamily, const ArrowImages& arrows = {}) const;

    // The outline of the control that has the keyboard focus, on light and on navy surfaces.
    quint32 focusRing() const { return secondary; }
    static constexpr int kFocusRingWidth = 2;

    // A flat icon button (QToolButton): no frame until it is hovered (the given background) or has
    // the focus (the ring), drawn inside its size so neither moves anything.
    QString iconButtonStyleSheet(quint32 hoverBackground, int padding) const;

    // "#RRGGBB" or, with transparency, "rgba(r, g, b, a)" for style sheets.
    static QString css(quint32 argb);
    // The colour at the given opacity (0 to 100 %), for tinted backgrounds.
    static quint32 tint(quint32 argb, int percent);
    // "font-size: Npx; font-weight: W;" for style sheets.
    static QString css(TextStyle style);
};

}  // namespace virav
