#pragma once
// URL transfers over libcurl, http and https only (redirects too), with TLS peers verified. A transfer
// is made on the main thread from its settings; the one multi handle of the process runs every transfer
// on whichever thread drives it (one at a time), and the transfer callbacks fill the transfer's body,
// headers and counts there. The main thread reads body and headers only after the transfer has ended.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/_internal/backend/native/Handle.h"
#include "runtime/Object.h"

struct curl_slist;

namespace plat::_internal::backend::native {

// The settings of one transfer, in the terms of the request that asks for it.
struct CurlOptions {
    std::string url;
    // "GET", "HEAD", "POST" and "PUT" take their own roads; any other text is sent as a custom method.
    std::string method{"GET"};
    // Sent by POST, PUT and custom methods when present.
    std::optional<std::vector<std::uint8_t>> body;
    bool followRedirects = true;
    // Whole lines ("Name: value").
    std::vector<std::string> headerLines;
    bool collectHeaders = false;
    // Turns the cookie engine on and feeds it these lines (as the engine lists them) before the transfer.
    bool manageCookies = false;
    std::vector<std::string> cookies;
    std::string userAgent;
    bool binary = true;
    // The limit on the whole transfer in milliseconds; 0 or less: none.
    std::int32_t timeoutMs = 0;
};

struct CurlEasyRelease {
    void operator()(void* easy) const noexcept;
};
struct CurlSlistRelease {
    void operator()(curl_slist* list) const noexcept;
};

class CurlTransfer : public rt::Object {
public:
    CurlTransfer() = default;
    ~CurlTransfer() override;

    // Written on the driving thread while the transfer runs.
    std::vector<std::uint8_t> body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The largest counts seen so far (upload or download), read by the main thread at any time.
    std::atomic<std::int32_t> loaded{0};
    std::atomic<std::int32_t> total{0};

    // Set up by plat_curl_transfer_create; the easy handle is freed when the transfer ends.
    bool collectHeaders = false;
    bool manageCookies = false;
    std::vector<std::uint8_t> upload;
    std::size_t uploadPos = 0;
    Handle<curl_slist*, CurlSlistRelease> headerList;  // outlives the easy handle (declared first)
    Handle<void*, CurlEasyRelease> easy;
};

// libcurl's global initialisation (all features), once per process; the first transfer does it too.
void plat_curl_global_init();

// A transfer ready to run, or null with `error` set to libcurl's code when no easy handle can be made
// or one of the protocol limits cannot be set.
rt::Ref<CurlTransfer> plat_curl_transfer_create(const CurlOptions& options, int& error);

// libcurl's text for a result code.
std::string plat_curl_error_text(int code);

// A response header line split at ": " into name and value, each trimmed of codes 9 to 13 and 32 at
// both ends; false unless the split gives exactly two parts (the status line, a blank line, or a value
// that itself holds ": ").
bool plat_curl_parse_header_line(std::string_view line, std::string& name, std::string& value);

// The largest body one transfer may collect (a result has a 32-bit length); past it the transfer fails
// with libcurl's write error. Tests lower it.
std::size_t plat_curl_get_body_limit();
void plat_curl_set_body_limit(std::size_t limit);

// One ended transfer, reported by plat_curl_multi_run after its easy handle has been freed.
struct CurlFinished {
    rt::Ref<CurlTransfer> transfer;
    int result = 0;       // libcurl's result code
    std::int32_t status = 0;  // the HTTP response code, 0 when none
    // The cookie engine's lines after the transfer, when it managed cookies.
    std::optional<std::vector<std::string>> cookies;
};

// Queues a transfer for the multi handle (any thread) and wakes the thread driving it.
void plat_curl_multi_queue(rt::Ref<CurlTransfer> transfer);
// Whether transfers wait in the queue.
bool plat_curl_multi_has_waiting();
// Drives the multi handle on the calling thread until no transfer runs: each pass takes one queued
// transfer, waits for activity (at most 1000 ms), performs, and reports every ended transfer through
// `finished`. Only one thread drives at a time; a second caller waits for the first.
void plat_curl_multi_run(const std::function<void(CurlFinished)>& finished);
// Drops every queued transfer and makes a running drive drop its own and return, unreported.
void plat_curl_multi_abandon();

}  // namespace plat::_internal::backend::native
