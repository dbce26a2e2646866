#include "server/rank_answer_text.h"

#include <algorithm>

#include "protocol/net_code.h"
#include "protocol/rank_proto.h"
#include "server/wire_int.h"

namespace server {

namespace {

bool SameLines(const std::vector<RankIndex::Line>& a, const std::vector<RankIndex::Line>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Score == y.Score && x.Name == y.Name && x.Avatar == y.Avatar;
    });
}

std::string LinesText(const std::vector<RankIndex::Line>& top) {
    std::vector<protocol::RankPlayerInfo> lines;
    lines.reserve(top.size());
    int rank = 0;
    for (const auto& line : top) lines.push_back({line.Name, line.Avatar, WireInt(line.Score), ++rank});
    return engine::json::ToJson(lines);
}

}  // namespace

std::string RankAnswerText::Write(Board board, int64_t period, const RankIndex::View& view) {
    std::string lines;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Kept& kept = _kept[board];
        if (kept.Lines.empty() || kept.Period != period || !SameLines(kept.Top, view.Top)) {
            kept.Period = period;
            kept.Top = view.Top;
            kept.Lines = LinesText(view.Top);
        }
        lines = kept.Lines;
    }
    // The answer around an empty list, written as every answer is, with the kept list put in.
    protocol::RankRsp rsp;
    rsp.code = protocol::NetCode::Ok;
    rsp.message = "ok";
    protocol::RankData d;
    d.player_rank = WireInt(view.OwnRank);
    d.player_score = WireInt(view.OwnScore);
    rsp.data = std::move(d);
    std::string text = engine::json::ToJson(rsp);
    static constexpr std::string_view kEmptyEnd = "[]}}";
    if (text.size() < kEmptyEnd.size() ||
        text.compare(text.size() - kEmptyEnd.size(), kEmptyEnd.size(), kEmptyEnd) != 0)
        return text;  // not reached while the list is the answer's last member
    text.replace(text.size() - kEmptyEnd.size(), 2, lines);
    return text;
}

}  // namespace server
