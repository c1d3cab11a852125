#include "kite/display3D/_internal/AGALOpcodes.h"

#include <string>
#include <string_view>

#include "kite/display/_internal/SamplerState.h"
#include "kite/display3D/_internal/RegisterMap.h"
#include "kite/errors/IllegalOperationError.h"

namespace kite::display3D::_internal {

using _AGALConverter::DestRegister;
using _AGALConverter::ProgramType;
using _AGALConverter::RegisterUsage;
using _AGALConverter::SamplerRegister;
using _AGALConverter::SourceRegister;

namespace {

// How an opcode's statement is built. Unary: D = pre S1 post. Binary: D = pre S1 mid S2 post, then the
// write mask W when `withMask`. The sources take `sourceMask` first when it is not 0. `resultMask` is the
// components the built value has (x, y, z: 7 for cross), which the destination must not pass.
enum class Form : uint8_t { None, Unary, Binary, Rcp, Matrix33, Matrix44, Matrix34, Kil, Tex };

struct Statement {
    Form form = Form::None;
    std::string_view pre, mid, post, comment;
    int32_t sourceMask = 0;
    bool withMask = false;
    int32_t resultMask = 15;
};

constexpr Statement unary(std::string_view pre, std::string_view post, std::string_view comment) {
    return {Form::Unary, pre, {}, post, comment, 0, false};
}
constexpr Statement binary(std::string_view pre, std::string_view mid, std::string_view post,
                           std::string_view comment, int32_t sourceMask = 0, bool withMask = false,
                           int32_t resultMask = 15) {
    return {Form::Binary, pre, mid, post, comment, sourceMask, withMask, resultMask};
}
constexpr Statement special(Form form, std::string_view comment = {}) { return {form, {}, {}, {}, comment, 0, false}; }

constexpr Statement kStatements[] = {
    unary("", "", "mov"),                                                        // 0
    binary("", " + ", "", "add"),                                                // 1
    binary("", " - ", "", "sub"),                                                // 2
    binary("", " * ", "", "mul"),                                                // 3
    binary("", " / ", "", "div"),                                                // 4
    special(Form::Rcp, "rcp"),                                                   // 5
    binary("min(", ", ", ")", "min"),                                            // 6
    binary("max(", ", ", ")", "max"),                                            // 7
    unary("fract(", ")", "frc"),                                                 // 8
    unary("sqrt(", ")", "sqrt"),                                                 // 9
    unary("inversesqrt(", ")", "rsq"),                                           // 10
    binary("pow(", ", ", ")", "pow"),                                            // 11
    unary("log2(", ")", "log"),                                                  // 12
    unary("exp2(", ")", "exp"),                                                  // 13
    unary("normalize(", ")", "normalize"),                                       // 14
    unary("sin(", ")", "sin"),                                                   // 15
    unary("cos(", ")", "cos"),                                                   // 16
    binary("cross(vec3(", "), vec3(", "))", "crs", 7, false, 7),                // 17
    binary("vec4(dot(vec3(", "), vec3(", ")))", "dp3", 7, true),                 // 18
    binary("vec4(dot(vec4(", "), vec4(", ")))", "dp4", 15, true),                // 19
    unary("abs(", ")", "abs"),                                                   // 20
    unary("-", "", "neg"),                                                       // 21
    unary("clamp(", ", 0.0, 1.0)", "saturate"),                                  // 22
    special(Form::Matrix33, "m33"),                                              // 23
    special(Form::Matrix44, "m44"),                                              // 24
    special(Form::Matrix34, "m34"),                                              // 25
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},                          // 26-38
    special(Form::Kil),                                                          // 39
    special(Form::Tex),                                                          // 40
    binary("vec4(greaterThanEqual(", ", ", "))", "ste", 15, true),               // 41
    binary("vec4(lessThan(", ", ", "))", "slt", 15, true),                       // 42
    {},                                                                          // 43
    binary("vec4(equal(", ", ", "))", "seq", 15, true),                          // 44
    binary("vec4(notEqual(", ", ", "))", "sne", 15, true),                       // 45
};
constexpr uint32_t kStatementCount = sizeof(kStatements) / sizeof(kStatements[0]);
static_assert(kStatementCount == 46);

[[noreturn]] void invalidData() { errors::throwNew<errors::IllegalOperationError>(rt::String("Invalid data!")); }
[[noreturn]] void refuse(const std::string& message) {
    errors::throwNew<errors::IllegalOperationError>(rt::String(message));
}

// The context holds 8 samplers, and a register number goes up to 1024 (the largest an assembler accepts
// past its profile's limits); a larger number would grow the sampler list or name registers nothing
// holds, so it is refused before anything is recorded.
constexpr int32_t kMaxRegister = 1024;
constexpr int32_t kMaxSampler = 7;
// Attribute n is fed from vertex buffer slot n, which the program binds by name for slots 0 to 15: an
// attribute past them (or a matrix whose rows pass them) is fed by nothing and may not link.
constexpr int32_t kMaxAttribute = 15;

// Register type codes, and how messages name them.
enum : int32_t { kAttribute = 0, kConstant = 1, kTemporary = 2, kOutput = 3, kVarying = 4, kSampler = 5 };
constexpr const char* kKinds[] = {"Attribute", "Constant", "Temporary", "Output", "Varying", "Sampler"};

std::string registerName(int32_t type, int32_t n) {
    return std::string(kKinds[type]) + " register " + std::to_string(n);
}

bool isMatrix(Form form) { return form == Form::Matrix33 || form == Form::Matrix44 || form == Form::Matrix34; }

// A register read as a value: never an output (written only) or a sampler (read only by tex), and an
// attribute only in a vertex program and from a slot the context feeds. `as` names the way it is read in
// the message.
void checkReadable(int32_t type, int32_t n, bool fragment, const char* as) {
    if (type == kAttribute && fragment) refuse(registerName(type, n) + " cannot be read in a fragment program");
    if (type == kOutput || type == kSampler) refuse(registerName(type, n) + " cannot be read" + as);
    if (type == kAttribute && n > kMaxAttribute)
        refuse(registerName(type, n) + " is out of range (0 to " + std::to_string(kMaxAttribute) + ")");
}

// A source slot holds a register the program may read; an indexed read indexes the constants with a
// readable register; a matrix is one uniform, attribute or temporary, never a varying (the other program
// declares it as one vector).
void checkSource(const SourceRegister& s, bool fragment, bool matrix) {
    if (s.d != 0) {
        checkReadable(s.itype, s.n, fragment, " as an index");
        if (s.type != kConstant) refuse(registerName(s.type, s.o) + " cannot be indexed");
        return;
    }
    checkReadable(s.type, s.n, fragment, "");
    if (matrix && s.type == kVarying) refuse(registerName(s.type, s.n) + " cannot be read as a matrix");
}

// Each operand against what its slot may hold, before anything is recorded: numbers past what the context
// holds and type codes without a GLSL name are "Invalid data!"; then the operation and each operand in
// the order they are written. GLSL can assign only to a temporary, an output or (in a vertex program) a
// varying, and only to some component; `discard` and sampling belong to fragment programs.
void checkOperands(const Statement& st, ProgramType programType, const DestRegister& dest, const SourceRegister& s1,
                   const SourceRegister& s2, const SamplerRegister& sampler) {
    const bool hasDest = st.form != Form::Kil, tex = st.form == Form::Tex;
    const bool valueS2 = st.form == Form::Binary || isMatrix(st.form);
    auto unnamed = [](int32_t type) { return type < 0 || type > kSampler; };
    auto badSource = [&](const SourceRegister& s) {
        return s.n > kMaxRegister || unnamed(s.type) || (s.d != 0 && unnamed(s.itype));
    };
    bool bad = badSource(s1);
    if (hasDest) bad = bad || dest.n > kMaxRegister || unnamed(dest.type);
    if (tex) bad = bad || sampler.n > kMaxSampler || unnamed(sampler.type);
    else if (valueS2) bad = bad || badSource(s2);
    if (bad) invalidData();

    const bool fragment = programType == ProgramType::FRAGMENT;
    if (!fragment && (tex || st.form == Form::Kil))
        refuse(std::string(tex ? "tex" : "kil") + " is for fragment programs only");
    if (hasDest) {
        if (dest.type == kVarying && fragment)
            refuse(registerName(dest.type, dest.n) + " cannot be written in a fragment program");
        if (dest.type != kTemporary && dest.type != kOutput && dest.type != kVarying)
            refuse(registerName(dest.type, dest.n) + " cannot be a destination");
        if (dest.mask == 0) refuse("Empty write mask on destination register " + std::to_string(dest.n));
    }
    checkSource(s1, fragment, false);
    if (valueS2) checkSource(s2, fragment, isMatrix(st.form));
    if (tex && sampler.type != kSampler) refuse(registerName(sampler.type, sampler.n) + " cannot be a sampler");
}

struct Token {
    DestRegister dest;
    SourceRegister s1, s2;
    RegisterMap& map;
    std::string& out;

