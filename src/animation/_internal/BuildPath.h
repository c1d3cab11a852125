#pragma once
// The symbols being built right now, outermost first. A sprite or button whose frames place itself or
// an ancestor would build without end; such a placement, and any past a depth of 64, is refused.
#include <cstdint>

namespace animation::_internal {

class BuildPath {
public:
    static constexpr int32_t kMaxDepth = 64;

    // Whether a child of the symbol may be built here; a refusal warns once per symbol id.
    static bool allows(int32_t symbolId);

    // Marks the symbol as being built for the scope's life.
    class Scope {
    public:
        explicit Scope(int32_t symbolId);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    static void reset_();
};

}  // namespace animation::_internal
