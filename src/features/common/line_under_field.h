#pragma once

#include "core/theme/app_theme.h"

#include <QPointer>
#include <QString>

#include <optional>

class QFormLayout;
class QLabel;
class QWidget;

namespace virav {

// A line of text under a field, in the tone given, for as long as this lives. A field with a
// problem line of its own (withProblemLine, setProblemLine) shows it there, and the line gets back
// what it showed before. Any other field gets a line of its own, put where the form's layout has
// room under it: after the nearest part of the form around the field that stands in a column, or
// as the next row of a form layout. It wraps, and it goes when this does. A field that stands in
// no such layout gets no line.
class LineUnderField {
public:
    // The name of a line this makes, for whoever looks for it.
    static constexpr char kLineName[] = "refusalLine";

    LineUnderField(QWidget& field, const QString& text, TextTone tone);
    ~LineUnderField();
    LineUnderField(const LineUnderField&) = delete;
    LineUnderField& operator=(const LineUnderField&) = delete;

    // The line showing the text, or nullptr when the field has no place for one.
    QLabel* line() const { return line_; }

private:
    // What a field's own problem line showed before it was taken.
    struct Shown {
        QString text;
        bool visible = false;
        std::optional<TextTone> tone;
    };

    QString text_;
    QPointer<QLabel> line_;
    // Set when the line is the field's own: it is given back, not removed.
    std::optional<Shown> before_;
    // The form layout the line is a row of: the row goes with it.
    QPointer<QFormLayout> form_;
};

}  // namespace virav
