#include "ui/common/ui_page_opener.h"

#include "engine/core/device.h"
#include "framework/base/composite_format.h"
#include "localize/localize_mgr.h"
#include "ui/common/ui_common.h"

namespace ui {

bool UIPageOpener::Open(const std::string& url) {
    if (engine::Device::OpenURL(url)) return true;
    if (UICommon::IsValidate())
        UICommon::GetInstance()->ShowBubble(
            fw::CompositeFormat::Format(localize::LocalizeMgr::Text(kTextCannotOpenId), url));
    return false;
}

}  // namespace ui
