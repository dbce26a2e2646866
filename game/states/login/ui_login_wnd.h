#pragma once
// The login's progress window: the step's tip, and a bar with its percentage that runs to
// each step's value in a second ("ShowProgress") or stays where it is ("WaitProgress"). Both
// keys take a LoginProgress. It reports nothing.

#include <any>
#include <memory>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class Slider;
class Text;
class TweenHandle;
}  // namespace engine

namespace game {

class UILoginWnd : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Fixed/UIUpdateWnd";
    static constexpr const char* kShowProgress = "ShowProgress";
    static constexpr const char* kWaitProgress = "WaitProgress";
    static constexpr float kBarSeconds = 1.0f;
    static constexpr const char* kTextCheckingNetId = "11506";
    static constexpr const char* kTextConnectingId = "10503";
    static constexpr const char* kTextSigningInId = "11505";
    enum Element : int { ElemProgress = 0, ElemTip = 1, ElemPercent = 2 };

    UILoginWnd();
    ~UILoginWnd() override;

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& param) override;
    void OnUninitialize() override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;

    float CurProgress() const { return _curProgress; }
    // "37%": the bar's value times 100, cut to an integer.
    static std::string PercentText(float value);
    // What the player reads for a step's tip: the tips name the steps as the log does, the
    // label says it in the game's language ("Signing in…" for "Update Game Cfg...."); a tip
    // without a text of its own shows as it is.
    static std::string TipText(const std::string& tip);

private:
    void SetBar(float value);
    void StopBar();

    engine::Slider* _slider = nullptr;
    engine::Text* _tipText = nullptr;
    engine::Text* _percentText = nullptr;
    std::unique_ptr<engine::TweenHandle> _progressTW;
    float _curProgress = 0.0f;
    // Lets a bar step that outlives the window do nothing.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace game
