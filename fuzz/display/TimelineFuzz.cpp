// A timeline takes its frame rate, frame count and labels from animation data and its elapsed times
// from the clock, and programs go to frames by number, by label or by whatever value they hold. The
// input's head sets up the timeline (frame count, rate as any double, labels, scripts), the rest drives
// frame cycles, gotos, playback and script changes. After each step the current frame lies in
// 1..total, and the only errors are the unknown-label ArgumentError and the plain-text wrong-type error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "kite/Classes.h"
#include "kite/display/FrameLabel.h"
#include "kite/display/FrameScript.h"
#include "kite/display/MovieClip.h"
#include "kite/display/Scene.h"
#include "kite/display/Timeline.h"
#include "kite/errors/ArgumentError.h"
#include "runtime/Thrown.h"

namespace {

using namespace kite::display;

void check(bool ok) {
    if (!ok) std::abort();
}

// Numbers are read most significant byte first; a label is one of six letters.
struct Reader : fuzz::Input {
    using fuzz::Input::Input;
    int32_t int32() { return takeBigEndian<int32_t>(); }
    double number() { return takeBigEndian<double>(); }
    std::string name() { return std::string(1, static_cast<char>('a' + below(6))); }
};

// A frame number near the interesting edges: small, around the end (wrapping past the int32 range), or any int32.
int32_t frameOf(Reader& in, int32_t total) {
    switch (in.below(4)) {
        case 0: return in.between(-2, 5);
        case 1: return static_cast<int32_t>(int64_t{total} + in.between(-2, 2));
        default: return in.int32();
    }
}

bool expectedError(const rt::Thrown& t) {
    if (t.value().isString()) return t.value().asString() == "Invalid type for frame null";
    auto e = t.value().as<kite::errors::ArgumentError>();
    return e && e->errorID == 0 && e->message.str().rfind("Error #2109: Frame label ", 0) == 0;
}

struct Run {
    explicit Run(Reader input) : in(input) {}

    Reader in;
    rt::Ref<Timeline> timeline;
    rt::Ref<MovieClip> clip;
    int depth = 0;  // scripts that go to frames nest; a script going to its own frame would not end

    void checkFrame() const {
        int32_t total = timeline->totalFrames_;
        check(timeline->currentFrame_ >= 1 && timeline->currentFrame_ <= (total < 1 ? 1 : total));
    }

    // A script that may stop, play or go elsewhere, as frame scripts do.
    rt::Callback<void()> script(uint8_t action, int32_t frame) {
        return [this, action, frame] {
            if (depth > 4) return;
            ++depth;
            switch (action % 4) {
                case 0: clip->stop(); break;
                case 1: clip->play(); break;
                case 2: clip->gotoAndStop(rt::Dynamic(frame)); break;
                default: clip->gotoAndPlay(rt::Dynamic(frame)); break;
            }
            --depth;
        };
    }

    void step() {
        int32_t total = timeline->totalFrames_;
        switch (in.below(11)) {
            case 0: clip->enterFrame_(in.int32()); break;
            case 1: clip->enterFrame_(in.below(40)); break;
            case 2: clip->gotoAndStop(rt::Dynamic(frameOf(in, total))); break;
            case 3: clip->gotoAndPlay(rt::Dynamic(frameOf(in, total))); break;
            case 4: clip->gotoAndStop(rt::Dynamic(rt::String(in.name()))); break;
            case 5: clip->gotoAndPlay(in.flag() ? rt::Dynamic() : rt::Dynamic(in.number())); break;
            case 6: {
                int32_t index = frameOf(in, total);
                uint8_t action = in.byte();
                clip->addFrameScript(index, script(action, frameOf(in, total)));
                break;
            }
            case 7: clip->addFrameScript(frameOf(in, total), nullptr); break;
            case 8: in.flag() ? clip->play() : clip->stop(); break;
            case 9: in.flag() ? clip->nextFrame() : clip->prevFrame(); break;
            default: timeline->frameRate = in.number(); break;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kite::registerClasses();
        return true;
    }();
    (void)ready;
    Run run(Reader(data, size));
    Reader& in = run.in;
    auto t = rt::make<Timeline>();
    uint8_t head = in.byte();
    if (head & 1) t->frameRate = in.number();
    int32_t frames = head & 2 ? in.int32() : in.below(20);
    auto labels = rt::make<rt::Array>();
    for (int n = in.below(8); n > 0; --n)
        labels->push(rt::Dynamic(rt::make<FrameLabel>(rt::String(in.name()), frameOf(in, frames))));
    t->scenes = rt::make<rt::Array>();
    t->scenes->push(rt::Dynamic(rt::make<Scene>(rt::String(""), labels, frames)));
    run.timeline = t;
    run.clip = rt::make<MovieClip>();
    t->scripts = rt::make<rt::Array>();
    for (int n = in.below(4); n > 0; --n) {
        uint8_t action = in.byte();
        int32_t at = frameOf(in, frames), to = frameOf(in, frames);
        auto body = run.script(action, to);
        t->scripts->push(rt::Dynamic(rt::make<FrameScript>([body](MovieClip*) { body(); }, at)));
    }
    run.clip->attachTimeline(t);
    for (int steps = 0; !in.empty() && steps < 200; ++steps) {
        try {
            run.step();
        } catch (const rt::Thrown& e) {
            check(expectedError(e));
        }
        run.checkFrame();
    }
    return 0;
}
