#include "tools/bot/win_rate_plot.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace tools {

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 600;
// Margins around the plot; the right one is the widest because it holds the legend.
constexpr double kLeft = 70, kRight = 170, kTop = 50, kBottom = 60;
constexpr int kLevelsPerChapter = 10;

struct Rgb {
    double R, G, B;
};
constexpr std::array<Rgb, 6> kColours{{{0.85, 0.25, 0.2},
                                       {0.15, 0.45, 0.8},
                                       {0.2, 0.65, 0.3},
                                       {0.6, 0.3, 0.7},
                                       {0.9, 0.6, 0.1},
                                       {0.3, 0.3, 0.3}}};
constexpr Rgb kBand{0.98, 0.85, 0.65};

}  // namespace

bool WinRatePlot::Write(const std::string& path, const std::string& title,
                        const std::vector<WinRateSeries>& series, const std::vector<WinRateBand>& bands,
                        const std::string& bandName, std::string& error) {
    int lastLevel = 1;
    for (const auto& b : bands) lastLevel = std::max(lastLevel, b.Level);
    for (const auto& s : series)
        for (const auto& p : s.Points) lastLevel = std::max(lastLevel, p.first);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> owner(cairo_create(surface.get()), &cairo_destroy);
    cairo_t* cr = owner.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    const auto x = [&](double level) { return kLeft + (level - 1) / std::max(1, lastLevel - 1) * plotW; };
    const auto y = [&](double rate) { return kTop + (1.0 - rate) * plotH; };
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    char label[64];

    // Grid: every 10 % across, every chapter down.
    cairo_set_line_width(cr, 1);
    for (int pct = 0; pct <= 100; pct += 10) {
        cairo_set_source_rgb(cr, pct % 50 == 0 ? 0.75 : 0.9, pct % 50 == 0 ? 0.75 : 0.9,
                             pct % 50 == 0 ? 0.75 : 0.9);
        cairo_move_to(cr, kLeft, y(pct / 100.0));
        cairo_line_to(cr, kLeft + plotW, y(pct / 100.0));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof label, "%d%%", pct);
        cairo_move_to(cr, kLeft - 45, y(pct / 100.0) + 4);
        cairo_show_text(cr, label);
    }
    for (int level = 1; level <= lastLevel; level += kLevelsPerChapter) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_move_to(cr, x(level), kTop);
        cairo_line_to(cr, x(level), kTop + plotH);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        std::snprintf(label, sizeof label, "%d", level);
        cairo_move_to(cr, x(level) - 6, kTop + plotH + 20);
        cairo_show_text(cr, label);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_rectangle(cr, kLeft, kTop, plotW, plotH);
    cairo_stroke(cr);
    cairo_move_to(cr, kLeft + plotW / 2 - 40, kHeight - 15);
    cairo_show_text(cr, "level number");
    cairo_set_font_size(cr, 16);
    cairo_move_to(cr, kLeft, kTop - 18);
    cairo_show_text(cr, title.c_str());
    cairo_set_font_size(cr, 13);

    // Each level's band spans the level, half a step either side, behind the lines.
    const double step = plotW / std::max(1, lastLevel - 1);
    cairo_set_source_rgba(cr, kBand.R, kBand.G, kBand.B, 0.7);
    for (const auto& b : bands) {
        const double left = std::max(kLeft, x(b.Level) - step / 2);
        const double right = std::min(kLeft + plotW, x(b.Level) + step / 2);
        cairo_rectangle(cr, left, y(b.High), right - left, y(b.Low) - y(b.High));
        cairo_fill(cr);
    }
    if (!bands.empty()) {
        const double ly = kTop + 20 + static_cast<double>(series.size()) * 22;
        cairo_rectangle(cr, kLeft + plotW + 15, ly - 6, 25, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, kLeft + plotW + 46, ly + 4);
        cairo_show_text(cr, bandName.c_str());
    }

    for (size_t i = 0; i < series.size(); ++i) {
        const Rgb& c = kColours[i % kColours.size()];
        cairo_set_source_rgb(cr, c.R, c.G, c.B);
        cairo_set_line_width(cr, 2);
        bool first = true;
        for (const auto& [level, rate] : series[i].Points) {
            if (first) {
                cairo_move_to(cr, x(level), y(rate));
            } else {
                cairo_line_to(cr, x(level), y(rate));
            }
            first = false;
        }
        cairo_stroke(cr);
        for (const auto& [level, rate] : series[i].Points) {
            cairo_arc(cr, x(level), y(rate), 2.5, 0, 6.2832);
            cairo_fill(cr);
        }
        const double ly = kTop + 20 + static_cast<double>(i) * 22;
        cairo_move_to(cr, kLeft + plotW + 15, ly);
        cairo_line_to(cr, kLeft + plotW + 40, ly);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, kLeft + plotW + 46, ly + 4);
        cairo_show_text(cr, series[i].Name.c_str());
    }
    cairo_surface_flush(surface.get());
    const std::string temp = path + ".tmp";
    if (cairo_surface_write_to_png(surface.get(), temp.c_str()) != CAIRO_STATUS_SUCCESS ||
        std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tools
