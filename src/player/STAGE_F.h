#pragma once
// The player's scene state.
#include <string_view>

#include "runtime/ByNameTraits.h"

namespace player {

enum class STAGE_F {
    LOADING,     // the main library is loading; the loading clip runs
    LOADING_OK,  // the library is in; a click starts the movie
    MOVIE,       // the movie plays
    STOP,        // the movie stands on a "stop" label; a click steps one frame
    END,         // a pass reached the next-to-last frame; a click restarts
};

// The state's name ("LOADING" ...).
std::string_view nameOf(STAGE_F state);

}  // namespace player

template <>
struct rt::EnumNames<player::STAGE_F> {
    static constexpr std::string_view name = "STAGE_F";
    static constexpr std::string_view values[] = {"LOADING", "LOADING_OK", "MOVIE", "STOP", "END"};
};
