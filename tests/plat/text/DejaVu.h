#pragma once
// The font file the font tests load (fonts-dejavu-core).

namespace plat::text {

inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace plat::text
