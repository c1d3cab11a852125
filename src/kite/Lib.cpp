/*
 * Implements the static services of Lib: the shared root clip, intervals and time-outs, URL
 * opening, class lookup by alias or name, and warnings. All state is static, and the outside world
 * is reached through replaceable functions for starting timers, opening URLs and sending requests.
 * registerClass has to run, or a starter be installed, before the first interval or time-out,
 * because startTimer_ begins empty. The reset hook it adds stops the running timers and returns
 * this state to its starting values.
 */
#include "kite/Lib.h"

#include "kite/errors/IllegalOperationError.h"
#include "kite/errors/TypeError.h"
#include "runtime/ClassBuilder.h"
#include "kite/net/URLRequest.h"
#include "kite/utils/_internal/Lib.h"
#include "plat/app/Timer.h"
#include "plat/net/_internal/UrlEncode.h"
#include "plat/system/System.h"
#include "plat/utils/Log.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Type.h"

namespace kite {

namespace {

void openWithDesktop(const rt::String& url, const rt::String& window) { plat::system::System::openURL(url, window); }

// A Lib timer over the main loop's interval timer, which the loop's update step fires.
class MainLoopTimer final : public Lib::Timer {
public:
    explicit MainLoopTimer(rt::Ref<plat::app::Timer> t) : timer_(std::move(t)) {}
    void stop() override { timer_->stop(); }

private:
    rt::Ref<plat::app::Timer> timer_;
};

// The wrapper holds the reference to the main-loop timer, and the caller's entry in timers_ holds
// the wrapper.
std::shared_ptr<Lib::Timer> startMainLoopTimer(double delayMs, std::function<void()> run) {
    auto t = rt::make<plat::app::Timer>(delayMs);
    t->run = rt::Callback<void()>(std::move(run));
    return std::make_shared<MainLoopTimer>(std::move(t));
}

}  // namespace

// Empty until registerClass fills it, and emptied again by the reset hook. A starter installed
// before registerClass is kept.
Lib::TimerStarter Lib::startTimer_;
std::function<void(const rt::String&, const rt::String&)> Lib::openURL_ = openWithDesktop;
std::function<void(const rt::Ref<net::URLRequest>&)> Lib::sendRequest_;
// The last id handed out. It is raised before use, so the first id is 1.
int32_t Lib::lastTimerID_ = 0;
// Intervals and time-outs share this map and one run of ids. An entry lasts until its id is
// cleared, its time-out fires or the registry is reset.
std::map<int32_t, std::shared_ptr<Lib::Timer>> Lib::timers_;
// The classes are plain pointers that this map does not own.
std::map<rt::String, const rt::ClassInfo*> Lib::registeredClassAliases_;
std::map<rt::String, bool> Lib::sentWarnings_;

// ---- root clip and application

rt::Ref<rt::Object> Lib::get_current() {
    // Taken by reference, so the clip made below is stored in the shared slot and later calls
    // return the same one.
    auto& current = utils::_internal::Lib::current;
    if (!current) {
        auto& make = utils::_internal::Lib::createMovieClip_;
        if (!make) errors::throwNew<errors::IllegalOperationError>("Lib.current: no display list is installed");
        current = make();
    }
    return current;
}

rt::Ref<rt::Object> Lib::get_application() { return utils::_internal::Lib::application; }

// Makes a clip on every call and, unlike get_current, does not store it in the shared slot.
rt::Ref<rt::Object> Lib::attach(const rt::String&) {
    auto& make = utils::_internal::Lib::createMovieClip_;
    if (!make) errors::throwNew<errors::IllegalOperationError>("Lib.attach: no display list is installed");
    return make();
}

// ---- clock, intervals and time-outs

int32_t Lib::getTimer() { return plat::system::System::getTimer(); }

namespace {

// Throws before registerClass has run and after a reset, when no starter is installed.
std::shared_ptr<Lib::Timer> startTimer(int32_t delay, std::function<void()> run) {
    if (!Lib::startTimer_) errors::throwNew<errors::IllegalOperationError>("Lib: no main-loop timer is installed");
    return Lib::startTimer_(static_cast<double>(delay), std::move(run));
}

// Runs before a timer is started, so a null closure uses up no id.
void checkClosure(const rt::Ref<rt::Function>& closure) {
    if (!closure) errors::throwNew<errors::TypeError>("Parameter closure must be non-null");
}

}  // namespace

// The timer is started before an id is taken, so a starter that throws leaves the counter and the
// map as they were. The callback keeps the closure and its arguments, and each tick passes the
// same ones.
uint32_t Lib::setInterval(const rt::Ref<rt::Function>& closure, int32_t delay, std::vector<rt::Dynamic> args) {
    checkClosure(closure);
    std::shared_ptr<Timer> timer = startTimer(delay, [closure, args = std::move(args)] { closure->call(args); });
    int32_t id = ++lastTimerID_;
    timers_[id] = std::move(timer);
    return static_cast<uint32_t>(id);
}

uint32_t Lib::setTimeout(const rt::Ref<rt::Function>& closure, int32_t delay, std::vector<rt::Dynamic> args) {
    checkClosure(closure);
    // The callback needs its id before the timer exists, so the next id is only worked out here.
    // With lastTimerID_ at 4 the time-out gets 5.
    int32_t id = lastTimerID_ + 1;
    // Fires once: the timer stops itself and the id goes before the closure runs, so clearing the id
    // from inside the closure does nothing. The weak slot keeps the timer from owning itself.
    auto self = std::make_shared<std::weak_ptr<Timer>>();
    std::shared_ptr<Timer> timer = startTimer(delay, [self, id, closure, args = std::move(args)] {
        if (std::shared_ptr<Timer> t = self->lock()) t->stop();
        timers_.erase(id);
        closure->call(args);
    });
    *self = timer;
    // The counter moves on only once the timer has started, so a failed start does not consume the
    // id.
    lastTimerID_ = id;
    timers_[id] = std::move(timer);
    return static_cast<uint32_t>(id);
}

// An id that is unknown, already cleared or already fired is ignored. Because the map is shared,
// this cancels a time-out as well as an interval.
void Lib::clearInterval(uint32_t id) {
    auto it = timers_.find(static_cast<int32_t>(id));
    if (it == timers_.end()) return;
    // The timer is moved out and its entry erased before stop runs, so the local reference keeps
    // it alive for that call.
    std::shared_ptr<Timer> t = std::move(it->second);
    timers_.erase(it);
    t->stop();
}

// ---- URLs

std::string Lib::encode_(std::string_view text) { return plat::net::_internal::urlEncode(text); }

// Appends the fields of data as an encoded query. Fields a=1 and b=2 turn "page" into
// "page?a=1&b=2", and "page?x=0" into "page?x=0&a=1&b=2". Data that is not a plain object leaves
// the URL unchanged.
rt::String Lib::urlWithQuery_(const rt::String& url, const rt::Dynamic& data) {
    rt::Anon* fields = data.asAnon();
    if (!fields) return url;  // only a plain object with named fields becomes a query
    std::string query;
    for (const rt::Anon::Field& f : fields->fields()) {
        if (!query.empty()) query += '&';
        query += encode_(f.name.view());
        query += '=';
        query += encode_(f.value.toString().view());
    }
    std::string out(url.view());
    out += out.find('?') != std::string::npos ? '&' : '?';
    out += query;
    return rt::String(std::string_view(out));
}

void Lib::navigateToURL(const rt::Ref<net::URLRequest>& request, const rt::String& window) {
    if (!request) errors::throwNew<errors::TypeError>("Parameter request must be non-null");
    // Only a null window name becomes "_blank"; an empty one is passed on as it is.
    rt::String target = window.isNull() ? rt::String("_blank") : window;
    if (openURL_) openURL_(urlWithQuery_(request->url, request->data), target);
}

void Lib::getURL(const rt::Ref<net::URLRequest>& request, const rt::String& target) { navigateToURL(request, target); }

// Hands the whole request to the installed handler, without adding its data to the URL as
// navigateToURL does.
void Lib::sendToURL(const rt::Ref<net::URLRequest>& request) {
    if (!request) errors::throwNew<errors::TypeError>("Parameter request must be non-null");
    if (sendRequest_) sendRequest_(request);
    else KITE_NOT_IMPLEMENTED();
}

// ---- classes by name

rt::Dynamic Lib::as(const rt::Dynamic& value, const rt::ClassInfo* type) {
    // Gives back the value itself when its class passes the subclass test, and null when the value
    // has no class, the type is null or the test fails.
    const rt::ClassInfo* cls = rt::Type::getClass(value);
    return cls && type && cls->isSubclassOf(type) ? value : rt::Dynamic();
}

void Lib::registerClassAlias(const rt::String& aliasName, const rt::ClassInfo* classObject) {
    if (!classObject) errors::throwNew<errors::TypeError>("Parameter classObject must be non-null");
    if (aliasName.isNull()) errors::throwNew<errors::TypeError>("Parameter aliasName must be non-null");
    // Registering an alias again replaces its earlier class.
    registeredClassAliases_[aliasName] = classObject;
}

// An alias that was not registered throws, whereas getDefinitionByName answers a null name with
// null.
const rt::ClassInfo* Lib::getClassByAlias(const rt::String& aliasName) {
    auto it = registeredClassAliases_.find(aliasName);
    if (it == registeredClassAliases_.end())
        errors::throwNew<errors::Error>(rt::String::concat({"Class ", aliasName.view(), " could not be found."}));
    return it->second;
}

const rt::ClassInfo* Lib::getDefinitionByName(const rt::String& name) {
    return name.isNull() ? nullptr : rt::Registry::findClass(name.view());
}

namespace {

// The class of a value as getQualifiedClassName sees it: a class is itself, an instance its class.
rt::String classNameOf(const rt::Dynamic& value) {
    rt::Object* o = value.asObject();
    if (!o) return value.isString() ? rt::String("String") : rt::String();
    // A class is itself an object, so this test comes before classInfo_ to make it report its own
    // name. The array test is reached only by objects without class information.
    if (auto* cls = dynamic_cast<rt::ClassInfo*>(o)) return cls->name;
    if (const rt::ClassInfo* cls = o->classInfo_()) return cls->name;
    if (dynamic_cast<rt::Array*>(o)) return "Array";
    return {};  // anonymous objects and functions
}

// Unlike classNameOf, this has no fallback for strings and arrays without class information. They
// yield null here, and so a null superclass name.
const rt::ClassInfo* classOf(const rt::Dynamic& value) {
    rt::Object* o = value.asObject();
    if (!o) return nullptr;
    if (auto* cls = dynamic_cast<rt::ClassInfo*>(o)) return cls;
    return o->classInfo_();
}

}  // namespace

rt::String Lib::getQualifiedClassName(const rt::Dynamic& value) {
    // Numbers are named by how they are stored, so a whole number held as a double is "Float".
    // Strings and objects go on to classNameOf.
    switch (value.kind()) {
        case rt::Dynamic::Kind::Null: return {};
        case rt::Dynamic::Kind::Bool: return "Bool";
        case rt::Dynamic::Kind::Int: return "Int";
        case rt::Dynamic::Kind::Double: return "Float";
        case rt::Dynamic::Kind::Enum: return {};
        default: return classNameOf(value);
    }
}

rt::String Lib::getQualifiedSuperclassName(const rt::Dynamic& value) {
    const rt::ClassInfo* cls = classOf(value);
    // A class without a base gives a null string.
    return cls && cls->base ? cls->base->name : rt::String();
}

bool Lib::isXMLName(const rt::String& str) { return !str.isNull() && isXMLName(str.view()); }

// Accepts ASCII letters, digits, underscore, hyphen and dot, starting with a letter or underscore:
// "_a-1" passes and "1a" fails. A colon or a byte outside ASCII also fails.
bool Lib::isXMLName(std::string_view s) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (s.empty() || !(letter(s[0]) || s[0] == '_')) return false;
    // Setting bit 0x20 lowers an ASCII capital, so names beginning with "xml" in any case are
    // refused, such as "XmlNode", while "xm" is too short to be caught.
    if (s.size() >= 3 && (s[0] | 0x20) == 'x' && (s[1] | 0x20) == 'm' && (s[2] | 0x20) == 'l') return false;
    for (char c : s)
        if (!(letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// ---- output

void Lib::trace(const rt::Dynamic& arg) {
    // The position is trace's own, as the system has always printed it.
    plat::utils::Log::println(rt::String::concat({"kite/Lib:569: ", arg.toString().view()}));
}

void Lib::notImplemented(const rt::PosInfos& pos) {
    // The key leaves out the line, so a method warns once until the next reset, however many
    // places in it report.
    rt::String key = rt::String::concat({pos.className.view(), ".", pos.methodName.view()});
    if (sentWarnings_.count(key)) return;
    sentWarnings_[key] = true;  // recorded even when the log level hides the line
    plat::utils::Log::report(2, "] WARNING: ", rt::String::concat({pos.methodName.view(), " is not implemented"}),
                             pos);
}

// ---- registration

void Lib::registerClass() {
    // Intervals and time-outs run on the main loop's timers unless a starter is already installed.
    if (!startTimer_) startTimer_ = startMainLoopTimer;
    // By name the timer functions take the closure's arguments after the delay.
    auto timer = [](uint32_t (*start)(const rt::Ref<rt::Function>&, int32_t, std::vector<rt::Dynamic>)) {
        return [start](rt::Args a) {
            // The closure and delay are arguments 0 and 1, and the rest start at 2: f, 100, "x", 7
            // leaves "x" and 7. With two arguments or fewer the range starts at the end and is
            // empty, which avoids stepping past it.
            std::vector<rt::Dynamic> rest(a.size() > 2 ? a.begin() + 2 : a.end(), a.end());
            return rt::toDynamic(start(rt::arg(a, 0).as<rt::Function>(), rt::conv::wrapInt32(rt::arg(a, 1)), rest));
        };
    };
    rt::ClassBuilder<Lib>("kite.Lib")
        .staticField("__lastTimerID", &lastTimerID_)
        .staticMethod("get_current", &Lib::get_current)
        .staticMethod("get_application", &Lib::get_application)
        .staticMethod("as", &Lib::as)
        .staticMethod("attach", &Lib::attach)
        .staticMethod("clearInterval", &Lib::clearInterval, rt::wrapInts)
        .staticMethod("clearTimeout", &Lib::clearTimeout, rt::wrapInts)
        .staticMethod("getClassByAlias", &Lib::getClassByAlias)
        .staticMethod("getDefinitionByName", &Lib::getDefinitionByName)
        .staticMethod("getQualifiedClassName", &Lib::getQualifiedClassName)
        .staticMethod("getQualifiedSuperclassName", &Lib::getQualifiedSuperclassName)
        .staticMethod("getTimer", &Lib::getTimer)
        .staticMethod("getURL", &Lib::getURL)
        .staticMethod("isXMLName", [](const rt::String& name) { return isXMLName(name); })
        .staticMethod("navigateToURL", &Lib::navigateToURL)
        .staticMethod("preventDefaultTouchMove", &Lib::preventDefaultTouchMove)
        .staticMethod("registerClassAlias", &Lib::registerClassAlias)
        .staticMethod("sendToURL", &Lib::sendToURL)
        .staticMethod("setInterval", timer(&Lib::setInterval))
        .staticMethod("setTimeout", timer(&Lib::setTimeout))
        .staticMethod("trace", &Lib::trace);
    // Timers are stopped before the map lets go of them. Ids then start from 1 again, openURL_
    // returns to the desktop opener, and sendRequest_ and startTimer_ become empty, so
    // registerClass has to run again to bring back the default starter.
    rt::Registry::addResetHook([] {
        for (auto& [_, t] : timers_) t->stop();
        timers_.clear();
        lastTimerID_ = 0;
        registeredClassAliases_.clear();
        sentWarnings_.clear();
        startTimer_ = nullptr;
        openURL_ = openWithDesktop;
        sendRequest_ = nullptr;
    });
    utils::_internal::Lib::registerClass();
    net::URLRequest::registerClass();
}

}  // namespace kite
