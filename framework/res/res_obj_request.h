#pragma once
// Handle of a background load: poll isDone, then take resource (check its content).

namespace fw {

class ResObj;

class ResObjRequest {
public:
    bool isDone = false;
    float progress = 0.0f;  // 0..1
    ResObj* resource = nullptr;
};

}  // namespace fw
