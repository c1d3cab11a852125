/*
 * Finds a state's name by its position, so the name table must keep the enumerators' order.
 */
#include "player/STAGE_F.h"

namespace player {

std::string_view nameOf(STAGE_F state) {
    return rt::EnumNames<STAGE_F>::values[static_cast<size_t>(state)];
}

}  // namespace player
