#include "plat/net/_internal/NativeHTTPRequest.h"

#include "plat/_internal/backend/native/Curl.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/net/AbstractHTTPRequest.h"
#include "plat/system/ThreadPool.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::net::_internal {

using namespace ::plat::_internal::backend::native;

using DynPromise = app::Promise<rt::Dynamic>;

rt::Ref<system::ThreadPool> NativeHTTPRequest::localThreadPool;

namespace {

bool isUrl(std::string_view uri) {
    return uri.find("http://") != std::string_view::npos || uri.find("https://") != std::string_view::npos;
}

rt::Ref<rt::Anon> record(const rt::Dynamic& instance, const rt::Dynamic& promise) {
    auto r = rt::make<rt::Anon>();
    r->set("instance", instance).set("promise", promise);
    return r;
}

// Clears the backend's load state when the settled promise is still the one it holds: a later load
// on the same request keeps its own.
void finish(const rt::Dynamic& state, const rt::Ref<DynPromise>& promise) {
    auto instance = rt::Reflect::field(state, "instance").as<NativeHTTPRequest>();
    if (instance && instance->promise == promise) {
        instance->bytes = nullptr;
        instance->promise = nullptr;
    }
}

}  // namespace

NativeHTTPRequest::NativeHTTPRequest() = default;
NativeHTTPRequest::~NativeHTTPRequest() = default;

void NativeHTTPRequest::init(net::AbstractHTTPRequest* p) { parent = p; }

void NativeHTTPRequest::cancel() { canceled = true; }

rt::Ref<app::Future> NativeHTTPRequest::loadData(const rt::String& uri, bool binary) {
    if (uri.isNull()) return app::Future::withError(rt::String("The URI must not be null"));
    auto p = rt::make<DynPromise>();
    promise = p;
    canceled = false;
    if (isUrl(uri.view())) return loadUrl_(p, uri, binary);
    if (!localThreadPool) {
        localThreadPool = rt::make<system::ThreadPool>(0, 1);
        localThreadPool->doWork->add(&NativeHTTPRequest::localThreadPool_doWork);
        localThreadPool->onProgress->add(&NativeHTTPRequest::localThreadPool_onProgress);
        localThreadPool->onComplete->add(&NativeHTTPRequest::localThreadPool_onComplete);
        localThreadPool->onError->add(&NativeHTTPRequest::localThreadPool_onError);
    }
    // The promise travels with the work, so each load settles its own even when the request is
    // loaded again before the first read ends.
    auto work = record(rt::Dynamic(rt::Ref<NativeHTTPRequest>(this)), rt::Dynamic(p));
    work->set("uri", uri);
    rt::Ref<app::Future> future = p->future;
    localThreadPool->queue(rt::Dynamic(work));
    return future;
}

void NativeHTTPRequest::localThreadPool_doWork(rt::Dynamic state) {
    rt::Ref<system::ThreadPool> pool = localThreadPool;
    rt::Dynamic instance = rt::Reflect::field(state, "instance");
    rt::Dynamic promise = rt::Reflect::field(state, "promise");
    std::string_view uri = rt::Reflect::field(state, "uri").toString().view();
    std::string path(uri.substr(0, uri.find('?')));
    // The result travels in the completion record; the instance is main-thread state.
    rt::Ref<utils::Bytes> bytes = utils::Bytes::fromFile(rt::String(path));
    if (bytes) {
        auto progress = record(instance, promise);
        progress->set("bytesLoaded", bytes->length).set("bytesTotal", bytes->length);
        pool->sendProgress(rt::Dynamic(progress));
        auto done = record(instance, promise);
        done->set("result", rt::Dynamic(bytes));
        pool->sendComplete(rt::Dynamic(done));
    } else {
        auto error = record(instance, promise);
        error->set("error", rt::String("Cannot load file: " + path));
        pool->sendError(rt::Dynamic(error));
    }
}

void NativeHTTPRequest::localThreadPool_onProgress(rt::Dynamic state) {
    auto p = rt::Reflect::field(state, "promise").as<DynPromise>();
    if (!p || p->get_isComplete() || p->get_isError()) return;
    p->progress(rt::Reflect::field(state, "bytesLoaded").toInt(), rt::Reflect::field(state, "bytesTotal").toInt());
}

void NativeHTTPRequest::localThreadPool_onComplete(rt::Dynamic state) {
    auto p = rt::Reflect::field(state, "promise").as<DynPromise>();
    if (!p || p->get_isError()) return;
    finish(state, p);
    p->complete(rt::Reflect::field(state, "result"));
}

void NativeHTTPRequest::localThreadPool_onError(rt::Dynamic state) {
    auto p = rt::Reflect::field(state, "promise").as<DynPromise>();
    if (!p) return;
    finish(state, p);
    p->error(rt::Reflect::field(state, "error"));
}

rt::Ref<app::Future> NativeHTTPRequest::loadText(const rt::String& uri) {
    auto text = rt::make<app::Promise<rt::Dynamic>>();
    rt::Ref<app::Future> data = loadData(uri, false);
    data->onProgress([text](int32_t a, int32_t b) { text->progress(a, b); });
    data->onError([text](rt::Dynamic e) { text->error(e); });
    data->onComplete([text](rt::Dynamic v) {
        auto bytes = v.as<utils::Bytes>();
        text->complete(bytes ? rt::Dynamic(bytes->getString(0, bytes->length)) : rt::Dynamic());
    });
    return text->future;
}

void NativeHTTPRequest::registerClass() {
    rt::ClassBuilder<NativeHTTPRequest> b("plat._internal.backend.native.NativeHTTPRequest");
    b.constructor<>()
        .field("promise", &NativeHTTPRequest::promise)
        .field("bytes", &NativeHTTPRequest::bytes)
        .field("bytesLoaded", &NativeHTTPRequest::bytesLoaded)
        .field("bytesTotal", &NativeHTTPRequest::bytesTotal)
        .field("canceled", &NativeHTTPRequest::canceled)
        .method("loadData", &NativeHTTPRequest::loadData)
        .method("loadText", &NativeHTTPRequest::loadText)
        .method("cancel", &NativeHTTPRequest::cancel);
    b.info().properties.push_back(rt::PropertyInfo{
        rt::String("parent"),
        [](rt::Object& o) {
            return rt::Dynamic(rt::Ref<net::AbstractHTTPRequest>(static_cast<NativeHTTPRequest&>(o).parent));
        },
        {}, true});
    b.staticMethod("localThreadPool_doWork", &NativeHTTPRequest::localThreadPool_doWork)
        .staticMethod("localThreadPool_onProgress", &NativeHTTPRequest::localThreadPool_onProgress)
        .staticMethod("localThreadPool_onComplete", &NativeHTTPRequest::localThreadPool_onComplete)
        .staticMethod("localThreadPool_onError", &NativeHTTPRequest::localThreadPool_onError)
        .staticMethod("multiThreadPool_doWork", &NativeHTTPRequest::multiThreadPool_doWork)
        .staticMethod("multiThreadPool_onProgress", &NativeHTTPRequest::multiThreadPool_onProgress)
        .staticMethod("multiThreadPool_onComplete", &NativeHTTPRequest::multiThreadPool_onComplete)
        .staticMethod("multiProgressTimer_onRun", &NativeHTTPRequest::multiProgressTimer_onRun);
    rt::Registry::addResetHook([] {
        localThreadPool = nullptr;
        resetUrlRoad_();
    });
}

}  // namespace plat::net::_internal
