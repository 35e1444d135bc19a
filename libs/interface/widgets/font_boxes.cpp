#include "interface/widgets/font_boxes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "fonts/fontdb.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/widgets/combo.hpp"

namespace quirewell::interface::widgets::font_boxes {

using engine::Json;

const std::vector<std::string>& sizes() {
    static const std::vector<std::string> list{"8",  "9",  "10", "10.5", "11", "12", "14", "16", "18",
                                               "20", "22", "24", "26",   "28", "36", "48", "72"};
    return list;
}

std::string size_text(const Json& state) {
    if (!state.is_object() || !state.contains("size") || !state["size"].is_number()) return {};
    const double v = state["size"].get<double>();
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string font_text(const Json& state) {
    if (!state.is_object() || !state.contains("font") || !state["font"].is_string()) return {};
    return dialogs::font_shown(state["font"].get<std::string>());
}

std::optional<double> read_size(std::string_view typed) {
    // A decimal comma reads as the point: a user whose region writes "10,5" means ten and a half.
    std::string text(base::trim_white_space(typed));
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    if (*first == '+') ++first;  // a leading plus sign reads as standard parsing reads it
    double v = 0;
    const auto r = std::from_chars(first, text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

const std::vector<std::string>& font_names(ZuvaApp& app) {
    quirewell::fonts::FontDb& db = quirewell::fonts::FontDb::global();
    const uint64_t gen = db.generation() * 0x10000 + db.catalog_generation();
    auto& cache = app.canvas.mini_font_names;
    if (!cache || cache->first != gen) cache = std::pair{gen, db.families()};
    return cache->second;
}

void commit_font(ZuvaApp& app, const std::string& committed) {
    if (committed == kAddFontMarker)
        (void)app.run("font.add", Json::object());
    else if (!base::trim_white_space(committed).empty())
        (void)app.run("format.font", Json{{"name", dialogs::font_stored(base::trim_white_space(committed))}});
    app.canvas.focus_request = true;
}

void commit_size(ZuvaApp& app, const std::string& committed) {
    if (const auto points = read_size(committed))
        (void)app.run("format.size", Json{{"size", std::isfinite(*points) ? Json(*points) : Json(nullptr)}});
    app.canvas.focus_request = true;
}

}  // namespace quirewell::interface::widgets::font_boxes
