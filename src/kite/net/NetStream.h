#pragma once
// A stream that a video display object is attached to. Playback calls are accepted and ignored; what
// remains is its fields, its sound transform and the status events its handlers dispatch, to the
// connection first and then to the stream.
#include "kite/events/EventDispatcher.h"
#include "kite/media/SoundTransform.h"
#include "kite/net/NetConnection.h"

namespace kite::net {

class IDynamicPropertyWriter;

class NetStream : public events::EventDispatcher {
public:
    explicit NetStream(rt::Ref<NetConnection> connection = nullptr, const rt::String& peerID = {});

    int32_t audioCodec = 0;
    double bufferLength = 0;
    double bufferTime = 0;
    int32_t bytesLoaded = 0;
    int32_t bytesTotal = 0;
    bool checkPolicyFile = false;
    rt::Dynamic client;
    double currentFPS = 0;
    int32_t decodedFrames = 0;
    double liveDelay = 0;
    int32_t objectEncoding = 0;
    double time = 0;
    int32_t videoCode = 0;
    bool closed_ = false;
    rt::Ref<NetConnection> connection_;
    rt::Ref<media::SoundTransform> soundTransform_;
    rt::Dynamic timer_;  // never set

    void play() {}
    void seek(double) {}
    void pause() {}
    void resume() {}
    void togglePause() {}
    void close() {}
    void dispose() {}
    void requestVideoStatus() {}
    double get_speed() const { return 1; }
    double set_speed(double value) { return value; }
    rt::Ref<media::SoundTransform> get_soundTransform() const { return soundTransform_->clone(); }
    rt::Ref<media::SoundTransform> set_soundTransform(const rt::Ref<media::SoundTransform>& value);
    // One "netStatus" event with {code}, dispatched on the connection (when there is one), then here.
    void dispatchStatus_(const rt::String& code);
    void playStatus_(const rt::String&) {}

    static void registerClass();
};

// The codes of the object encodings.
class ObjectEncoding {
public:
    static constexpr int32_t AMF0 = 0, AMF3 = 3, DEDU = 10, JSON = 12, DEFAULT = 10;
    static rt::Ref<IDynamicPropertyWriter> dynamicPropertyWriter;  // stored, never read

    static void registerClass();
};

}  // namespace kite::net
