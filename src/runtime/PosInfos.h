#pragma once
// The source position of a call: file, line, the calling class's dotted name and the method.
#include <cstdint>
#include <version>
#ifdef __cpp_lib_source_location
#include <source_location>
#endif

#include "runtime/String.h"

namespace rt {

// The compiler's location of a call, taken as a default argument. Where the standard library's
// source_location is missing (older clang), the function is only its plain name.
#ifdef __cpp_lib_source_location
using SourceLoc = std::source_location;
#else
struct SourceLoc {
    static constexpr SourceLoc current(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                                       const char* fn = __builtin_FUNCTION()) noexcept {
        SourceLoc l;
        l.file_ = file;
        l.line_ = line;
        l.fn_ = fn;
        return l;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr uint_least32_t line() const noexcept { return static_cast<uint_least32_t>(line_); }
    constexpr const char* function_name() const noexcept { return fn_; }
    const char* file_ = "";
    int line_ = 0;
    const char* fn_ = "";
};
#endif

struct PosInfos {
    String fileName;
    int32_t lineNumber = 0;
    String className;   // dotted: "plat.utils.Preloader"
    String methodName;

    // Built from the compiler's location; the class is read from the enclosing function's qualified name.
    static PosInfos from(const SourceLoc& loc);
    // The dotted class of a compiler function signature ("void plat::utils::Preloader::load(int)" gives
    // "plat.utils.Preloader"); for a free function, its namespace; empty when there is neither.
    static String classOf(std::string_view function);
    static String methodOf(std::string_view function);
};

}  // namespace rt
