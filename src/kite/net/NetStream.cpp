/*
 * Dispatches the status events of net connections and streams, and registers both classes along
 * with the object encodings. Each event carries an info record built by infoOf. A connection
 * reports its own success on itself alone, while a stream's codes go through dispatchStatus_,
 * which tells the connection and the stream in turn. The stream's video handlers have no C++
 * methods of their own: registration makes them from a table of names and codes, and they feed
 * dispatchStatus_.
 */
#include "kite/net/NetStream.h"

#include "kite/events/NetStatusEvent.h"
#include "kite/net/IDynamicPropertyWriter.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Thrown.h"

namespace kite::net {

const rt::String NetConnection::CONNECT_SUCCESS("NetConnection.Connect.Success");
rt::Ref<IDynamicPropertyWriter> ObjectEncoding::dynamicPropertyWriter;

namespace {
// Builds a new record with the single field "code" on each call, so one event's info is not shared
// with the next event's.
rt::Dynamic infoOf(const rt::String& code) {
    auto info = rt::make<rt::Anon>();
    info->set(rt::String("code"), rt::Dynamic(code));
    return rt::Dynamic(info);
}
}  // namespace

void NetConnection::connect(const rt::Dynamic& command) {
    // The throw comes before the event is built, so a refused command dispatches nothing.
    if (!command.isNull()) throw rt::Thrown(rt::Dynamic(rt::String("Error: Can only connect in \"HTTP streaming\" mode")));
    events::NetStatusEvent event(events::NetStatusEvent::NET_STATUS, false, true, infoOf(CONNECT_SUCCESS));
    dispatchEvent(event);
}

// The peer ID is accepted and dropped, and a null connection is allowed. The sound transform is
// made here because its getter and setter dereference it without a check.
NetStream::NetStream(rt::Ref<NetConnection> connection, const rt::String&)
    : connection_(std::move(connection)), soundTransform_(rt::make<media::SoundTransform>()) {}

// Copies pan and volume into the stream's own transform instead of keeping the caller's object, so
// later changes to that object don't reach the stream. The getter hands out a clone for the same
// effect; to change the sound, a caller must assign a transform back. Null changes nothing. The
// result is the argument itself, as an assignment expression expects.
rt::Ref<media::SoundTransform> NetStream::set_soundTransform(const rt::Ref<media::SoundTransform>& value) {
    if (value) {
        soundTransform_->pan = value->pan;
        soundTransform_->volume = value->volume;
    }
    return value;
}

void NetStream::dispatchStatus_(const rt::String& code) {
    events::NetStatusEvent event(events::NetStatusEvent::NET_STATUS, false, false, infoOf(code));
    // Listeners may drop the last outside reference to this stream or replace its connection. This
    // reference and the local copy of the connection below keep both objects alive until the
    // dispatches are over. The same event object goes to both, so a change a connection listener
    // makes to its info is seen by the stream's listeners.
    rt::Ref<NetStream> self(this);
    if (rt::Ref<NetConnection> connection = connection_) connection->dispatchEvent(event);
    dispatchEvent(event);
}

void NetConnection::registerClass() {
    rt::ClassBuilder<NetConnection, events::EventDispatcher>("kite.net.NetConnection")
        .constructor<>()
        .staticConstant("CONNECT_SUCCESS", CONNECT_SUCCESS)
        // Any number of arguments; only the first is looked at.
        .method("connect", [](rt::Object& o, rt::Args a) {
            static_cast<NetConnection&>(o).connect(rt::arg(a, 0));
            return rt::Dynamic();
        });
}

void NetStream::registerClass() {
    using S = NetStream;
    // The builder is a named variable because the loop at the end adds further methods to it. In
    // the chain, "play" is bound through a lambda that ignores its arguments, since the C++ method
    // takes none while callers may pass some.
    rt::ClassBuilder<S, events::EventDispatcher> b("kite.net.NetStream");
    b.constructor<rt::Ref<NetConnection>, rt::String>(rt::defaults(rt::String()))
        .field("audioCodec", &S::audioCodec)
        .field("bufferLength", &S::bufferLength)
        .field("bufferTime", &S::bufferTime)
        .field("bytesLoaded", &S::bytesLoaded)
        .field("bytesTotal", &S::bytesTotal)
        .field("checkPolicyFile", &S::checkPolicyFile)
        .field("client", &S::client)
        .field("currentFPS", &S::currentFPS)
        .field("decodedFrames", &S::decodedFrames)
        .field("liveDelay", &S::liveDelay)
        .field("objectEncoding", &S::objectEncoding)
        .field("time", &S::time)
        .field("videoCode", &S::videoCode)
        .field("__closed", &S::closed_)
        .field("__connection", &S::connection_)
        .field("__soundTransform", &S::soundTransform_)
        .field("__timer", &S::timer_)
        .property("soundTransform", &S::get_soundTransform, &S::set_soundTransform, rt::accessors)
        .property("speed", &S::get_speed, &S::set_speed, rt::accessors)
        .method("play", [](rt::Object&, rt::Args) { return rt::Dynamic(); })
        .method("seek", &S::seek)
        .method("pause", &S::pause)
        .method("resume", &S::resume)
        .method("togglePause", &S::togglePause)
        .method("close", &S::close)
        .method("dispose", &S::dispose)
        .method("requestVideoStatus", &S::requestVideoStatus)
        .method("__dispatchStatus", &S::dispatchStatus_)
        .method("__playStatus", &S::playStatus_);
    // The status handlers take one argument and do not look at it.
    struct Handler {
        const char* name;
        // The codes to dispatch, in order; an empty list makes a handler that can be called and
        // does nothing.
        std::initializer_list<const char*> codes;
    };
    // With a connection present, "video_onEnd" leads to four dispatches: Stop on the connection,
    // Stop on the stream, then Complete on each in the same order.
    static const Handler kHandlers[] = {
        {"video_onEnd", {"NetStream.Play.Stop", "NetStream.Play.Complete"}},
        {"video_onError", {"NetStream.Play.Stop"}},
        {"video_onPlaying", {"NetStream.Play.Start"}},
        {"video_onSeeking", {"NetStream.Seek.Complete"}},
        {"video_onCanPlay", {}}, {"video_onCanPlayThrough", {}}, {"video_onDurationChanged", {}},
        {"video_onLoadMetaData", {}}, {"video_onLoadStart", {}}, {"video_onPause", {}}, {"video_onStalled", {}},
        {"video_onTimeUpdate", {}}, {"video_onWaiting", {}},
    };
    for (const Handler& h : kHandlers) {
        // The lambda captures this vector by value, so each registered handler owns its codes and
        // doesn't depend on the loop's variables.
        std::vector<rt::String> codes(h.codes.begin(), h.codes.end());
        b.method(h.name, [codes](rt::Object& o, rt::Args) {
            for (const rt::String& code : codes) static_cast<NetStream&>(o).dispatchStatus_(code);
            return rt::Dynamic();
        });
    }
}

void ObjectEncoding::registerClass() {
    // The static reference would otherwise keep a writer installed by content alive across a
    // reset.
    rt::Registry::addResetHook([] { dynamicPropertyWriter = nullptr; });
    rt::ClassBuilder<ObjectEncoding>("kite.net.ObjectEncoding")
        .staticConstant("AMF0", AMF0)
        .staticConstant("AMF3", AMF3)
        .staticConstant("DEDU", DEDU)
        .staticConstant("JSON", JSON)
        .staticConstant("DEFAULT", DEFAULT)
        .staticField("dynamicPropertyWriter", &dynamicPropertyWriter);
}

}  // namespace kite::net
