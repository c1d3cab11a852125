#pragma once
// Recycles temporary objects: `get` hands out an inactive object (or a new one from `create`),
// `release` cleans it and keeps it for the next `get`. An optional size limit caps the members.
// Two fast slots serve the common case of one or two objects in flight; further inactive objects
// queue in a list, appended at its tail and taken from its head. The pool holds a reference to every
// member, active or inactive, and drops it when the object leaves. Main thread only.
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "runtime/Callback.h"

namespace plat::utils {

template <class T>
class ObjectPool : public rt::Object {
public:
    using Create = rt::Callback<rt::Ref<T>()>;
    using Clean = rt::Callback<void(const rt::Ref<T>&)>;

    // Null callbacks keep the defaults (create gives null, clean does nothing); a given size fills the
    // pool at once.
    explicit ObjectPool(Create create = nullptr, Clean clean = nullptr, std::optional<std::int32_t> size = std::nullopt)
        : clean([](const rt::Ref<T>&) {}), create([] { return rt::Ref<T>(); }) {
        if (create) this->create = std::move(create);
        if (clean) this->clean = std::move(clean);
        if (size) set_size(size);
    }

    std::int32_t activeObjects = 0;
    std::int32_t inactiveObjects = 0;
    Clean clean;
    Create create;

    rt::Ref<T> get() {
        if (inactiveObjects > 0) return getInactive_();
        if (size_ && activeObjects >= *size_) return nullptr;
        rt::Ref<T> object = create();
        if (object) {
            pool_.emplace(object.get(), object);
            ++activeObjects;
        }
        return object;
    }

    // Gives the object back; the caller gives back each object it got exactly once.
    void release(const rt::Ref<T>& object) {
        --activeObjects;
        if (size_ && activeObjects + inactiveObjects >= *size_) {
            pool_.erase(object.get());
            return;
        }
        clean(object);
        addInactive_(object);
    }

    // Makes an outside object an inactive member (cleaned); nothing for a member.
    void add(const rt::Ref<T>& object) {
        if (!object || pool_.count(object.get())) return;
        pool_.emplace(object.get(), object);
        clean(object);
        addInactive_(object);
    }

    // Forgets a member, active or inactive; nothing for a non-member.
    void remove(const rt::Ref<T>& object) {
        auto it = pool_.find(object.get());
        if (it == pool_.end()) return;
        rt::Ref<T> keep = std::move(it->second);  // alive until the bookkeeping is done
        pool_.erase(it);
        if (inactiveObject0_ == object) {
            inactiveObject0_.reset();
            --inactiveObjects;
        } else if (inactiveObject1_ == object) {
            inactiveObject1_.reset();
            --inactiveObjects;
        } else {
            for (auto i = inactiveObjectList_.begin(); i != inactiveObjectList_.end(); ++i) {
                if (*i == object) {
                    inactiveObjectList_.erase(i);
                    --inactiveObjects;
                    return;
                }
            }
            --activeObjects;
        }
    }

    // Forgets every member without cleaning any; callbacks and size stay.
    void clear() {
        pool_.clear();
        activeObjects = inactiveObjects = 0;
        inactiveObject0_.reset();
        inactiveObject1_.reset();
        inactiveObjectList_.clear();
    }

    std::optional<std::int32_t> get_size() const noexcept { return size_; }
    // Sets the limit; past the members it creates inactive ones (uncleaned, into the list, stopping at
    // the first null), under them it drops inactive ones. None removes the limit.
    std::optional<std::int32_t> set_size(std::optional<std::int32_t> value) {
        if (!value) {
            size_.reset();
            return value;
        }
        std::int32_t current = activeObjects + inactiveObjects;
        size_ = value;
        if (current > *value) {
            removeInactive_(current - *value);
        } else {
            for (std::int32_t i = *value - current; i > 0; --i) {
                rt::Ref<T> object = create();
                if (!object) break;
                pool_.emplace(object.get(), object);
                inactiveObjectList_.push_back(std::move(object));
                ++inactiveObjects;
            }
        }
        return value;
    }

    // Stores an object in the inactive store and counts it; no cleaning, no membership change.
    void addInactive_(const rt::Ref<T>& object) {
        if (!inactiveObject0_) inactiveObject0_ = object;
        else if (!inactiveObject1_) inactiveObject1_ = object;
        else inactiveObjectList_.push_back(object);
        ++inactiveObjects;
    }

    // The inactive half of get: fast slots first, else the list's head, refilling the slots from it.
    rt::Ref<T> getInactive_() {
        rt::Ref<T> object;
        if (inactiveObject0_) {
            object = std::move(inactiveObject0_);
            inactiveObject0_.reset();
        } else if (inactiveObject1_) {
            object = std::move(inactiveObject1_);
            inactiveObject1_.reset();
        } else {
            object = takeHead();
            if (!inactiveObjectList_.empty()) inactiveObject0_ = takeHead();
            if (!inactiveObjectList_.empty()) inactiveObject1_ = takeHead();
        }
        --inactiveObjects;
        ++activeObjects;
        return object;
    }

    // Drops up to count inactive objects: the fast slots, then the list from its head.
    void removeInactive_(std::int32_t count) {
        if (count < 1 || inactiveObjects == 0) return;
        auto drop = [&](rt::Ref<T>& slot) {
            pool_.erase(slot.get());
            slot.reset();
            --inactiveObjects;
            --count;
        };
        if (inactiveObject0_) drop(inactiveObject0_);
        if (count == 0 || inactiveObjects == 0) return;
        if (inactiveObject1_) drop(inactiveObject1_);
        while (count > 0 && inactiveObjects > 0 && !inactiveObjectList_.empty()) {
            rt::Ref<T> head = takeHead();
            drop(head);
        }
    }

    // Whether the object is a member (active or inactive).
    bool contains_(const T* object) const { return pool_.count(object) != 0; }

private:
    // The list's head; null when the list is empty (counts edited from outside can say otherwise).
    rt::Ref<T> takeHead() {
        if (inactiveObjectList_.empty()) return nullptr;
        rt::Ref<T> head = std::move(inactiveObjectList_.front());
        inactiveObjectList_.pop_front();
        return head;
    }

    rt::Ref<T> inactiveObject0_;
    rt::Ref<T> inactiveObject1_;
    std::deque<rt::Ref<T>> inactiveObjectList_;
    std::unordered_map<const T*, rt::Ref<T>> pool_;
    std::optional<std::int32_t> size_;
};

// The pool as reflection sees it ("plat.utils.ObjectPool"): callbacks are function values.
void registerObjectPool();

}  // namespace plat::utils
