#pragma once
// The request classes over the base: the plain one reachable by name, the byte request whose result
// passes through a virtual `fromBytes`, its platform-bytes variant, and the text request.
// C++ names drop the leading underscore of the dotted ones ("plat.net._HTTPRequest_Bytes").
#include "plat/net/AbstractHTTPRequest.h"

namespace plat::net {

class HTTPRequest : public AbstractHTTPRequest {
public:
    using AbstractHTTPRequest::AbstractHTTPRequest;
};

// Loads bytes through the backend; the result is what fromBytes makes of them.
class HTTPRequest_Bytes : public AbstractHTTPRequest {
public:
    using AbstractHTTPRequest::AbstractHTTPRequest;
    rt::Ref<app::Future> load(const rt::String& uri = rt::String()) override;
    virtual rt::Dynamic fromBytes(const rt::Ref<utils::Bytes>& bytes);
    static void registerClass();
};

class HTTPRequest_plat_utils_Bytes : public HTTPRequest_Bytes {
public:
    using HTTPRequest_Bytes::HTTPRequest_Bytes;
    rt::Dynamic fromBytes(const rt::Ref<utils::Bytes>& bytes) override;
};

class HTTPRequest_String : public AbstractHTTPRequest {
public:
    using AbstractHTTPRequest::AbstractHTTPRequest;
    rt::Ref<app::Future> load(const rt::String& uri = rt::String()) override;
};

// Registers the request classes, the header record and the backend.
void registerRequestClasses();

}  // namespace plat::net
