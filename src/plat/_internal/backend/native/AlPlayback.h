#pragma once
// The OpenAL calls of the playback back end, one typed function each, over raw names (0 is none) on the
// current context. No AL error is queried: a call without a context or with a stale name does nothing,
// and a read answers 0.
#include "plat/_internal/backend/native/AlSource.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace plat::_internal::backend::native {

enum class AlParam { Buffer, ByteOffset, Gain, Pitch, Position, SourceState, BuffersProcessed, BuffersQueued, SecOffset };

// The AL format value for the layout; 0 for one OpenAL cannot play.
int plat_al_format(int channels, int bitsPerSample);
// The AL value of a state, as alGetSourcei(AL_SOURCE_STATE) reads it.
int plat_al_state_value(AlSourceState state);

unsigned plat_al_gen_source();

// A source kept stopped for reuse, with what it still carries from its last play: the buffer it holds
// (0 for none) and whether its gain, pitch and position were moved from OpenAL's defaults (1, 1, the
// origin). Whoever takes one puts back what it needs; a new source carries nothing.
struct AlParkedSource {
    unsigned name = 0;
    unsigned buffer = 0;
    bool gainSet = false;
    bool pitchSet = false;
    bool positionSet = false;
};
// A rewound source of the current context for a whole buffer: a parked one when there is one, otherwise
// a new one (name 0 when none can be made). Its looping is off and its state initial either way.
AlParkedSource plat_al_take_source();
// Rewinds the source, which stops it, and keeps it for the next take; a source that the current context
// did not park into, or one past the pool's small limit, is deleted instead. Never a source with a queue.
void plat_al_park_source(const AlParkedSource& source);
unsigned plat_al_gen_buffer();
// Copies the samples; a count above INT32_MAX or a size that is not whole frames is refused by OpenAL.
void plat_al_buffer_data(unsigned buffer, int format, std::span<const std::uint8_t> data, int sampleRate);
void plat_al_sourcei(unsigned source, AlParam param, std::int32_t value);
std::int32_t plat_al_get_sourcei(unsigned source, AlParam param);
double plat_al_get_sourcef(unsigned source, AlParam param);
void plat_al_sourcef(unsigned source, AlParam param, double value);
std::array<double, 3> plat_al_get_source3f(unsigned source, AlParam param);
void plat_al_source3f(unsigned source, AlParam param, double x, double y, double z);
// No distance attenuation for any source of the current context.
void plat_al_distance_model_none();
// Called as an ALCcontext is destroyed: what was set on it no longer holds for its address, and the
// sources parked on it go with it.
void plat_al_forget_context(const void* context);
void plat_al_source_play(unsigned source);
void plat_al_source_pause(unsigned source);
void plat_al_source_stop(unsigned source);
void plat_al_source_rewind(unsigned source);
void plat_al_delete_source(unsigned source);
// A parked source that still holds the buffer lets go of it first, as OpenAL keeps a held buffer.
void plat_al_delete_buffer(unsigned buffer);
// Queues the first `count` buffers of the list, in order.
void plat_al_source_queue_buffers(unsigned source, std::span<const unsigned> buffers);
// Takes up to `count` buffers off the queue, oldest first; never more than are queued.
std::vector<unsigned> plat_al_source_unqueue_buffers(unsigned source, std::int32_t count);

}  // namespace plat::_internal::backend::native
