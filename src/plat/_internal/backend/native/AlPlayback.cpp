#include "plat/_internal/backend/native/AlPlayback.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <climits>
#include <vector>

namespace plat::_internal::backend::native {

namespace {

ALenum alParam(AlParam param) {
    switch (param) {
        case AlParam::Buffer: return AL_BUFFER;
        case AlParam::ByteOffset: return AL_BYTE_OFFSET;
        case AlParam::Gain: return AL_GAIN;
        case AlParam::Pitch: return AL_PITCH;
        case AlParam::Position: return AL_POSITION;
        case AlParam::SourceState: return AL_SOURCE_STATE;
        case AlParam::BuffersProcessed: return AL_BUFFERS_PROCESSED;
        case AlParam::BuffersQueued: return AL_BUFFERS_QUEUED;
        case AlParam::SecOffset: return AL_SEC_OFFSET;
    }
    return AL_NONE;
}

}  // namespace

int plat_al_format(int channels, int bitsPerSample) {
    if (channels == 1 && bitsPerSample == 8) return AL_FORMAT_MONO8;
    if (channels == 1 && bitsPerSample == 16) return AL_FORMAT_MONO16;
    if (channels == 2 && bitsPerSample == 8) return AL_FORMAT_STEREO8;
    if (channels == 2 && bitsPerSample == 16) return AL_FORMAT_STEREO16;
    return 0;
}

int plat_al_state_value(AlSourceState state) {
    switch (state) {
        case AlSourceState::Initial: return AL_INITIAL;
        case AlSourceState::Playing: return AL_PLAYING;
        case AlSourceState::Paused: return AL_PAUSED;
        case AlSourceState::Stopped: return AL_STOPPED;
        case AlSourceState::Invalid: break;
    }
    return -1;
}

unsigned plat_al_gen_source() {
    ALuint name = 0;
    alGenSources(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}

unsigned plat_al_gen_buffer() {
    ALuint name = 0;
    alGenBuffers(1, &name);
    return alGetError() == AL_NO_ERROR ? name : 0;
}

void plat_al_buffer_data(unsigned buffer, int format, std::span<const std::uint8_t> data, int sampleRate) {
    if (data.size() > static_cast<std::size_t>(INT_MAX)) return;
    alBufferData(buffer, format, data.data(), static_cast<ALsizei>(data.size()), sampleRate);
}

void plat_al_sourcei(unsigned source, AlParam param, std::int32_t value) { alSourcei(source, alParam(param), value); }

std::int32_t plat_al_get_sourcei(unsigned source, AlParam param) {
    ALint value = 0;
    alGetSourcei(source, alParam(param), &value);
    return value;
}

double plat_al_get_sourcef(unsigned source, AlParam param) {
    ALfloat value = 0;
    alGetSourcef(source, alParam(param), &value);
    return value;
}

void plat_al_sourcef(unsigned source, AlParam param, double value) {
    alSourcef(source, alParam(param), static_cast<ALfloat>(value));
}

std::array<double, 3> plat_al_get_source3f(unsigned source, AlParam param) {
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(source, alParam(param), &x, &y, &z);
    return {x, y, z};
}

void plat_al_source3f(unsigned source, AlParam param, double x, double y, double z) {
    alSource3f(source, alParam(param), static_cast<ALfloat>(x), static_cast<ALfloat>(y), static_cast<ALfloat>(z));
}

namespace {

// Stopped sources of one context, kept so that a play of a whole buffer makes and deletes no OpenAL
// source (each of those takes the context's lock and sets up or tears down a whole source). The names
// belong to `context`; destroying that context deletes them, so the pool only forgets them then.
struct SourcePool {
    static constexpr std::size_t kLimit = 32;
    const void* context = nullptr;
    std::vector<AlParkedSource> parked;
};
SourcePool gPool;

}  // namespace

AlParkedSource plat_al_take_source() {
    const void* context = alcGetCurrentContext();
    if (context && context == gPool.context && !gPool.parked.empty()) {
        AlParkedSource source = gPool.parked.back();
        gPool.parked.pop_back();
        return source;
    }
    return AlParkedSource{plat_al_gen_source()};
}

void plat_al_park_source(const AlParkedSource& source) {
    if (source.name == 0) return;
    const void* context = alcGetCurrentContext();
    // Names parked on another context stay with it; its destruction deletes them.
    if (context && context != gPool.context) {
        gPool.context = context;
        gPool.parked.clear();
    }
    if (!context || gPool.parked.size() >= SourcePool::kLimit) return plat_al_delete_source(source.name);
    alSourceRewind(source.name);
    gPool.parked.push_back(source);
}

namespace {
// The context whose distance model was last set to none: the model is the context's own, and nothing
// else here sets it, so once per context is enough. Destroying a context forgets it, as another
// context may later get its address.
const void* gDistanceModelSet = nullptr;
}  // namespace

void plat_al_distance_model_none() {
    const void* context = alcGetCurrentContext();
    if (context && context == gDistanceModelSet) return;
    alDistanceModel(AL_NONE);
    gDistanceModelSet = context;
}

void plat_al_forget_context(const void* context) {
    if (context && context == gDistanceModelSet) gDistanceModelSet = nullptr;
    if (context && context == gPool.context) {
        gPool.context = nullptr;
        gPool.parked.clear();
    }
}
void plat_al_source_play(unsigned source) { alSourcePlay(source); }
void plat_al_source_pause(unsigned source) { alSourcePause(source); }
void plat_al_source_stop(unsigned source) { alSourceStop(source); }
void plat_al_source_rewind(unsigned source) { alSourceRewind(source); }

void plat_al_delete_source(unsigned source) {
    ALuint name = source;
    alDeleteSources(1, &name);
}

void plat_al_delete_buffer(unsigned buffer) {
    if (buffer != 0 && alcGetCurrentContext() == gPool.context) {
        for (AlParkedSource& source : gPool.parked) {
            if (source.buffer != buffer) continue;
            alSourcei(source.name, AL_BUFFER, 0);
            source.buffer = 0;
        }
    }
    ALuint name = buffer;
    alDeleteBuffers(1, &name);
}

void plat_al_source_queue_buffers(unsigned source, std::span<const unsigned> buffers) {
    if (buffers.empty() || buffers.size() > static_cast<std::size_t>(INT_MAX)) return;
    std::vector<ALuint> names(buffers.begin(), buffers.end());
    alSourceQueueBuffers(source, static_cast<ALsizei>(names.size()), names.data());
}

std::vector<unsigned> plat_al_source_unqueue_buffers(unsigned source, std::int32_t count) {
    // OpenAL refuses the whole call when asked for more than are queued.
    std::int32_t queued = plat_al_get_sourcei(source, AlParam::BuffersQueued);
    if (count > queued) count = queued;
    if (count <= 0) return {};
    std::vector<ALuint> names(static_cast<std::size_t>(count));
    alSourceUnqueueBuffers(source, count, names.data());
    if (alGetError() != AL_NO_ERROR) return {};
    return {names.begin(), names.end()};
}

}  // namespace plat::_internal::backend::native
