#pragma once
// The enabled components of one kind, in the order they were enabled: what the renderer
// draws and the raycasters test. Each enabling also draws a serial from the kind's own count,
// so among equals the one enabled later can go on top.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class EnabledList {
public:
    // Appends the component; answers its enabling serial.
    static uint64_t Add(T* item) {
        Items().push_back(item);
        return ++Serial();
    }
    static void Remove(T* item) {
        auto& items = Items();
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
    }
    static const std::vector<T*>& All() { return Items(); }

private:
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
    static uint64_t& Serial() {
        static uint64_t serial = 0;
        return serial;
    }
};

}  // namespace engine
