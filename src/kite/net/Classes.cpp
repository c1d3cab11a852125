/*
 * Gathers the registration of this namespace's classes into one call. The steps for
 * URLRequestDefaults and ObjectEncoding do more than describe a class: each also adds a hook that
 * puts its static fields back on a reset.
 */
#include "kite/net/Classes.h"

#include "kite/net/IDynamicPropertyOutput.h"
#include "kite/net/IDynamicPropertyWriter.h"
#include "kite/net/NetStream.h"
#include "kite/net/URLLoader.h"
#include "kite/net/URLLoaderDataFormat.h"
#include "kite/net/URLRequest.h"

namespace kite::net {

void registerClasses() {
    URLRequestDefaults::registerClass();
    URLRequestHeader::registerClass();
    URLRequest::registerClass();
    URLLoaderDataFormat_Impl_::registerClass();
    URLLoader::registerClass();
    IDynamicPropertyOutput::registerClass();
    IDynamicPropertyWriter::registerClass();
    ObjectEncoding::registerClass();
    NetConnection::registerClass();
    NetStream::registerClass();
}

}  // namespace kite::net
