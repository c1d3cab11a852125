#include "plat/_internal/backend/native/Curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "runtime/Number.h"

namespace plat::_internal::backend::native {
namespace {

std::atomic<std::size_t> bodyLimit{static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())};

// Only these travel, on the first request and on every redirect: a "file://" or "ftp://" address that
// merely contains "http://" is refused, and so is a server that redirects elsewhere.
constexpr const char* kProtocols = "http,https";

std::int32_t toInt32(curl_off_t v) { return rt::num::truncToInt32(static_cast<double>(v)); }

void raiseTo(std::atomic<std::int32_t>& slot, std::int32_t v) {
    if (v > slot.load(std::memory_order_relaxed)) slot.store(v, std::memory_order_relaxed);
}

// Transfer callbacks, on the driving thread.

size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    const size_t n = size * count;
    // Anything but n ends the transfer with libcurl's write error.
    if (n > bodyLimit.load() - std::min(t->body.size(), bodyLimit.load())) return 0;
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    const size_t n = size * count;
    std::string name, value;
    if (plat_curl_parse_header_line(std::string_view(data, n), name, value))
        t->headers.emplace_back(std::move(name), std::move(value));
    return n;
}

int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
    auto* t = static_cast<CurlTransfer*>(user);
    raiseTo(t->loaded, toInt32(upNow));
    raiseTo(t->loaded, toInt32(downNow));
    raiseTo(t->total, toInt32(upTotal));
    raiseTo(t->total, toInt32(downTotal));
    return 0;
}

// The request body comes from the transfer's own copy; a redirect that resends it seeks back.
size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    const size_t n = std::min(size * count, t->upload.size() - t->uploadPos);
    if (n > 0) std::memcpy(buffer, t->upload.data() + t->uploadPos, n);
    t->uploadPos += n;
    return n;
}

int onSeek(void* user, curl_off_t offset, int origin) {
    auto* t = static_cast<CurlTransfer*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > t->upload.size())
        return CURL_SEEKFUNC_CANTSEEK;
    t->uploadPos = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// Sets options in order and keeps the first failure.
struct Setter {
    CURL* easy;
    CURLcode failed = CURLE_OK;
    template <class V>
    Setter& operator()(CURLoption option, V value) {
        CURLcode rc = curl_easy_setopt(easy, option, value);
        if (failed == CURLE_OK) failed = rc;
        return *this;
    }
};

