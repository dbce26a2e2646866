#pragma once
// Easing curves: progress in [0, 1] -> eased progress (0 -> 0, 1 -> 1; back and bounce
// curves leave the range on the way). Default is the gentle out-quad most motion uses.

namespace engine {

enum class Ease {
    Default = 0,
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

float EvaluateEase(Ease ease, float t);

}  // namespace engine
