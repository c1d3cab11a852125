#pragma once
// A request for a URL: the address, the method, the body, extra headers and the transfer options. Some
// options start from URLRequestDefaults, read once when the request is made.
#include "runtime/Array.h"
#include "runtime/Dynamic.h"

namespace kite::net {

class URLRequest : public rt::Object {
public:
    explicit URLRequest(rt::String url = {});

    rt::String contentType;
    // An anonymous record (form fields), bytes (the body itself) or any other value (its text).
    rt::Dynamic data;
    bool followRedirects = true;
    double idleTimeout = 30000;
    bool manageCookies = true;
    rt::String method{"GET"};
    rt::Ref<rt::Array> requestHeaders;  // of URLRequestHeader
    rt::String url;
    rt::String userAgent;

    static void registerClass();
};

// The process-wide starting values of a request's options.
class URLRequestDefaults {
public:
    static bool followRedirects;
    static double idleTimeout;
    static bool manageCookies;
    static rt::String userAgent;

    static void registerClass();
};

// One extra header of a request or of a response; neither field is null after construction.
class URLRequestHeader : public rt::Object {
public:
    explicit URLRequestHeader(const rt::String& name = {}, const rt::String& value = {})
        : name(name.isNull() ? rt::String("") : name), value(value.isNull() ? rt::String("") : value) {}

    rt::String name;
    rt::String value;

    static void registerClass();
};

}  // namespace kite::net
