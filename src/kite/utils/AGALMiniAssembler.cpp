/*
 * Turns shader assembly text into bytecode: a seven-byte header, then 24 bytes for each
 * instruction. assemble splits the source into lines, readLine recognises the mnemonic and checks
 * it against the mode and version, and encodeOperand writes each operand. The three communicate
 * through the members agalcode and error; a non-empty error stops the run and empties the output.
 * Opcodes, registers and sampler words are found in static maps shared by all assemblers: init
 * fills two of them once, while initregmap refills the register map at each assemble, since its
 * limits depend on the version.
 */
#include "kite/utils/AGALMiniAssembler.h"

#include <cctype>
#include <cstdio>

#include "kite/Lib.h"
#include "kite/display3D/Context3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/utils/Endian.h"
#include "kite/utils/_AGALMiniAssembler/OpCode.h"
#include "kite/utils/_AGALMiniAssembler/Register.h"
#include "kite/utils/_AGALMiniAssembler/Sampler.h"
#include "kite/utils/_Dictionary/HashMaps.h"
#include "kite/utils/_internal/AGALPattern.h"
#include "plat/utils/Log.h"
#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::utils {

using _AGALMiniAssembler::OpCode;
using _AGALMiniAssembler::Register;
using _AGALMiniAssembler::Sampler;
using plat::utils::Log;

rt::Ref<_Dictionary::StringMap> AGALMiniAssembler::OPMAP;
// Shared like the other maps, so its index limits are those of the latest initregmap call,
// whichever assembler made it.
rt::Ref<_Dictionary::StringMap> AGALMiniAssembler::REGMAP;
rt::Ref<_Dictionary::StringMap> AGALMiniAssembler::SAMPLEMAP;
bool AGALMiniAssembler::initialized = false;

