/*
 * Builds one-line reports that start with the calling class in brackets and writes them to
 * standard output when the process-wide level allows. The C++ entry points turn the call site into
 * a position record, while the by-name ones set up in registerClass read the class name from a
 * record passed as second argument. Both then share report, or error, which can throw the line
 * instead of writing it. The two prints use neither level nor prefix.
 */
#include "plat/utils/Log.h"

#include <cstdio>

#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace plat::utils {

int32_t Log::level = LogLevel::INFO;
bool Log::throwErrors = true;

namespace {

void writeOut(std::string_view text, bool newline) {
    // A view need not end in a NUL, so its size is passed. The flush below hands the text on at
    // once instead of leaving it in the stdio buffer.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (newline) std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The separator carries the closing bracket: class app.Main, separator "] WARNING: " and message
// "low" give "[app.Main] WARNING: low".
std::string compose(const rt::PosInfos& pos, std::string_view separator, const rt::Dynamic& message) {
    std::string line = "[";
    line += pos.className.view();
    line += separator;
    line += message.toString().view();
    return line;
}

}  // namespace

void Log::init(std::span<const std::string_view> args) {
    // Both settings are put back before the arguments are read, so a later init without a verbose
    // switch returns to INFO.
    throwErrors = true;
    level = LogLevel::INFO;
    for (std::string_view a : args)
        if (a == "-v" || a == "-verbose") level = LogLevel::VERBOSE;
}

void Log::init(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    init(args);
}

void Log::error(const rt::Dynamic& message, const rt::PosInfos& pos) {
    // Tested before the throw, so at NONE an error neither throws nor prints, whatever throwErrors
    // says.
    if (level < LogLevel::ERROR) return;
    std::string line = compose(pos, "] ERROR: ", message);
    if (throwErrors) rt::throwValue(rt::String(std::string_view(line)));
    writeOut(line, true);
}

void Log::report(int32_t threshold, std::string_view separator, const rt::Dynamic& message,
                 const rt::PosInfos& pos) {
    if (level < threshold) return;
    writeOut(compose(pos, separator, message), true);
}

void Log::warn(const rt::Dynamic& message, Loc loc) {
    // report tests the level again; testing it here first avoids building a position record for a
    // message that will be dropped.
    if (level >= LogLevel::WARN) report(LogLevel::WARN, "] WARNING: ", message, rt::PosInfos::from(loc));
}
void Log::info(const rt::Dynamic& message, Loc loc) {
    if (level >= LogLevel::INFO) report(LogLevel::INFO, "] ", message, rt::PosInfos::from(loc));
}
void Log::debug(const rt::Dynamic& message, Loc loc) {
    if (level >= LogLevel::DEBUG) report(LogLevel::DEBUG, "] ", message, rt::PosInfos::from(loc));
}
void Log::verbose(const rt::Dynamic& message, Loc loc) {
    if (level >= LogLevel::VERBOSE) report(LogLevel::VERBOSE, "] ", message, rt::PosInfos::from(loc));
}

void Log::print(const rt::Dynamic& message) { writeOut(message.toString().view(), false); }
void Log::println(const rt::Dynamic& message) { writeOut(message.toString().view(), true); }

void Log::registerClass() {
    // Called by name, the reports take the message and the position record, read by field name.
    auto posOf = [](rt::Args a) {
        rt::Dynamic p = a.size() > 1 ? a[1] : rt::Dynamic();
        return rt::PosInfos{{}, 0, rt::Reflect::field(p, "className").toString(), {}};
    };
    auto gated = [posOf](int32_t threshold, std::string_view sep) {
        // The level is read at each call, not at registration. The closure keeps sep as a view, so
        // it must refer to text that outlives the closure, as the string literals passed below do.
        return [posOf, threshold, sep](rt::Args a) {
            report(threshold, sep, a.empty() ? rt::Dynamic() : a[0], posOf(a));
            return rt::Dynamic();
        };
    };
    rt::ClassBuilder<Log> b("plat.utils.Log");
    b.staticField("level", &level).staticField("throwErrors", &throwErrors);
    auto fn = [&](std::string_view name, rt::Function::Body body) { b.staticMethod(name, std::move(body)); };
    fn("error", [posOf](rt::Args a) {
        // Passing a record picks the overload that takes one, so the line names the class given by
        // the caller and not this one.
        error(a.empty() ? rt::Dynamic() : a[0], posOf(a));
        return rt::Dynamic();
    });
    fn("warn", gated(LogLevel::WARN, "] WARNING: "));
    fn("info", gated(LogLevel::INFO, "] "));
    fn("debug", gated(LogLevel::DEBUG, "] "));
    fn("verbose", gated(LogLevel::VERBOSE, "] "));
    fn("print", [](rt::Args a) { print(a.empty() ? rt::Dynamic() : a[0]); return rt::Dynamic(); });
    fn("println", [](rt::Args a) { println(a.empty() ? rt::Dynamic() : a[0]); return rt::Dynamic(); });

    rt::ClassBuilder<LogLevel> lv("plat.utils._LogLevel.LogLevel_Impl_");
    lv.staticConstant("NONE", LogLevel::NONE).staticConstant("ERROR", LogLevel::ERROR)
        .staticConstant("WARN", LogLevel::WARN).staticConstant("INFO", LogLevel::INFO)
        .staticConstant("DEBUG", LogLevel::DEBUG).staticConstant("VERBOSE", LogLevel::VERBOSE);
}

}  // namespace plat::utils
