#pragma once

namespace virav {

struct ScreenLinks;

// What the template manager and the demand letter offer other areas: the manager dialog and the
// letter preview, each opened over the given window.
class TemplateLinks {
public:
    TemplateLinks() = delete;

    static void fill(ScreenLinks& links);
};

}  // namespace virav