namespace agal_tables {

// One instruction: operands counts the destination too, emitCode is the number written to the
// bytecode, and flags holds the OP_ bits that readLine and encodeOperand test.
struct OpRow {
    const char* name;
    int32_t operands;
    uint32_t emitCode;
    uint32_t flags;
};
// The emit codes are not the row positions: they jump from 33 to 39 before "kil". registerClass
// also publishes a constant for each row.
constexpr OpRow kOpcodes[] = {
    {"mov", 2, 0, 0},       {"add", 3, 1, 0},       {"sub", 3, 2, 0},         {"mul", 3, 3, 0},
    {"div", 3, 4, 0},       {"rcp", 2, 5, 0},       {"min", 3, 6, 0},         {"max", 3, 7, 0},
    {"frc", 2, 8, 0},       {"sqt", 2, 9, 0},       {"rsq", 2, 10, 0},        {"pow", 3, 11, 0},
    {"log", 2, 12, 0},      {"exp", 2, 13, 0},      {"nrm", 2, 14, 0},        {"sin", 2, 15, 0},
    {"cos", 2, 16, 0},      {"crs", 3, 17, 0},      {"dp3", 3, 18, 0},        {"dp4", 3, 19, 0},
    {"abs", 2, 20, 0},      {"neg", 2, 21, 0},      {"sat", 2, 22, 0},        {"m33", 3, 23, 16},
    {"m44", 3, 24, 16},     {"m34", 3, 25, 16},     {"ddx", 2, 26, 288},      {"ddy", 2, 27, 288},
    {"ife", 2, 28, 897},    {"ine", 2, 29, 897},    {"ifg", 2, 30, 897},      {"ifl", 2, 31, 897},
    {"els", 0, 32, 1921},   {"eif", 0, 33, 1409},   {"kil", 1, 39, 160},      {"tex", 3, 40, 40},
    {"sge", 3, 41, 0},      {"slt", 3, 42, 0},      {"sgn", 2, 43, 0},        {"seq", 3, 44, 0},
    {"sne", 3, 45, 0},
};

// The ranges are the highest index allowed, inclusive, for version 1, version 2 and any other
// version. The flags say in which kind of program the register may appear.
struct RegRow {
    const char* name;
    const char* longName;
    uint32_t emitCode;
    int32_t range1, range2, rangeOther;
    uint32_t flags;
};
// A range of -1 bars a register altogether, as even index 0 exceeds it; so "fd" is refused in
// version 1 unless limits are ignored.
constexpr RegRow kRegisters[] = {
    {"va", "vertex attribute", 0, 7, 7, 15, 66},       {"vc", "vertex constant", 1, 127, 249, 249, 66},
    {"vt", "vertex temporary", 2, 7, 25, 25, 67},      {"vo", "vertex output", 3, 0, 0, 0, 65},
    {"vi", "varying", 4, 7, 9, 9, 99},                 {"fc", "fragment constant", 1, 27, 63, 199, 34},
    {"ft", "fragment temporary", 2, 7, 25, 25, 35},    {"fs", "texture sampler", 5, 7, 7, 7, 34},
    {"fo", "fragment output", 3, 0, 3, 3, 33},         {"fd", "fragment depth output", 6, -1, 0, 0, 33},
    {"iid", "instance id", 7, 0, 0, 0, 66},
};
// An alias shares the record of its target, so a register found through "op" carries the name
// "vo". encodeOperand has to allow for that when it cuts the name off.
constexpr std::pair<const char*, const char*> kAliases[] = {{"op", "vo"}, {"i", "vi"},  {"v", "vi"},
                                                            {"oc", "fo"}, {"od", "fd"}, {"fi", "vi"}};

// Here flag is a bit position in the sampler word and mask is the value to place there, not a mask
// to apply: "linear" puts 1 at bit 28.
struct SamplerRow {
    const char* name;
    uint32_t flag;
    uint32_t mask;
};
constexpr SamplerRow kSamplerOptions[] = {
    {"rgba", 8, 0},           {"compressed", 8, 1},     {"compressedalpha", 8, 2}, {"dxt1", 8, 1},
    {"dxt5", 8, 2},           {"video", 8, 3},          {"2d", 12, 0},             {"3d", 12, 2},
    {"cube", 12, 1},          {"mipnearest", 24, 1},    {"miplinear", 24, 2},      {"mipnone", 24, 0},
    {"nomip", 24, 0},         {"nearest", 28, 0},       {"linear", 28, 1},         {"anisotropic2x", 28, 2},
    {"anisotropic4x", 28, 3}, {"anisotropic8x", 28, 4}, {"anisotropic16x", 28, 5}, {"centroid", 16, 1},
    {"single", 16, 2},        {"ignoresampler", 16, 4}, {"repeat", 20, 1},         {"wrap", 20, 1},
    {"clamp", 20, 0},         {"clamp_u_repeat_v", 20, 2}, {"repeat_u_clamp_v", 20, 3},
};

// Gives null when the map or the entry is missing or the entry is of another type. The result is a
// plain pointer that holds no reference of its own.
template <class T>
T* lookup(const rt::Ref<_Dictionary::StringMap>& map, std::string_view key) {
    if (!map) return nullptr;
    return dynamic_cast<T*>(map->get(rt::Dynamic(rt::String(key))).asObject());
}

std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Whitespace as the trim of source lines counts it: characters 9 to 13 and the space.
bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// A decimal index as a 32-bit number; a longer run of digits saturates.
int32_t indexOf(const std::string& digits) {
    int64_t v = 0;
    // Text that does not parse counts as index 0.
    if (!rt::num::parseInt(digits, v)) return 0;
    // Saturating keeps a huge index huge: 4294967296 would wrap to 0 in 32 bits and pass the range
    // check, whereas INT32_MAX fails it.
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// The component of a letter after the dot: x 0, y 1, z 2, anything else 3.
int32_t component(char c) {
    // The letter w comes just before x, so it gives -1 and takes the 3 meant for everything
    // outside 0 to 2.
    int32_t v = c - 'x';
    return v < 0 || v > 2 ? 3 : v;
}

}  // namespace agal_tables

using namespace agal_tables;

// The assembler's eleven patterns.
struct AGALMiniAssembler::Patterns {
    // The second argument of each pattern asks for caseless matching.
    _internal::AGALPattern options{"<.*>", false};
    _internal::AGALPattern optionWord{"([\\w\\.\\-\\+]+)", true};
    _internal::AGALPattern mnemonic{"^\\w{3}", true};
    // The first alternative is the relative form such as vc[va0.x+5].xyz, the second a plain
    // register such as vt3.xy. The relative form has to be tried first, or its bracketed register
    // would be taken for an operand of its own.
    _internal::AGALPattern operand{
        "vc\\[([vofi][acostdip]?[d]?)(\\d*)?(\\.[xyzw](\\+\\d{1,3})?)?\\](\\.[xyzw]{1,4})?|([vofi][acostdip]?[d]?)(\\d*)?"
        "(\\.[xyzw]{1,4})?",
        true};
    _internal::AGALPattern bracket{"\\[.*\\]", true};
    _internal::AGALPattern registerName{"^\\b[A-Za-z]{1,3}", true};
    _internal::AGALPattern digits{"\\d+", false};
    _internal::AGALPattern components{"(\\.[xyzw]{1,4})", false};
    _internal::AGALPattern indexRegister{"[A-Za-z]{1,3}", true};
    _internal::AGALPattern select{"(\\.[xyzw]{1,1})", false};
    // Up to three digits pass here, so 999 is possible; encodeOperand checks the real limit of
    // 255.
    _internal::AGALPattern offset{"\\+\\d{1,3}", true};
};

AGALMiniAssembler::AGALMiniAssembler(bool debugging) : debugEnabled(debugging) {
    if (!initialized) init();
}

// Reuses maps that registerClass may have created empty. The register map is left out because it
// cannot be filled before the version is known.
void AGALMiniAssembler::init() {
    initialized = true;
    if (!OPMAP) OPMAP = rt::make<_Dictionary::StringMap>();
    if (!SAMPLEMAP) SAMPLEMAP = rt::make<_Dictionary::StringMap>();
    for (const OpRow& r : kOpcodes)
        OPMAP->set(rt::Dynamic(rt::String(r.name)), rt::Dynamic(rt::make<OpCode>(r.name, r.operands, r.emitCode, r.flags)));
    for (const SamplerRow& r : kSamplerOptions)
        SAMPLEMAP->set(rt::Dynamic(rt::String(r.name)), rt::Dynamic(rt::make<Sampler>(r.name, r.flag, r.mask)));
}

void AGALMiniAssembler::initregmap(int32_t version, bool ignoreLimits) {
    if (!REGMAP) REGMAP = rt::make<_Dictionary::StringMap>();
    for (const RegRow& r : kRegisters) {
        // For "vt" this gives 7 in version 1 and 25 in later ones; with ignoreLimits the value is
        // 1024 for every register.
        int32_t range = ignoreLimits ? 1024 : version == 1 ? r.range1 : version == 2 ? r.range2 : r.rangeOther;
        REGMAP->set(rt::Dynamic(rt::String(r.name)),
                    rt::Dynamic(rt::make<Register>(r.name, r.longName, r.emitCode, range, r.flags)));
    }
    // Has to follow the loop above: it copies the records just made, and run earlier it would
    // leave the aliases on the limits of the previous call.
    for (const auto& [alias, name] : kAliases) REGMAP->set(rt::Dynamic(rt::String(alias)), REGMAP->get(rt::Dynamic(rt::String(name))));
}

// Returns the agalcode member, never null. On failure the array is empty and error holds the
// message, so callers should look at error. Lines with an unknown mnemonic only cause a warning.
rt::Ref<ByteArrayData> AGALMiniAssembler::assemble(const rt::String& mode, const rt::String& source, int32_t version,
                                                   bool ignoreLimits) {
    int32_t start = Lib::getTimer();
    // A new array per call keeps earlier results intact; assemble2 still holds the vertex code
    // while the fragment code is built.
    agalcode = rt::make<ByteArrayData>();
    error = rt::String("");
    bool fragment = mode.view() == FRAGMENT;
    if (!fragment && mode.view() != VERTEX) {
        // No early return: the header is still written, but the error keeps the line loop from
        // starting and the common error path below empties the array.
        error = rt::String("ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"" + std::string(mode.view()) +
                           "\".");
    }
    // Must precede the multi-byte writes. Version 1 in vertex mode then starts A0 01 00 00 00 A1
    // 00.
    agalcode->endian_ = Endian::LITTLE;
    agalcode->writeByte(0xA0);
    agalcode->writeUnsignedInt(static_cast<uint32_t>(version));
    agalcode->writeByte(0xA1);
    agalcode->writeByte(fragment ? 1 : 0);
    initregmap(version, ignoreLimits);

    std::string text(source.view());
    // A Windows line end becomes two breaks and so adds an empty line, which counts in reported
    // line numbers.
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::vector<std::string> lines;
    // Yields at least one line, even for an empty source; text after the last break is a line as
    // well.
    for (size_t b = 0;;) {
        size_t e = text.find('\n', b);
        lines.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    // Compiled once for the process: they never change, and compiling them costs more than assembling a
    // short program.
    static const Patterns patterns;
    int32_t opcodeCount = 0;
    // Declared outside the loop because the error report needs it. The break skips the increment,
    // so it still names the failing line, counted from 0.
    int32_t i = 0;
    for (; static_cast<size_t>(i) < lines.size() && error.view().empty(); ++i)
        if (!readLine(patterns, lines[static_cast<size_t>(i)], i, fragment, version, opcodeCount)) break;

    if (!error.view().empty()) {
        std::string line = static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : std::string();
        error = rt::String(std::string(error.view()) + "\n  at line " + std::to_string(i) + " " + line);
        // Drops the header and any instructions already written, so a partial program is not
        // handed on.
        agalcode->length = 0;
        Log::info(rt::Dynamic(error));
    }
    if (debugEnabled) logHexDump();
    if (verbose) {
        Log::info(rt::Dynamic(rt::String("AGALMiniAssembler.assemble time: " +
                                         rt::num::toText((Lib::getTimer() - start) / 1000.0) + "s")));
    }
    return agalcode;
}

rt::Ref<display3D::Program3D> AGALMiniAssembler::assemble2(display3D::Context3D& context, int32_t version,
                                                           const rt::String& vertexSource,
                                                           const rt::String& fragmentSource) {
    // Both calls share this assembler's members; the local references keep the two results apart.
    // Index limits apply, as ignoreLimits is left at its default.
    auto vertex = assemble(VERTEX, vertexSource, version);
    auto fragment = assemble(FRAGMENT, fragmentSource, version);
    auto program = context.createProgram();
    program->upload(vertex, fragment);
    return program;
}

// True means carry on, also for blank and unrecognised lines, which emit nothing. False means that
// error is set and assembly must stop. opcodeCount runs across the whole program, so the caller
// owns it.
bool AGALMiniAssembler::readLine(const Patterns& p, const std::string& source, int32_t i, bool fragment,
                                 int32_t version, int32_t& opcodeCount) {
    std::string line = trim(source);
    if (size_t comment = line.find("//"); comment != std::string::npos) line.resize(comment);
    std::vector<std::string> options;
    // Options are taken out before operands are searched for. In "tex ft0, v0, fs0 <2d,linear>"
    // the words "2d" and "linear" are kept, and the line then ends before the angle bracket, so
    // their letters cannot be mistaken for registers.
    if (auto m = p.options.search(line)) {
        options = p.optionWord.all(std::string_view(line).substr(m->position));
        line.resize(m->position);
    }
    auto name = p.mnemonic.first(line);
    OpCode* op = name ? lookup<OpCode>(OPMAP, *name) : nullptr;
    if (!op) {
        // Blank lines and remnants under three characters are skipped silently; longer ones are
        // reported with their original text, comment included.
        if (rt::String(line).length() >= 3)
            Log::warn(rt::Dynamic(rt::String("warning: bad line " + std::to_string(i) + ": " + source)));
        return true;
    }
    if (debugEnabled) Log::info(rt::Dynamic(op->toString()));
    // The mnemonic must go before the operand search, as the o and v in "mov" would match as
    // registers.
    line = line.substr(line.find(op->name.view()) + op->name.view().size());

    if ((op->flags & OP_VERSION2) && version < 2) {
        error = rt::String("error: opcode requires version 2.");
        return false;
    }
    if ((op->flags & OP_VERT_ONLY) && fragment) {
        error = rt::String("error: opcode is only allowed in vertex programs.");
        return false;
    }
    if ((op->flags & OP_FRAG_ONLY) && !fragment) {
        error = rt::String("error: opcode is only allowed in fragment programs.");
        return false;
    }
    if (verbose) Log::info(rt::Dynamic(rt::String("emit opcode=" + std::string(op->toString().view()))));
    agalcode->writeUnsignedInt(op->emitCode);
    // The instruction over the limit is already in the array, which does no harm because assemble
    // empties it on error.
    if (++opcodeCount > MAX_OPCODES) {
        error = rt::String("error: too many opcodes. maximum is " + std::to_string(MAX_OPCODES) + ".");
        return false;
    }
    // The search picks out register-like pieces and ignores commas and blanks between them, so the
    // count below is the check on the operand list.
    std::vector<std::string> operands = p.operand.all(line);
    if (static_cast<int64_t>(operands.size()) != op->numRegister) {
        error = rt::String("error: wrong number of operands. found " + std::to_string(operands.size()) +
                           " but expected " + std::to_string(op->numRegister) + ".");
        return false;
    }
    // Bits left for operands: 160 is 20 bytes, which with the four-byte opcode makes 24. Each
    // operand subtracts what it writes.
    int32_t budget = 160;
    bool ok = true;
    for (size_t j = 0; j < operands.size() && ok; ++j)
        ok = encodeOperand(p, *op, static_cast<int32_t>(j), operands[j], options, fragment, budget);
    // Zero padding keeps instructions equally long. "add" uses 32 + 64 + 64 and needs none; "mov"
    // uses 32 + 64 and gets eight zero bytes.
    for (int32_t k = 0; k < budget; k += 8) agalcode->writeByte(0);
    return ok;
}

// Checks one operand and appends its encoding as a destination, a sampler or a source. The operand
// is taken by value because it is rewritten and cut along the way. On failure it sets error and
// returns false before writing this operand.
bool AGALMiniAssembler::encodeOperand(const Patterns& p, const OpCode& op, int32_t j, std::string operand,
                                      const std::vector<std::string>& options, bool fragment, int32_t& budget) {
    auto fail = [this](std::string message) {
        error = rt::String(message);
        return false;
    };
    std::string head = "error: register operand " + std::to_string(j) + " (";
    // The relative form vc[va0.x+5]: the bracket stands for register 0 from here on.
    std::optional<std::string> bracket = p.bracket.first(operand);
    bool relative = bracket.has_value();
    if (relative) {
        // Replaces the bracket text by "0", so vc[va0.x+5].xyz becomes vc0.xyz. The search for
        // components then finds .xyz and not the .x of the index register, which is read from the
        // saved bracket text.
        std::string replaced;
        for (size_t at = 0;;) {
            size_t found = operand.find(*bracket, at);
            replaced += operand.substr(at, found == std::string::npos ? std::string::npos : found - at);
            if (found == std::string::npos) break;
            replaced += "0";
            at = found + bracket->size();
        }
        operand = replaced;
        if (verbose) Log::info(rt::Dynamic(rt::String("IS REL")));
    }
    auto regName = p.registerName.first(operand);
    if (!regName) return fail("error: could not parse operand " + std::to_string(j) + " (" + operand + ").");
    Register* reg = lookup<Register>(REGMAP, *regName);
    if (debugEnabled) Log::info(rt::Dynamic(reg ? reg->toString() : rt::String("null")));
    if (!reg) return fail("error: could not find register name for operand " + std::to_string(j) + " (" + operand + ").");
    if (fragment) {
        // The register must be allowed in the kind of program being assembled; relative addressing
        // is left to vertex programs.
        if (!(reg->flags & REG_FRAG)) return fail(head + operand + ") only allowed in vertex programs.");
        if (relative) return fail(head + operand + ") relative adressing not allowed in fragment programs.");
    } else if (!(reg->flags & REG_VERT)) {
        return fail(head + operand + ") only allowed in fragment programs.");
    }
    // Cut the register name off; an alias is not found by its record's name, which drops one letter
    // fewer than the name, and the searches below skip the leftover letter.
    size_t found = operand.find(reg->name.view());
    // Signed, so that "not found" can count as -1. "vc12.x" gives 0 + 2 and leaves "12.x"; the
    // alias "v3" gives -1 + 2 and leaves "3".
    int64_t cut = (found == std::string::npos ? -1 : static_cast<int64_t>(found)) +
                  static_cast<int64_t>(reg->name.view().size());
    operand = static_cast<size_t>(cut) < operand.size() ? operand.substr(static_cast<size_t>(cut)) : std::string();

    // In the relative form the number is that of the index register, 0 in vc[va0.x+5]. An operand
    // without digits, such as "op", means index 0.
    auto indexText = p.digits.first(relative ? *bracket : operand);
    int32_t index = indexText ? indexOf(*indexText) : 0;
    // The range is inclusive while the message names a count: with 127, vc127 passes and vc128 is
    // said to exceed the limit of 128.
    if (reg->range < index) {
        return fail(head + operand + ") index exceeds limit of " +
                    std::to_string(static_cast<int64_t>(reg->range) + 1) + ".");
    }
    // The first operand is the destination unless the opcode has none, and the third is a sampler
    // only for texture opcodes. Whatever is neither is encoded as a source.
    bool isDest = j == 0 && !(op.flags & OP_NO_DEST);
    bool isSampler = j == 2 && (op.flags & OP_SPECIAL_TEX);
    if (isDest && relative) return fail("error: relative can not be destination");

    uint32_t mask = 0;
    if (auto letters = p.components.first(operand)) {
        int32_t c = 0;
        // Starts at 1 to step over the dot.
        size_t k = 1;
        for (; k < letters->size(); ++k) {
            c = component((*letters)[k]);
            // A destination has one write bit per component, so .xz is 1 + 4 = 5. A source has two
            // bits per position that say which component is read there.
            mask |= isDest ? 1u << c : static_cast<uint32_t>(c) << ((k - 1) * 2);
        }
        // A short source selection repeats its last letter up to four positions: .xy acts as
        // .xyyy, which is 4 + 16 + 64 = 84.
        if (!isDest)
            for (; k <= 4; ++k) mask |= static_cast<uint32_t>(c) << ((k - 1) * 2);
    } else {
        // Without letters a destination writes all four components and a source reads x, y, z, w
        // in order: 0 + 4 + 32 + 192 = 0xE4.
        mask = isDest ? 0xF : 0xE4;
    }

    uint32_t indexType = 0;
    int32_t select = 0, offset = 0;
    if (relative) {
        // For vc[va0.x+5] this finds "va", then component 0 and offset 5. The component is
        // required; a missing offset means 0.
        auto indexName = p.indexRegister.first(*bracket);
        Register* indexReg = indexName ? lookup<Register>(REGMAP, *indexName) : nullptr;
        if (!indexReg) return fail("error: bad index register");
        indexType = indexReg->emitCode;
        auto selectText = p.select.first(*bracket);
        if (!selectText) return fail("error: bad index register select");
        select = component((*selectText)[1]);
        if (auto offsetText = p.offset.first(*bracket)) offset = indexOf(offsetText->substr(1));
        // The offset is written as a single byte, hence the bound.
        if (offset < 0 || offset > 255)
            return fail("error: index offset " + std::to_string(offset) + " out of bounds. [0..255]");
        if (verbose) {
            Log::info(rt::Dynamic(rt::String("RELATIVE: type=" + std::to_string(indexType) + "==" + *indexName +
                                             " sel=" + std::to_string(select) + "==" + *selectText +
                                             " idx=" + std::to_string(index) + " offset=" + std::to_string(offset))));
        }
    }
    if (verbose) {
        Log::info(rt::Dynamic(rt::String("  emit argcode=" + std::string(reg->toString().view()) + "[" +
                                         std::to_string(index) + "][" + std::to_string(mask) + "]")));
    }
    ByteArrayData& out = *agalcode;
    if (isDest) {
        // Four bytes: index, write mask, register type. The order is the format's and must stay.
        out.writeShort(index);
        out.writeByte(static_cast<int32_t>(mask));
        out.writeByte(static_cast<int32_t>(reg->emitCode));
        budget -= 32;
    } else if (isSampler) {
        if (verbose) Log::info(rt::Dynamic(rt::String("  emit sampler")));
        uint32_t bits = 5;
        double bias = 0.0;
        for (const std::string& option : options) {
            if (verbose) Log::info(rt::Dynamic(rt::String("    opt: " + option)));
            if (Sampler* s = lookup<Sampler>(SAMPLEMAP, option)) {
                // Clears the four-bit field first, so of two words for the same field the later
                // one wins. Words at the special shift are combined instead and can hold together.
                // <2d,linear,miplinear> gives 0x12000005.
                if (s->flag != SAMPLER_SPECIAL_SHIFT) bits &= ~(0xFu << (s->flag & 31));
                bits |= s->mask << (s->flag & 31);
            } else {
                // Not a keyword: the option's leading number is the bias, or not a number.
                if (!rt::num::parseFloat(option, bias)) bias = std::nan("");
                if (verbose) Log::info(rt::Dynamic(rt::String("    bias: " + rt::num::toText(bias))));
            }
        }
        out.writeShort(index);
        // The bias is stored in eighths: 0.5 is written as 4. When several options are not
        // keywords, the last one sets it.
        out.writeByte(rt::num::wrapToInt32(bias * 8.0));
        out.writeByte(0);
        out.writeUnsignedInt(bits);
        if (verbose) Log::info(rt::Dynamic(rt::String("    bits: " + std::to_string(bits - 5))));
        budget -= 64;
    } else {
        if (j == 0) {
            // An opcode without a destination still gets an empty destination slot, so sources
            // start at the same offset in every instruction.
            out.writeUnsignedInt(0);
            budget -= 32;
        }
        out.writeShort(index);
        out.writeByte(offset);
        out.writeByte(static_cast<int32_t>(mask));
        out.writeByte(static_cast<int32_t>(reg->emitCode));
        out.writeByte(static_cast<int32_t>(indexType));
        // The high bit marks the relative form and is needed because selecting x is 0 by itself. A
        // whole vc[va0.x+5] is written as 00 00 05 E4 01 00 00 80.
        out.writeShort(relative ? (select | 0x8000) : 0);
        budget -= 64;
    }
    return true;
}

void AGALMiniAssembler::logHexDump() {
    std::string dump = "generated bytecode:";
    const ByteArrayData& code = *agalcode;
    for (int32_t n = 0; n < code.length; ++n) {
        // Sixteen bytes to a row in groups of four. After an error the array is empty and only the
        // heading is logged.
        if (n % 16 == 0) dump += "\n";
        if (n % 4 == 0) dump += " ";
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(code.b->get(n) & 0xFF));
        dump += hex;
    }
    Log::info(rt::Dynamic(rt::String(dump)));
}

namespace {

// The constant name of a table word: its upper-case form; the two dimension words start with "D".
std::string constantName(std::string_view word) {
    std::string name;
    // Keeps just the digit, so "2d" becomes "D2" and "3d" becomes "D3".
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) name = "D" + std::string(1, word[0]);
    else
        for (char c : word) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

void AGALMiniAssembler::registerClass() {
    rt::Registry::addResetHook([] {
        // The flag and the maps must be reset together: with the flag left set, the next
        // constructor would skip init and no mnemonic would be found.
        initialized = false;
        OPMAP = REGMAP = SAMPLEMAP = nullptr;
    });
    // Creates the maps empty without setting initialized, so the first assembler still fills them;
    // until then a reader by name gets an empty map.
    if (!OPMAP) OPMAP = rt::make<_Dictionary::StringMap>();
    if (!REGMAP) REGMAP = rt::make<_Dictionary::StringMap>();
    if (!SAMPLEMAP) SAMPLEMAP = rt::make<_Dictionary::StringMap>();
    OpCode::registerClass();
    Register::registerClass();
    Sampler::registerClass();
    rt::ClassBuilder<AGALMiniAssembler> b("kite.utils.AGALMiniAssembler");
    b.constructor<bool>(rt::defaults(false))
        .field("agalcode", &AGALMiniAssembler::agalcode)
        .field("error", &AGALMiniAssembler::error)
        .field("verbose", &AGALMiniAssembler::verbose)
        .field("debugEnabled", &AGALMiniAssembler::debugEnabled)
        .method("assemble", &AGALMiniAssembler::assemble, rt::defaults(1, false))
        .method("assemble2", &AGALMiniAssembler::assemble2)
        .method("initregmap", &AGALMiniAssembler::initregmap)
        .staticMethod("init", &AGALMiniAssembler::init)
        // By name the pattern is its source text, with "i" among the flags for caseless matching.
        .staticMethod("match", [](const rt::String& text, const rt::String& pattern, const rt::String& flags) {
            // The pattern is compiled on each call; of the flags only "i" has an effect, and the
            // matches are all returned whether or not "g" is given.
            _internal::AGALPattern compiled(pattern.view(), flags.view().find('i') != std::string_view::npos);
            auto found = rt::make<rt::Array>();
            for (std::string& m : compiled.all(text.view())) found->push(rt::Dynamic(rt::String(m)));
            return found;
        }, rt::defaults(rt::String("")))
        .staticProperty("OPMAP", &OPMAP)
        .staticProperty("REGMAP", &REGMAP)
        .staticProperty("SAMPLEMAP", &SAMPLEMAP)
        .staticField("initialized", &AGALMiniAssembler::initialized)
        .staticConstant("MAX_NESTING", MAX_NESTING)
        .staticConstant("MAX_OPCODES", MAX_OPCODES)
        .staticConstant("FRAGMENT", rt::String(FRAGMENT))
        .staticConstant("VERTEX", rt::String(VERTEX))
        .staticConstant("SAMPLER_TYPE_SHIFT", SAMPLER_TYPE_SHIFT)
        .staticConstant("SAMPLER_DIM_SHIFT", SAMPLER_DIM_SHIFT)
        .staticConstant("SAMPLER_SPECIAL_SHIFT", SAMPLER_SPECIAL_SHIFT)
        .staticConstant("SAMPLER_REPEAT_SHIFT", SAMPLER_REPEAT_SHIFT)
        .staticConstant("SAMPLER_MIPMAP_SHIFT", SAMPLER_MIPMAP_SHIFT)
        .staticConstant("SAMPLER_FILTER_SHIFT", SAMPLER_FILTER_SHIFT)
        .staticConstant("REG_WRITE", REG_WRITE)
        .staticConstant("REG_READ", REG_READ)
        .staticConstant("REG_FRAG", REG_FRAG)
        .staticConstant("REG_VERT", REG_VERT)
        .staticConstant("OP_SCALAR", OP_SCALAR)
        .staticConstant("OP_SPECIAL_TEX", OP_SPECIAL_TEX)
        .staticConstant("OP_SPECIAL_MATRIX", OP_SPECIAL_MATRIX)
        .staticConstant("OP_FRAG_ONLY", OP_FRAG_ONLY)
        .staticConstant("OP_VERT_ONLY", OP_VERT_ONLY)
        .staticConstant("OP_NO_DEST", OP_NO_DEST)
        .staticConstant("OP_VERSION2", OP_VERSION2)
        .staticConstant("OP_INCNEST", OP_INCNEST)
        .staticConstant("OP_DECNEST", OP_DECNEST);
    // Every mnemonic, register name and sampler word is also a text constant, and three mnemonics that
    // have no opcode.
    for (const OpRow& r : kOpcodes) b.staticConstant(constantName(r.name), rt::String(r.name));
    for (const char* word : {"ieg", "iel", "ted"}) b.staticConstant(constantName(word), rt::String(word));
    // Driven by the same tables as the assembler, so a new row brings its constant along. Register
    // aliases get none.
    for (const RegRow& r : kRegisters) b.staticConstant(constantName(r.name), rt::String(r.name));
    for (const SamplerRow& r : kSamplerOptions) b.staticConstant(constantName(r.name), rt::String(r.name));
}

}  // namespace kite::utils
