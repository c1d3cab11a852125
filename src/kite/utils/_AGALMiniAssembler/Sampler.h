#pragma once
// One sampler option word of the AGAL mini assembler: the bit position of the field it sets in the
// sampler word, and the value it puts there.
#include <cstdint>

#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::utils::_AGALMiniAssembler {

class Sampler : public rt::Object {
public:
    Sampler(rt::String name = {}, uint32_t flag = 0, uint32_t mask = 0)
        : flag(flag), mask(mask), name(std::move(name)) {}

    uint32_t flag = 0;
    uint32_t mask = 0;
    rt::String name;

    // [Sampler name="linear", flag="28", mask=1]
    rt::String toString() const override;

    static void registerClass();
};

}  // namespace kite::utils::_AGALMiniAssembler
