#pragma once
// The console log: a process-wide level, a switch that turns errors into exceptions, five level-gated
// reports and two plain prints, all on standard output. Each report names the calling class, read from
// the call site.
#include <span>
#include <string_view>

#include "runtime/Dynamic.h"
#include "runtime/PosInfos.h"

namespace plat::utils {

// Levels compare as integers; any integer is accepted.
struct LogLevel {
    static constexpr int32_t NONE = 0;
    static constexpr int32_t ERROR = 1;
    static constexpr int32_t WARN = 2;
    static constexpr int32_t INFO = 3;
    static constexpr int32_t DEBUG = 4;
    static constexpr int32_t VERBOSE = 5;
};

class Log {
public:
    static int32_t level;
    static bool throwErrors;

    // Start-up: throwErrors on, and VERBOSE when an argument after the program name is exactly "-v" or
    // "-verbose", INFO otherwise.
    static void init(std::span<const std::string_view> args);
    static void init(int argc, const char* const* argv);

    using Loc = rt::SourceLoc;
    static void error(const rt::Dynamic& message, Loc loc = Loc::current()) { error(message, rt::PosInfos::from(loc)); }
    static void warn(const rt::Dynamic& message, Loc loc = Loc::current());
    static void info(const rt::Dynamic& message, Loc loc = Loc::current());
    static void debug(const rt::Dynamic& message, Loc loc = Loc::current());
    static void verbose(const rt::Dynamic& message, Loc loc = Loc::current());
    // With an explicit position record.
    static void error(const rt::Dynamic& message, const rt::PosInfos& pos);
    static void report(int32_t threshold, std::string_view separator, const rt::Dynamic& message,
                       const rt::PosInfos& pos);

    static void print(const rt::Dynamic& message);
    static void println(const rt::Dynamic& message);

    static void registerClass();
};

}  // namespace plat::utils
