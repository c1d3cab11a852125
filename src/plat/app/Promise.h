#pragma once
// The write side of a future: its owner completes it with a value of T, fails it or reports progress.
// One class per value type (plat.app.Promise for dynamic values, plat.app.Promise_String, ...); each
// layer registers the ones over its own value classes with registerPromise<T>() (PromiseClass.h).
#include "plat/app/Future.h"
#include "runtime/Convert.h"

namespace plat::app {

template <class T = rt::Dynamic>
class Promise : public rt::Object {
public:
    Promise() : future(rt::make<Future>()) {}

    rt::Ref<Future> future;

    bool get_isComplete() const { return future->isComplete.load(); }
    bool get_isError() const { return future->isError.load(); }

    rt::Ref<Promise> complete(const T& value) {
        future->complete_(rt::toDynamic(value));
        return rt::Ref<Promise>(this);
    }
    rt::Ref<Promise> error(const rt::Dynamic& error) {
        future->fail_(error);
        return rt::Ref<Promise>(this);
    }
    rt::Ref<Promise> progress(int32_t progress, int32_t total) {
        future->progress_(progress, total);
        return rt::Ref<Promise>(this);
    }
    // Settles this promise as `other` settles (at once when it already has); a value not of T
    // converts as reflection does (an object of another class completes with null).
    rt::Ref<Promise> completeWith(const rt::Ref<Future>& other) {
        if (!other) return rt::Ref<Promise>(this);
        rt::Ref<Promise> self(this);
        other->onComplete([self](rt::Dynamic v) { self->complete(rt::fromDynamic<T>(v)); });
        other->onError([self](rt::Dynamic e) { self->error(e); });
        other->onProgress([self](int32_t a, int32_t b) { self->progress(a, b); });
        return self;
    }
};

template <class C>
rt::Ref<Future> Future::ofEvents(Event<C>* onComplete, Event<rt::Dynamic>* onError,
                                 Event<int32_t, int32_t>* onProgress) {
    rt::Ref<Promise<rt::Dynamic>> p = rt::make<Promise<rt::Dynamic>>();
    if (onComplete) onComplete->add([p](C v) { p->complete(rt::toDynamic(v)); }, true);
    if (onError) onError->add([p](rt::Dynamic e) { p->error(e); }, true);
    if (onProgress) onProgress->add([p](int32_t a, int32_t b) { p->progress(a, b); }, true);
    return p->future;
}


}  // namespace plat::app
