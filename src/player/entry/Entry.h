#pragma once
// The process entry: keeps the arguments, registers every layer's classes in a fixed order, runs
// ApplicationMain.main inside one handler, and ends the process with its status. A value that reaches
// the handler is reported (standard error, and a message box captioned "Error" when a desktop is there
// outside a test run) and the process ends with 255.
#include <string>

namespace player::entry {

[[noreturn]] void run(int argc, char** argv);
// What --help prints: the options the player reads and what each takes.
std::string helpText();
// Registers the classes of every layer, in order.
void registerAll();
// The fatal report of a text: standard error, then a box where one shows, which returns once the box is
// dismissed or the user closes the window.
void reportFatal(const std::string& text);

}  // namespace player::entry
