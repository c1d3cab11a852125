#pragma once
// The framework's library functions: the root clip and the application, the millisecond clock,
// interval and time-out timers with numeric ids, opening and sending URL requests, class aliases and
// class-name lookups, the XML-name test, the cast test, trace and the not-implemented warning.
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/Function.h"
#include "runtime/PosInfos.h"

namespace rt {
struct ClassInfo;
}
namespace kite::net {
class URLRequest;
}

namespace kite {

class Lib {
public:
    // A main-loop timer: fires its function every delay milliseconds from its start until stopped.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void stop() = 0;
    };
    // Starts a running timer; registration installs the main loop's timers unless one is installed.
    using TimerStarter = std::function<std::shared_ptr<Timer>(double delayMs, std::function<void()> run)>;
    static TimerStarter startTimer_;
    // Opens a URL for the user; by default the system's opener (System::openURL).
    static std::function<void(const rt::String& url, const rt::String& window)> openURL_;
    // Hands a request to a new URL loader; installed by the network package.
    static std::function<void(const rt::Ref<net::URLRequest>&)> sendRequest_;

    static int32_t lastTimerID_;
    static std::map<int32_t, std::shared_ptr<Timer>> timers_;
    static std::map<rt::String, const rt::ClassInfo*> registeredClassAliases_;
    static std::map<rt::String, bool> sentWarnings_;

    static rt::Ref<rt::Object> get_current();  // never null: makes the root clip on first read
    static rt::Ref<rt::Object> get_application();

    static rt::Dynamic as(const rt::Dynamic& value, const rt::ClassInfo* type);
    static rt::Ref<rt::Object> attach(const rt::String& name);
    static void clearInterval(uint32_t id);
    static void clearTimeout(uint32_t id) { clearInterval(id); }
    static const rt::ClassInfo* getClassByAlias(const rt::String& aliasName);
    static const rt::ClassInfo* getDefinitionByName(const rt::String& name);
    static rt::String getQualifiedClassName(const rt::Dynamic& value);
    static rt::String getQualifiedSuperclassName(const rt::Dynamic& value);
    static int32_t getTimer();
    static void getURL(const rt::Ref<net::URLRequest>& request, const rt::String& target = {});
    static bool isXMLName(const rt::String& str);
    static bool isXMLName(std::string_view str);
    static void navigateToURL(const rt::Ref<net::URLRequest>& request, const rt::String& window = {});
    static void notImplemented(const rt::PosInfos& pos);
    static void preventDefaultTouchMove() {}
    static void registerClassAlias(const rt::String& aliasName, const rt::ClassInfo* classObject);
    static void sendToURL(const rt::Ref<net::URLRequest>& request);
    static uint32_t setInterval(const rt::Ref<rt::Function>& closure, int32_t delay, std::vector<rt::Dynamic> args = {});
    static uint32_t setTimeout(const rt::Ref<rt::Function>& closure, int32_t delay, std::vector<rt::Dynamic> args = {});
    static void trace(const rt::Dynamic& arg);

    // The URL that navigateToURL opens for a request: its data's fields appended as a query.
    static rt::String urlWithQuery_(const rt::String& url, const rt::Dynamic& data);
    // Each UTF-8 byte but letters, digits and - _ . ! * ' ( ) as "%" and two upper-case hex digits.
    static std::string encode_(std::string_view text);

    static void registerClass();
};

}  // namespace kite

// Called in a method that is not implemented: passes the caller's dotted class and method.
#define KITE_NOT_IMPLEMENTED() ::kite::Lib::notImplemented(::rt::PosInfos::from(::rt::SourceLoc::current()))
