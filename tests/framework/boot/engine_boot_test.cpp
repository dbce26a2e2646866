/*
 * Boots EngineBoot, runs frames and shuts it down, checking the order in which managers and steps
 * come up and go down. The first test fills the boot slots with recorders that write to two shared
 * logs: one pairs a step with the managers alive at that moment, the other weaves the steps into
 * the creations and teardowns reported by the SingletonManager listener. The second test leaves
 * the slots empty and looks at what Update drives. The calls run InitCommon, InitFramework,
 * Update, Over, and the steps, being process-wide, are cleared at the end of both tests.
 */
#include "framework/boot/engine_boot.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "framework/base/lum_log.h"
#include "framework/base/type_name.h"
#include "framework/event/event_mgr.h"
#include "framework/res/native_mgr.h"
#include "framework/res/res_mgr.h"
#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/schedule_mgr.h"
#include "framework/state/state_mgr.h"
#include "framework/sys/sys_mgr.h"

namespace {

using fw::BootSlot;
using fw::EngineBoot;
using Log = std::vector<std::string>;
// Step name plus the Alive() marks at that moment: "+Asset LRSCN" says that the asset step ran
// with five managers up, and events and states not yet there.
Log g_log;

// Which of the framework's own managers are alive, as a short mark.
std::string Alive() {
    // The marks are appended in a fixed order, so equal sets of live managers give equal strings.
    // IsValidate is asked because GetInstance would create the manager being looked for.
    std::string s;
    if (fw::LumLog::IsValidate()) s += "L";
    if (fw::ResMgr::IsValidate()) s += "R";
    if (fw::ScheduleMgr::IsValidate()) s += "S";
    if (fw::CorMgr::IsValidate()) s += "C";
    if (fw::NativeMgr::IsValidate()) s += "N";
    if (fw::EventMgr::IsValidate()) s += "E";
    if (fw::StateMgr::IsValidate()) s += "T";
    if (fw::SysMgr::IsValidate()) s += "Y";
    return s;
}

// Every creation and teardown in the order it happened: "+Name" / "-Name".
Log g_order;

// With the slot as a template parameter, every instantiation has its own s_name, so the two
// lambdas know their name without a capture. The static is initialised on the first call for a
// slot; a second call with another name would keep the first one.
template <BootSlot Slot>
void InstallRecorder(const char* name) {
    static const char* s_name = name;
    EngineBoot::SetStep(Slot, {[] {
                                   g_log.push_back(std::string("+") + s_name + " " + Alive());
                                   g_order.push_back(std::string("+") + s_name);
                               },
                               [] {
                                   g_log.push_back(std::string("-") + s_name + " " + Alive());
                                   g_order.push_back(std::string("-") + s_name);
                               }});
}

// Notes the live managers while its own manager is torn down. The expected entry contains Y, so
// SysMgr still counts as alive when OnUninitializeSys runs.
class LastSys : public fw::SysBase {
protected:
    void OnInitializeSys() override {}
    void OnUninitializeSys() override { g_log.push_back("sys down " + Alive()); }
};

TEST(EngineBootTest, StartAndShutdownOrder) {
    g_log.clear();
    g_order.clear();
    // Set before InitCommon because the logger is the first creation expected. The sign in front
    // gives these entries the same form as the recorders' own, so a single list covers both.
    fw::SingletonManager::SetListener([](bool created, const std::type_info& type) {
        g_order.push_back((created ? "+" : "-") + fw::TypeName(type));
    });
    InstallRecorder<BootSlot::LocalizeMgr>("Localize");
    InstallRecorder<BootSlot::AssetMgr>("Asset");
    InstallRecorder<BootSlot::HttpMgr>("Http");
    InstallRecorder<BootSlot::UGUIRoot>("UGUIRoot");
    InstallRecorder<BootSlot::UICommon>("UICommon");
    InstallRecorder<BootSlot::AudioMgr>("Audio");
    InstallRecorder<BootSlot::TimeSyncMgr>("TimeSync");

    EngineBoot::InitCommon(true);
    EngineBoot::InitFramework(true);
    ASSERT_TRUE(fw::SysMgr::IsValidate());
    fw::SysMgr::GetInstance()->Create<LastSys>();
    EngineBoot::Update(0.016f);
    // The game's half goes first: systems while every framework manager still stands.
    fw::SysMgr::DestroyInstance();
    EngineBoot::Over();

    // L logger, R resources, S scheduler, C routines, N native files, E events, T states, Y systems.
    EXPECT_EQ((Log{"+Localize LR", "+Asset LRSCN", "+Http LRSCNET", "+UGUIRoot LRSCNET", "+UICommon LRSCNET",
                   "+Audio LRSCNET", "+TimeSync LRSCNET", "sys down LRSCNETY", "-UICommon LRSCNE",
                   "-UGUIRoot LRSCNE", "-TimeSync LRSCNE", "-Http LRSCN", "-Audio LRSCN", "-Asset LRSC",
                   "-Localize LR"}),
              g_log);
    EXPECT_EQ("", Alive());  // the logger went last
    EXPECT_TRUE(fw::SingletonManager::Singletons().empty());
    // Taken off after Over, since the expected list ends with the teardown entries. Left in place,
    // it would go on filling g_order during later tests.
    fw::SingletonManager::SetListener(nullptr);
    EXPECT_EQ((Log{"+fw::LumLog",   "+fw::ResMgr",    "+Localize",        "+fw::ScheduleMgr",
                   "+fw::CorMgr",   "+fw::NativeMgr", "+Asset",           "+fw::EventMgr",
                   "+fw::StateMgr", "+Http",          "+UGUIRoot",        "+UICommon",
                   "+Audio",        "+TimeSync",      "+fw::SysMgr",      "-fw::SysMgr",
                   "-fw::StateMgr", "-UICommon",      "-UGUIRoot",        "-TimeSync",
                   "-fw::EventMgr", "-Http",          "-Audio",           "-fw::NativeMgr",
                   "-Asset",        "-fw::CorMgr",    "-fw::ScheduleMgr", "-Localize",
                   "-fw::ResMgr",   "-fw::LumLog"}),
              g_order);
    EngineBoot::ClearSteps();
}

TEST(EngineBootTest, MissingStepsAreSkippedAndTheFrameServesSchedulerAndUi) {
    EngineBoot::ClearSteps();
    // Static storage lets the lambda below count without capturing anything.
    static int uiUpdates;
    uiUpdates = 0;  // a repeated run starts anew
    EngineBoot::SetUiUpdate([] { ++uiUpdates; });
    EngineBoot::InitCommon(true);
    EngineBoot::InitFramework(true);

    struct Tick : fw::IScheduleHandler {
        int Calls = 0;
        void OnScheduleHandle(fw::ScheduleType, std::uint32_t) override { ++Calls; }
    } tick;
    // The scheduler gets the address of a local, so tick has to outlast the frames that call it.
    // One call is expected per Update, hence 2 after two frames.
    fw::ScheduleMgr::GetInstance()->AddUpdate(&tick);
    EngineBoot::Update(0.016f);
    EngineBoot::Update(0.016f);
    EXPECT_EQ(2, tick.Calls);
    EXPECT_EQ(2, uiUpdates);

    EngineBoot::Over();
    EngineBoot::Update(0.016f);  // after shutdown: nothing is resurrected
    EXPECT_EQ("", Alive());
    EngineBoot::ClearSteps();
}

}  // namespace
