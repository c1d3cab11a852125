#pragma once
// One playable instance of an audio buffer: play, pause, stop, seek, loop and place it, and learn through
// onComplete when it has finished. Everything but the buffer, the offset and the signal is its back end's.
#include <cstdint>
#include <optional>

#include "plat/app/Event.h"
#include "plat/media/_internal/NativeAudioSource.h"
#include "plat/math/Vector4.h"
#include "plat/media/AudioBuffer.h"
#include "runtime/Object.h"


namespace plat::media {

class AudioSource : public rt::Object {
public:
    explicit AudioSource(rt::Ref<AudioBuffer> buffer = nullptr, std::int32_t offset = 0,
                         std::optional<std::int32_t> length = std::nullopt, std::int32_t loops = 0);
    ~AudioSource() override;

    rt::Ref<app::Event<>> onComplete;
    rt::Ref<AudioBuffer> buffer;
    std::int32_t offset = 0;
    rt::Ref<plat::media::_internal::NativeAudioSource> backend_;

    void play();
    void pause();
    void stop();
    void dispose();

    std::int32_t get_currentTime();
    std::int32_t set_currentTime(std::int32_t value);
    double get_gain();
    double set_gain(double value);
    std::int32_t get_length();
    std::int32_t set_length(std::int32_t value);
    std::int32_t get_loops();
    std::int32_t set_loops(std::int32_t value);
    double get_pitch();
    double set_pitch(double value);
    math::Vector4& get_position();
    math::Vector4& set_position(const math::Vector4& value);

    static void registerClass();

private:
    void init();
};

}  // namespace plat::media
