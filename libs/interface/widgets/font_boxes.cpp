#include "interface/widgets/font_boxes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "fonts/fontdb.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/context.hpp"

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
    // Sizes are 32-bit floats widened for the state: the shortest text of that float (10.3, not
    // 10.300000190734863), or of the number itself when it is no such float.
    const float f = static_cast<float>(v);
    const auto r =
        static_cast<double>(f) == v ? std::to_chars(buf, buf + sizeof buf, f) : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string font_text(previews::Previews& previews, const Json& state) {
    if (!state.is_object() || !state.contains("font") || !state["font"].is_string()) return {};
    return previews.font_shown(state["font"].get<std::string>());
}

namespace detail {

// A typed size: trimmed of white space at both ends and read as a decimal number with "." as
// the decimal mark (the words for infinity and not-a-number included); none when it does not
// read, as "10,5" does not.
std::optional<double> read_size(std::string_view typed) {
    const std::string_view text = base::trim_white_space(typed);
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    if (*first == '+') ++first;  // a leading plus sign reads as standard parsing reads it
    double v = 0;
    const auto r = std::from_chars(first, text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace detail
using detail::read_size;

namespace {

std::string unicode_lower(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// Sorted stably by the lower-case form, exact repeats next to each other dropped.
std::vector<std::string> sorted_names(std::vector<std::string> names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& n : names) keyed.emplace_back(unicode_lower(n), std::move(n));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(keyed.size());
    for (auto& [key, n] : keyed)
        if (out.empty() || out.back() != n) out.push_back(std::move(n));
    return out;
}

}  // namespace

std::vector<std::string> offered_families(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& n) { return n.starts_with('.'); });
    for (const char* always : {"Aptos", "Aptos Display"})
        if (std::find(names.begin(), names.end(), always) == names.end()) names.emplace_back(always);
    return sorted_names(std::move(names));
}

std::vector<std::string> offered_east_asian(std::vector<std::string> names,
                                            const std::vector<std::pair<std::string, std::string>>& localized) {
    std::erase_if(names, [](const std::string& n) { return n.starts_with('.'); });
    std::unordered_map<std::string, std::string> shown;
    for (const auto& [family, local] : localized) shown[unicode_lower(family)] = local;
    if (!shown.empty())
        for (std::string& n : names)
            if (auto it = shown.find(unicode_lower(n)); it != shown.end()) n = it->second;
    return sorted_names(std::move(names));
}

std::vector<std::string> font_names(WidgetContext& ctx) { return ctx.previews.families(); }

void commit_font(WidgetContext& ctx, const std::string& committed) {
    // Blank text is sent too; the command refuses it and the status line says why.
    if (committed == kAddFontMarker)
        (void)ctx.run("font.add", Json::object());
    else
        (void)ctx.run("format.font", Json{{"name", ctx.previews.font_stored(committed)}});
    ctx.pages_focus_request = true;
}

void commit_size(WidgetContext& ctx, const std::string& committed) {
    const auto points = read_size(committed);
    if (!points) return;
    (void)ctx.run("format.size", Json{{"size", std::isfinite(*points) ? Json(*points) : Json(nullptr)}});
    ctx.pages_focus_request = true;
}

}  // namespace quirewell::interface::widgets::font_boxes
