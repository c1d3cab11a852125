#pragma once
// A request for a URL: the address and the data to send with it (a plain object with named fields
// becomes a query). The network package adds the rest of the request; these are what the library
// functions read.
#include "runtime/Dynamic.h"

namespace kite::net {

class URLRequest : public rt::Object {
public:
    explicit URLRequest(rt::String url = {}) : url(std::move(url)) {}

    rt::String url;
    rt::Dynamic data;

    static void registerClass();
};

}  // namespace kite::net
