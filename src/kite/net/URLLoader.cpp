/*
 * Carries a URL request from start to finish and turns each stage into an event on the loader.
 * load picks the kind of platform request, has prepareRequest_ fill it from the URLRequest, starts
 * it and attaches callbacks to the future it returns. Success and failure both pass through
 * dispatchStatus_ before their final event. The shared state is httpRequest_, set by
 * prepareRequest_ and read later by dispatchStatus_ and close. The file also converts data formats
 * to and from their names.
 */
#include "kite/net/URLLoader.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

#include "kite/events/Event.h"
#include "kite/events/HTTPStatusEvent.h"
#include "kite/events/IOErrorEvent.h"
#include "kite/events/ProgressEvent.h"
#include "kite/events/SecurityErrorEvent.h"
#include "kite/utils/HTTPRequest_kite_utils_ByteArray.h"
#include "plat/app/Future.h"
#include "plat/net/HTTPRequest.h"
#include "plat/net/HTTPRequestHeader.h"
#include "plat/utils/Bytes.h"
#include "runtime/Anon.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Number.h"

namespace kite::net {

namespace {

// Each name sits at the index equal to its enum value, and both conversions below rely on that:
// "text" at index 1 is TEXT. A new format must be added at the matching place in both.
constexpr std::array<std::string_view, 3> kForms{"binary", "text", "variables"};

// The number a value reads as: a number itself; the decimal number a string begins with (leading
// blanks skipped), 0 without one; 0 for anything else.
double numericReading(const rt::Dynamic& v) {
    if (v.isNumber()) return v.toNumber();
    if (!v.isString()) return 0;
    // strtod needs terminated text, and start and end point into this copy, so it must outlive the
    // parse.
    std::string text = v.toString().str();
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const char* start = text.c_str() + i;
    char* end = nullptr;
    // Parsing stops at the first character that doesn't fit: "403 Forbidden" gives 403.
    // "Forbidden" has no number, so end stays at start and the result is 0.
    double d = std::strtod(start, &end);
    return end == start ? 0 : d;
}

}  // namespace

std::optional<URLLoaderDataFormat> URLLoaderDataFormat_Impl_::fromString(const rt::String& text) {
    if (text.isNull()) return std::nullopt;
    for (size_t i = 0; i < kForms.size(); ++i)
        if (text.view() == kForms[i]) return static_cast<URLLoaderDataFormat>(i);
    return std::nullopt;
}

rt::String URLLoaderDataFormat_Impl_::toString(std::optional<URLLoaderDataFormat> value) {
    if (!value) return rt::String();
    // The unsigned cast lets one comparison reject both sides of the range: -1 becomes 4294967295,
    // which is not below 3, and gives null just as 3 does.
    auto i = static_cast<uint32_t>(*value);
    return i < kForms.size() ? rt::String(kForms[i]) : rt::String();
}

// Only stores the request; constructed_ starts the load.
URLLoader::URLLoader(rt::Ref<URLRequest> request) : pending_(std::move(request)) {}

// Loading hands out references to this loader, so it waits for the finished object.
void URLLoader::constructed_() {
    if (!pending_) return;
    rt::Ref<URLRequest> request = std::move(pending_);
    load(request);
}

void URLLoader::load(const rt::Ref<URLRequest>& request) {
    // Dispatched before dataFormat and the request are read, so a listener that changes either
    // during "open" still affects this load.
    events::Event open(events::Event::OPEN);
    dispatchEvent(open);
    rt::Ref<plat::net::AbstractHTTPRequest> http;
    // Only BINARY asks for bytes. TEXT, VARIABLES and an empty format all take the string request,
    // so variables arrive as unparsed text.
    if (dataFormat == URLLoaderDataFormat::BINARY) http = rt::make<utils::HTTPRequest_kite_utils_ByteArray>();
    else http = rt::make<plat::net::HTTPRequest_String>();
    // The substitute for a null request lives until the end of this statement. That is enough,
    // because prepareRequest_ copies what it needs and keeps no reference to the URLRequest.
    prepareRequest_(http, request ? *request : *rt::make<URLRequest>());
    // Each callback captures this reference, so the loader stays alive as long as the future holds
    // its callbacks, even if the caller has let go of it.
    rt::Ref<URLLoader> self(this);
    rt::Ref<plat::app::Future> future = http->load();
    future->onProgress([self](int32_t loaded, int32_t total) { self->httpRequest_onProgress(loaded, total); });
    future->onError([self](rt::Dynamic error) { self->httpRequest_onError(error); });
    future->onComplete([self](rt::Dynamic value) {
        // The status goes out before data is replaced: an "httpStatus" listener still sees the
        // previous data, a "complete" listener the new.
        self->dispatchStatus_();
        self->data = value;
        events::Event complete(events::Event::COMPLETE);
        self->dispatchEvent(complete);
    });
}

// Does nothing before the first load. The request stays in httpRequest_ after the cancel, and no
// event is dispatched from here.
void URLLoader::close() {
    if (httpRequest_) httpRequest_->cancel();
}

void URLLoader::prepareRequest_(const rt::Ref<plat::net::AbstractHTTPRequest>& httpRequest, const URLRequest& request) {
    httpRequest_ = httpRequest;
    plat::net::AbstractHTTPRequest& http = *httpRequest;
    http.uri = request.url;
    http.method = request.method;
    if (!request.data.isNull()) {
        // The body takes one of three forms. A record adds its fields to the form data, a Bytes
        // object is passed on by reference, and anything else is sent as the bytes of its text. A
        // null pointer here fails both casts and so ends in the text branch.
        rt::Object* body = request.data.asObject();
        if (auto* record = dynamic_cast<rt::Anon*>(body)) {
            if (!http.formData) http.formData = rt::make<rt::Anon>();
            for (const auto& field : record->fields()) http.formData->set(field.name, field.value);
        } else if (auto* bytes = dynamic_cast<plat::utils::Bytes*>(body)) {
            http.data = rt::Ref<plat::utils::Bytes>(bytes);
        } else {
            http.data = plat::utils::Bytes::ofString(request.data.toString());
        }
    }
    http.contentType = request.contentType;
    if (request.requestHeaders) {
        if (!http.headers) http.headers = rt::make<rt::Array>();
        for (const rt::Dynamic& entry : request.requestHeaders->items) {
            auto header = entry.as<URLRequestHeader>();
            // Entries that are not a URLRequestHeader are skipped. The others are copied into new
            // platform headers, so changing the request's headers afterwards doesn't alter this
            // transfer.
            if (!header) continue;
            http.headers->push(rt::Dynamic(rt::make<plat::net::HTTPRequestHeader>(header->name, header->value)));
        }
    }
    http.followRedirects = request.followRedirects;
    http.timeout = rt::num::truncToInt32(request.idleTimeout);
    http.manageCookies = request.manageCookies;
    http.userAgent = request.userAgent;
    // dispatchStatus_ checks this flag before it copies response headers; without it the event's
    // list would stay empty.
    http.enableResponseHeaders = true;
}

// Reports status 0 and no response URL when there is no request yet. The event's header list is an
// array in every case, empty when there is nothing to copy, so listeners need no null check.
void URLLoader::dispatchStatus_() {
    int32_t status = httpRequest_ ? httpRequest_->responseStatus : 0;
    events::HTTPStatusEvent event(events::HTTPStatusEvent::HTTP_STATUS, false, false, status, false);
    if (httpRequest_) event.responseURL = httpRequest_->uri;
    auto headers = rt::make<rt::Array>();
    if (httpRequest_ && httpRequest_->enableResponseHeaders && httpRequest_->responseHeaders)
        for (const rt::Dynamic& entry : httpRequest_->responseHeaders->items)
            if (auto h = entry.as<plat::net::HTTPRequestHeader>())
                headers->push(rt::Dynamic(rt::make<URLRequestHeader>(h->name, h->value)));
    event.responseHeaders = headers;
    dispatchEvent(event);
}

void URLLoader::httpRequest_onProgress(int32_t loaded, int32_t total) {
    events::ProgressEvent event(events::ProgressEvent::PROGRESS, false, false, loaded, total);
    dispatchEvent(event);
}

void URLLoader::httpRequest_onError(const rt::Dynamic& error) {
    dispatchStatus_();
    rt::String text = error.isNull() ? rt::String("null") : error.toString();
    // Decides by the leading number: 403 or "403 Forbidden" becomes a security error, while 404 or
    // "Error 403", which reads as 0, becomes an I/O error. A null error is also an I/O error, with
    // the text "null".
    if (!error.isNull() && numericReading(error) == 403) {
        events::SecurityErrorEvent event(events::SecurityErrorEvent::SECURITY_ERROR, false, false, text, 0);
        dispatchEvent(event);
    } else {
        // The first flag is true here, so this event is made to bubble, unlike the loader's other
        // events.
        events::IOErrorEvent event(events::IOErrorEvent::IO_ERROR, true, false, text, 0);
        dispatchEvent(event);
    }
}

// The three constants are written out as numbers and must stay equal to the enum's values.
void URLLoaderDataFormat_Impl_::registerClass() {
    rt::ClassBuilder<URLLoaderDataFormat_Impl_>("kite.net.URLLoaderDataFormat")
        .staticConstant("BINARY", int32_t(0))
        .staticConstant("TEXT", int32_t(1))
        .staticConstant("VARIABLES", int32_t(2))
        .staticMethod("fromString", &URLLoaderDataFormat_Impl_::fromString)
        .staticMethod("toString", &URLLoaderDataFormat_Impl_::toString);
}

void URLLoader::registerClass() {
    rt::ClassBuilder<URLLoader, events::EventDispatcher>("kite.net.URLLoader")
        .constructor<rt::Ref<URLRequest>>(rt::defaults(rt::Ref<URLRequest>()))
        .field("bytesLoaded", &URLLoader::bytesLoaded)
        .field("bytesTotal", &URLLoader::bytesTotal)
        .field("data", &URLLoader::data)
        .field("dataFormat", &URLLoader::dataFormat)
        .field("__httpRequest", &URLLoader::httpRequest_)
        .method("load", &URLLoader::load)
        .method("close", &URLLoader::close)
        .method("__prepareRequest",
                [](URLLoader& self, const rt::Ref<plat::net::AbstractHTTPRequest>& http, const rt::Ref<URLRequest>& r) {
                    // prepareRequest_ dereferences its first argument, so a call with a null
                    // platform request is ignored; a null URL request is replaced by a fresh one.
                    if (http) self.prepareRequest_(http, r ? *r : *rt::make<URLRequest>());
                })
        .method("__dispatchStatus", &URLLoader::dispatchStatus_)
        .method("httpRequest_onProgress", &URLLoader::httpRequest_onProgress)
        .method("httpRequest_onError", &URLLoader::httpRequest_onError);
}

}  // namespace kite::net
