#pragma once
// Small dialogs: word count, zoom, custom watermark and About.
#include <cstdint>
#include <string>
#include <string_view>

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
    uint8_t tab = 0;  // 0 About, 1 Contributors, 2 Models; another value shows the About page
};
Json json(const CountForm& f);
Json json(const ZoomForm& f);
Json json(const WatermarkForm& f);
Json json(const AboutForm& f);
bool draw(dialogs::DialogContext& ctx, CountForm& f);
bool draw(dialogs::DialogContext& ctx, ZoomForm& f);
bool draw(dialogs::DialogContext& ctx, WatermarkForm& f);
bool draw(dialogs::DialogContext& ctx, AboutForm& f);

// The word count's rows: (member of the statistics, English caption).
struct CountRow {
    std::string_view member, caption;
};
inline constexpr CountRow kCountRows[] = {
    {"pages", "Pages"},
    {"words", "Words"},
    {"characters", "Characters (no spaces)"},
    {"charactersWithSpaces", "Characters (with spaces)"},
    {"paragraphs", "Paragraphs"},
    {"lines", "Lines"},
};

}  // namespace quirewell::interface::dialogs
