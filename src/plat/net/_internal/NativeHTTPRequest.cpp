#include "plat/net/_internal/NativeHTTPRequest.h"

#include "plat/_internal/backend/native/Curl.h"
#include "plat/_internal/backend/native/PosixFile.h"
#include "plat/app/Future.h"
#include "plat/app/Promise.h"
#include "plat/net/AbstractHTTPRequest.h"
#include "plat/system/ThreadPool.h"
#include "plat/utils/Bytes.h"
#include "plat/utils/_internal/AssetFolder.h"
#include "runtime/ClassBuilder.h"

namespace plat::net::_internal {

using namespace ::plat::_internal::backend::native;

using DynPromise = app::Promise<rt::Dynamic>;

rt::Ref<system::ThreadPool> NativeHTTPRequest::localThreadPool;

namespace {

// A URI that takes the URL road: an asset file of a library is read from disk whatever it holds.
bool isUrl(const AbstractHTTPRequest* parent, std::string_view uri) {
    return !(parent && parent->assetFile_) && AbstractHTTPRequest::isUrl_(uri);
}

// One local read, handed from the main thread to the worker and back in every message. The worker
// writes only `result`, `error` and the counts, and only before it sends the job; the instance and
// the promise are main-thread state that the worker merely carries.
struct LocalLoad : rt::Object {
    rt::Ref<NativeHTTPRequest> instance;
    rt::Ref<DynPromise> promise;
    rt::String uri;
    std::shared_ptr<const utils::_internal::AssetFile> file;  // an asset file, read beneath its folder
    bool asText = false;  // read into `text` rather than `result`
    int32_t bytesLoaded = 0;
    int32_t bytesTotal = 0;
    rt::Ref<utils::Bytes> result;
    rt::String text;
    rt::String error;
};

// Reads the job's file whole into the storage, as plat_file_read_all_into does: the path, or the asset
// file beneath its folder (its query cut off as the path's is); `outside` tells whether it led out.
std::optional<size_t> readInto(const LocalLoad& job, const std::string& path,
                               const std::function<std::uint8_t*(size_t)>& storage, bool& outside) {
    outside = false;
    if (!job.file) return native::plat_file_read_all_into(path, native::kFileReadLimit, storage);
    const std::string& relative = job.file->relative;
    return native::plat_file_read_beneath_into(job.file->folder, relative.substr(0, relative.find('?')),
                                               native::kFileReadLimit, storage, outside);
}

// The file's bytes read straight into a string (no zero fill, no copy), checked as UTF-8 on the
// worker; null, like Bytes::fromFile, for an empty or unreadable file.
rt::String readText(const LocalLoad& job, const std::string& path, int32_t& length, bool& outside) {
    bool read = false;
    rt::String text = rt::String::written([&](const std::function<char*(size_t)>& grow) -> size_t {
        std::optional<size_t> n = readInto(job, path, [&](size_t size) {
            return reinterpret_cast<std::uint8_t*>(grow(size));
        }, outside);
        read = n && *n > 0;
        length = read ? static_cast<int32_t>(*n) : 0;
        return n.value_or(0);
    });
    return read ? text : rt::String();
}

// The file's bytes; null, like Bytes::fromFile, for an empty or unreadable file.
rt::Ref<utils::Bytes> readBytes(const LocalLoad& job, const std::string& path, bool& outside) {
    std::vector<std::uint8_t> bytes;
    std::optional<size_t> n = readInto(job, path, [&](size_t size) {
        bytes.resize(size);
        return bytes.data();
    }, outside);
    if (!n || *n == 0) return nullptr;
    bytes.resize(*n);
    return rt::make<utils::Bytes>(static_cast<int32_t>(*n), rt::make<utils::BytesData>(std::move(bytes)));
}

// Clears the backend's load state when the settled promise is still the one it holds: a later load
// on the same request keeps its own.
void finish(const LocalLoad& job) {
    const rt::Ref<NativeHTTPRequest>& instance = job.instance;
    if (instance && instance->promise == job.promise) {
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
    if (isUrl(parent, uri.view())) return loadUrl_(p, uri, binary);
    return loadLocal_(p, uri, false);
}

rt::Ref<app::Future> NativeHTTPRequest::loadLocal_(const rt::Ref<app::Promise<rt::Dynamic>>& p, const rt::String& uri,
                                                   bool asText) {
    if (!localThreadPool) {
        localThreadPool = rt::make<system::ThreadPool>(0, 1);
        localThreadPool->doWork->add(&NativeHTTPRequest::localThreadPool_doWork);
        localThreadPool->onProgress->add(&NativeHTTPRequest::localThreadPool_onProgress);
        localThreadPool->onComplete->add(&NativeHTTPRequest::localThreadPool_onComplete);
        localThreadPool->onError->add(&NativeHTTPRequest::localThreadPool_onError);
    }
    // The promise travels with the work, so each load settles its own even when the request is
    // loaded again before the first read ends.
    auto job = rt::make<LocalLoad>();
    job->instance = rt::Ref<NativeHTTPRequest>(this);
    job->promise = p;
    job->uri = uri;
    if (parent) job->file = parent->assetFile_;
    job->asText = asText;
    rt::Ref<app::Future> future = p->future;
    localThreadPool->queue(rt::Dynamic(job));
    return future;
}

void NativeHTTPRequest::localThreadPool_doWork(rt::Dynamic state) {
    rt::Ref<system::ThreadPool> pool = localThreadPool;
    auto job = state.as<LocalLoad>();
    if (!job) return;
    std::string_view uri = job->uri.view();
    std::string path(uri.substr(0, uri.find('?')));
    // The result travels in the job; the instance is main-thread state.
    int32_t length = 0;
    bool outside = false;
    if (job->asText) job->text = readText(*job, path, length, outside);
    else if ((job->result = readBytes(*job, path, outside))) length = job->result->length;
    if (job->result || !job->text.isNull()) {
        job->bytesLoaded = job->bytesTotal = length;
        pool->sendProgress(state);
        pool->sendComplete(state);
    } else {
        job->error = outside ? utils::_internal::assetPathRefusal(job->file->written.view())
                             : rt::String("Cannot load file: " + path);
        pool->sendError(state);
    }
}

void NativeHTTPRequest::localThreadPool_onProgress(rt::Dynamic state) {
    auto job = state.as<LocalLoad>();
    if (!job || !job->promise) return;
    const rt::Ref<DynPromise>& p = job->promise;
    if (p->get_isComplete() || p->get_isError()) return;
    p->progress(job->bytesLoaded, job->bytesTotal);
}

void NativeHTTPRequest::localThreadPool_onComplete(rt::Dynamic state) {
    auto job = state.as<LocalLoad>();
    if (!job || !job->promise || job->promise->get_isError()) return;
    rt::Ref<DynPromise> p = job->promise;
    finish(*job);
    p->complete(job->asText ? rt::Dynamic(job->text) : rt::Dynamic(job->result));
}

void NativeHTTPRequest::localThreadPool_onError(rt::Dynamic state) {
    auto job = state.as<LocalLoad>();
    if (!job || !job->promise) return;
    rt::Ref<DynPromise> p = job->promise;
    finish(*job);
    p->error(rt::Dynamic(job->error));
}

rt::Ref<app::Future> NativeHTTPRequest::loadText(const rt::String& uri) {
    if (!uri.isNull() && !isUrl(parent, uri.view())) {
        // A local file is read as text on the worker, with the same events as a read of its bytes.
        auto p = rt::make<DynPromise>();
        promise = p;
        canceled = false;
        return loadLocal_(p, uri, true);
    }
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
    b.property("parent", &NativeHTTPRequest::parent, rt::listed);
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
