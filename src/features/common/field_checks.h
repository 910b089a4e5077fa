#pragma once

#include "core/theme/app_theme.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace virav {

// The checks of a form's fields, each told on a line under its field. They run together when the
// form is submitted, never while the user first types. A field that shows a problem is checked again
// whenever it changes, however it changed (typing, pasting, assistive technology, undo), so its
// line goes as soon as the field is put right. While a problem shows it is also the field's
// accessible description, so a screen reader tells it with the field. A field hidden with its part
// of the form is not checked.
class FieldChecks : public QObject {
    Q_OBJECT

public:
    // What is wrong with what a field holds, in the words shown under it: red for what is missing,
    // amber for what is refused.
    struct Problem {
        QString text;
        TextTone tone = TextTone::Danger;
    };
    using Check = std::function<std::optional<Problem>()>;

    explicit FieldChecks(QObject* parent);

    // Checks `field` with `check`; its problems show on `line` (made by fieldProblemLine and placed
    // under the field by the form).
    void add(QWidget& field, QLabel& line, Check check);
    // The same with a line of its own named lineName: returns the field with its line under it, as
    // one row of a form.
    QWidget* add(QWidget* field, const QString& lineName, Check check);

    // Runs every check and shows what each finds; the focus goes to the first field with a problem.
    // True when no field has one.
    bool passAll();

    // Runs the check of `field` at once and shows what it finds (or takes its line away): for a
    // problem that the change of another field brings about or ends, which the user is to see then.
    void checkNow(const QWidget& field);

    // The line under `field`, or nullptr when the field is not checked here.
    QLabel* line(const QWidget& field) const;

private:
    struct Entry {
        QPointer<QWidget> field;
        QPointer<QLabel> line;
        Check check;
        bool showing = false;
        // The field's own description, given back when its problem goes.
        QString description;
    };

    void recheck(Entry& entry);
    void display(Entry& entry, const std::optional<Problem>& problem);

    // Entries keep their place: each field's change signal refers to its own.
    std::deque<Entry> entries_;
};

}  // namespace virav
