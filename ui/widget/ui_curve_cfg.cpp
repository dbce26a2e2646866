/*
 * Looks up curve presets in list order, so the first of duplicate names wins.
 */
#include "ui/widget/ui_curve_cfg.h"

#include "ui/widget/ui_named_lookup.h"

namespace ui {

const UICurve* UICurveCfg::Find(const std::string& name) const {
    for (const auto& c : CurveDatas) {
        if (NamesEqualIgnoreCase(c.Name, name)) return &c.Curve;
    }
    return nullptr;
}

}  // namespace ui
