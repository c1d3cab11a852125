#pragma once
// Every register one AGAL program uses, with how it is used; writes the program's GLSL declarations.
#include <cstdint>
#include <string_view>
#include <vector>

#include "kite/display3D/_internal/_AGALConverter/DestRegister.h"
#include "kite/display3D/_internal/_AGALConverter/RegisterUsage.h"
#include "kite/display3D/_internal/_AGALConverter/SamplerRegister.h"
#include "kite/display3D/_internal/_AGALConverter/SourceRegister.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display3D::_internal {

namespace _AGALConverter {

struct RegisterMapEntry {
    rt::String name;
    int32_t number = 0;
    int32_t type = 0;
    std::optional<RegisterUsage> usage;

    static void registerClass();
};

}  // namespace _AGALConverter

class RegisterMap : public rt::Object {
public:
    using Usage = _AGALConverter::RegisterUsage;

    std::vector<_AGALConverter::RegisterMapEntry> mEntries;

    // Records one register; the same type, name and number again with another usage raises
    // IllegalOperationError "Cannot use register in multiple ways yet (mat4/vec4)".
    void add(int32_t type, const rt::String& name, int32_t number, Usage usage);
    void addDR(const _AGALConverter::DestRegister& dr, Usage usage);
    // An indirect read records its index register as a vector and the array it addresses, whatever the
    // usage asked; a direct read records the register moved by `offset`.
    void addSR(const _AGALConverter::SourceRegister& sr, Usage usage, int32_t offset = 0);
    void addSaR(const _AGALConverter::SamplerRegister& sr, Usage usage);
    Usage getUsage(int32_t type, const rt::String& name, int32_t number) const;
    Usage getRegisterUsage(const _AGALConverter::SourceRegister& sr) const;
    // The declarations, ordered by type and then number: the temporaries alone, or every register but the
    // temporaries and outputs.
    rt::String toGLSL(bool temporariesOnly);

    static void registerClass();
};

}  // namespace kite::display3D::_internal

template <>
struct rt::Boxable<kite::display3D::_internal::_AGALConverter::RegisterMapEntry> {
    static constexpr std::string_view name = "kite.display3D._internal._AGALConverter.RegisterMapEntry";
};
