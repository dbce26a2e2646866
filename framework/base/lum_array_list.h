#pragma once
// A growable array list with lenient bounds: a bad index reads the default value and a bad
// write or removal does nothing. The scheduler, the routine manager and the request queues
// keep their entries in it, so it never fails in the middle of a frame.

#include <cstddef>
#include <utility>
#include <vector>

namespace fw {

template <class T>
class LumArrayList {
public:
    // increase <= 0 doubles the buffer on every growth.
    explicit LumArrayList(int initCapacity = 8, int increase = 0)
        : _initCapacity(initCapacity < 1 ? 1 : initCapacity), _increase(increase) {}

    int Count() const { return _count; }
    // Slots allocated so far (0 before the first Add).
    int Capacity() const { return static_cast<int>(_buffer.size()); }

    // Out of range reads the default value.
    const T& operator[](int i) const {
        if (i < 0 || i >= _count) return DefaultValue();
        return _buffer[static_cast<size_t>(i)];
    }
    // In-place access for value records; nullptr out of range.
    T* At(int i) {
        if (i < 0 || i >= _count) return nullptr;
        return &_buffer[static_cast<size_t>(i)];
    }
    // Out of range is ignored.
    void Set(int i, T item) {
        if (i < 0 || i >= _count) return;
        _buffer[static_cast<size_t>(i)] = std::move(item);
    }

    void Add(T item) {
        if (_buffer.empty() || _count == Capacity()) AllocateMore(0);
        _buffer[static_cast<size_t>(_count)] = std::move(item);
        ++_count;
    }

    // A negative index or one at or after the end appends.
    void Insert(int index, T item) {
        if (_buffer.empty() || _count == Capacity()) AllocateMore(0);
        if (index >= 0 && index < _count) {
            for (int i = _count; i > index; --i)
                _buffer[static_cast<size_t>(i)] = std::move(_buffer[static_cast<size_t>(i - 1)]);
            _buffer[static_cast<size_t>(index)] = std::move(item);
            ++_count;
        } else {
            _buffer[static_cast<size_t>(_count)] = std::move(item);
            ++_count;
        }
    }

    // Removes the first equal item, keeping the order of the rest.
    bool Remove(const T& item) {
        int index = IndexOf(item);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }

    void RemoveAt(int index) {
        if (index < 0 || index >= _count) return;
        --_count;
        for (int i = index; i < _count; ++i)
            _buffer[static_cast<size_t>(i)] = std::move(_buffer[static_cast<size_t>(i + 1)]);
        _buffer[static_cast<size_t>(_count)] = T{};
    }

    // Keeps the buffer for reuse.
    void Clear() {
        for (int i = 0; i < _count; ++i) _buffer[static_cast<size_t>(i)] = T{};
        _count = 0;
    }

    // Drops the buffer; the next Add allocates the initial capacity again.
    void Release() {
        _buffer = std::vector<T>();
        _count = 0;
    }

    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    int IndexOf(const T& item) const {
        for (int i = 0; i < _count; ++i)
            if (_buffer[static_cast<size_t>(i)] == item) return i;
        return -1;
    }
    template <class Equal>
    int IndexOf(const T& item, Equal&& comparer) const {
        for (int i = 0; i < _count; ++i)
            if (comparer(_buffer[static_cast<size_t>(i)], item)) return i;
        return -1;
    }

    void AllocateMore(int inc) {
        int length = Capacity();
        int newLength;
        if (_buffer.empty()) {
            newLength = _initCapacity;
        } else if (inc <= 0) {
            newLength = _increase > 0 ? length + _increase : length * 2;
        } else {
            newLength = length + inc;
        }
        std::vector<T> grown(static_cast<size_t>(newLength));
        for (int i = 0; i < _count; ++i)
            grown[static_cast<size_t>(i)] = std::move(_buffer[static_cast<size_t>(i)]);
        _buffer = std::move(grown);
    }

    // The used slots, for range-for and standard algorithms.
    T* begin() { return _buffer.data(); }
    T* end() { return _buffer.data() + _count; }
    const T* begin() const { return _buffer.data(); }
    const T* end() const { return _buffer.data() + _count; }

private:
    static const T& DefaultValue() {
        static const T value{};
        return value;
    }

    int _initCapacity;
    int _increase;
    std::vector<T> _buffer;  // empty until the first growth
    int _count = 0;
};

}  // namespace fw
