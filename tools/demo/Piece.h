#pragma once
// The animation documents of the demo set: "vorpelline", the piece (every symbol kind, the four filter
// kinds, a mask, a scale-9 sprite, a blend mode, a named child, a removal and re-creation, and the frame
// labels the player reads), and "loading", the loading clip the player shows meanwhile. Both are written
// as the JSON document an animation library reads, coordinates in twentieths of a pixel.
#include <string>

namespace demo::piece {

// The root movie's shape, which the data file and the tests refer to.
inline constexpr int kFrames = 48;
inline constexpr int kStopFrame = 12;  // labelled "stop"; "play" stands on the frame after it
inline constexpr int kLoopFrame = 24;  // labelled "loop"
inline constexpr int kSilenceFrame = 17;
inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 480;
inline constexpr int kFrameRate = 24;

std::string mainDocument();
std::string loadingDocument();

}  // namespace demo::piece
