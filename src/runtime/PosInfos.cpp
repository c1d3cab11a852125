#include "runtime/PosInfos.h"

#include <string>

namespace rt {
namespace {

// The qualified name of a function signature: the text before its parameter list, without the return
// type and without template arguments.
std::string qualifiedName(std::string_view f) {
    int depth = 0;
    size_t end = f.size();
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (c == '(' && depth == 0) {
            if (f.substr(0, i).ends_with("operator")) { ++i; continue; }  // "operator()" is a name
            end = i;
            break;
        }
    }
    std::string out;
    depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < end; ++i) {
        char c = f[i];
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (c == ' ' && depth == 0) start = i + 1;  // drop the return type and qualifiers
    }
    depth = 0;
    for (size_t i = start; i < end; ++i) {
        char c = f[i];
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (depth == 0 && c != '*' && c != '&') out += c;
    }
    return out;
}

// Anonymous namespaces are not part of a class's dotted name.
std::string withoutAnonymous(std::string_view f) {
    std::string s(f);
    for (std::string_view a : {"(anonymous namespace)::", "{anonymous}::"})
        for (size_t at; (at = s.find(a)) != std::string::npos;) s.erase(at, a.size());
    return s;
}

}  // namespace

String PosInfos::classOf(std::string_view function) {
    std::string q = qualifiedName(withoutAnonymous(function));
    size_t sep = q.rfind("::");
    if (sep == std::string::npos) return String("");
    std::string cls = q.substr(0, sep);
    std::string dotted;
    for (size_t i = 0; i < cls.size(); ++i) {
        if (cls.compare(i, 2, "::") == 0) {
            dotted += '.';
            ++i;
        } else {
            dotted += cls[i];
        }
    }
    return String(std::string_view(dotted));
}

String PosInfos::methodOf(std::string_view function) {
    std::string q = qualifiedName(withoutAnonymous(function));
    size_t sep = q.rfind("::");
    return String(sep == std::string::npos ? std::string_view(q) : std::string_view(q).substr(sep + 2));
}

#ifndef __cpp_lib_source_location
namespace {

// The dotted class of a source path under the tree's "src/", one class per file: ".../src/plat/utils/Log.cpp"
// gives "plat.utils.Log"; empty for a file elsewhere. The tree is where this file lies (the compiler names
// both paths alike), so a checkout that itself sits in a folder named "src" changes nothing.
String classOfFile(std::string_view path) {
    constexpr std::string_view self = __FILE__, here = "runtime/PosInfos.cpp";
    if (!self.ends_with(here)) return String("");
    const std::string_view root = self.substr(0, self.size() - here.size());
    if (!path.starts_with(root)) return String("");
    std::string name(path.substr(root.size()));
    name = name.substr(0, name.rfind('.'));
    for (char& c : name)
        if (c == '/') c = '.';
    return String(name);
}

}  // namespace
#endif

PosInfos PosInfos::from(const SourceLoc& loc) {
    std::string_view path = loc.file_name();
    std::string_view file = path;
    size_t slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos) file = file.substr(slash + 1);
    std::string_view function = loc.function_name();
#ifdef __cpp_lib_source_location
    String cls = classOf(function);
#else
    // Without the standard source location the function is its bare name; the file names the class.
    String cls = classOfFile(path);
#endif
    return PosInfos{String(file), static_cast<int32_t>(loc.line()), cls, methodOf(function)};
}

}  // namespace rt
