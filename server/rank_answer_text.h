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
    // The whole answer: what engine::json::ToJson writes for the view's RankRsp.
    std::string Write(Board board, int64_t period, const RankIndex::View& view);

private:
    struct Kept {
        int64_t Period = 0;
        std::vector<RankIndex::Line> Top;
        std::string Lines;  // the rank_arr array as text
    };
    std::mutex _mutex;
    std::map<Board, Kept> _kept;  // the latest period of each ranking
};

}  // namespace server
