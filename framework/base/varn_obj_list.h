/*
 * Wraps a vector so that indexed access is checked before it reaches the storage. Get, Set and
 * RemoveAt share InRange, which logs a bad index; Insert has its own test because it also accepts
 * the end position, and At answers nullptr without logging. The base class lets code handle a list
 * without knowing its element type.
 */
#pragma once
// An ordered list with the framework's reporting of bad indices: an error line and the
// default value, never a failure in the caller's frame.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "framework/base/lum_log.h"

namespace fw {

// The element-type-free operations every list offers.
class ObjListBase {
public:
    virtual ~ObjListBase() = default;
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual void RemoveAt(int index) = 0;
    // Default ordering of the elements.
    virtual void Sort() = 0;
};

template <class T>
class VarnObjList : public ObjListBase {
public:
    VarnObjList() = default;
    explicit VarnObjList(int capacity) {
        if (capacity > 0) Context.reserve(static_cast<size_t>(capacity));
    }

    int Count() const override { return static_cast<int>(Context.size()); }
    void Clear() override { Context.clear(); }
    // Later elements move down one, so a forward loop that removes must look at the same index
    // again.
    void RemoveAt(int index) override {
        if (!InRange(index, "RemoveAt")) return;
        Context.erase(Context.begin() + index);
    }
    void Sort() override {
        // Decided at compile time: this override must compile for every T, even one without a
        // less-than operator.
        if constexpr (requires(const T& a, const T& b) { a < b; }) {
            std::stable_sort(Context.begin(), Context.end());
        } else {
            LumLog::LogE("VarnObjList Sort: elements have no default ordering");
        }
    }
    template <class Less>
    void Sort(Less&& less) {
        // Equal elements keep their relative order; less must be a strict ordering, false for
        // equal elements.
        std::stable_sort(Context.begin(), Context.end(), std::forward<Less>(less));
    }

    T Get(int index) const {
        if (!InRange(index, "Get")) return T{};
        return Context[static_cast<size_t>(index)];
    }
    void Set(int index, T item) {
        if (!InRange(index, "Set")) return;
        Context[static_cast<size_t>(index)] = std::move(item);
    }
    // The pointer is good only until the list grows, shrinks or is reordered.
    T* At(int index) {
        if (index < 0 || index >= Count()) return nullptr;
        return &Context[static_cast<size_t>(index)];
    }

    void Add(T item) { Context.push_back(std::move(item)); }
    // Index 0..Count inserts there; anything else is reported and ignored.
    void Insert(int index, T item) {
        if (index < 0 || index > Count()) {
            LumLog::LogE("VarnObjList Insert index out of range");
            return;
        }
        Context.insert(Context.begin() + index, std::move(item));
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    int IndexOf(const T& item) const {
        auto it = std::find(Context.begin(), Context.end(), item);
        return it == Context.end() ? -1 : static_cast<int>(it - Context.begin());
    }
    // Takes out the first match only: removing 5 from 5, 7, 5 leaves 7, 5.
    bool Remove(const T& item) {
        int index = IndexOf(item);
        if (index < 0) return false;
        Context.erase(Context.begin() + index);
        return true;
    }

    auto begin() { return Context.begin(); }
    auto end() { return Context.end(); }
    auto begin() const { return Context.begin(); }
    auto end() const { return Context.end(); }

    // Public, so code that indexes it directly gets none of the range checks or error lines above.
    std::vector<T> Context;

private:
    bool InRange(int index, const char* operation) const {
        if (index >= 0 && index < Count()) return true;
        LumLog::LogE("VarnObjList {0} index out of range: {1}", operation, index);
        return false;
    }
};

}  // namespace fw
