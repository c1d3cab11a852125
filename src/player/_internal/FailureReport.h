#pragma once
// What the player tells the user when its files fail it: the text goes to standard error and, where a
// desktop is, into an error box captioned "Error".
#include <string>
#include <string_view>

namespace player::_internal {

// Why the piece's libraries could not be read, for the user, one line each with no newline after the last:
// the reason of every failure (which names the file), or of the last failure of the library named; then,
// when a file named there is missing, that the player reads its files from the folder it is started in,
// and which folder that is. Empty when no library failed.
std::string loadFailureDetails(std::string_view library = {});

// Whether a failure shows a box: a display, and a video driver that is not a test's.
bool showsErrorBox();

// Writes the text to standard error and, where a box shows, opens one that leaves the player running;
// with `wait`, returns once the box is dismissed or the user closes the window or quits.
void tellListener(const std::string& text, bool wait = false);

}  // namespace player::_internal
