#include "kite/display/Shader.h"

#include <cctype>
#include <string>

#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"

namespace kite::display {

namespace {

struct TypeInfo {
    std::string_view word;
    ShaderValueKind kind;
    int32_t components;
};

constexpr TypeInfo TYPES[] = {
    {"float", ShaderValueKind::FLOAT, 1}, {"vec2", ShaderValueKind::FLOAT, 2}, {"vec3", ShaderValueKind::FLOAT, 3},
    {"vec4", ShaderValueKind::FLOAT, 4},  {"mat2", ShaderValueKind::FLOAT, 4}, {"mat3", ShaderValueKind::FLOAT, 9},
    {"mat4", ShaderValueKind::FLOAT, 16}, {"int", ShaderValueKind::INT, 1},    {"ivec2", ShaderValueKind::INT, 2},
    {"ivec3", ShaderValueKind::INT, 3},   {"ivec4", ShaderValueKind::INT, 4},  {"bool", ShaderValueKind::BOOL, 1},
    {"bvec2", ShaderValueKind::BOOL, 2},  {"bvec3", ShaderValueKind::BOOL, 3}, {"bvec4", ShaderValueKind::BOOL, 4},
};

bool isPrecision(std::string_view w) { return w == "lowp" || w == "mediump" || w == "highp"; }
bool isSampler(std::string_view w) { return w == "sampler2D" || w == "samplerCube"; }

// The source without comments, so that a commented-out declaration is not read.
std::string stripComments(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            out += '\n';
        } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 1;
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

// Words of one statement; punctuation other than the name characters separates words, and a comma is
// a word of its own so that "uniform float a, b" declares both.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < s.size()) {
        if (s[i] == ',') {
            out.push_back(s.substr(i, 1));
            ++i;
        } else if (s[i] == '[') {  // an array size belongs to the name before it
            size_t end = s.find(']', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if (nameChar(s[i])) {
            size_t start = i;
            while (i < s.size() && nameChar(s[i])) ++i;
            out.push_back(s.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace

void ShaderParameter::setNumbers(std::initializer_list<double> values) {
    if (!value) value = rt::make<rt::Array>();
    int32_t i = 0;
    for (double v : values) value->set(i++, rt::Dynamic(v));
}

void ShaderParameter::setBools(std::initializer_list<bool> values) {
    if (!value) value = rt::make<rt::Array>();
    int32_t i = 0;
    for (bool v : values) value->set(i++, rt::Dynamic(v));
}

Shader::Shader(rt::Ref<rt::Object> code) : byteCode(std::move(code)) {}

rt::String Shader::set_glFragmentSource(rt::String value) {
    if (value.view() != glFragmentSource_.view() || value.isNull() != glFragmentSource_.isNull()) glSourceDirty_ = true;
    glFragmentSource_ = value;
    return value;
}

rt::String Shader::set_glVertexSource(rt::String value) {
    if (value.view() != glVertexSource_.view() || value.isNull() != glVertexSource_.isNull()) glSourceDirty_ = true;
    glVertexSource_ = value;
    return value;
}

std::string_view Shader::precisionHeader() { return "precision highp float;\n"; }

ShaderParameter* Shader::parameter(std::string_view name) const {
    for (auto& p : parameters_)
        if (p->name.view() == name) return p.get();
    return nullptr;
}

ShaderInput* Shader::input(std::string_view name) const {
    for (auto& i : inputs_)
        if (i->name.view() == name) return i.get();
    return nullptr;
}

void Shader::initGL_() {
    if (!glSourceDirty_ && parametersRead_) return;
    glSourceDirty_ = false;
    parametersRead_ = true;
    parameters_.clear();
    inputs_.clear();
    texture_ = nullptr;
    readDeclarations(glVertexSource_.view());
    readDeclarations(glFragmentSource_.view());
    if (!isGenerated_) return;
    auto& fields = ensureDynamicFields_();
    for (auto& p : parameters_) fields.set(p->name, rt::Dynamic(p));
    for (auto& i : inputs_) fields.set(i->name, rt::Dynamic(i));
}

void Shader::readDeclarations(std::string_view source) {
    const std::string text = stripComments(source);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(";{}", start);
        if (end == std::string::npos) end = text.size();
        const auto w = words(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (w.size() < 3 || (w[0] != "attribute" && w[0] != "uniform")) continue;
        const bool attribute = w[0] == "attribute";
        size_t t = 1;
        while (t < w.size() && isPrecision(w[t])) ++t;
        if (t + 1 >= w.size()) continue;
        const std::string_view type = w[t];
        const TypeInfo* info = nullptr;
        for (auto& ti : TYPES)
            if (ti.word == type) info = &ti;
        if (!info && !isSampler(type)) continue;
        for (size_t n = t + 1; n < w.size(); ++n) {
            if (w[n] == ",") continue;
            const rt::String name{std::string(w[n])};
            if (parameter(name.view()) || input(name.view())) continue;
            if (info) {
                auto p = rt::make<ShaderParameter>(name, info->kind, info->components, attribute);
                p->index = static_cast<int32_t>(parameters_.size());
                parameters_.push_back(p);
            } else {
                auto in = rt::make<ShaderInput>(name, static_cast<int32_t>(inputs_.size()));
                if (name.view() == "kite_Texture") texture_ = in;
                inputs_.push_back(in);
            }
        }
    }
}

void ShaderParameter::registerClass() {
    rt::ClassBuilder<ShaderParameter>("kite.display.ShaderParameter")
        .constructor<>()
        .field("name", &ShaderParameter::name)
        .field("index", &ShaderParameter::index)
        .field("value", &ShaderParameter::value);
}

void ShaderInput::registerClass() {
    rt::ClassBuilder<ShaderInput>("kite.display.ShaderInput")
        .constructor<>()
        .field("name", &ShaderInput::name)
        .field("index", &ShaderInput::index)
        .field("input", &ShaderInput::input);
}

void Shader::registerClass() {
    rt::ClassBuilder<Shader>("kite.display.Shader")
        .constructor<rt::Ref<rt::Object>>(rt::defaults(rt::Ref<rt::Object>()))
        .dynamicFields()
        .field("byteCode", &Shader::byteCode)
        .field("precisionHint", &Shader::precisionHint)
        .field("__numPasses", &Shader::numPasses_)
        .field("__isGenerated", &Shader::isGenerated_)
        .field("__glSourceDirty", &Shader::glSourceDirty_)
        .field("__glFragmentSource", &Shader::glFragmentSource_)
        .field("__glVertexSource", &Shader::glVertexSource_)
        .field("__texture", &Shader::texture_)
        .property("glFragmentSource", &Shader::get_glFragmentSource, &Shader::set_glFragmentSource, rt::accessors)
        .property("glVertexSource", &Shader::get_glVertexSource, &Shader::set_glVertexSource, rt::accessors)
        .method("__initGL", &Shader::initGL_)
        .method("__update", &Shader::update_);
}

}  // namespace kite::display
