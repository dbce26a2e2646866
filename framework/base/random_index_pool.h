#pragma once
// Draws the indices 0 .. length-1 without repetition. Positions are drawn from
// [0, count - 1), so the value last in the list is only ever drawn when it is alone:
// the level maker's cell placement depends on exactly this sequence.

#include <optional>
#include <vector>

namespace fw {

class RandomIndexPool {
public:
    RandomIndexPool() = default;  // never made: every draw reports "Need Init"
    explicit RandomIndexPool(int length);

    // The next index, or -1 with an error line when none is left.
    int GetRandomIndex();
    int Remaining() const { return _indexList ? static_cast<int>(_indexList->size()) : 0; }

private:
    std::optional<std::vector<int>> _indexList;
};

}  // namespace fw
