// The text forms and reflection tables of the assembler's three table records.
#include <string>

#include "kite/utils/_AGALMiniAssembler/OpCode.h"
#include "kite/utils/_AGALMiniAssembler/Register.h"
#include "kite/utils/_AGALMiniAssembler/Sampler.h"
#include "runtime/ClassBuilder.h"

namespace kite::utils::_AGALMiniAssembler {

namespace {
// Appended, not "\"" + std::string: GCC 12 reports a bogus overlapping copy in that insert at -O3.
std::string quoted(const rt::String& s) { return std::string(1, '"').append(s.view()).append(1, '"'); }
}  // namespace

// Both codes are printed through a signed cast, so a value with the top bit set comes out
// negative: flags 0x80000000 prints as -2147483648. Register and Sampler print theirs unsigned.
rt::String OpCode::toString() const {
    return rt::String("[OpCode name=" + quoted(name) + ", numRegister=" + std::to_string(numRegister) +
                      ", emitCode=" + std::to_string(static_cast<int32_t>(emitCode)) +
                      ", flags=" + std::to_string(static_cast<int32_t>(flags)) + "]");
}

// The range is held signed but printed unsigned, so a register kind with range -1 shows
// range=4294967295.
rt::String Register::toString() const {
    return rt::String("[Register name=" + quoted(name) + ", longName=" + quoted(longName) +
                      ", emitCode=" + std::to_string(emitCode) +
                      ", range=" + std::to_string(static_cast<uint32_t>(range)) + ", flags=" + std::to_string(flags) +
                      "]");
}

// flag is put in quotes although it is a number; mask is not.
rt::String Sampler::toString() const {
    return rt::String("[Sampler name=" + quoted(name) + ", flag=\"" + std::to_string(flag) +
                      "\", mask=" + std::to_string(mask) + "]");
}

void OpCode::registerClass() {
    // The defaults follow the constructor's parameter order, name, numRegister, emitCode, flags,
    // which is not the order of the fields. A parameter added or moved in the constructor has to
    // change in the type list and in the defaults as well.
    rt::ClassBuilder<OpCode>("kite.utils._AGALMiniAssembler.OpCode")
        .constructor<rt::String, int32_t, uint32_t, uint32_t>(rt::defaults(rt::String(), 0, 0u, 0u), rt::wrapInts)
        .field("emitCode", &OpCode::emitCode, rt::wrapInts)
        .field("flags", &OpCode::flags, rt::wrapInts)
        .field("name", &OpCode::name)
        .field("numRegister", &OpCode::numRegister)
        .method("toString", &OpCode::toString);
}

void Register::registerClass() {
    // The two default strings stand for name and then longName, while the fields are declared the
    // other way round; the 0 without a suffix is the signed range, between the unsigned emitCode
    // and flags.
    rt::ClassBuilder<Register>("kite.utils._AGALMiniAssembler.Register")
        .constructor<rt::String, rt::String, uint32_t, int32_t, uint32_t>(
            rt::defaults(rt::String(), rt::String(), 0u, 0, 0u), rt::wrapInts)
        .field("emitCode", &Register::emitCode, rt::wrapInts)
        .field("flags", &Register::flags, rt::wrapInts)
        .field("longName", &Register::longName)
        .field("name", &Register::name)
        .field("range", &Register::range, rt::wrapInts)
        .method("toString", &Register::toString);
}

void Sampler::registerClass() {
    // name comes first in the constructor but last among the fields.
    rt::ClassBuilder<Sampler>("kite.utils._AGALMiniAssembler.Sampler")
        .constructor<rt::String, uint32_t, uint32_t>(rt::defaults(rt::String(), 0u, 0u), rt::wrapInts)
        .field("flag", &Sampler::flag, rt::wrapInts)
        .field("mask", &Sampler::mask, rt::wrapInts)
        .field("name", &Sampler::name)
        .method("toString", &Sampler::toString);
}

}  // namespace kite::utils::_AGALMiniAssembler
