// The URL road of NativeHTTPRequest: a request's settings become a libcurl transfer, every transfer of
// the process runs in one multi handle driven by the one worker of `multiThreadPool`, and each ended
// transfer settles its own promise on the main thread when the pool delivers its message.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "plat/_internal/backend/native/Curl.h"
#include "plat/net/_internal/NativeHTTPRequest.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/app/Timer.h"
#include "plat/net/AbstractHTTPRequest.h"
#include "plat/net/HTTPRequestHeader.h"
#include "plat/net/_internal/UrlEncode.h"
#include "plat/system/ThreadPool.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/BytesData.h"
#include "runtime/Anon.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace plat::net::_internal {

using namespace ::plat::_internal::backend::native;

using DynPromise = app::Promise<rt::Dynamic>;

rt::Ref<system::ThreadPool> NativeHTTPRequest::multiThreadPool;
bool NativeHTTPRequest::multiThreadPoolRunning = false;
rt::Ref<app::Timer> NativeHTTPRequest::multiProgressTimer;

namespace {

// One running transfer, from its start until the main thread handles its end, in start order. The
// promise and the header list are the ones of this transfer, whatever later loads do to the backend.
struct ActiveTransfer {
    rt::Ref<NativeHTTPRequest> instance;
    rt::Ref<CurlTransfer> curl;
    rt::Ref<DynPromise> promise;
    rt::Ref<rt::Array> responseHeaders;
    int32_t reportedLoaded = 0;
    int32_t reportedTotal = 0;
};
std::vector<ActiveTransfer> activeInstances;

// The cookies known after the last transfer that managed them: replaced on the worker, read on the
// main thread when a transfer starts.
std::mutex cookieMutex;
std::vector<std::string> cookieList;

constexpr const char* kDefaultUserAgent = "libcurl-agent/1.0";

std::string formQuery(const rt::Ref<rt::Anon>& form) {
    std::string query;
    if (!form) return query;
    for (const rt::Anon::Field& f : form->fields()) {
        if (!query.empty()) query += '&';
        query += plat::net::_internal::urlEncode(f.name.view());
        query += '=';
        query += plat::net::_internal::urlEncode(f.value.toString().view());
    }
    return query;
}

std::string text(const rt::Dynamic& v) { return std::string(v.toString().view()); }

// "Expect: " first, then the request's headers, a "Content-Type" one becoming the content type.
std::vector<std::string> headerLines(const net::AbstractHTTPRequest& r, bool hasData, bool hasQuery) {
    std::vector<std::string> lines{"Expect: "};
    rt::String contentType;
    const int32_t n = r.headers ? r.headers->length() : 0;
    for (int32_t i = 0; i < n; ++i) {
        rt::Dynamic h = r.headers->get(i);
        std::string name = text(rt::Reflect::field(h, "name"));
        if (name == "Content-Type") contentType = rt::Reflect::field(h, "value").toString();
        else lines.push_back(name + ": " + text(rt::Reflect::field(h, "value")));
    }
    if (!r.contentType.isNull()) contentType = r.contentType;
    if (contentType.isNull()) {
        if (hasData) contentType = rt::String("application/octet-stream");
        else if (hasQuery) contentType = rt::String("application/x-www-form-urlencoded");
    }
    if (!contentType.isNull()) lines.push_back("Content-Type: " + std::string(contentType.view()));
    return lines;
}

CurlOptions optionsOf(net::AbstractHTTPRequest& r, const rt::String& uri, bool binary) {
    CurlOptions o;
    o.url = std::string(uri.view());
    // A null method is libcurl's default one.
    o.method = std::string(r.method.isNull() ? "GET" : r.method.view());
    std::string query;
    if (r.data) {
        auto span = r.data->span();
        o.body.emplace(span.begin(), span.end());
    } else {
        query = formQuery(r.formData);
    }
    if (!query.empty()) {
        if (o.method == "GET") {
            o.url += (o.url.find('?') == std::string::npos ? '?' : '&') + query;
            query.clear();
        } else {
            o.body.emplace(query.begin(), query.end());
        }
    }
    o.followRedirects = r.followRedirects;
    o.headerLines = headerLines(r, r.data != nullptr, !query.empty());
    o.collectHeaders = r.enableResponseHeaders;
    if (r.enableResponseHeaders) r.responseHeaders = rt::make<rt::Array>();
    o.manageCookies = r.manageCookies;
    if (o.manageCookies) {
        std::lock_guard<std::mutex> lock(cookieMutex);
        o.cookies = cookieList;
    }
    o.userAgent = r.userAgent.isNull() ? kDefaultUserAgent : std::string(r.userAgent.view());
    o.binary = binary;
    o.timeoutMs = r.timeout;
    return o;
}

// One ended transfer, handed from the driving worker to the main thread.
struct TransferEnd : rt::Object {
    rt::Ref<CurlTransfer> curl;
    int32_t result = 0;  // libcurl's result code
    int32_t status = 0;  // the HTTP response code, 0 when none
};

rt::Ref<TransferEnd> endRecord(const CurlFinished& f) {
    auto r = rt::make<TransferEnd>();
    r->curl = f.transfer;
    r->result = f.result;
    r->status = f.status;
    return r;
}

}  // namespace

