#pragma once
// Parameter rules shared by the blur, glow and drop-shadow filters, and the class-wide objects that the
// filters share per class (made on first use and dropped at the registry's reset).
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kite/display/ShaderParameter.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

namespace kite::filters::_internal {

// Blur amounts are held to 0–255 pixels (NaN 0), qualities to 0–15, so that pass counts stay bounded.
constexpr double MAX_BLUR = 255;
constexpr int32_t MAX_QUALITY = 15;

inline double clampBlur(double v) { return v > 0 ? (v < MAX_BLUR ? v : MAX_BLUR) : 0.0; }
inline int32_t clampQuality(int32_t q) { return q < 0 ? 0 : (q > MAX_QUALITY ? MAX_QUALITY : q); }

// GPU passes along one axis: none without blur, else quality × blur / 4 rounded half up, plus one.
inline int32_t passesFor(double blur, int32_t quality) {
    if (!(blur > 0)) return 0;
    return static_cast<int32_t>(std::floor(quality * 0.25 * blur + 0.5)) + 1;
}

// The smallest radius, in pixels, at which a seven-tap blur pass can change an 8-bit channel. Below
// 1/256 of a pixel the taps together move a channel by under a third of a step (the weights times the
// tap offsets sum to 0.332 × radius of the full range), and the weights' sum of 0.99972 takes off less
// than a tenth of one, so the pass rounds back to exactly what it read. Such passes are skipped: their
// number grows with quality × blur, while the radius halves every second pass, so that at most about
// 2 × log2(256 × blur) passes run on an axis however high the quality.
constexpr double MIN_SHOWN_RADIUS = 1.0 / 256;

// The radius of GPU blur pass `pass` along its axis: two passes at the full amount, two at half of it,
// and so on.
inline double passRadius(double amount, int32_t pass) { return amount * std::pow(0.5, pass / 2); }

// The extension of an axis: the amount rounded up, 0 without blur.
inline int32_t extensionFor(double amount) {
    return amount > 0 ? static_cast<int32_t>(std::ceil(amount)) : 0;
}

// A double parameter changes unless it equals the stored one; NaN always differs.
inline bool changed(double stored, double value) { return !(stored == value); }

// Stores a parameter; when it differs from the stored one, raises the filter's flag and runs the
// follow-up (the derived extensions and pass counts). Returns the value stored.
template <class T, class Then>
T store(T& field, T value, bool& renderDirty, Then then) {
    bool differs;
    if constexpr (std::is_floating_point_v<T>) differs = changed(field, value);
    else differs = !(field == value);
    field = value;
    if (differs) {
        renderDirty = true;
        then();
    }
    return value;
}
inline void nothing() {}

// The object behind a class-wide slot, made on first use; a reset drops it (see dropOnReset).
template <class T>
T& classWide(rt::Ref<T>& slot) {
    if (!slot) slot = rt::make<T>();
    return *slot;
}

// Has the registry's reset drop the objects of class-wide slots; called by the owning class's registration,
// so that the hook is there from the start however often the objects are made again.
template <class... T>
void dropOnReset(rt::Ref<T>&... slots) {
    rt::Registry::addResetHook([&slots...] { ((slots = nullptr), ...); });
}

// Entry i of a list of numbers; 0 beyond its end or without a list.
inline double entry(const rt::Array* list, int32_t i) { return list ? list->get(i).toNumber() : 0.0; }

// A new list of the numbers.
rt::Ref<rt::Array> numberList(std::initializer_list<double> values);

// The numbers of a list as the values of a float shader parameter; null without a list.
rt::Ref<display::ShaderParameter_Float::Values> floatValues(const rt::Array* list);

}  // namespace kite::filters::_internal
