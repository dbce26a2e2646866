#include "tools/bot/bot_player.h"

#include <algorithm>
#include <random>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/random.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_monster.h"
#include "game/star/board/star_tap_input.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/star_data.h"
#include "game/star/star_lv_buffer_type.h"
#include "protocol/prop_id.h"
#include "tools/bot/bot_entry.h"
#include "tools/bot/bot_policy.h"

namespace tools {

namespace {

// Virtual seconds a move may take before the bot calls the level stuck; the longest turn with
// a chain of bombs and a skill is a few seconds.
constexpr double kMoveTimeout = 60.0;
// After "DeskLock" the level's last effects (the hit-point bar, the monster's death) play out
// before the level is left, as in the game; the result is decided already, since the board
// lets a crush's hit land on the monster before it reports the lock.
constexpr double kAfterLock = 1.5;
// A skill fires only while the monster's share of hit points is at most its threshold (in
// ten-thousandths); no share is below this one.
constexpr int kSkillNever = -1;

// A prop is pressed before the cell it is used on. Discolor at row 2, column 3 with choice 1 gives
// three taps: the prop, the cell (2, 3), then choice 1. Switch needs no cell.
std::vector<game::StarTapScript::Tap> ScriptOf(const BotAction& a) {
    using Kind = game::StarTapScript::Kind;
    auto place = [&] {
        game::StarTapScript::Tap t;
        t.What = Kind::Place;
        t.Row = a.Row;
        t.Col = a.Col;
        return t;
    };
    auto prop = [](int id) {
        game::StarTapScript::Tap t;
        t.What = Kind::Prop;
        t.PropId = id;
        return t;
    };
    switch (a.What) {
        case BotAction::Kind::Tap:
            return {place()};
        case BotAction::Kind::Hammer:
            return {prop(protocol::PropId::Hammer), place()};
        case BotAction::Kind::Switch:
            return {prop(protocol::PropId::Switch)};
        case BotAction::Kind::Discolor: {
            game::StarTapScript::Tap choice;
            choice.What = Kind::Choice;
            choice.Choice = a.Choice;
            return {prop(protocol::PropId::Discolor), place(), choice};
        }
    }
    return {};
}

double Now(engine::App& app) { return app.GetClock().RealtimeSinceStartup(); }

}  // namespace

// The flag lives in Play and changes while frames run, so it has to be passed by reference. True
// also covers a lock, so the caller must test the flag again before choosing a move.
bool BotPlayer::Settle(const bool& locked) {
    game::StarGame* game = _entry.Game();
    const double until = Now(_app) + kMoveTimeout;
    while (!locked) {
        const game::StarTapInput* tap = game->TapInputCom();
        if (game->Desk()->CanTap && !(tap && tap->IsOnSkill)) return true;
        // The deadline is tested first, so no further frame runs once it has passed.
        if (Now(_app) > until || !_app.Frame()) return false;
    }
    return true;
}

BotRunResult BotPlayer::Play(const BotRun& run, BotPolicy& policy) {
    BotRunResult result;
    game::StarGame* game = _entry.Game();
    if (game == nullptr) {
        result.Error = _entry.Error();
        return result;
    }
    game::StarData* data = game::StarData::GetInstance();
    data->PlayMode = game::StarGameMode::TestLv;
    engine::Random::InitState(run.Seed);
    std::mt19937 rng(run.Seed);
    bool locked = false;
    game->OnInnerEvent = [&locked](const std::string& key) {
        if (key == game::StarDesk::S_DeskLockKey) locked = true;
    };
    const auto bonus = static_cast<game::StarLvBufferType>(run.Bonus);
    std::shared_ptr<game::LvInfo> made = data->LoadLv(run.LevelId, bonus);
    if (!made) {
        game->OnInnerEvent = nullptr;
        result.Error = "level " + std::to_string(run.LevelId) + " cannot be made";
        return result;
    }
    game->EnterLv(std::move(made));
    data->FillTestData(std::vector<int>(run.Attack.begin(), run.Attack.end()), 1);
    // The attack bonus works on the attack the level is played with, set just now.
    if (bonus == game::StarLvBufferType::AddLvAtt) data->ApplyBuffer(bonus);
    if (!run.Skills && game->PlayingLv()) game->PlayingLv()->MonsterInfo.CfgSkillRequireHp = kSkillNever;
    const auto noteKill = [&] {
        const game::LvInfo* playing = game->PlayingLv().get();
        if (result.FirstKillTap == 0 && playing != nullptr && playing->MonsterInfo.CurHp <= 0)
            result.FirstKillTap = result.Taps;
    };
    BotProps props = run.Props;
    bool stuck = false;
    while (!locked && result.Taps < S_MaxMoves) {
        if (!Settle(locked)) {
            stuck = true;
            break;
        }
        noteKill();
        if (locked) break;
        const std::optional<BotAction> action = policy.Choose(BotTurn{*game, props, rng});
        if (!action) break;  // nothing crushes: the board is about to say so
        ++result.Taps;
        switch (action->What) {
            case BotAction::Kind::Hammer:
                --props.Hammer;
                break;
            case BotAction::Kind::Switch:
                --props.Switch;
                break;
            case BotAction::Kind::Discolor:
                --props.Discolor;
                break;
            case BotAction::Kind::Tap:
                break;
        }
        if (action->What != BotAction::Kind::Tap) ++result.PropsUsed;
        game::StarTapScript script;
        script.SetTaps(ScriptOf(*action));
        const double until = Now(_app) + kMoveTimeout;
        while (!locked) {
            const int64_t frame = _app.FramesRun();
            script.Step(*game, frame);
            if (script.Finished(frame)) break;
            if (Now(_app) > until || !_app.Frame()) {
                stuck = true;
                break;
            }
        }
        if (stuck) break;
    }
    const double until = Now(_app) + kAfterLock;
    while (Now(_app) < until && _app.Frame()) {
    }
    noteKill();
    const game::LvInfo* lv = game->PlayingLv().get();
    result.Ok = !stuck && lv != nullptr;
    if (stuck) result.Error = "level " + std::to_string(run.LevelId) + " stopped taking moves";
    result.Won = lv != nullptr && lv->MonsterInfo.CurHp <= 0;
    result.Stars = data->StatGotStarLvCnt;
    result.Score = data->StatGotScore;
    if (data->StatBombGenRecord.BombGenDic)
        for (const auto& [bomb, count] : *data->StatBombGenRecord.BombGenDic) result.Bombs += count;
    for (const game::OneCrushOpRecord& r : data->StatCrushOpRecordList) {
        result.Cells += r.TotalCrushCnt;
        for (size_t i = 0; i < r.CrushColorIdArray.size() && i < r.CrushColorCntArray.size(); ++i) {
            const int colour = r.CrushColorIdArray[i];
            result.Damage += static_cast<long long>(r.TotalCrushCnt) * data->GetGridAttValue(colour) *
                             r.CrushColorCntArray[i];
            if (colour >= 1 && colour <= 5)
                result.ColourExp[static_cast<size_t>(colour - 1)] +=
                    static_cast<long long>(r.CrushColorCntArray[i]) * r.CrushColorCntArray[i];
        }
    }
    game->OnInnerEvent = nullptr;
    game->QuitLv();
    data->PlayingLvInfo.reset();
    return result;
}

}  // namespace tools
