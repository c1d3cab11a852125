#pragma once
// Registers a promise class over one value type under its dotted name, with its members reachable by
// name. Template-heavy: include only in the .cpp that registers (each layer registers the promises over
// its own value classes, e.g. registerPromise<rt::Ref<Bytes>>("plat.app.Promise_Bytes")).
#include "plat/app/Promise.h"
#include "runtime/ClassBuilder.h"

namespace plat::app {

template <class T>
void registerPromise(std::string_view name) {
    using P = Promise<T>;
    rt::ClassBuilder<P>(name)
        .template constructor<>()
        .field("future", &P::future)
        .property("isComplete", &P::get_isComplete, rt::accessors)
        .property("isError", &P::get_isError, rt::accessors)
        .method("progress", &P::progress)
        .method("complete", &P::complete)
        .method("error", &P::error)
        .method("completeWith", &P::completeWith);
}

}  // namespace plat::app
