#pragma once
// One request or response header: a name and a value (never null).
#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::net {

class HTTPRequestHeader : public rt::Object {
public:
    HTTPRequestHeader(rt::String name, const rt::String& value)
        : name(std::move(name)), value(value.isNull() ? rt::String("") : value) {}
    rt::String name;
    rt::String value;
    static void registerClass();
};

}  // namespace plat::net
