#pragma once
// The player's data file: the design size on its first line, and on its second the songs keyed by the
// zero-based frame index of the main movie clip, each line one JSON value. Further lines are ignored.
#include <cstdint>
#include <string_view>

#include "runtime/Anon.h"

namespace player::_internal {

struct FrameSoundData {
    int32_t width = 0;   // the design size in whole pixels
    int32_t height = 0;
    // The record `Main.clipInfo`: `width` and `height` as line 1 has them, `frame_sound` line 2's object
    // (an empty one when the file has a single line).
    rt::Ref<rt::Anon> clipInfo;
    // Whether line 2 is an object with at least one key: without one no song ever plays.
    bool hasSongs = false;
};

// Reads the file's text. Throws the JSON reader's error, naming `file` and its line, for a line that is
// not JSON (an empty file included), and "Invalid design size in " + `file` + " at line " + the line
// when a size is missing, not a finite number, below 1 once cut to a whole number, or a size the
// stage's design-sized bitmap cannot have (`BitmapData::sizeAllowed_`: at most 16384 a side and 2^26
// pixels in all).
FrameSoundData readFrameSoundData(std::string_view text, std::string_view file);

// A key of line 2 read as a frame index: its leading integer (after white space and a sign), 0 when it
// does not start with one; saturated to 32 bits.
int32_t frameIndexOf(std::string_view key);

}  // namespace player::_internal
