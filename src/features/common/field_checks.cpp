/*
 * Holds one Entry per checked field in a deque and runs its check three ways: all at once on
 * passAll, for one field on checkNow, and on each change of a field whose problem is on show.
 * display is the single place that shows or clears a line and swaps the field's accessible
 * description, and showing records which state the entry is in.
 */
#include "features/common/field_checks.h"

#include "features/common/field_changes.h"
#include "features/common/form_fields.h"

#include <QLabel>

namespace virav {

FieldChecks::FieldChecks(QObject* parent) : QObject(parent)
{}

void FieldChecks::add(QWidget& field, QLabel& line, Check check)
{
    // The lambda holds a reference to this entry; a deque keeps it valid as more entries are added
    // at its end.
    Entry& entry = entries_.emplace_back(Entry{&field, &line, std::move(check)});
    setProblemLine(field, line);
    followChanges(field, *this, [this, &entry] { recheck(entry); });
}

QWidget* FieldChecks::add(QWidget* field, const QString& lineName, Check check)
{
    QLabel* problemLine = fieldProblemLine(lineName);
    add(*field, *problemLine, std::move(check));
    return withProblemLine(field, problemLine);
}

bool FieldChecks::passAll()
{
    QWidget* first = nullptr;
    for (Entry& entry : entries_) {
        if (!entry.field || !entry.line)
            continue;
        // A field hidden with its part of the form counts as passing, and any line it showed is
        // cleared.
        const bool checked = entry.field->isVisibleTo(entry.field->window());
        const std::optional<Problem> problem = checked ? entry.check() : std::nullopt;
        display(entry, problem);
        if (problem && !first)
            first = entry.field;
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    return first == nullptr;
}

void FieldChecks::checkNow(const QWidget& field)
{
    for (Entry& entry : entries_) {
        if (entry.field != &field || !entry.line)
            continue;
        const bool checked = entry.field->isVisibleTo(entry.field->window());
        display(entry, checked ? entry.check() : std::nullopt);
    }
}

QLabel* FieldChecks::line(const QWidget& field) const
{
    for (const Entry& entry : entries_) {
        if (entry.field == &field)
            return entry.line;
    }
    return nullptr;
}

void FieldChecks::recheck(Entry& entry)
{
    // Only a problem on show is brought up to date: what the user types first is not judged until
    // the form is submitted.
    if (entry.showing && entry.field && entry.line)
        display(entry, entry.check());
}

void FieldChecks::display(Entry& entry, const std::optional<Problem>& problem)
{
    // Saved only on the step from no problem to a problem, so a second problem in a row does not
    // store the first problem's text as the field's own description.
    if (problem && !entry.showing)
        entry.description = entry.field->accessibleDescription();
    showFieldProblem(*entry.line, problem ? std::optional(problem->text) : std::nullopt,
                     problem ? problem->tone : TextTone::Danger);
    if (problem)
        entry.field->setAccessibleDescription(problem->text);
    else if (entry.showing)
        entry.field->setAccessibleDescription(entry.description);
    entry.showing = problem.has_value();
}

}  // namespace virav
