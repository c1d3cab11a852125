#pragma once
// Assembles the text of one AGAL program, vertex or fragment, into AGAL byte code. Errors are not thrown:
// a failed assembly returns an empty array and leaves its message in `error`.
#include <cstdint>
#include <string>
#include <vector>

#include "kite/utils/ByteArrayData.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::utils::_Dictionary {
class StringMap;
}
namespace kite::display3D {
class Context3D;
class Program3D;
}  // namespace kite::display3D

namespace kite::utils {

namespace _AGALMiniAssembler {
class OpCode;
class Register;
}  // namespace _AGALMiniAssembler

class AGALMiniAssembler : public rt::Object {
public:
    explicit AGALMiniAssembler(bool debugging = false);

    rt::Ref<ByteArrayData> agalcode;
    rt::String error;
    bool verbose = false;
    bool debugEnabled = false;

    // The byte code of `source` in mode "vertex" or "fragment" (also stored in `agalcode`); empty on error.
    rt::Ref<ByteArrayData> assemble(const rt::String& mode, const rt::String& source, int32_t version = 1,
                                    bool ignoreLimits = false);
    // A new AGAL program on `context` with the two sources assembled in that version and uploaded, vertex
    // first. A failed assembly's empty array goes to the upload as it is.
    rt::Ref<display3D::Program3D> assemble2(display3D::Context3D& context, int32_t version,
                                            const rt::String& vertexSource, const rt::String& fragmentSource);
    // Fills REGMAP with the register ranges of that version, or 1024 everywhere when the limits are lifted.
    void initregmap(int32_t version, bool ignoreLimits);
    // Fills OPMAP and SAMPLEMAP.
    static void init();

    static constexpr int32_t MAX_NESTING = 4;
    static constexpr int32_t MAX_OPCODES = 4096;
    static constexpr const char* FRAGMENT = "fragment";
    static constexpr const char* VERTEX = "vertex";
    static constexpr uint32_t SAMPLER_TYPE_SHIFT = 8;
    static constexpr uint32_t SAMPLER_DIM_SHIFT = 12;
    static constexpr uint32_t SAMPLER_SPECIAL_SHIFT = 16;
    static constexpr uint32_t SAMPLER_REPEAT_SHIFT = 20;
    static constexpr uint32_t SAMPLER_MIPMAP_SHIFT = 24;
    static constexpr uint32_t SAMPLER_FILTER_SHIFT = 28;
    static constexpr uint32_t REG_WRITE = 0x1;
    static constexpr uint32_t REG_READ = 0x2;
    static constexpr uint32_t REG_FRAG = 0x20;
    static constexpr uint32_t REG_VERT = 0x40;
    static constexpr uint32_t OP_SCALAR = 0x1;
    static constexpr uint32_t OP_SPECIAL_TEX = 0x8;
    static constexpr uint32_t OP_SPECIAL_MATRIX = 0x10;
    static constexpr uint32_t OP_FRAG_ONLY = 0x20;
    static constexpr uint32_t OP_VERT_ONLY = 0x40;
    static constexpr uint32_t OP_NO_DEST = 0x80;
    static constexpr uint32_t OP_VERSION2 = 0x100;
    static constexpr uint32_t OP_INCNEST = 0x200;
    static constexpr uint32_t OP_DECNEST = 0x400;

    // Mnemonic, register name or alias, and sampler option word to their records.
    static rt::Ref<_Dictionary::StringMap> OPMAP;
    static rt::Ref<_Dictionary::StringMap> REGMAP;
    static rt::Ref<_Dictionary::StringMap> SAMPLEMAP;
    static bool initialized;

    static void registerClass();

private:
    struct Patterns;
    struct Operand;
    // Reads source line i; false when it set `error`.
    bool readLine(const Patterns& p, const std::string& source, int32_t i, bool fragment, int32_t version,
                  int32_t& opcodeCount);
    // Encodes operand j of the line's opcode, reducing the bit budget; false when it set `error`.
    bool encodeOperand(const Patterns& p, const _AGALMiniAssembler::OpCode& op, int32_t j, std::string operand,
                       const std::vector<std::string>& options, bool fragment, int32_t& budget);
    void logHexDump();
};

}  // namespace kite::utils
