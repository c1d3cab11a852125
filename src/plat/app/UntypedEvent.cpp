/*
 * Keeps listeners in three parallel vectors, where one index stands for one registration: the
 * function value, its priority and whether it repeats. Adding and removing edit all three at the
 * same index, so the vectors must stay equally long. Registration also exposes them by name as
 * arrays, which gives code outside the class a way to read and replace the lists.
 */
#include "plat/app/UntypedEvent.h"

#include "runtime/Array.h"
#include "runtime/ClassBuilder.h"

namespace plat::app {

namespace {
// Function values match when they are the same value or the same method bound to the same object.
bool matches(const rt::Dynamic& a, const rt::Dynamic& b) { return a == b || rt::sameFunction(a, b); }
}  // namespace

// Inserts before the first entry of strictly lower priority, so listeners of equal priority keep
// the order they were added in. With priorities 5, 0, 0, a new 3 goes to index 1 and a new 0 to
// index 3, the end. The same listener may be added more than once.
void UntypedEvent::add(const rt::Dynamic& listener, bool once, int32_t priority) {
    size_t at = priorities_.size();
    for (size_t i = 0; i < priorities_.size(); ++i)
        if (priorities_[i] < priority) {
            at = i;
            break;
        }
    listeners_.insert(listeners_.begin() + static_cast<std::ptrdiff_t>(at), listener);
    priorities_.insert(priorities_.begin() + static_cast<std::ptrdiff_t>(at), priority);
    // Stored inverted: a `once` listener has false here.
    repeat_.insert(repeat_.begin() + static_cast<std::ptrdiff_t>(at), !once);
}

bool UntypedEvent::has(const rt::Dynamic& listener) {
    for (const rt::Dynamic& l : listeners_)
        if (matches(l, listener)) return true;
    return false;
}

void UntypedEvent::remove(const rt::Dynamic& listener) {
    // Walks backwards so that an erase shifts only entries already visited; it goes on after a
    // match, so duplicates go too.
    for (size_t i = listeners_.size(); i-- > 0;) {
        if (!matches(listeners_[i], listener)) continue;
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
        priorities_.erase(priorities_.begin() + static_cast<std::ptrdiff_t>(i));
        repeat_.erase(repeat_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void UntypedEvent::removeAll() {
    listeners_.clear();
    priorities_.clear();
    repeat_.clear();
}

namespace {
// An array member read by name as an array and written from one, each item converted by `convert`.
template <class T, class F>
void addArrayField(rt::ClassBuilder<UntypedEvent>& b, const char* name, std::vector<T> UntypedEvent::*member,
                   F convert) {
    // Reading builds a fresh array, so changing that array does not touch the event until it is
    // written back. Writing clears the member first, so a value that is not an array leaves it
    // empty. The three lists are written separately, and whoever replaces one must bring the
    // others to the same length before add or remove runs.
    b.property(
        name,
        [member](UntypedEvent& e) {
            auto a = rt::make<rt::Array>();
            for (const T& v : e.*member) a->push(rt::Dynamic(v));
            return a;
        },
        [member, convert](UntypedEvent& e, const rt::Dynamic& v) {
            auto& out = e.*member;
            out.clear();
            if (rt::Array* a = v.asArray())
                for (const rt::Dynamic& d : a->items) out.push_back(convert(d));
        },
        rt::listed);
}
}  // namespace

void UntypedEvent::registerClass() {
    rt::ClassBuilder<UntypedEvent> b("plat.app.Event");
    b.constructor<>().field("canceled", &UntypedEvent::canceled);
    addArrayField(b, "__listeners", &UntypedEvent::listeners_, [](const rt::Dynamic& d) { return d; });
    addArrayField(b, "__repeat", &UntypedEvent::repeat_, [](const rt::Dynamic& d) { return d.toBool(); });
    addArrayField(b, "__priorities", &UntypedEvent::priorities_, [](const rt::Dynamic& d) { return d.toInt(); });
    b.field("dispatch", &UntypedEvent::dispatch)
        .method("add", &UntypedEvent::add)
        .method("cancel", &UntypedEvent::cancel)
        .method("has", &UntypedEvent::has)
        .method("remove", &UntypedEvent::remove)
        .method("removeAll", &UntypedEvent::removeAll);
}

}  // namespace plat::app
