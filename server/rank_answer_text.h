#pragma once
// The text of a ranking answer. The top lines change far less often than they are read, so
// their part of the text is kept per ranking and period and written again only when the lines
// differ from the kept ones; the reader's own line is written into it every time.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/rank_index.h"

namespace server {

class RankAnswerText {
public:
    // The version of the top lines kept for the ranking and period, to read the index with;
    // 0 when none are.
    uint64_t KnownVersion(Board board, int64_t period);
    // The whole answer: what engine::json::ToJson writes for the view's RankRsp. Empty when the
    // view left its lines out and these are no longer the kept ones: it is read again with them.
    std::string Write(Board board, int64_t period, const RankIndex::View& view);

private:
    struct Kept {
        int64_t Period = 0;
        uint64_t Version = 0;
        std::vector<RankIndex::Line> Top;
        std::string Lines;  // the rank_arr array as text
    };
    std::mutex _mutex;
    std::map<Board, Kept> _kept;  // the latest period of each ranking
    // What KnownVersion answers, without the lock: a hint only, since Write checks it again
    // under the lock, so a stale one costs a second read and never a wrong answer.
    struct Hint {
        std::atomic<int64_t> Period{0};
        std::atomic<uint64_t> Version{0};
    };
    static constexpr int kHints = 4;  // by Board's value
    Hint _hints[kHints];
};

}  // namespace server
