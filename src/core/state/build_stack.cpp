/*
 * Records which elements are mid-build: each Frame pushes its element on construction and pops it
 * on destruction, so the vector mirrors the nesting of builds.
 */
#include "core/state/build_stack.h"

#include "core/state/element.h"

#include <QStringList>

#include <algorithm>

namespace virav::state {

BuildStack::Frame::Frame(BuildStack& stack, const ElementBase& element) : stack_(stack)
{
    stack_.frames_.push_back(&element);
}

BuildStack::Frame::~Frame()
{
    stack_.frames_.pop_back();
}

bool BuildStack::contains(const ElementBase& element) const
{
    return std::find(frames_.begin(), frames_.end(), &element) != frames_.end();
}

QString BuildStack::cycleThrough(const ElementBase& element) const
{
    QStringList names;
    // Names run from the element's earliest frame to the top, then the element again: frames a, b,
    // c and element b give "b -> c -> b".
    const auto start = std::find(frames_.begin(), frames_.end(), &element);
    for (auto frame = start; frame != frames_.end(); ++frame)
        names << (*frame)->name();
    names << element.name();
    return names.join(QStringLiteral(" -> "));
}

}  // namespace virav::state
