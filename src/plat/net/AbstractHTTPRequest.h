#pragma once
// The base of every request: a URI, the settings of a transfer and the backend that performs it.
// `load` of the typed subclasses (HTTPRequest.h) returns a future of their result type.
#include <cstdint>
#include <memory>
#include <string_view>

#include "runtime/Array.h"
#include "runtime/Anon.h"
#include "runtime/Dynamic.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
}
namespace plat::utils {
class Bytes;
}
namespace plat::utils::_internal {
struct AssetFile;
}
namespace plat::net::_internal {
class NativeHTTPRequest;
}

namespace plat::net {

class AbstractHTTPRequest : public rt::Object {
public:
    explicit AbstractHTTPRequest(rt::String uri = rt::String());
    ~AbstractHTTPRequest() override;

    rt::String contentType{"application/x-www-form-urlencoded"};
    rt::Ref<utils::Bytes> data;
    bool enableResponseHeaders = false;
    bool followRedirects = true;
    rt::Ref<rt::Anon> formData;
    rt::Ref<rt::Array> headers;  // of HTTPRequestHeader
    rt::String method{"GET"};
    rt::Dynamic responseData;
    rt::Ref<rt::Array> responseHeaders;
    int32_t responseStatus = 0;
    int32_t timeout = 30000;
    rt::String uri;
    rt::String userAgent;
    bool withCredentials = false;
    bool manageCookies = true;
    rt::Ref<plat::net::_internal::NativeHTTPRequest> backend_;
    // Set by asset libraries, never by name: the file of the library that the load reads, beneath the
    // library's folder. Its path is read from disk even when it reads like an address, and a path that
    // leads out of the folder fails with the refusal that names it, with nothing read.
    std::shared_ptr<const utils::_internal::AssetFile> assetFile_;

    // Whether the request layer fetches `uri` over the network: it holds "http://" or "https://"
    // anywhere. Any other URI is a local path.
    static bool isUrl_(std::string_view uri);

    // Null here: only the typed requests load.
    virtual rt::Ref<app::Future> load(const rt::String& uri = rt::String());
    void cancel();

    static void registerClass();
};

}  // namespace plat::net
