// The ranking index on a database several servers share, fed by a stand-in database whose
// change feed the test controls, and on a file of its own, where it answers from memory.
#include "server/rank_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace server {
namespace {

// Only what the index asks of a shared database: the score feed and its totals.
class FeedTx : public StorageTx {
public:
    std::map<int64_t, int64_t> Total;           // player id -> score of the total ranking, as stored
    std::vector<ScoreFeed::Change> Unreported;  // what the next incremental read hands out

    std::optional<int64_t> FindAccount(const std::string&, int) override { return std::nullopt; }
    std::optional<int64_t> InsertPlayer(const PlayerRow&) override { return std::nullopt; }
    std::optional<PlayerRow> LoadPlayer(int64_t) override { return std::nullopt; }
    bool LockPlayer(int64_t) override { return true; }
    bool SavePlayer(const PlayerRow&) override { return true; }
    bool InsertToken(const std::string&, int64_t, int64_t) override { return true; }
    std::optional<int64_t> LookupToken(const std::string&, int64_t) override { return std::nullopt; }
    bool KeepNewestTokens(int64_t, const std::string&, int) override { return true; }
    bool SweepExpired(int64_t) override { return true; }
    std::optional<std::string> FindApplied(int64_t, const std::vector<std::string>&, int64_t) override {
        return std::nullopt;
    }
    bool InsertApplied(int64_t, const std::string&, const std::string&, int64_t, int64_t) override {
        return true;
    }
    bool ProbeWrite() override { return true; }
    bool AddScore(Board, int64_t, int64_t, int64_t, int64_t) override { return true; }
    bool SetScore(Board, int64_t, int64_t, int64_t, int64_t) override { return true; }
    std::vector<ScoreRow> ScoresSince(int64_t, int64_t, int64_t) override { return {}; }
    bool Commit() override { return true; }
    bool SharedByServers() const override { return true; }

    bool ScoreChanges(int64_t from, bool, int64_t, int64_t, bool totals, ScoreFeed& out) override {
        out = ScoreFeed{};
        if (from == ScoreFeed::kStart) {
            for (auto [player, score] : Total) out.Changes.push_back({Row(player, score), 0.0});
        } else {
            out.Changes = Unreported;
        }
        Unreported.clear();
        out.Next = ++_position;
        if (totals) {
            ScoreFeed::RankingTotals t{static_cast<int>(Board::Total), 0, 0, 0, 0};
            for (auto [player, score] : Total) {
                ++t.Rows;
                t.ScoreSum += static_cast<uint64_t>(score);
                t.WeightedSum += static_cast<uint64_t>(player) * static_cast<uint64_t>(score);
            }
            t.ScoreSum %= ScoreFeed::kChecksumModulus;
            t.WeightedSum %= ScoreFeed::kChecksumModulus;
            out.Totals.push_back(t);
        }
        return true;
    }

