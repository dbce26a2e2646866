#include "server/rank_answer_text.h"

#include <atomic>
#include <charconv>
#include <string_view>

#include "protocol/net_code.h"
#include "protocol/rank_proto.h"
#include "server/wire_int.h"

namespace server {

namespace {

std::string LinesText(const std::vector<RankIndex::Line>& top) {
    std::vector<protocol::RankPlayerInfo> lines;
    lines.reserve(top.size());
    int rank = 0;
    for (const auto& line : top) lines.push_back({line.Name, line.Avatar, WireInt(line.Score), ++rank});
    return engine::json::ToJson(lines);
}

// The answer as the record writes it, with an empty list (its text ends in kEmptyListEnd while
// the list is the answer's last member).
constexpr std::string_view kEmptyListEnd = "[]}}";

std::string AnswerText(int rank, int score) {
    protocol::RankRsp rsp;
    rsp.code = protocol::NetCode::Ok;
    rsp.message = "ok";
    protocol::RankData d;
    d.player_rank = rank;
    d.player_score = score;
    rsp.data = std::move(d);
    return engine::json::ToJson(rsp);
}

// The record's text cut where the reader's numbers and the list go, found once by writing it
// with numbers that appear nowhere else in it.
struct AnswerShape {
    bool Found = false;
    std::string BeforeRank, BeforeScore, BeforeLines;
};

AnswerShape ShapeOfAnswer() {
    constexpr int kRankMark = 1234567, kScoreMark = 7654321;
    const std::string text = AnswerText(kRankMark, kScoreMark);
    const std::string rank = std::to_string(kRankMark), score = std::to_string(kScoreMark);
    const size_t r = text.find(rank), sc = text.find(score);
    AnswerShape shape;
    if (r == std::string::npos || sc == std::string::npos || sc < r || text.size() < kEmptyListEnd.size() ||
        text.compare(text.size() - kEmptyListEnd.size(), kEmptyListEnd.size(), kEmptyListEnd) != 0)
        return shape;
    shape.BeforeRank = text.substr(0, r);
    shape.BeforeScore = text.substr(r + rank.size(), sc - r - rank.size());
    shape.BeforeLines =
        text.substr(sc + score.size(), text.size() - kEmptyListEnd.size() - sc - score.size());
    shape.Found = true;
    return shape;
}

}  // namespace

RankAnswerText::Shard& RankAnswerText::OwnShard() {
    static std::atomic<size_t> next{0};
    thread_local const size_t index = next.fetch_add(1, std::memory_order_relaxed) % kShards;
    return _shards[index];
}

uint64_t RankAnswerText::KnownVersion(Board board, int64_t period) {
    Shard& shard = OwnShard();
    std::lock_guard<std::mutex> lock(shard.Mutex);
    auto it = shard.Texts.find(board);
    return it == shard.Texts.end() || it->second.Lines.empty() || it->second.Period != period
               ? 0
               : it->second.Version;
}

std::string RankAnswerText::Write(Board board, int64_t period, const RankIndex::View& view) {
    static const AnswerShape shape = ShapeOfAnswer();
    const int rank = WireInt(view.OwnRank), score = WireInt(view.OwnScore);
    // Not reached while the list is the answer's last member.
    if (!shape.Found) return AnswerText(rank, score);
    // The answer around an empty list as the record writes it, with the reader's numbers and
    // the kept list put in, which is copied once, straight into the answer.
    char rankText[16], scoreText[16];
    const std::string_view rankPart(
        rankText,
        static_cast<size_t>(std::to_chars(rankText, rankText + sizeof rankText, rank).ptr - rankText));
    const std::string_view scorePart(
        scoreText,
        static_cast<size_t>(std::to_chars(scoreText, scoreText + sizeof scoreText, score).ptr - scoreText));
    std::string text;
    text.reserve(shape.BeforeRank.size() + rankPart.size() + shape.BeforeScore.size() + scorePart.size() +
                 shape.BeforeLines.size() + kEmptyListEnd.size());
    text += shape.BeforeRank;
    text += rankPart;
    text += shape.BeforeScore;
    text += scorePart;
    text += shape.BeforeLines;
    Shard& shard = OwnShard();
    std::lock_guard<std::mutex> lock(shard.Mutex);
    Kept& kept = shard.Texts[board];
    const bool same = !kept.Lines.empty() && kept.Period == period;
    if (!view.TopRead) {
        if (!same || kept.Version != view.Version) return {};
    } else if (!same || kept.Top != view.Top) {
        kept.Period = period;
        kept.Top = view.Top;
        kept.Lines = LinesText(view.Top);
    }
    kept.Version = view.Version;
    text.reserve(text.size() + kept.Lines.size() + 2);
    text += kept.Lines;
    text += kEmptyListEnd.substr(2);
    return text;
}

}  // namespace server
