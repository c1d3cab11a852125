# Every outside library, as an imported pkg-config target named pc::<name>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
foreach(mod sdl2 glesv2 egl openal ogg vorbisfile vorbisenc sndfile libpng libjpeg cairo cairo-ft freetype2 harfbuzz
            fontconfig zlib liblzma libcurl libpcre2-8 libpcre2-16 simdjson)
  string(MAKE_C_IDENTIFIER "${mod}" id)
  pkg_check_modules(PC_${id} REQUIRED IMPORTED_TARGET ${mod})
  add_library(pc::${mod} ALIAS PkgConfig::PC_${id})
endforeach()
