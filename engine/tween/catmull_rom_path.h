#pragma once
// A Catmull-Rom curve through a list of points, walked at constant speed. The length table is
// built from `resolution` samples per segment; positions come from the curve itself, so a low
// resolution only makes the speed slightly uneven, never cuts corners.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class CatmullRomPath {
public:
    // Fewer than two points gives a path that stays at the only point (or the origin).
    void Build(const std::vector<Vector3>& points, int resolution);
    // t in [0, 1] along the length of the curve.
    Vector3 Evaluate(float t) const;
    // The point of segment i at local u in [0, 1].
    Vector3 SegmentPoint(int segment, float u) const;
    float Length() const { return _samples.empty() ? 0.0f : _samples.back().Distance; }
    const std::vector<Vector3>& Points() const { return _points; }
    // Room for a curve of that many points, so building it later allocates nothing.
    void Reserve(size_t points, int resolution) {
        _points.reserve(points);
        if (points > 1)
            _samples.reserve((points - 1) * static_cast<size_t>(resolution < 1 ? 1 : resolution) + 1);
    }
    void Clear() {
        _points.clear();
        _samples.clear();
    }

private:
    struct Sample {
        int Segment;
        float U;
        float Distance;
    };
    std::vector<Vector3> _points;
    std::vector<Sample> _samples;
};

}  // namespace engine
