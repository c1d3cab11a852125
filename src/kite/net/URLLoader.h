#pragma once
// Performs a URL request through the platform request and reports its course as events on itself:
// "open", "progress", "httpStatus", then "complete" with the data, or "ioError" / "securityError".
// Addresses other than http and https are local files, read whole on a worker.
#include <optional>

#include "kite/events/EventDispatcher.h"
#include "kite/net/URLLoaderDataFormat.h"
#include "kite/net/URLRequest.h"
#include "plat/net/AbstractHTTPRequest.h"

namespace kite::net {

class URLLoader : public events::EventDispatcher {
public:
    explicit URLLoader(rt::Ref<URLRequest> request = nullptr);
    void constructed_() override;

    int32_t bytesLoaded = 0;
    int32_t bytesTotal = 0;
    rt::Dynamic data;
    std::optional<URLLoaderDataFormat> dataFormat = URLLoaderDataFormat::TEXT;
    rt::Ref<plat::net::AbstractHTTPRequest> httpRequest_;

    // "open" at once; a null request counts as one with a null url.
    void load(const rt::Ref<URLRequest>& request);
    void close();
    void prepareRequest_(const rt::Ref<plat::net::AbstractHTTPRequest>& httpRequest, const URLRequest& request);
    void dispatchStatus_();
    void httpRequest_onProgress(int32_t bytesLoaded, int32_t bytesTotal);
    void httpRequest_onError(const rt::Dynamic& error);

    static void registerClass();

private:
    rt::Ref<URLRequest> pending_;
};

}  // namespace kite::net
