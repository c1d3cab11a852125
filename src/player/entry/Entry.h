#pragma once
// The process entry: keeps the arguments, registers every layer's classes in a fixed order, runs
// ApplicationMain.main inside one handler, and ends the process with its status. A value that reaches
// the handler is reported (standard error, and a message box captioned "Error" when a desktop is there
// outside a test run) and the process ends with 255.
#include <string>

namespace player::entry {

[[noreturn]] void run(int argc, char** argv);
// Registers the classes of every layer, in order.
void registerAll();
// The fatal report of a text.
void reportFatal(const std::string& text);
// Whether the report shows a box: a display, and a video driver that is not a test's.
bool showsErrorBox();

}  // namespace player::entry
