#pragma once
// The untyped signal, registered as "plat.app.Event": the typed signals' list operations over function
// values, and a `dispatch` field that the class itself neither sets nor calls.
#include <vector>

#include "runtime/Dynamic.h"

namespace plat::app {

class UntypedEvent : public rt::Object {
public:
    bool canceled = false;
    std::vector<rt::Dynamic> listeners_;
    std::vector<bool> repeat_;
    std::vector<int32_t> priorities_;
    rt::Dynamic dispatch;

    void add(const rt::Dynamic& listener, bool once = false, int32_t priority = 0);
    void cancel() { canceled = true; }
    bool has(const rt::Dynamic& listener);
    void remove(const rt::Dynamic& listener);
    void removeAll();

    static void registerClass();
};

}  // namespace plat::app
