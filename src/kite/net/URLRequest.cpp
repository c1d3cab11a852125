/*
 * Builds URL requests from process-wide defaults and registers the request, its header type and
 * those defaults. The constructor copies the defaults, so changing one affects only requests made
 * afterwards.
 */
#include "kite/net/URLRequest.h"

#include "runtime/ClassBuilder.h"

namespace kite::net {

// The reset hook in URLRequestDefaults::registerClass repeats these starting values, so a change
// here must be made there too.
bool URLRequestDefaults::followRedirects = true;
double URLRequestDefaults::idleTimeout = 0;
bool URLRequestDefaults::manageCookies = true;
rt::String URLRequestDefaults::userAgent;

// A default timeout above 0 is used as it is, so 5000 gives 5000; the starting 0, or a negative
// value, gives 30000. Each request gets its own empty header array, so adding headers to one
// doesn't touch another.
URLRequest::URLRequest(rt::String url)
    : followRedirects(URLRequestDefaults::followRedirects),
      idleTimeout(URLRequestDefaults::idleTimeout > 0 ? URLRequestDefaults::idleTimeout : 30000),
      manageCookies(URLRequestDefaults::manageCookies),
      requestHeaders(rt::make<rt::Array>()),
      url(std::move(url)),
      userAgent(URLRequestDefaults::userAgent) {}

void URLRequest::registerClass() {
    rt::ClassBuilder<URLRequest>("kite.net.URLRequest")
        .constructor<rt::String>()
        .field("contentType", &URLRequest::contentType)
        .field("data", &URLRequest::data)
        .field("followRedirects", &URLRequest::followRedirects)
        .field("idleTimeout", &URLRequest::idleTimeout)
        .field("manageCookies", &URLRequest::manageCookies)
        .field("method", &URLRequest::method)
        .field("requestHeaders", &URLRequest::requestHeaders)
        .field("url", &URLRequest::url)
        .field("userAgent", &URLRequest::userAgent);
}

void URLRequestDefaults::registerClass() {
    // Without this hook, options set by content would carry over into requests made after a reset.
    rt::Registry::addResetHook([] {
        followRedirects = true;
        idleTimeout = 0;
        manageCookies = true;
        userAgent = rt::String();
    });
    rt::ClassBuilder<URLRequestDefaults>("kite.net.URLRequestDefaults")
        .staticField("followRedirects", &followRedirects)
        .staticField("idleTimeout", &idleTimeout)
        .staticField("manageCookies", &manageCookies)
        .staticField("userAgent", &userAgent);
}

void URLRequestHeader::registerClass() {
    rt::ClassBuilder<URLRequestHeader>("kite.net.URLRequestHeader")
        .constructor<rt::String, rt::String>(rt::defaults(rt::String(), rt::String()))
        .field("name", &URLRequestHeader::name)
        .field("value", &URLRequestHeader::value);
}

}  // namespace kite::net
