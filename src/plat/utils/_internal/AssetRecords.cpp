#include "plat/utils/_internal/AssetRecords.h"

#include <simdjson.h>

#include <climits>
#include <string>

#include "runtime/Anon.h"
#include "runtime/Thrown.h"

namespace plat::utils::_internal {

class ManifestDocument {
public:
    simdjson::dom::document document;
    simdjson::dom::array assets;
};

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

[[noreturn]] void invalidRecord() { rt::throwValue(rt::String("Invalid asset record")); }

// A record value as a dynamic value, for the one set of rules below.
struct DynamicValue {
    const rt::Dynamic& v;
    bool isText() const { return v.isString(); }
    // The bytes stay in the value, which the list holds (short text in the value itself).
    std::string_view text() const { return v.stringView(); }
    bool isNumber() const { return v.isNumber(); }
    double number() const { return v.toNumber(); }
    bool isBool() const { return v.isBool(); }
    bool flag() const { return v.toBool(); }
    bool texts(std::vector<std::string_view>& out) const {
        rt::Array* a = v.asArray();
        if (!a) return false;
        for (const rt::Dynamic& e : a->items) {
            if (!e.isString()) return false;
            out.push_back(e.stringView());
        }
        return true;
    }
};

// The same, read from the parsed JSON text.
struct DocumentValue {
    element e;
    bool isText() const { return e.type() == element_type::STRING; }
    std::string_view text() const { return std::string_view(e); }
    bool isNumber() const {
        element_type t = e.type();
        return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
    }
    double number() const {
        switch (e.type()) {
            case element_type::INT64: return static_cast<double>(int64_t(e));
            case element_type::UINT64: return static_cast<double>(uint64_t(e));
            default: return double(e);
        }
    }
    bool isBool() const { return e.type() == element_type::BOOL; }
    bool flag() const { return bool(e); }
    bool texts(std::vector<std::string_view>& out) const {
        if (e.type() != element_type::ARRAY) return false;
        for (element item : simdjson::dom::array(e)) {
            if (item.type() != element_type::STRING) return false;
            out.push_back(std::string_view(item));
        }
        return true;
    }
};

// The rules of a record key: each key the libraries read holds a value of its kind when present; null
// is not one. Keys the libraries do not read are the record's own and are not looked at. A key given
// twice counts with its last value, as the JSON reader keeps it.
template <class V>
bool setKey(AssetRecord& r, std::string_view key, const V& v) {
    using K = AssetRecord;
    auto text = [&](std::string_view& into, K::Key k) {
        if (!v.isText()) return false;
        into = v.text();
        r.keys |= k;
        return true;
    };
    if (key == "id") return text(r.id, K::Id);
    if (key == "path") return text(r.path, K::Path);
    if (key == "type") return text(r.type, K::Type);
    if (key == "className") return text(r.className, K::ClassName);
    if (key == "size") {
        if (!v.isNumber()) return false;
        r.size = v.number();
        r.keys |= K::Size;
        return true;
    }
    if (key == "preload") {
        if (!v.isBool()) return false;
        r.preload = v.flag();
        r.keys |= K::Preload;
        return true;
    }
    if (key == "pathGroup") {
        r.pathGroup.clear();
        r.keys |= K::PathGroup;
        return v.texts(r.pathGroup);
    }
    return true;
}

// A record is keyed by its "id", else by its "path"; one with neither has no key.
void finish(AssetRecord& r) {
    if (!r.has(AssetRecord::Id)) {
        if (!r.has(AssetRecord::Path)) invalidRecord();
        r.id = r.path;
    }
}

// A plain value of the library arguments, converted as the JSON reader converts it; false for nested ones.
bool plainValue(element e, rt::Dynamic& out) {
    switch (e.type()) {
        case element_type::INT64: {
            int64_t i = int64_t(e);
            out = i >= INT32_MIN && i <= INT32_MAX ? rt::Dynamic(static_cast<int32_t>(i)) : rt::Dynamic(static_cast<double>(i));
            return true;
        }
        case element_type::UINT64: out = rt::Dynamic(static_cast<double>(uint64_t(e))); return true;
        case element_type::DOUBLE: out = rt::Dynamic(double(e)); return true;
        case element_type::STRING: out = rt::Dynamic(rt::String(std::string_view(e))); return true;
        case element_type::BOOL: out = rt::Dynamic(bool(e)); return true;
        case element_type::NULL_VALUE: out = rt::Dynamic(); return true;
        default: return false;
    }
}

// Text or null, as the manifest keeps its text fields; false for any other kind.
bool textOrNull(element e, std::optional<rt::String>& out) {
    if (e.type() == element_type::NULL_VALUE) return out = rt::String(), true;
    if (e.type() != element_type::STRING) return false;
    out = rt::String(std::string_view(e));
    return true;
}

}  // namespace