    std::string D() const { return std::string(dest.toGLSL().view()); }
    std::string W() const { return std::string(dest.getWriteMask().view()); }
    static std::string text(const SourceRegister& s, bool swizzle = true, int32_t offset = 0) {
        return std::string(s.toGLSL(swizzle, offset).view());
    }
    void recordDestAndS1() {
        map.addDR(dest, RegisterUsage::VECTOR_4);
        map.addSR(s1, RegisterUsage::VECTOR_4);
    }
    // What a value of the components `given` (x, y, z: 7; all four: 15) adds to a statement: nothing when
    // the destination writes exactly those, else the written components picked from it (GLSL assigns
    // only as many components as are written). A destination that writes a component the value lacks is
    // refused.
    std::string picked(int32_t given, std::string_view op) const {
        if (dest.mask & ~given)
            refuse("Write mask " + W() + " on destination register " + std::to_string(dest.n) +
                   " reaches past the x, y, z that " + std::string(op) + " gives");
        return dest.mask == given ? std::string() : W();
    }
};

// m33, m44 and m34: one 4 x 4 matrix uniform when source 2 was not used as vectors before, else three or
// four consecutive rows.
void translateMatrix(Token& t, Form form, std::string_view comment) {
    int rows = form == Form::Matrix44 ? 4 : 3;
    if (form == Form::Matrix34) {
        t.dest.mask &= 7;
        if (t.dest.mask == 0)
            refuse("Empty write mask on destination register " + std::to_string(t.dest.n) + " (m34 writes x, y, z)");
    }
    const std::string pick = t.picked(rows == 4 ? 15 : 7, comment);
    RegisterUsage usage = t.map.getRegisterUsage(t.s2);
    const bool matrix = usage != RegisterUsage::VECTOR_4 && usage != RegisterUsage::VECTOR_4_ARRAY;
    // A matrix uniform or attribute spans four registers, the row form one per row: all of them must be
    // numbers the context holds, not only the first.
    const int32_t last = t.s2.n + (matrix ? 4 : rows) - 1;
    const int32_t max = t.s2.type == kAttribute ? kMaxAttribute : kMaxRegister;
    if (t.s2.d == 0 && last > max)
        refuse("Matrix registers " + std::to_string(t.s2.n) + " to " + std::to_string(last) + " are out of range (0 to " +
               std::to_string(max) + ")");
    if (matrix) {
        // The vector is as long as the matrix is wide; fewer written components are picked from the product.
        if (form != Form::Matrix34) {
            t.s1.sourceMask = rows == 4 ? 15 : 7;
            std::string product = Token::text(t.s1) + " * " + (rows == 4 ? Token::text(t.s2, false)
                                                                           : "mat3(" + Token::text(t.s2, false) + ")");
            t.out += t.D() + " = " + (pick.empty() ? product : "(" + product + ")" + pick) + "; // " + std::string(comment);
        } else {
            // A vec4 times a mat4 is a vec4: the written components are picked from the product.
            SourceRegister full = t.s1;
            full.sourceMask = 15;
            t.out += t.D() + " = (" + Token::text(full) + " * " + Token::text(t.s2, false) + ")" + t.W() + "; // m34";
        }
        t.recordDestAndS1();
        t.map.addSR(t.s2, RegisterUsage::MATRIX_4_4);
        return;
    }
    t.s1.sourceMask = t.s2.sourceMask = form == Form::Matrix33 ? 7 : 15;
    std::string s1 = Token::text(t.s1);
    t.out += t.D() + (rows == 4 ? " = vec4(" : " = vec3(");
    for (int k = 0; k < rows; ++k) {
        t.out += "dot(" + s1 + "," + Token::text(t.s2, true, k) + ")";
        t.out += k + 1 == rows ? ")" : (k == 0 || rows == 4) ? ", " : ",";
    }
    t.out += pick + "; // ";
    t.out += comment;
    t.recordDestAndS1();
    for (int k = 0; k < rows; ++k) t.map.addSR(t.s2, RegisterUsage::VECTOR_4, k);
}

void translateTex(Token& t, uint64_t samplerField, ProgramType programType,
                  AGALConverter::SamplerStates* samplerStates) {
    SamplerRegister sampler = SamplerRegister::parse(samplerField, programType);
    std::string samp(sampler.toGLSL().view());
    bool alpha = sampler.t == 2;
    if (sampler.d == 0 || sampler.d == 1) {
        bool cube = sampler.d == 1;
        std::string_view fn = cube ? "textureCube(" : "texture2D(";
        t.s1.sourceMask = cube ? 7 : 3;
        // A sample is four components: fewer written ones are picked from it.
        std::string d = t.D(), s1 = Token::text(t.s1), pick = t.picked(15, "tex");
        std::string plain = d + " = " + std::string(fn) + samp + ", " + s1 + ")" + pick + "; // tex";
        if (alpha) {
            t.map.addSaR(sampler, cube ? RegisterUsage::SAMPLER_CUBE_ALPHA : RegisterUsage::SAMPLER_2D_ALPHA);
            t.out += "if (" + samp + "_alphaEnabled) {\n";
            t.out += "\t\t" + d + " = vec4(" + std::string(fn) + samp + ", " + s1 + ").xyz, " + std::string(fn) + samp +
                     "_alpha, " + s1 + ").x)" + pick + "; // tex + alpha\n";
            t.out += "\t} else {\n";
            t.out += "\t\t" + plain + "\n";
            t.out += "\t}";
        } else if (cube) {
            t.out += plain;
            t.map.addSaR(sampler, RegisterUsage::SAMPLER_CUBE);
        } else {
            t.map.addSaR(sampler, RegisterUsage::SAMPLER_2D);
            t.out += plain;
        }
    }
    t.recordDestAndS1();
    if (samplerStates) {
        auto state = sampler.toSamplerState();
        auto n = static_cast<size_t>(sampler.n);
        if (samplerStates->size() <= n) samplerStates->resize(n + 1);
        (*samplerStates)[n] = std::move(state);
    }
}

}  // namespace

