#pragma once
// A PNG of win rate against level number, one line per policy, drawn with Cairo.

#include <string>
#include <vector>

namespace tools {

struct WinRateSeries {
    std::string Name;
    std::vector<std::pair<int, double>> Points;  // level number, win rate 0 to 1
};

class WinRatePlot {
public:
    // Written through a temporary file; false (error set) when it cannot be.
    static bool Write(const std::string& path, const std::string& title,
                      const std::vector<WinRateSeries>& series, std::string& error);
};

}  // namespace tools
