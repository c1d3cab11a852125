/*
 * Builds the whole line in one string first, so that a single write hands it to standard output
 * before the flush.
 */
#include "player/_internal/Trace.h"

#include <cstdio>
#include <string>

namespace player::_internal {

void trace(std::string_view file, int line, std::string_view message) {
    std::string text(file);
    text += ':';
    text += std::to_string(line);
    text += ": ";
    text += message;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace player::_internal
