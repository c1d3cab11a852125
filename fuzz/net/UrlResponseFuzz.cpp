// A URL transfer's answer is outside data: its status, its header lines and its body become a URL loader's
// events and data. The loader starts a real load of an http address, whose transfer is then ended by
// hand, as the drive ends it, with what the fuzz bytes say (no drive runs, so no network is touched):
// byte 0 picks the data format, byte 1 the transfer's result and status, byte 2 how many of the body's
// first lines are also header lines; the rest is the body. Exactly one of "complete", "ioError" and
// "securityError" must follow one "httpStatus"; "complete" brings the body as text or bytes, every byte of
// it, and the error events their text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "Registered.h"
#include "kite/events/Event.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/events/SecurityErrorEvent.h"
#include "kite/net/URLLoader.h"
#include "kite/net/URLRequest.h"
#include "kite/utils/ByteArrayData.h"
#include "plat/_internal/backend/native/Curl.h"
#include "plat/net/AbstractHTTPRequest.h"
#include "plat/net/_internal/NativeHTTPRequest.h"

namespace {

using plat::net::_internal::NativeHTTPRequest;
namespace native = plat::_internal::backend::native;

void check(bool ok) {
    if (!ok) std::abort();
}

struct Ending {
    int32_t result;  // libcurl's result code: 0, or a failed transfer
    int32_t status;
};
constexpr Ending kEndings[] = {{0, 200}, {0, 0},   {0, 204}, {0, 301}, {0, 399}, {0, 400}, {0, 403},
                               {0, 404}, {0, 500}, {0, 599}, {0, 100}, {0, -1}, {7, 0},   {28, 200}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::startInput();  // each input ends its transfer and leaves no load behind: no reset between them
    fuzz::Input in(data, size);
    const uint8_t format = in.byte();
    const Ending ending = in.pick(kEndings);
    const int headerLines = in.below(4);
    const std::string_view body = in.rest();
    {
        auto loader = rt::make<kite::net::URLLoader>();
        if (format % 4 < 3) loader->dataFormat = static_cast<kite::net::URLLoaderDataFormat>(format % 4);
        else loader->dataFormat.reset();
        int statuses = 0, completes = 0, errors = 0;
        std::string errorText;
        loader->addEventListener("httpStatus", [&](kite::events::Event&) { ++statuses; });
        loader->addEventListener("complete", [&](kite::events::Event&) { ++completes; });
        auto failed = [&](kite::events::Event& e) {
            ++errors;
            if (auto* io = dynamic_cast<kite::events::IOErrorEvent*>(&e)) errorText = io->text.str();
            if (auto* security = dynamic_cast<kite::events::SecurityErrorEvent*>(&e)) errorText = security->text.str();
        };
        loader->addEventListener("ioError", failed);
        loader->addEventListener("securityError", failed);

        // The transfer is made and queued, but no drive starts: the fuzz target ends it.
        NativeHTTPRequest::multiThreadPoolRunning = true;
        loader->load(rt::make<kite::net::URLRequest>(rt::String("http://response.invalid/body")));
        rt::Ref<native::CurlTransfer> transfer =
            loader->httpRequest_ && loader->httpRequest_->backend_ ? loader->httpRequest_->backend_->curl : nullptr;
        check(transfer != nullptr);
        size_t from = 0;
        for (int i = 0; i < headerLines && from < body.size(); ++i) {
            size_t end = std::min(body.find('\n', from), body.size());
            std::string name, value;
            if (native::plat_curl_parse_header_line(body.substr(from, end - from), name, value))
                transfer->headers.emplace_back(std::move(name), std::move(value));
            from = end + 1;
        }
        transfer->body.assign(body.begin(), body.end());
        NativeHTTPRequest::transferEnded_(transfer, ending.result, ending.status);
        native::plat_curl_multi_abandon();
        NativeHTTPRequest::multiThreadPool_onComplete(rt::Dynamic());

        check(statuses == 1 && completes + errors == 1);
        const bool success = ending.result == 0 && ((ending.status >= 200 && ending.status < 400) || ending.status == 0);
        check(completes == (success ? 1 : 0));
        if (completes) {
            if (loader->dataFormat == kite::net::URLLoaderDataFormat::BINARY) {
                auto bytes = loader->data.as<kite::utils::ByteArrayData>();
                check(bytes && bytes->length == static_cast<int32_t>(body.size()));
                check(body.empty() || std::memcmp(bytes->getData(), body.data(), body.size()) == 0);
            } else {
                check(loader->data.isString() || (body.empty() && loader->data.isNull()));
                // Text that is plain ASCII comes through unchanged.
                bool ascii = true;
                for (char c : body) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != 0;
                if (ascii && loader->data.isString()) check(loader->data.asString().view() == body);
            }
        } else {
            check(loader->data.isNull());
            check(!errorText.empty());
        }
    }
    return 0;
}
