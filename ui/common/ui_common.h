#pragma once
// Screen-wide services beside the game's own windows: the short message bubble, the waiting
// indicator that several requesters hold at once under their own keys, and the message box.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/singleton.h"
#include "ui/common/ui_msg_box.h"

namespace ui {

class UIBubble;
class UIWaiting;

class UICommon : public fw::Singleton<UICommon> {
public:
    bool Initialize() override { return true; }
    void Uninitialize() override;

    void ShowBubble(const std::string& info);
    // tip is not shown: the indicator speaks for itself.
    void ShowWaiting(const std::string& key, bool isShow, const std::string& tip = "");
    void CleanWaiting();
    // Empty texts take the service's defaults.
    void ShowMsgBox(const std::string& content, std::function<void(UIMsgBoxResult)> handler,
                    const std::string& title = "", const std::string& ok = "", const std::string& cancel = "",
                    bool showCancel = true);
    void CloseMsgBox();

    bool IsWaiting() const { return !_waitingKeyList.empty(); }
    const std::vector<std::string>& WaitingKeys() const { return _waitingKeyList; }
    UIWaiting* Waiting() const { return _waiting.get(); }
    int BubbleCount() const { return static_cast<int>(_bubbles.size()); }
    UIMsgBox* MsgBox() const { return _msgBox.get(); }

private:
    void CloseBubble(UIBubble* bubble);

    std::shared_ptr<UIMsgBox> _msgBox;
    std::string _msgBoxDefaultOk = "Ok";
    std::string _msgBoxDefaultCancel = "Cancel";
    std::string _msgBoxDefaultTitle = "Tip";
    std::function<void(UIMsgBoxResult)> _msgBoxHandler;
    std::shared_ptr<UIWaiting> _waiting;
    std::vector<std::string> _waitingKeyList;
    std::vector<std::shared_ptr<UIBubble>> _bubbles;
};

}  // namespace ui
