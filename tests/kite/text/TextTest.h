#pragma once
// What the text tests share: the real fonts they load, calls by name, and a fonts folder of their own.
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/text/Font.h"
#include "plat/utils/TempDir.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace kite::text {

inline constexpr const char* kLiberationDir = "/usr/share/fonts/truetype/liberation2/";
inline const std::string kSans = std::string(kLiberationDir) + "LiberationSans-Regular.ttf";
inline const std::string kSansBold = std::string(kLiberationDir) + "LiberationSans-Bold.ttf";
inline const std::string kMono = std::string(kLiberationDir) + "LiberationMono-Regular.ttf";
inline const std::string kSerif = std::string(kLiberationDir) + "LiberationSerif-Regular.ttf";
inline const std::string kSerifItalic = std::string(kLiberationDir) + "LiberationSerif-Italic.ttf";
inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline rt::Dynamic callStatic(std::string_view cls, std::string_view name, std::vector<rt::Dynamic> args) {
    rt::Dynamic c(const_cast<rt::ClassInfo*>(rt::Registry::findClass(cls)));
    return rt::Reflect::callMethod(rt::Reflect::field(c, name), args);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fonts folder made by the test, which device font lookup reads instead of the system's.
struct FontsFolder : plat::testing_::TempDir {
    FontsFolder() { Font::fontsDirectoryOverride_ = rt::String(path.string()); }
    void copy(const std::string& from, std::string_view as) const { file(as, readFile(from)); }
};

}  // namespace kite::text
