#pragma once
// Registers a promise class over one value type under its dotted name, with its members reachable by
// name. Template-heavy: include only in the .cpp that registers (each layer registers the promises over
// its own value classes, e.g. registerPromise<rt::Ref<Bytes>>("plat.app.Promise_Bytes")).
#include "plat/app/Promise.h"
#include "runtime/ClassBuilder.h"
#include "runtime/Reflect.h"

namespace plat::app {

template <class T>
void registerPromise(std::string_view name) {
    using P = Promise<T>;
    auto self = [](rt::Object& o) { return rt::Ref<P>(&static_cast<P&>(o)); };
    auto arg = [](rt::Args a, size_t i) { return i < a.size() ? a[i] : rt::Dynamic(); };
    rt::ClassBuilder<P> b(name);
    b.template constructor<>()
        .field("future", &P::future)
        .property("isComplete", &P::get_isComplete)
        .property("isError", &P::get_isError)
        .method("progress", &P::progress);
    b.method("get_isComplete", &P::get_isComplete);
    b.method("get_isError", &P::get_isError);
    auto& methods = b.info().methods;
    methods.push_back(rt::MethodInfo{rt::String("complete"), [self, arg](rt::Object& o, rt::Args a) {
        return rt::Dynamic(self(o)->complete(rt::fromDynamic<T>(arg(a, 0))));
    }});
    methods.push_back(rt::MethodInfo{rt::String("error"), [self, arg](rt::Object& o, rt::Args a) {
        return rt::Dynamic(self(o)->error(arg(a, 0)));
    }});
    methods.push_back(rt::MethodInfo{rt::String("completeWith"), [self, arg](rt::Object& o, rt::Args a) {
        return rt::Dynamic(self(o)->completeWith(arg(a, 0).template as<Future>()));
    }});
}

}  // namespace plat::app
