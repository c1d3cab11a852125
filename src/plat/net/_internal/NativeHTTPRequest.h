#pragma once
// The backend behind every request object: turns a URI into a future of bytes or text. A URI holding
// "http://" or "https://" is a URL transfer, run with every other one in one libcurl multi handle on
// the one worker of its pool (NativeHTTPRequestUrl.cpp); anything else is a local path, read whole on
// the one worker of another pool. Both pools settle futures on the main thread during an update.
#include <cstdint>

#include "runtime/Dynamic.h"
#include "runtime/String.h"

namespace plat::app {
class Future;
template <class T>
class Promise;
class Timer;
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
class CurlTransfer;
}

namespace plat::net::_internal {

namespace native = ::plat::_internal::backend::native;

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

    // URL road: the transfer started last, until it ends. Every transfer has its own easy handle and
    // body, so a second load on one request never touches the first one's.
    rt::Ref<native::CurlTransfer> curl;
    // Makes `curl` from the request's settings; 0, or libcurl's code when no transfer could be made.
    int initRequest(const rt::String& uri, bool binary);
    // The transfer's body taken out into `bytes`, which it returns.
    rt::Ref<utils::Bytes> buildBuffer(native::CurlTransfer& transfer);

    static rt::Ref<system::ThreadPool> multiThreadPool;
    static bool multiThreadPoolRunning;
    static rt::Ref<app::Timer> multiProgressTimer;
    // Worker: drives the multi handle until no transfer runs (the state is the pool to report to).
    static void multiThreadPool_doWork(rt::Dynamic state);
    // Main thread: one transfer has ended; then the drive has ended.
    static void multiThreadPool_onProgress(rt::Dynamic state);
    static void multiThreadPool_onComplete(rt::Dynamic state);
    // Main thread: the end of a transfer, as the drive reports it (libcurl's result code, the response
    // status), for a transfer whose body and headers are filled. The fuzz target of response bodies
    // hands it transfers it filled itself, with no drive and no network.
    static void transferEnded_(const rt::Ref<native::CurlTransfer>& transfer, int32_t result, int32_t status);
    // Every 8 ms while transfers run: their new counts become progress on their promises.
    static void multiProgressTimer_onRun();

    static rt::Ref<system::ThreadPool> localThreadPool;
    static void localThreadPool_doWork(rt::Dynamic state);
    static void localThreadPool_onProgress(rt::Dynamic state);
    static void localThreadPool_onComplete(rt::Dynamic state);
    static void localThreadPool_onError(rt::Dynamic state);

    static void registerClass();

private:
    rt::Ref<app::Future> loadUrl_(const rt::Ref<app::Promise<rt::Dynamic>>& promise, const rt::String& uri, bool binary);
    // A local path read whole on the local pool's worker, as bytes or as text.
    rt::Ref<app::Future> loadLocal_(const rt::Ref<app::Promise<rt::Dynamic>>& promise, const rt::String& uri, bool asText);
    // The URL road's statics join the registry's reset point.
    static void resetUrlRoad_();
};

}  // namespace plat::net::_internal
