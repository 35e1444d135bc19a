#pragma once
// Small dialogs: word count, zoom, custom watermark and About.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct CountForm {
    Json stats;  // the result of review.zuvaCount; null when it failed
};
struct ZoomForm {
    float percent = 100;
};
struct WatermarkForm {
    std::string text = "CONFIDENTIAL";
    bool diagonal = true;
};
struct AboutForm {
    uint8_t tab = 0;  // 0 About, 1 Contributors, 2 Models
};
Json json(const CountForm& f);
Json json(const ZoomForm& f);
Json json(const WatermarkForm& f);
Json json(const AboutForm& f);
bool draw(ZuvaApp& app, CountForm& f);
bool draw(ZuvaApp& app, ZoomForm& f);
bool draw(ZuvaApp& app, WatermarkForm& f);
bool draw(ZuvaApp& app, AboutForm& f);
std::optional<Dialog> open_count(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_zoom(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_watermark(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_about(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