int NativeHTTPRequest::initRequest(const rt::String& uri, bool binary) {
    bytes = utils::Bytes::alloc(0);
    bytesLoaded = bytesTotal = 0;
    curl = nullptr;
    // A backend made on its own reads the settings of a new request.
    rt::Ref<net::AbstractHTTPRequest> defaults = parent ? nullptr : rt::make<net::AbstractHTTPRequest>();
    int error = 0;
    curl = plat_curl_transfer_create(optionsOf(parent ? *parent : *defaults, uri, binary), error);
    return curl ? 0 : error;
}

rt::Ref<utils::Bytes> NativeHTTPRequest::buildBuffer(CurlTransfer& transfer) {
    auto data = rt::make<utils::BytesData>(std::move(transfer.body));
    transfer.body = {};
    bytes = utils::Bytes::ofData(data);
    return bytes;
}

rt::Ref<app::Future> NativeHTTPRequest::loadUrl_(const rt::Ref<DynPromise>& p, const rt::String& uri, bool binary) {
    plat_curl_global_init();
    if (int error = initRequest(uri, binary)) {
        // No transfer to wait for: the load fails now rather than never.
        bytes = nullptr;
        promise = nullptr;
        p->error(rt::String(plat_curl_error_text(error)));
        return p->future;
    }
    if (curl) {
        activeInstances.push_back({rt::Ref<NativeHTTPRequest>(this), curl, p,
                                   parent && parent->enableResponseHeaders ? parent->responseHeaders : nullptr});
        plat_curl_multi_queue(curl);
    }
    if (!multiThreadPool) {
        multiThreadPool = rt::make<system::ThreadPool>(0, 1);
        multiThreadPool->doWork->add(&NativeHTTPRequest::multiThreadPool_doWork);
        multiThreadPool->onProgress->add(&NativeHTTPRequest::multiThreadPool_onProgress);
        multiThreadPool->onComplete->add(&NativeHTTPRequest::multiThreadPool_onComplete);
    }
    rt::Ref<app::Future> future = p->future;
    // The timer comes first: a pool without a window runs the whole drive inside queue(), and its
    // completion then finds the timer to stop.
    if (!multiProgressTimer) {
        multiProgressTimer = rt::make<app::Timer>(8.0);
        multiProgressTimer->run = [] { multiProgressTimer_onRun(); };
        multiProgressTimer_onRun();
    }
    if (!multiThreadPoolRunning) {
        multiThreadPoolRunning = true;
        multiThreadPool->queue(rt::Dynamic(multiThreadPool));
    }
    return future;
}

