#pragma once
// What the colour-upgrade, star-box and ranking window tests add to the meta systems' frame:
// the player's data as a login fills it (by hand or from a real login), the bubbles standing,
// and a window's objects by their paths.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/state/i_state.h"
#include "game/data/user_att_data.h"
#include "game/data/user_lv_data.h"
#include "game/data/user_lv_data_storage.h"
#include "game/g_const.h"
#include "game/states/star_state_arg.h"
#include "localize/localize_mgr.h"
#include "protocol/api_path.h"
#include "protocol/login_proto.h"
#include "tests/game/systems/award/meta_sys_fixture.h"
#include "ui/common/ui_bubble.h"
#include "ui/widget/ui_button.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace game::testing {

// Records each payload of one event id.
template <class Arg>
class EventProbe {
public:
    explicit EventProbe(std::uint32_t id) : _id(id) {
        fw::EventMgr::GetInstance()->AddEventHandler(_id, fw::EventHandler::Of<&EventProbe::On>(this));
    }
    ~EventProbe() {
        if (fw::EventMgr::IsValidate())
            fw::EventMgr::GetInstance()->RemoveEventHandler(_id, fw::EventHandler::Of<&EventProbe::On>(this));
    }
    EventProbe(const EventProbe&) = delete;
    EventProbe& operator=(const EventProbe&) = delete;
    void On(const fw::EventArg* arg) {
        if (const auto* a = dynamic_cast<const Arg*>(arg)) Seen.push_back(*a);
    }
    std::vector<Arg> Seen;

private:
    std::uint32_t _id;
};

// A level state that only records how it was entered.
class LevelStateProbe : public fw::IState {
public:
    explicit LevelStateProbe(std::vector<StarStateArg>& entered) : _entered(entered) {}
    void InitializeState() override {}
    void UninitializeState() override {}
    std::string Name() const override { return GConst::StateKey::Star; }
    void OnStateEnter(const std::any& usrData) override {
        const auto* arg = std::any_cast<StarStateArg>(&usrData);
        _entered.push_back(arg != nullptr ? *arg : StarStateArg{});
    }
    void OnStateLeave() override {}
    void OnStateChanged(const std::string&, const std::string&, const std::any&) override {}

private:
    std::vector<StarStateArg>& _entered;
};

// On the stand-in server by default; on the real one as WindowTestOn<RealServerSysTest>.
template <class Frame = MetaSysTest>
class WindowTestOn : public Frame {
protected:
    static DataMgr& Data() { return *DataMgr::GetInstance(); }

    // The player's data as a login answer fills it.
    static void FillPlayer(const protocol::LoginRspData& login) {
        Data().Me->InitByRsp(login);
        Data().BagData->LoadByLogin(login);
        Data().UserAttData->LoadByLogin(login);
        Data().UserLvData->LoadByLogin(login);
    }
    // A guest login against the configured server: the answer's data, or nothing.
    std::optional<protocol::LoginRspData> Login(const std::string& account, const std::string& avatar = "") {
        protocol::LoginReq req;
        req.account_id = account;
        req.avatar = avatar;
        req.device_id = "device-" + account;
        req.name = "Tester";
        std::optional<std::pair<bool, std::string>> got;
        NetMgr::GetInstance()->SendNetPostReq(protocol::ApiPath::Login, req,
                                              [&](bool e, const std::string& t) { got.emplace(e, t); });
        if (!this->PumpUntil([&] { return got.has_value(); }) || got->first) return std::nullopt;
        protocol::LoginRsp rsp;
        if (!engine::json::FromJson(got->second, rsp) || rsp.code != 0 || !rsp.data) return std::nullopt;
        NetMgr::GetInstance()->AccessToken = rsp.data->login_token;
        FillPlayer(*rsp.data);
        return rsp.data;
    }
    // Frames until nobody holds the waiting indicator.
    bool PumpUntilShown() {
        return this->PumpUntil([] { return !ui::UICommon::GetInstance()->IsWaiting(); });
    }

    // The object at a path below a window's root (nullptr when the window or the object is missing).
    static engine::GameObject* Find(const ui::UIWndClass* wnd, const std::string& path) {
        if (wnd == nullptr || wnd->Form == nullptr) return nullptr;
        engine::Transform* t = wnd->Form->GetGameObject()->GetTransform()->Find(path);
        return t != nullptr ? t->GetGameObject() : nullptr;
    }
    template <class T>
    static T* Find(const ui::UIWndClass* wnd, const std::string& path) {
        engine::GameObject* go = Find(wnd, path);
        return go != nullptr ? go->GetComponent<T>() : nullptr;
    }
    static std::string TextAt(const ui::UIWndClass* wnd, const std::string& path) {
        const auto* t = Find<engine::Text>(wnd, path);
        return t != nullptr ? t->GetText() : "<missing " + path + ">";
    }
    static bool Shown(const ui::UIWndClass* wnd, const std::string& path) {
        engine::GameObject* go = Find(wnd, path);
        return go != nullptr && go->ActiveInHierarchy();
    }
    // A button's click as its listeners (or its window) hear it.
    static void Click(ui::UIWndClass* wnd, const std::string& path) {
        auto* button = Find<ui::UIButton>(wnd, path);
        ASSERT_NE(button, nullptr) << path;
        if (!button->IsAutoClickAction) {
            auto listeners = button->onClick;
            for (auto& l : listeners) l();
        } else {
            wnd->Action(button->ActionName());
        }
    }

    struct FailedAnswer {
        int Status = 200;
        std::string Body;
        std::string Bubble;  // what the player is shown
    };
    // A transport failure, a refusal and an accepted answer without its data.
    static std::vector<FailedAnswer> FailedAnswers() {
        return {{500, "down", localize::LocalizeMgr::Text("10501")},
                {200, R"({"code":101,"message":"bad"})", "服务器数据错误！！！"},
                {200, R"({"code":0,"message":""})", "服务器数据为空"}};
    }

    // The texts of the bubbles standing now.
    static std::vector<std::string> Bubbles() {
        std::vector<std::string> texts;
        ui::UGUIRoot* root = ui::UGUIRoot::GetInstance();
        for (int i = 0; i < root->WndCount(); ++i) {
            ui::UIWnd* wnd = root->WndAt(i);
            if (auto* bubble = wnd ? dynamic_cast<ui::UIBubble*>(wnd->Controller) : nullptr)
                texts.push_back(bubble->Info());
        }
        return texts;
    }
    static bool HasBubble(const std::string& text) {
        for (const std::string& b : Bubbles())
            if (b == text) return true;
        return false;
    }
};

using WindowTest = WindowTestOn<>;

}  // namespace game::testing
