/*
 * Builds a smooth curve through points and a table of the distance travelled at each sample.
 * Evaluate looks a distance up in that table to find the segment and its local parameter, then
 * computes the point from the curve itself. Build must run before Evaluate, and again whenever the
 * points change.
 */
#include "engine/tween/catmull_rom_path.h"

#include <algorithm>

namespace engine {

void CatmullRomPath::Build(const std::vector<Vector3>& points, int resolution) {
    _points.assign(points.begin(), points.end());
    _samples.clear();
    if (_points.size() < 2) return;
    int perSegment = std::max(1, resolution);
    int segments = static_cast<int>(_points.size()) - 1;
    // Four points at resolution 10 give 3 segments and 3 * 10 + 1 = 31 samples, the extra one
    // being the start at distance 0.
    _samples.reserve(static_cast<size_t>(segments * perSegment + 1));
    _samples.push_back({0, 0.0f, 0.0f});
    Vector3 prev = _points.front();
    float distance = 0.0f;
    for (int s = 0; s < segments; ++s) {
        for (int k = 1; k <= perSegment; ++k) {
            float u = static_cast<float>(k) / static_cast<float>(perSegment);
            Vector3 p = SegmentPoint(s, u);
            distance += Vector3::Distance(prev, p);
            prev = p;
            _samples.push_back({s, u, distance});
        }
    }
}

Vector3 CatmullRomPath::SegmentPoint(int segment, float u) const {
    int n = static_cast<int>(_points.size());
    auto at = [&](int i) { return _points[static_cast<size_t>(std::clamp(i, 0, n - 1))]; };
    // The ends are their own outer neighbours, so the curve starts and stops on them.
    Vector3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
    float u2 = u * u, u3 = u2 * u;
    // At u 0 the sum reduces to p1 and at u 1 to p2, so neighbouring segments meet exactly on the
    // given points.
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
}

Vector3 CatmullRomPath::Evaluate(float t) const {
    if (_points.empty()) return {};
    if (_samples.size() < 2) return _points.front();
    float total = _samples.back().Distance;
    // A zero total means that all samples coincide, and there is no distance to walk.
    if (t <= 0.0f || total <= 0.0f) return _points.front();
    if (t >= 1.0f) return _points.back();
    float want = t * total;
    // The early returns keep t strictly between 0 and 1, and the entry at distance 0 gives the
    // found sample a predecessor. With distances 0, 4 and 10, t 0.7 wants 7 and lands halfway
    // between the last two.
    auto it = std::lower_bound(_samples.begin(), _samples.end(), want,
                               [](const Sample& s, float d) { return s.Distance < d; });
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    float span = b.Distance - a.Distance;
    float f = span > 0.0f ? (want - a.Distance) / span : 0.0f;
    // Within one sample step the curve parameter moves almost linearly with distance.
    float ua = a.Segment == b.Segment ? a.U : 0.0f;
    return SegmentPoint(b.Segment, ua + (b.U - ua) * f);
}

}  // namespace engine
