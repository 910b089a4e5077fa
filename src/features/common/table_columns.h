#pragma once

#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace virav {

// The model's answer, for a cell of a column that declares textLength, to how many characters
// its text has.
inline constexpr int kTextLengthRole = Qt::UserRole + 2;

// How wide a column is, decided once when the view first shows it: never by measuring the rows of
// each page, which would cost a text layout per cell per page.
struct ColumnWidth {
    static constexpr int kDefaultCap = 280;

    // Pixels, when above 0; the sample is then ignored.
    int fixed = 0;
    // Otherwise the wider of the heading and this text in the column's font.
    QString sample = {};
    // Or the widest of these, for texts whose widest form depends on the font (month names).
    QStringList samples = {};
    // No column grows past this, whatever its heading or sample; longer texts elide.
    int cap = kDefaultCap;
    // For the few lines of a report only: also as wide as the widest text its rows hold, measured
    // again when the rows change, so a figure is never cut however large it grows.
    bool fitsRows = false;
    // For a column of figures in a list of any length: also as wide as the widest figure its rows
    // hold, measured again when the rows change. Figures of one form differ in width by how many
    // characters they have, so only the rows with the longest text are measured.
    bool fitsFigures = false;
    // Takes the room the other columns leave in the view, never less than its own width: a name
    // column that shows more of long names on a wide window and elides them on a narrow one.
    bool fills = false;
    // For a filling column: it gives way first, down to this text's width (and its heading's),
    // before the view scrolls sideways; its texts end in "…" and show whole in their tooltips and
    // to assistive technology. Empty: never narrower than its own width.
    QString yieldsTo = {};
    // Its heading may break between words onto a second line, so a long heading does not widen
    // a column of short figures.
    bool wrapsHeading = false;
};

// The query's sort rules a click on the heading chooses; an empty rule means the order is not
// offered, and a column with neither does not sort. A column offering one order uses it for both.
struct ColumnSort {
    QString descending = {};
    QString ascending = {};

    bool sorts() const { return !descending.isEmpty() || !ascending.isEmpty(); }
    QString ruleFor(Qt::SortOrder order) const
    {
        const QString& wanted = order == Qt::DescendingOrder ? descending : ascending;
        return wanted.isEmpty() ? (order == Qt::DescendingOrder ? ascending : descending) : wanted;
    }
};

// One column of a list: everything the model and the view need to show it, declared in one place.
template <class Row>
struct TableColumn {
    // Already translated.
    QString heading;
    // For a narrow column of icons: the heading is not drawn but read by assistive technology and
    // shown as the heading's tooltip, so the column is as narrow as its icons.
    bool headingAsToolTip = false;
    std::function<QString(const Row&)> text;
    // How many characters a row's text has, counted without making it: a column of figures
    // (fitsFigures) then finds its longest in a long list without formatting every figure while the
    // window waits. None: the text is made and counted.
    std::function<qsizetype(const Row&)> textLength;
    // Numbers read right-aligned.
    bool numeric = false;
    // The text colour as 0xAARRGGBB, or none for the view's own.
    std::function<std::optional<quint32>(const Row&)> color;
    // The cell's background as 0xAARRGGBB (a total row's tint), or none for the view's own.
    std::function<std::optional<quint32>(const Row&)> background;
    // Drawn as a pill in its colour instead of as text.
    bool pill = false;
    // The weight of the text, or none for the view's own font.
    std::function<std::optional<QFont::Weight>(const Row&)> weight;
    // What assistive technology reads; the text when none is given.
    std::function<QString(const Row&)> accessibleText;
    // A pictogram before the text (a file's type), or none.
    std::function<QIcon(const Row&)> icon;
    // A tooltip of its own (an icon's meaning); by default a cut text shows whole in it.
    std::function<QString(const Row&)> toolTip;
    ColumnSort sort;
    ColumnWidth width;

    Qt::Alignment alignment() const { return Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft); }
};

// The columns of a list and what tells its rows apart: two rows with the same key are the same row,
// so a reload that brings it back keeps its selection.
template <class Row>
struct TableColumns {
    std::function<QString(const Row&)> key;
    std::vector<TableColumn<Row>> columns;
};

}  // namespace virav
