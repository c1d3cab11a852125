/*
 * Sets up the state that requests share and ties each one to a backend of its own. The constructor
 * makes empty form data and headers and hands the backend a pointer to the request, through which
 * a load reads the settings as they stand when it starts. Registration exposes the settings, the
 * results and the backend by name.
 */
#include "plat/net/AbstractHTTPRequest.h"

#include "plat/net/_internal/NativeHTTPRequest.h"
#include "plat/app/Future.h"
#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"

namespace plat::net {

using plat::net::_internal::NativeHTTPRequest;

AbstractHTTPRequest::AbstractHTTPRequest(rt::String u)
    : formData(rt::make<rt::Anon>()), headers(rt::make<rt::Array>()), uri(std::move(u)),
      backend_(rt::make<NativeHTTPRequest>()) {
    backend_->init(this);
}

// The backend keeps a plain pointer back to its request.
AbstractHTTPRequest::~AbstractHTTPRequest() {
    // Work under way holds its own reference to the backend, which can therefore outlive the
    // request; the null makes a late transfer end skip writing the status.
    if (backend_) backend_->parent = nullptr;
}

rt::Ref<app::Future> AbstractHTTPRequest::load(const rt::String&) { return nullptr; }

void AbstractHTTPRequest::cancel() { backend_->cancel(); }

bool AbstractHTTPRequest::isUrl_(std::string_view uri) {
    return uri.find("http://") != std::string_view::npos || uri.find("https://") != std::string_view::npos;
}

namespace {
// The C++ type behind the registered interface name.
struct IHTTPRequest_ : rt::Object {};
}  // namespace

void AbstractHTTPRequest::registerClass() {
    rt::ClassBuilder<IHTTPRequest_>("plat.net._IHTTPRequest").interface();
    using R = AbstractHTTPRequest;
    rt::ClassBuilder<R> b("plat.net._HTTPRequest.AbstractHTTPRequest");
    b.constructor<rt::String>()
        .field("contentType", &R::contentType)
        .field("data", &R::data)
        .field("enableResponseHeaders", &R::enableResponseHeaders)
        .field("followRedirects", &R::followRedirects)
        .field("formData", &R::formData)
        .field("headers", &R::headers)
        .field("method", &R::method)
        .field("responseData", &R::responseData)
        .field("responseHeaders", &R::responseHeaders)
        .field("responseStatus", &R::responseStatus)
        .field("timeout", &R::timeout)
        .field("uri", &R::uri)
        .field("userAgent", &R::userAgent)
        .field("withCredentials", &R::withCredentials)
        .field("manageCookies", &R::manageCookies)
        .field("__backend", &R::backend_)
        .method("cancel", &R::cancel)
        .method("load", &R::load);
}

}  // namespace plat::net