void NativeHTTPRequest::multiThreadPool_doWork(rt::Dynamic state) {
    // The pool comes with the work: the static may be reset while this drive runs.
    auto pool = state.as<system::ThreadPool>();
    if (!pool) return;
    plat_curl_multi_run([&pool](CurlFinished f) {
        if (f.cookies) {
            std::lock_guard<std::mutex> lock(cookieMutex);
            cookieList = std::move(*f.cookies);
        }
        pool->sendProgress(rt::Dynamic(endRecord(f)));
    });
    pool->sendComplete(rt::Dynamic());
}

void NativeHTTPRequest::multiThreadPool_onProgress(rt::Dynamic state) {
    auto end = state.as<TransferEnd>();
    rt::Ref<CurlTransfer> transfer = end ? end->curl : nullptr;
    auto it = std::find_if(activeInstances.begin(), activeInstances.end(),
                           [&](const ActiveTransfer& a) { return a.curl == transfer; });
    if (!transfer || it == activeInstances.end()) return;
    ActiveTransfer active = std::move(*it);
    activeInstances.erase(it);
    NativeHTTPRequest& instance = *active.instance;

    const int32_t result = end->result;
    const int32_t status = end->status;
    if (instance.parent) instance.parent->responseStatus = status;
    if (active.responseHeaders) {
        for (auto& [name, value] : transfer->headers)
            active.responseHeaders->push(rt::Dynamic(rt::make<net::HTTPRequestHeader>(rt::String(name), rt::String(value))));
        transfer->headers.clear();
    }
    const rt::Ref<DynPromise>& p = active.promise;
    if (result != 0) {
        p->error(rt::String(plat_curl_error_text(result)));
    } else if ((status >= 200 && status < 400) || status == 0) {
        rt::Ref<utils::Bytes> body = instance.buildBuffer(*transfer);
        if (!p->get_isError()) p->complete(rt::Dynamic(body));
    } else {
        // The answer's own body says what went wrong; an empty one leaves the status.
        rt::Ref<utils::Bytes> body = instance.buildBuffer(*transfer);
        p->error(body->length > 0 ? body->toString() : rt::String("Status " + std::to_string(status)));
    }
    if (instance.promise == p) {
        instance.bytes = nullptr;
        instance.promise = nullptr;
        instance.curl = nullptr;
    }
}

void NativeHTTPRequest::transferEnded_(const rt::Ref<CurlTransfer>& transfer, int32_t result, int32_t status) {
    CurlFinished finished;
    finished.transfer = transfer;
    finished.result = result;
    finished.status = status;
    multiThreadPool_onProgress(rt::Dynamic(endRecord(finished)));
}

void NativeHTTPRequest::multiThreadPool_onComplete(rt::Dynamic) {
    if (plat_curl_multi_has_waiting() && multiThreadPool) {
        multiThreadPool->queue(rt::Dynamic(multiThreadPool));
        return;
    }
    if (multiProgressTimer) multiProgressTimer->stop();
    multiProgressTimer = nullptr;
    multiThreadPoolRunning = false;
}

void NativeHTTPRequest::multiProgressTimer_onRun() {
    for (size_t i = 0; i < activeInstances.size(); ++i) {
        ActiveTransfer& a = activeInstances[i];
        const int32_t loaded = a.curl->loaded.load(std::memory_order_relaxed);
        const int32_t total = a.curl->total.load(std::memory_order_relaxed);
        if (loaded == a.reportedLoaded && total == a.reportedTotal) continue;
        a.reportedLoaded = a.instance->bytesLoaded = loaded;
        a.reportedTotal = a.instance->bytesTotal = total;
        rt::Ref<DynPromise> p = a.promise;
        p->progress(loaded, total);  // a listener may start another load: `a` is not touched after this
    }
}

void NativeHTTPRequest::resetUrlRoad_() {
    // Transfers under way are dropped unsettled; the multi handle and libcurl stay for the process.
    plat_curl_multi_abandon();
    if (multiProgressTimer) multiProgressTimer->stop();
    multiProgressTimer = nullptr;
    multiThreadPool = nullptr;
    multiThreadPoolRunning = false;
    activeInstances.clear();
    std::lock_guard<std::mutex> lock(cookieMutex);
    cookieList.clear();
}

}  // namespace plat::net::_internal
