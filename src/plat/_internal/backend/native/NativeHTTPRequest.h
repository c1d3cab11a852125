#pragma once
// The backend behind every request object: turns a URI into a future of bytes or text. A URI holding
// "http://" or "https://" is a URL transfer; anything else is a local path, read whole on the one
// worker of a shared pool, whose results settle the future on the main thread during an update.
#include <cstdint>

#include "runtime/Dynamic.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
template <class T>
class Promise;
}  // namespace plat::app
namespace plat::system {
class ThreadPool;
}
namespace plat::utils {
class Bytes;
}
namespace plat::net {
class AbstractHTTPRequest;
}

namespace plat::_internal::backend::native {

class NativeHTTPRequest : public rt::Object {
public:
    NativeHTTPRequest();
    ~NativeHTTPRequest() override;
    // The request that owns this backend (it outlives it): read for transfer settings, written with
    // the response status and headers.
    net::AbstractHTTPRequest* parent = nullptr;
    // The promise of the load started last; null when idle.
    rt::Ref<app::Promise<rt::Dynamic>> promise;
    rt::Ref<utils::Bytes> bytes;
    int32_t bytesLoaded = 0;
    int32_t bytesTotal = 0;
    bool canceled = false;

    void init(net::AbstractHTTPRequest* parent);
    // A future of Bytes; `binary` matters on the URL road only.
    rt::Ref<app::Future> loadData(const rt::String& uri, bool binary = true);
    // A future of the bytes decoded as UTF-8 text.
    rt::Ref<app::Future> loadText(const rt::String& uri);
    // Only sets `canceled`: a load under way still settles its promise.
    void cancel();

    static rt::Ref<system::ThreadPool> localThreadPool;
    static void localThreadPool_doWork(rt::Dynamic state);
    static void localThreadPool_onProgress(rt::Dynamic state);
    static void localThreadPool_onComplete(rt::Dynamic state);
    static void localThreadPool_onError(rt::Dynamic state);

    static void registerClass();
};

}  // namespace plat::_internal::backend::native