    static ScoreRow Row(int64_t player, int64_t score) {
        return {static_cast<int>(Board::Total), 0, player, score, "P" + std::to_string(player), ""};
    }

private:
    int64_t _position = 0;
};

constexpr int64_t kNow = 1'800'000'000;

std::string Top(RankIndex& index, FeedTx& tx) {
    RankIndex::View view;
    EXPECT_TRUE(index.Read(tx, Board::Total, 0, 1, 10, kNow, view));
    std::string out;
    for (const auto& line : view.Top) out += line.Name + ":" + std::to_string(line.Score) + " ";
    return out;
}

// A read after a commit of this server fetches the feed at once.
void CommitHere(RankIndex& index) { index.Apply(Board::Total, 0, 99, 0, false, "", ""); }

TEST(RankIndexFeedTest, ADriftedIndexIsReadAgainWholeAtTheCheck) {
    FeedTx tx;
    tx.Total = {{1, 10}, {2, 5}};
    RankIndex index({}, 0.0);  // every incremental read is checked
    EXPECT_EQ(Top(index, tx), "P1:10 P2:5 ");
    // The database changed without the feed saying so: only the check can see it.
    tx.Total[2] = 30;
    tx.Total[3] = 1;
    CommitHere(index);
    EXPECT_EQ(Top(index, tx), "P2:30 P1:10 P3:1 ");
}

TEST(RankIndexFeedTest, ChangesReadAgainMoveNothingAndOnlyMovedScoresCountTheirStaleness) {
    FeedTx tx;
    tx.Total = {{1, 10}, {2, 5}};
    std::vector<double> ages;
    RankIndex index([&](double seconds) { ages.push_back(seconds); });
    EXPECT_EQ(Top(index, tx), "P1:10 P2:5 ");
    EXPECT_TRUE(ages.empty()) << "the first load is no change";
    tx.Total[2] = 12;
    tx.Unreported = {{FeedTx::Row(1, 10), 4.0}, {FeedTx::Row(2, 12), 0.25}};  // 1 comes again
    CommitHere(index);
    EXPECT_EQ(Top(index, tx), "P2:12 P1:10 ");
    EXPECT_EQ(ages, std::vector<double>{0.25});
}

// A database of this server's own: the index loads it once and applies every change itself.
class OwnFileTx : public FeedTx {
public:
    bool SharedByServers() const override { return false; }
    std::vector<ScoreRow> ScoresSince(int64_t, int64_t, int64_t) override {
        std::vector<ScoreRow> rows;
        for (auto [player, score] : Total) rows.push_back(Row(player, score));
        return rows;
    }
};

// The lines of a read from memory alone, "-" when the index cannot answer there, "=" when the
// reader's version of the lines still holds.
std::string MemoryTop(RankIndex& index, uint64_t& version, int64_t now = kNow) {
    RankIndex::View view;
    if (!index.ReadLoaded(Board::Total, 0, 1, 10, now, view, version)) return "-";
    const bool same = !view.TopRead;
    EXPECT_EQ(same, view.Version == version);
    version = view.Version;
    if (same) return "=";
    std::string out;
    for (const auto& line : view.Top) out += line.Name + ":" + std::to_string(line.Score) + " ";
    return out;
}

TEST(RankIndexMemoryTest, OnItsOwnFileTheIndexAnswersFromMemoryAndNamesEveryChangeOfItsLines) {
    OwnFileTx tx;
    tx.Total = {{1, 10}, {2, 5}};
    RankIndex index;
    uint64_t version = 0;
    EXPECT_EQ(MemoryTop(index, version), "-") << "not loaded yet";
    EXPECT_EQ(Top(index, tx), "P1:10 P2:5 ");
    EXPECT_EQ(MemoryTop(index, version), "P1:10 P2:5 ");
    EXPECT_EQ(MemoryTop(index, version), "=");
    index.Apply(Board::Total, 0, 2, 20, false, "P2", "");
    EXPECT_EQ(MemoryTop(index, version), "P2:20 P1:10 ");
    index.Apply(Board::Total, 0, 2, 20, false, "P2", "");  // nothing moved
    EXPECT_EQ(MemoryTop(index, version), "=");
    index.Apply(Board::Total, 0, 1, 10, false, "Ann", "");  // only a name
    EXPECT_EQ(MemoryTop(index, version), "P2:20 Ann:10 ");
    index.Apply(Board::Total, 0, 3, 0, true, "P3", "");  // a new player
    EXPECT_EQ(MemoryTop(index, version), "P2:20 Ann:10 P3:0 ");
    constexpr int64_t kDay = 24 * 3600;
    EXPECT_EQ(MemoryTop(index, version, kNow + kDay), "-") << "a new day is read from the database first";
}

TEST(RankIndexMemoryTest, ASharedDatabaseIsNeverAnsweredFromMemory) {
    FeedTx tx;
    tx.Total = {{1, 10}};
    RankIndex index;
    EXPECT_EQ(Top(index, tx), "P1:10 ");
    uint64_t version = 0;
    EXPECT_EQ(MemoryTop(index, version), "-");
}

}  // namespace
}  // namespace server