std::shared_ptr<const ManifestDocument> readManifestText(std::string_view text, ManifestFields& fields) {
    // One parser per thread keeps its buffers between manifests; each document owns its own.
    thread_local simdjson::dom::parser parser;
    auto doc = std::make_shared<ManifestDocument>();
    element root;
    if (auto error = parser.parse_into_document(doc->document, text.data(), text.size()).get(root)) {
        // Past the parser's depth no JSON is read anywhere: refused here, without a second reading.
        if (error == simdjson::DEPTH_ERROR)
            rt::throwValue(rt::String("Invalid JSON: arrays and objects nested deeper than " +
                                      std::to_string(parser.max_depth()) + " levels"));
        return nullptr;
    }
    if (root.type() != element_type::OBJECT) return nullptr;
    ManifestFields f;
    for (auto field : simdjson::dom::object(root)) {
        std::string_view key = field.key;
        element v = field.value;
        if (key == "name") {
            if (!textOrNull(v, f.name)) return nullptr;
        } else if (key == "libraryType") {
            if (!textOrNull(v, f.libraryType)) return nullptr;
        } else if (key == "rootPath") {
            if (!textOrNull(v, f.rootPath)) return nullptr;
        } else if (key == "libraryArgs") {
            rt::Ref<rt::Array> args;
            if (v.type() == element_type::ARRAY) {
                args = rt::make<rt::Array>();
                for (element item : simdjson::dom::array(v)) {
                    rt::Dynamic value;
                    if (!plainValue(item, value)) return nullptr;
                    args->push(value);
                }
            }
            f.libraryArgs = args;
        } else if (key == "version") {
            if (v.type() == element_type::NULL_VALUE) f.version.reset();
            else if (DocumentValue{v}.isNumber()) f.version = DocumentValue{v}.number();
            else return nullptr;
        } else if (key == "assets") {
            f.assetsText = rt::String();
            if (v.type() == element_type::ARRAY) {
                f.assets = ManifestFields::Assets::List;
                doc->assets = simdjson::dom::array(v);
            } else if (v.type() == element_type::STRING) {
                f.assets = ManifestFields::Assets::Text;
                f.assetsText = rt::String(std::string_view(v));
            } else {
                f.assets = ManifestFields::Assets::Other;
            }
        }
    }
    fields = std::move(f);
    return doc;
}

std::vector<AssetRecord> readAssetRecords(const rt::Array* assets) {
    if (!assets) invalidRecord();
    std::vector<AssetRecord> records(assets->items.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        rt::Anon* a = assets->items[i].asAnon();
        if (!a) invalidRecord();
        for (const rt::Anon::Field& f : a->fields())
            if (!setKey(records[i], f.name.view(), DynamicValue{f.value})) invalidRecord();
        finish(records[i]);
    }
    return records;
}

std::vector<AssetRecord> readAssetRecords(const ManifestDocument& document) {
    std::vector<AssetRecord> records(document.assets.size());
    std::size_t i = 0;
    for (element item : document.assets) {
        if (item.type() != element_type::OBJECT) invalidRecord();
        AssetRecord& r = records[i++];
        for (auto field : simdjson::dom::object(item))
            if (!setKey(r, field.key, DocumentValue{field.value})) invalidRecord();
        finish(r);
    }
    return records;
}

}  // namespace plat::utils::_internal
