// Pictures of the award, coin-advert, sign-in and task windows for the documentation, drawn
// by the headless client; written only on request (MT_SCREENSHOT_DIR).
#include <optional>
#include <string>

#include "engine/render/texture.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "game/systems/sign_in/ui_sign_in_pop_up.h"
#include "game/systems/task/ui_task_pop_up.h"
#include "protocol/api_path.h"
#include "tests/game/systems/award/picture_fixture.h"

namespace game::testing {
namespace {

class Meta1PictureTest : public PictureSysTest {
protected:
    // SaveFrame writes whatever was drawn last, so the frames have to run first. They step the
    // virtual clock, so the wait is not tied to real time.
    void Save(const std::string& name) {
        Frames(60);  // pop-in and list animations done
        SaveFrame(name);
    }
};

TEST_F(Meta1PictureTest, WrittenWithTheScreenshots) {
    // The skip returns from the test body, so a normal run writes nothing and leaves the rest
    // untouched.
    if (PictureDir().empty()) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    // The countdown of a real afternoon rather than the first seconds of 1970.
    stub.Route("/time", 200, R"({"CurrentTime":1766588400})");
    // Unset means no answer yet, which keeps it apart from an answer of false; the wait ends on
    // either.
    std::optional<bool> synced;
    TimeSyncMgr::GetInstance()->DoSyncSvrTime([&](bool ok) { synced = ok; }, 5);
    ASSERT_TRUE(PumpUntil([&] { return synced.has_value(); }));

    // Routed before the window opens, since opening sends the request. Statuses 2, 1 and 0 and one
    // special day put the different looks of a day into one picture.
    stub.Route(std::string(protocol::ApiPath::SignRewardList), 200, R"({"code":0,"message":"","data":[
      {"day":1,"status":2,"award":[{"prop_id":1,"prop_num":50}],"special":0},
      {"day":2,"status":2,"award":[{"prop_id":13,"prop_num":1}],"special":0},
      {"day":3,"status":1,"award":[{"prop_id":1,"prop_num":100}],"special":0},
      {"day":4,"status":0,"award":[{"prop_id":12,"prop_num":2}],"special":1},
      {"day":5,"status":0,"award":[{"prop_id":1,"prop_num":150}],"special":0},
      {"day":6,"status":0,"award":[{"prop_id":11,"prop_num":2}],"special":0},
      {"day":7,"status":0,"award":[{"prop_id":2,"prop_num":5}],"special":0}]})");
    Send(EventId::OpenSignInPopUp);
    ASSERT_TRUE(PumpUntilAnswered());
    Save("sign_in_pop_up.png");
    Sys<SignInSys>()->PopUp()->Action("CloseBtn");  // shown only once signed; closed here all the same
    Sys<SignInSys>()->OnSignInPopUpAction("ClosePopUp", {});

    // Each list sits in an object of the same name, one level deeper than its key suggests. The
    // progress values mix full bars, such as 3 of 3 and 50 of 50, with partial ones, such as 120
    // of 200 and 420 of 1000.
    stub.Route(std::string(protocol::ApiPath::AchievementTaskList), 200, R"({"code":0,"message":"","data":{
      "task_list":{"task_list":[
        {"task_id":101,"task_num":3,"num":3,"status":0,"award":[{"prop_id":1,"prop_num":50}]},
        {"task_id":301,"task_num":120,"num":200,"status":0,"award":[{"prop_id":1,"prop_num":30},{"prop_id":13,"prop_num":1}]},
        {"task_id":401,"task_num":2,"num":5,"status":0,"award":[{"prop_id":12,"prop_num":1}]},
        {"task_id":801,"task_num":1,"num":1,"status":1,"award":[{"prop_id":1,"prop_num":20}]}]},
      "achievement_list":{"achievement_list":[
        {"achievement_id":1,"achievement_level":2,"achievement_total":50,"num":50,"award":[{"prop_id":10001,"prop_num":3}]},
        {"achievement_id":3,"achievement_level":1,"achievement_total":420,"num":1000,"award":[{"prop_id":10003,"prop_num":2}]}]}}})");
    Send(EventId::OpenTaskPopUp);
    ASSERT_TRUE(PumpUntilAnswered());
    Save("task_pop_up.png");
    // The achievements came in the same answer as the tasks, so there is no request to wait for
    // and the frames in Save are enough.
    Sys<TaskSys>()->PopUp()->Action("TitleAchieve");
    Save("task_pop_up_achievements.png");
    Sys<TaskSys>()->OnPopUpAction("ClosePopUp", {});

    // Built here and sent as an event, so this picture needs no route on the stub. Four items show
    // the window with more than one award.
    GotAwardEvent award;
    award.IsShowAwardPopUp = true;
    award.AwardItemList = {{1, 100}, {13, 2}, {10002, 5}, {2, 1}};
    Send(EventId::GotAward, &award);
    Save("award_pop_up.png");
    Sys<BagSys>()->AwardPopUp()->Action("ClaimBtn");
    Sys<BagSys>()->AwardPopUp()->Action("ClaimBtn");

    // Comes last, so this window can stay open until the fixture shuts the app down.
    Send(EventId::ShowCoinAdPopUp);
    Save("coin_ad_pop_up.png");
}

}  // namespace
}  // namespace game::testing
