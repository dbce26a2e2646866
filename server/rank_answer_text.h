#pragma once
// The text of a ranking answer. The top lines change far less often than they are read, so
// their part of the text is kept per ranking and period and written again only when the lines
// differ from the kept ones; the reader's own line is written into it every time.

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
    // Each thread keeps the text in a shard of its own (threads share one only past kShards),
    // so the I/O threads that answer the reads never wait for each other: each writes the lines
    // once a version.
    struct Shard {
        std::mutex Mutex;
        std::map<Board, Kept> Texts;  // the latest period of each ranking
    };
    static constexpr int kShards = 8;
    Shard& OwnShard();
    Shard _shards[kShards];
};

}  // namespace server
