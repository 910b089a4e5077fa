#pragma once

#include <QString>

#include <vector>

namespace virav::state {

class ElementBase;

// The providers being built right now, outermost first: finds a provider that depends on itself
// and names the loop in the error.
class BuildStack {
public:
    // One build in progress; ends with the scope, also when the build throws.
    class Frame {
    public:
        Frame(BuildStack& stack, const ElementBase& element);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        BuildStack& stack_;
    };

    bool isEmpty() const { return frames_.empty(); }
    bool contains(const ElementBase& element) const;
    // "a -> b -> a": from the build of element to the attempt to build it again.
    QString cycleThrough(const ElementBase& element) const;

private:
    std::vector<const ElementBase*> frames_;
};

}  // namespace virav::state
