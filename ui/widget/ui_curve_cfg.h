#pragma once
// Named curve presets shared by every button and click tween, found by name ignoring case.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "ui/widget/ui_curve.h"

namespace ui {

class UICurveCfg : public engine::Component {
public:
    std::vector<UINamedCurve> CurveDatas;

    // nullptr when no preset has that name.
    const UICurve* Find(const std::string& name) const;
};

}  // namespace ui
