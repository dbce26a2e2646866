#pragma once
// A PNG of win rate against level number, one line per policy, with the target bands of the
// design behind them, drawn with Cairo.

#include <string>
#include <vector>

namespace tools {

struct WinRateSeries {
    std::string Name;
    std::vector<std::pair<int, double>> Points;  // level number, win rate 0 to 1
};

// What the design wants of one level: a win rate between Low and High.
struct WinRateBand {
    int Level = 0;
    double Low = 0;
    double High = 0;
};

class WinRatePlot {
public:
    // Written through a temporary file; false (error set) when it cannot be. bandName labels
    // the bands in the legend.
    static bool Write(const std::string& path, const std::string& title,
                      const std::vector<WinRateSeries>& series, const std::vector<WinRateBand>& bands,
                      const std::string& bandName, std::string& error);
};

}  // namespace tools
