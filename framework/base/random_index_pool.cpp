/*
 * Fills a list with the indices in ascending order, then removes one per draw, so the list itself
 * records what remains.
 */
#include "framework/base/random_index_pool.h"

#include "engine/core/random.h"
#include "framework/base/lum_log.h"

namespace fw {

RandomIndexPool::RandomIndexPool(int length) : _indexList(std::vector<int>()) {
    // Still leaves an empty list in place, so draws report "Random Overed!" rather than "Need
    // Init".
    if (length <= 0) return;
    _indexList->reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) _indexList->push_back(i);
}

int RandomIndexPool::GetRandomIndex() {
    if (!_indexList) {
        LumLog::LogE("Need Init");
        return -1;
    }
    if (_indexList->empty()) {
        LumLog::LogE("Random Overed!");
        return -1;
    }
    int count = static_cast<int>(_indexList->size());
    int p = engine::Random::Range(0, count - 1);  // min when the range is empty: one left gives 0
    if (p < 0 || p >= count) p = 0;
    int value = (*_indexList)[static_cast<size_t>(p)];
    // Closes the gap in order: drawing 0 from 0, 1, 2 leaves 1, 2.
    _indexList->erase(_indexList->begin() + p);
    return value;
}

}  // namespace fw
