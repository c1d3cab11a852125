/*
 * Turns the backend's raw results into what each typed request promises. A load stores the URI it
 * is given, starts the backend and passes that future through a relay, which converts the value,
 * keeps it on the request and settles a second promise for the caller. Registration at the end
 * makes the classes available by name.
 */
#include "plat/net/HTTPRequest.h"

#include "plat/net/_internal/NativeHTTPRequest.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/net/HTTPRequestHeader.h"
#include "plat/utils/Bytes.h"
#include "runtime/ClassBuilder.h"

namespace plat::net {

namespace {

// Settles a new promise from the backend's future, passing the value through `convert` and keeping
// it in `responseData` first.
template <class Convert>
rt::Ref<app::Future> relay(AbstractHTTPRequest& request, const rt::Ref<app::Future>& source, Convert convert) {
    auto promise = rt::make<app::Promise<rt::Dynamic>>();
    // The completion listener holds this reference, so the request stays alive while the load is
    // pending even if the caller drops it.
    rt::Ref<AbstractHTTPRequest> self(&request);
    source->onProgress([promise](int32_t a, int32_t b) { promise->progress(a, b); });
    source->onError([promise](rt::Dynamic e) { promise->error(e); });
    source->onComplete([promise, self, convert](rt::Dynamic v) {
        // A conversion that throws (bytes that do not decode, memory) fails this load, not the update loop.
        try {
            // Only a successful conversion writes here, so after a failed load the field still
            // holds what it held before.
            self->responseData = convert(*self, v);
        } catch (...) {
            promise->error(app::caughtValue_());
            return;
        }
        promise->complete(self->responseData);
    });
    return promise->future;
}

}  // namespace

rt::Ref<app::Future> HTTPRequest_Bytes::load(const rt::String& u) {
    // A null argument reuses the stored URI; any other value, even an empty string, replaces it
    // for later loads too.
    if (!u.isNull()) uri = u;
    return relay(*this, backend_->loadData(uri, true), [](AbstractHTTPRequest& r, const rt::Dynamic& v) {
        // The cast holds because this lambda is only given the request whose load made it; the
        // virtual call then picks the subclass's conversion.
        return static_cast<HTTPRequest_Bytes&>(r).fromBytes(v.as<utils::Bytes>());
    });
}

rt::Dynamic HTTPRequest_Bytes::fromBytes(const rt::Ref<utils::Bytes>& bytes) { return rt::Dynamic(bytes); }

rt::Dynamic HTTPRequest_plat_utils_Bytes::fromBytes(const rt::Ref<utils::Bytes>& bytes) {
    return rt::Dynamic(utils::Bytes::fromBytes(bytes));
}

rt::Ref<app::Future> HTTPRequest_String::load(const rt::String& u) {
    if (!u.isNull()) uri = u;
    // The backend has already decoded the text, so the value passes unchanged.
    return relay(*this, backend_->loadText(uri), [](AbstractHTTPRequest&, const rt::Dynamic& v) { return v; });
}

namespace {

template <class T, class Base>
void registerRequest(std::string_view name) {
    rt::ClassBuilder<T, Base> b(name);
    b.template constructor<rt::String>();
    // `load` needs no entry here: the base registers it, and a call through that member pointer
    // reaches the override.
    if constexpr (std::is_base_of_v<HTTPRequest_Bytes, T>) b.method("fromBytes", &T::fromBytes);
}

}  // namespace

void HTTPRequest_Bytes::registerClass() {
    registerRequest<HTTPRequest_Bytes, AbstractHTTPRequest>("plat.net._HTTPRequest_Bytes");
}

void registerRequestClasses() {
    HTTPRequestHeader::registerClass();
    plat::net::_internal::NativeHTTPRequest::registerClass();
    AbstractHTTPRequest::registerClass();
    registerRequest<HTTPRequest, AbstractHTTPRequest>("plat.net.HTTPRequest");
    registerRequest<HTTPRequest_String, AbstractHTTPRequest>("plat.net._HTTPRequest_String");
    HTTPRequest_Bytes::registerClass();
    registerRequest<HTTPRequest_plat_utils_Bytes, HTTPRequest_Bytes>("plat.net._HTTPRequest_plat_utils_Bytes");
}

}  // namespace plat::net