void translateToken(const AGALToken& token, ProgramType programType, RegisterMap& map, std::string& body,
                    AGALConverter::SamplerStates* samplerStates) {
    const Statement* st = token.opcode < kStatementCount ? &kStatements[token.opcode] : nullptr;
    if (!st || st->form == Form::None)
        errors::throwNew<errors::IllegalOperationError>(rt::String("Opcode " + std::to_string(token.opcode)));
    DestRegister dest = DestRegister::parse(token.dest, programType);
    Token t{dest, SourceRegister::parse(token.source1, programType, dest.mask),
            SourceRegister::parse(token.source2, programType, dest.mask), map, body};
    checkOperands(*st, programType, t.dest, t.s1, t.s2, SamplerRegister::parse(token.source2, programType));

    switch (st->form) {
        case Form::Unary:
            body += t.D() + " = " + std::string(st->pre) + Token::text(t.s1) + std::string(st->post) + "; // " +
                    std::string(st->comment);
            t.recordDestAndS1();
            break;
        case Form::Binary: {
            // Sources take the destination's components, so only a value of fixed size (cross) picks.
            const std::string pick = st->resultMask == 15 ? std::string() : t.picked(st->resultMask, st->comment);
            if (st->sourceMask) t.s1.sourceMask = t.s2.sourceMask = st->sourceMask;
            body += t.D() + " = " + std::string(st->pre) + Token::text(t.s1) + std::string(st->mid) +
                    Token::text(t.s2) + std::string(st->post) + (st->withMask ? t.W() : pick) + "; // " +
                    std::string(st->comment);
            t.recordDestAndS1();
            map.addSR(t.s2, RegisterUsage::VECTOR_4);
            break;
        }
        case Form::Rcp: {
            std::string s1 = Token::text(t.s1);
            body += t.D() + (s1.find('.') != std::string::npos ? " = 1.0 / " : " = vec4(1) / ") + s1 + "; // rcp";
            t.recordDestAndS1();
            break;
        }
        case Form::Matrix33:
        case Form::Matrix44:
        case Form::Matrix34: translateMatrix(t, st->form, st->comment); break;
        case Form::Kil:
            t.s1.sourceMask = 15;
            body += "if (any(lessThan(" + Token::text(t.s1) + ", vec4(0)))) discard;";
            map.addSR(t.s1, RegisterUsage::VECTOR_4);
            break;
        case Form::Tex: translateTex(t, token.source2, programType, samplerStates); break;
        case Form::None: break;
    }
}

}  // namespace kite::display3D::_internal
