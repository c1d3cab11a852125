/*
 * Keeps one stack of the symbol ids being built and a set of the ids already warned about, both
 * shared by the whole program. Ask allows before opening a Scope: once pushed, the id refuses
 * itself.
 */
#include "animation/_internal/BuildPath.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "plat/utils/Log.h"

namespace animation::_internal {

namespace {
std::vector<int32_t>& path() {
    static std::vector<int32_t> p;
    return p;
}
std::unordered_set<int32_t>& warned() {
    static std::unordered_set<int32_t> w;
    return w;
}
}  // namespace

bool BuildPath::allows(int32_t symbolId) {
    const std::vector<int32_t>& p = path();
    bool refused = std::find(p.begin(), p.end(), symbolId) != p.end() || static_cast<int32_t>(p.size()) >= kMaxDepth;
    if (refused && warned().insert(symbolId).second) {
        plat::utils::Log::warn(rt::String("Symbol " + std::to_string(symbolId) +
                                          " would be built inside itself or too deep; it is skipped"));
    }
    return !refused;
}

BuildPath::Scope::Scope(int32_t symbolId) { path().push_back(symbolId); }
// Pops whatever id is last, so scopes must end in the reverse order of their start.
BuildPath::Scope::~Scope() { path().pop_back(); }

void BuildPath::reset_() {
    path().clear();
    warned().clear();
}

}  // namespace animation::_internal
