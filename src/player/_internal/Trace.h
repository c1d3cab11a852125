#pragma once
// The player's diagnostic lines: "file:line: message" on standard output, flushed at once so that the
// lines keep their order with the log's and reach a pipe before the process ends.
#include <string_view>

namespace player::_internal {

void trace(std::string_view file, int line, std::string_view message);

}  // namespace player::_internal
