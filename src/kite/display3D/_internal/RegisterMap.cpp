/*
 * Collects the registers a shader program uses and writes their GLSL declarations. The addDR,
 * addSR and addSaR methods turn a decoded register into a type, GLSL name and number, and add
 * keeps one entry for each such triple. The usage stored there decides the declared GLSL type, and
 * getUsage reads it back. A register is declared only if it was recorded before toGLSL runs.
 */
#include "kite/display3D/_internal/RegisterMap.h"

#include <algorithm>
#include <string>

#include "kite/display3D/_internal/AGALConverter.h"
#include "kite/errors/IllegalOperationError.h"
#include "plat/utils/Log.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace kite::display3D::_internal {

using _AGALConverter::RegisterMapEntry;
using _AGALConverter::RegisterUsage;

// Recording a register again with the same usage changes nothing, so it is declared once. A
// different usage throws, since one GLSL name cannot have two types: a constant seen as VECTOR_4
// cannot come back as MATRIX_4_4.
void RegisterMap::add(int32_t type, const rt::String& name, int32_t number, Usage usage) {
    for (const RegisterMapEntry& e : mEntries) {
        if (e.type != type || e.number != number || e.name != name) continue;
        if (e.usage == usage) return;
        errors::throwNew<errors::IllegalOperationError>(rt::String("Cannot use register in multiple ways yet (mat4/vec4)"));
    }
    mEntries.push_back(RegisterMapEntry{name, number, type, usage});
}

void RegisterMap::addDR(const _AGALConverter::DestRegister& dr, Usage usage) {
    add(dr.type, dr.toGLSL(false), dr.n, usage);
}

void RegisterMap::addSR(const _AGALConverter::SourceRegister& sr, Usage usage, int32_t offset) {
    // An indirect read uses two registers: the one holding the index (itype, n), always a vec4,
    // and the array it points into, named by its base o. With n = 0 and o = 5 the recorded names
    // end in 0 and 5. The usage and offset arguments play no part here.
    if (sr.d != 0) {
        std::string index(AGALConverter::prefixFromType(sr.itype, sr.programType).view());
        index += std::to_string(sr.n);
        add(sr.itype, rt::String(index), sr.n, RegisterUsage::VECTOR_4);
        std::string array(AGALConverter::prefixFromType(sr.type, sr.programType).view());
        array += std::to_string(sr.o);
        add(sr.type, rt::String(array), sr.o, RegisterUsage::VECTOR_4_ARRAY);
        return;
    }
    // The offset moves both name and number, so offset 1 on register 4 records register 5.
    add(sr.type, sr.toGLSL(false, offset), sr.n + offset, usage);
}

void RegisterMap::addSaR(const _AGALConverter::SamplerRegister& sr, Usage usage) {
    add(sr.type, sr.toGLSL(), sr.n, usage);
}

// UNUSED covers both a register that was never recorded and an entry without a usage.
RegisterMap::Usage RegisterMap::getUsage(int32_t type, const rt::String& name, int32_t number) const {
    for (const RegisterMapEntry& e : mEntries)
        if (e.type == type && e.number == number && e.name == name) return e.usage.value_or(Usage::UNUSED);
    return Usage::UNUSED;
}

// An indirect source is an array by its form, so this answers without a lookup, recorded or not.
RegisterMap::Usage RegisterMap::getRegisterUsage(const _AGALConverter::SourceRegister& sr) const {
    if (sr.d != 0) return Usage::VECTOR_4_ARRAY;
    return getUsage(sr.type, sr.toGLSL(false, 0), sr.n);
}

// Sorting by number and then by type orders entries by type first and number second; the second
// sort must be stable to keep the numbers in order. Type/number pairs 1/2, 0/5, 1/0 become 0/5,
// 1/0, 1/2. The stored entries themselves are reordered.
rt::String RegisterMap::toGLSL(bool temporariesOnly) {
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const RegisterMapEntry& a, const RegisterMapEntry& b) { return a.number < b.number; });
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const RegisterMapEntry& a, const RegisterMapEntry& b) { return a.type < b.type; });
    std::string text;
    for (const RegisterMapEntry& e : mEntries) {
        // The two modes split the output: type 2 alone, or the rest without it. Type 3 is declared
        // in neither.
        if (temporariesOnly ? e.type != 2 : (e.type == 2 || e.type == 3)) continue;
        switch (e.type) {
            case 0: text += "attribute "; break;
            case 1: text += "uniform "; break;
            case 2: text += "\t"; break;
            case 4: text += "varying "; break;
            case 5: text += "uniform "; break;
            default: errors::throwNew<errors::IllegalOperationError>(rt::String(""));
        }
        std::string_view name = e.name.view();
        switch (e.usage.value_or(Usage::UNUSED)) {
            case Usage::VECTOR_4: text += "vec4 "; break;
            case Usage::MATRIX_4_4: text += "mat4 "; break;
            case Usage::SAMPLER_2D: text += "sampler2D "; break;
            case Usage::SAMPLER_CUBE: text += "samplerCube "; break;
            case Usage::VECTOR_4_ARRAY: text += "vec4 "; break;
            case Usage::UNUSED: plat::utils::Log::info(rt::String("Missing switch patten: RegisterUsage.UNUSED")); break;
            default: break;
        }
        // The alpha sampler usages fall to the default above because their type word is needed
        // more than once and is written here.
        switch (e.usage.value_or(Usage::UNUSED)) {
            case Usage::SAMPLER_2D_ALPHA:
            case Usage::SAMPLER_CUBE_ALPHA: {
                // One register gives three declarations: the sampler, a second one with the suffix
                // _alpha and a bool with _alphaEnabled. The type switch has already written the
                // first one's qualifier, so only the added two spell out "uniform".
                std::string_view kind = e.usage == Usage::SAMPLER_2D_ALPHA ? "sampler2D " : "samplerCube ";
                text.append(kind).append(name).append(";\n");
                text.append("uniform ").append(kind).append(name).append("_alpha;\n");
                text.append("uniform bool ").append(name).append("_alphaEnabled;\n");
                break;
            }
            // The index is known only when the shader runs, so the array gets a fixed size
            // whatever its base register.
            case Usage::VECTOR_4_ARRAY: text.append(name).append("[128];\n"); break;
            default: text.append(name).append(";\n"); break;
        }
    }
    return rt::String(text);
}

void _AGALConverter::RegisterMapEntry::registerClass() {
    rt::registerEnum<RegisterUsage>();
    rt::ClassBuilder<RegisterMapEntry>("kite.display3D._internal._AGALConverter.RegisterMapEntry")
        .constructor<>()
        .field("name", &RegisterMapEntry::name)
        .field("number", &RegisterMapEntry::number)
        .field("type", &RegisterMapEntry::type)
        .field("usage", &RegisterMapEntry::usage);
}

// Callers by name may leave out the offset of addSR, which is then 0.
void RegisterMap::registerClass() {
    rt::ClassBuilder<RegisterMap>("kite.display3D._internal.RegisterMap")
        .constructor<>()
        .property("mEntries", &RegisterMap::mEntries)
        .method("add", &RegisterMap::add)
        .method("addDR", &RegisterMap::addDR)
        .method("addSR", &RegisterMap::addSR, rt::defaults(0))
        .method("addSaR", &RegisterMap::addSaR)
        .method("getUsage", &RegisterMap::getUsage)
        .method("getRegisterUsage", &RegisterMap::getRegisterUsage)
        .method("toGLSL", &RegisterMap::toGLSL);
}

}  // namespace kite::display3D::_internal