// The method's own road; the body, when there is one, is read through onRead.
void setMethod(Setter& set, const CurlOptions& o, curl_off_t size) {
    if (o.method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else if (o.method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if (o.method == "POST") {
        set(CURLOPT_POST, 1L);
        if (o.body) set(CURLOPT_INFILESIZE_LARGE, size)(CURLOPT_POSTFIELDSIZE_LARGE, size);
        else set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    } else if (o.method == "PUT") {
        set(CURLOPT_UPLOAD, 1L);
        if (o.body) set(CURLOPT_INFILESIZE_LARGE, size);
    } else {
        set(CURLOPT_CUSTOMREQUEST, o.method.c_str());
        // libcurl sends a request body only for a post or an upload: a body goes as a post under the
        // custom method's name, where it would otherwise be dropped while the load still succeeded.
        if (o.body) set(CURLOPT_POST, 1L)(CURLOPT_INFILESIZE_LARGE, size)(CURLOPT_POSTFIELDSIZE_LARGE, size);
    }
}

// The multi handle and the queue that feeds it, for the life of the process (worker threads may still
// use them while it exits, so they are never destroyed).
struct Multi {
    std::once_flag once;
    CURLM* handle = nullptr;
    std::mutex queueMutex;
    std::deque<rt::Ref<CurlTransfer>> queue;
    // Moved on by plat_curl_multi_abandon; a drive that sees it move drops its transfers.
    std::uint64_t generation = 0;
    // Set when the process exits: no drive runs after it.
    bool closed = false;
    std::mutex driveMutex;
    // The thread inside plat_curl_multi_run, if any.
    std::atomic<std::thread::id> driver{};
};

Multi& multi() {
    static Multi* m = new Multi;
    return *m;
}

// The transfers inside the multi handle, which knows them only by bare pointers: whatever way the drive
// ends, they leave the handle before they can be freed.
struct Running {
    CURLM* handle;
    std::vector<rt::Ref<CurlTransfer>> items;
    ~Running() {
        for (auto& t : items) {
            curl_multi_remove_handle(handle, t->easy.get());
            t->easy.reset();
        }
    }
    rt::Ref<CurlTransfer> take(CURL* easy) {
        auto it = std::find_if(items.begin(), items.end(), [easy](const auto& t) { return t->easy.get() == easy; });
        if (it == items.end()) return nullptr;
        rt::Ref<CurlTransfer> t = std::move(*it);
        items.erase(it);
        return t;
    }
};

std::vector<std::string> cookieLines(CURL* easy) {
    std::vector<std::string> lines;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return lines;
    for (curl_slist* i = list; i; i = i->next) lines.emplace_back(i->data);
    curl_slist_free_all(list);
    return lines;
}

// Reports one ended transfer; its easy handle leaves the multi handle and is freed first.
void reportEnded(CURLM* handle, Running& running, const CURLMsg& m, const std::function<void(CurlFinished)>& finished) {
    if (m.msg != CURLMSG_DONE) return;
    CURL* easy = m.easy_handle;
    CurlFinished f;
    f.result = static_cast<int>(m.data.result);
    f.transfer = running.take(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    f.status = static_cast<std::int32_t>(status);
    if (f.transfer && f.transfer->manageCookies) f.cookies = cookieLines(easy);
    curl_multi_remove_handle(handle, easy);
    if (!f.transfer) return;
    f.transfer->easy.reset();
    finished(std::move(f));
}

}  // namespace

void CurlEasyRelease::operator()(void* easy) const noexcept { curl_easy_cleanup(easy); }
void CurlSlistRelease::operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }

CurlTransfer::~CurlTransfer() = default;

namespace {

// At exit the drive is stopped and waited for: its transfers leave the multi handle before the TLS
// library's own exit handler (registered earlier, so run later) and the statics the drive reports into
// are torn down under it.
void stopAtExit() {
    Multi& m = multi();
    std::deque<rt::Ref<CurlTransfer>> dropped;
    {
        std::lock_guard<std::mutex> lock(m.queueMutex);
        m.closed = true;
        ++m.generation;
        dropped.swap(m.queue);
    }
    curl_multi_wakeup(m.handle);
    // exit() called from inside a drive (a listener on a pool without workers) has nothing to wait for.
    if (m.driver.load() == std::this_thread::get_id()) return;
    std::lock_guard<std::mutex> wait(m.driveMutex);
}

}  // namespace

void plat_curl_global_init() {
    Multi& m = multi();
    std::call_once(m.once, [&m] {
        curl_global_init(CURL_GLOBAL_ALL);
        m.handle = curl_multi_init();
        std::atexit(stopAtExit);
    });
}

rt::Ref<CurlTransfer> plat_curl_transfer_create(const CurlOptions& o, int& error) {
    plat_curl_global_init();
    auto t = rt::make<CurlTransfer>();
    t->easy.reset(curl_easy_init());
    if (!t->easy) {
        error = CURLE_FAILED_INIT;
        return nullptr;
    }
    t->collectHeaders = o.collectHeaders;
    t->manageCookies = o.manageCookies;
    if (o.body) t->upload = *o.body;
    curl_slist* lines = nullptr;
    for (const std::string& line : o.headerLines) {
        curl_slist* head = curl_slist_append(lines, line.c_str());
        if (!head) {
            curl_slist_free_all(lines);
            error = CURLE_OUT_OF_MEMORY;
            return nullptr;
        }
        lines = head;
    }
    t->headerList.reset(lines);

    Setter set{t->easy.get()};
    set(CURLOPT_URL, o.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, kProtocols)(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_READFUNCTION, onRead)(CURLOPT_READDATA, t.get());
    set(CURLOPT_SEEKFUNCTION, onSeek)(CURLOPT_SEEKDATA, t.get());
    setMethod(set, o, static_cast<curl_off_t>(t->upload.size()));
    set(CURLOPT_FOLLOWLOCATION, o.followRedirects ? 1L : 0L);
    // A server that redirects for ever would keep a load without a time limit pending: stop after 30, the
    // limit newer libcurl applies by default.
    set(CURLOPT_MAXREDIRS, 30L);
    set(CURLOPT_AUTOREFERER, 1L);
    set(CURLOPT_HTTPHEADER, t->headerList.get());
    set(CURLOPT_XFERINFOFUNCTION, onProgress)(CURLOPT_XFERINFODATA, t.get())(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_WRITEFUNCTION, onWrite)(CURLOPT_WRITEDATA, t.get());
    if (o.collectHeaders) set(CURLOPT_HEADERFUNCTION, onHeader)(CURLOPT_HEADERDATA, t.get());
    if (o.manageCookies) {
        set(CURLOPT_COOKIEFILE, "");
        for (const std::string& line : o.cookies) set(CURLOPT_COOKIELIST, line.c_str());
    }
    set(CURLOPT_SSL_VERIFYPEER, 1L)(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_USERAGENT, o.userAgent.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TRANSFERTEXT, o.binary ? 0L : 1L);
    if (o.timeoutMs > 0) set(CURLOPT_TIMEOUT_MS, static_cast<long>(o.timeoutMs));
    if (set.failed != CURLE_OK) {
        error = static_cast<int>(set.failed);
        return nullptr;
    }
    return t;
}

std::string plat_curl_error_text(int code) { return curl_easy_strerror(static_cast<CURLcode>(code)); }

bool plat_curl_parse_header_line(std::string_view line, std::string& name, std::string& value) {
    const size_t at = line.find(": ");
    if (at == std::string_view::npos || line.find(": ", at + 2) != std::string_view::npos) return false;
    auto trim = [](std::string_view s) {
        auto blank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
        while (!s.empty() && blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && blank(s.back())) s.remove_suffix(1);
        return std::string(s);
    };
    name = trim(line.substr(0, at));
    value = trim(line.substr(at + 2));
    return true;
}

std::size_t plat_curl_get_body_limit() { return bodyLimit.load(); }
void plat_curl_set_body_limit(std::size_t limit) { bodyLimit.store(limit); }

void plat_curl_multi_queue(rt::Ref<CurlTransfer> transfer) {
    plat_curl_global_init();
    Multi& m = multi();
    {
        std::lock_guard<std::mutex> lock(m.queueMutex);
        m.queue.push_back(std::move(transfer));
    }
    // A drive waiting for activity picks the transfer up now rather than after its wait.
    curl_multi_wakeup(m.handle);
}

bool plat_curl_multi_has_waiting() {
    Multi& m = multi();
    std::lock_guard<std::mutex> lock(m.queueMutex);
    return !m.queue.empty();
}

void plat_curl_multi_run(const std::function<void(CurlFinished)>& finished) {
    plat_curl_global_init();
    Multi& m = multi();
    std::lock_guard<std::mutex> drive(m.driveMutex);
    struct Driver {
        Multi& m;
        explicit Driver(Multi& multi) : m(multi) { m.driver.store(std::this_thread::get_id()); }
        ~Driver() { m.driver.store(std::thread::id()); }
    } driver(m);
    std::uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m.queueMutex);
        if (m.closed) return;
        generation = m.generation;
    }
    Running running{m.handle, {}};
    for (;;) {
        rt::Ref<CurlTransfer> next;
        {
            std::lock_guard<std::mutex> lock(m.queueMutex);
            if (m.generation != generation) return;  // abandoned: Running drops what it holds
            if (!m.queue.empty()) {
                next = std::move(m.queue.front());
                m.queue.pop_front();
            }
        }
        if (next) {
            if (curl_multi_add_handle(m.handle, next->easy.get()) == CURLM_OK) {
                running.items.push_back(next);
            } else {
                next->easy.reset();
                finished(CurlFinished{next, CURLE_FAILED_INIT, 0, std::nullopt});
            }
        }
        int events = 0;
        if (curl_multi_poll(m.handle, nullptr, 0, 1000, &events) != CURLM_OK) continue;
        int stillRunning = 0;
        curl_multi_perform(m.handle, &stillRunning);
        int left = 0;
        CURLMsg* message = curl_multi_info_read(m.handle, &left);
        if (!message && stillRunning == 0) return;
        // A message lives with its easy handle: it is copied before the handle leaves.
        for (; message; message = curl_multi_info_read(m.handle, &left))
            reportEnded(m.handle, running, CURLMsg(*message), finished);
    }
}

void plat_curl_multi_abandon() {
    Multi& m = multi();
    std::deque<rt::Ref<CurlTransfer>> dropped;
    {
        std::lock_guard<std::mutex> lock(m.queueMutex);
        ++m.generation;
        dropped.swap(m.queue);
    }
    if (m.handle) curl_multi_wakeup(m.handle);
}

}  // namespace plat::_internal::backend::native
