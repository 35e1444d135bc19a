/*
 * Turns the JSON arguments of chart and SmartArt commands into series and outline items, and lists
 * the children of a drawing as JSON. `series_list` reads names through `cell_text` and values
 * through `number`, while `items_of` reads each entry through `outline_item`. A list of the wrong
 * shape is an error, but entries beyond the caps (255 series, 4,000 values, 100 items) are dropped
 * silently and not checked. The functions keep no state between calls.
 */
#include "engine/cmd/objects/item_lists.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"

namespace quirewell::engine::cmd {
namespace {

// Optional sign, digits with an optional fraction, optional exponent.
bool decimal_syntax(std::string_view s) {
    // Stricter than `strtod`, which would also take "inf", "0x10" or the front of "12abc".
    // "-2.5e3" and "5." pass; ".5", "1e" and an empty text do not.
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t int_digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++int_digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
    if (int_digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    // Left-over characters mean the text is not a number as a whole.
    return i == n;
}

}  // namespace

std::optional<double> chart::number(const Json& value) {
    if (value.is_number()) {
        // None stands for no number, which also covers booleans, null, arrays and objects.
        double v = value.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (value.is_string()) {
        std::string t(base::trim_white_space(value.get_ref<const std::string&>()));
        if (!decimal_syntax(t)) return std::nullopt;
        double v = std::strtod(t.c_str(), nullptr);
        // Text can have the right form and still overflow: "1e999" reads as infinity and gives
        // none.
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    return std::nullopt;
}

std::string chart::cell_text(const Json& value) {
    if (value.is_null()) return {};
    // Strings are taken directly because `dump` would put quotes around them; for other kinds its
    // JSON text is used, so 12 becomes "12" and true becomes "true".
    if (value.is_string()) return doc::chart::clean_text(value.get_ref<const std::string&>());
    return doc::chart::clean_text(value.dump());
}

std::expected<std::vector<doc::chart::ChartSeries>, CmdError> chart::series_list(const Json& series) {
    std::vector<doc::chart::ChartSeries> out;
    if (!series.is_array()) return std::unexpected(CmdError::bad_params("`series`: " + std::string(kDataShape)));
    for (const auto& el : series) {
        if (out.size() >= 255) break;
        // An entry that is not an object still adds an empty series, so later series keep their
        // place.
        doc::chart::ChartSeries s;
        if (el.is_object()) {
            if (auto n = el.find("name"); n != el.end()) s.name = cell_text(*n);
            if (auto v = el.find("values"); v != el.end() && !v->is_null()) {
                if (!v->is_array())
                    return std::unexpected(CmdError::bad_params("`values`: an array of numbers (null for none)"));
                for (const auto& x : *v) {
                    if (s.values.size() >= 4000) break;
                    // A value that is no number is kept as a gap, not skipped: [1, "x", 3] gives
                    // 1, none, 3, and the 3 stays third.
                    s.values.push_back(number(x));
                }
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

Json canvas::members(const std::vector<doc::para::GroupChild>& children) {
    // JSON has no NaN or infinity, so such a number is written as null.
    auto num = [](float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); };
    Json out = Json::array();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& c = children[i];
        // A child of another kind is listed with size 0 × 0, so `index` stays its place in
        // `children`.
        float w = 0, h = 0;
        if (const auto* o = c.obj.as<doc::para::obj::Image>())
            w = o->w, h = o->h;
        else if (const auto* g = c.obj.as<doc::para::obj::Graphic>())
            w = g->w, h = g->h;
        else if (const auto* sh = c.obj.as<doc::para::obj::Shape>())
            w = sh->w, h = sh->h;
        else if (const auto* gr = c.obj.as<doc::para::obj::Group>())
            w = gr->w, h = gr->h;
        out.push_back({{"index", i}, {"x", num(c.x)}, {"y", num(c.y)}, {"width", num(w)}, {"height", num(h)}});
    }
    return out;
}

namespace {

// One outline item: a string (leading tabs give its level) or {"text", "level"}.
std::expected<doc::smart_art::SmartArtItem, CmdError> outline_item(const Json& value) {
    // An object without text or level is accepted and keeps the defaults of the item.
    doc::smart_art::SmartArtItem it;
    if (value.is_object()) {
        if (auto t = value.find("text"); t != value.end() && !t->is_null())
            it.text = doc::smart_art::clean_text(t->is_string() ? t->get_ref<const std::string&>() : t->dump());
        if (auto l = value.find("level"); l != value.end()) {
            // Unsigned is tested first because `is_number_integer` holds for unsigned numbers as
            // well. Levels are capped at 7 before the narrowing cast, which would turn 256 into 0.
            if (l->is_number_unsigned()) {
                it.level = static_cast<uint8_t>(std::min<uint64_t>(l->get<uint64_t>(), 7));
            } else if (l->is_number_integer()) {
                int64_t v = l->get<int64_t>();  // a non-negative integer made in code is signed
                if (v > 0) it.level = static_cast<uint8_t>(std::min<int64_t>(v, 7));
            } else if (l->is_number_float()) {
                double d = l->get<double>();
                // Fractions are cut off, so 2.9 gives level 2; a negative level leaves the
                // default.
                if (std::isfinite(d) && d >= 0) it.level = static_cast<uint8_t>(std::min(std::trunc(d), 7.0));
            }
        }
        return it;
    }
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        std::size_t tabs = 0;
        while (tabs < s.size() && s[tabs] == '\t') ++tabs;
        // Two leading tabs give level 2, and more than seven still give 7.
        it.level = static_cast<uint8_t>(std::min<std::size_t>(tabs, 7));
        it.text = doc::smart_art::clean_text(s);
        return it;
    }
    return std::unexpected(CmdError::bad_params("`items`: " + std::string(smart_art::kItemShape)));
}

}  // namespace

std::expected<std::vector<doc::smart_art::SmartArtItem>, CmdError> smart_art::items_of(const Json& items) {
    if (!items.is_array()) return std::unexpected(CmdError::bad_params("`items`: " + std::string(kItemShape)));
    std::vector<doc::smart_art::SmartArtItem> out;
    for (const auto& el : items) {
        if (out.size() >= 100) break;
        // The first unreadable item ends the call with its error; no partial list is returned.
        auto it = QW_TRY(outline_item(el));
        out.push_back(std::move(it));
    }
    // An empty array has the right shape but is refused, so a successful result holds at least one
    // item.
    if (out.empty()) return std::unexpected(CmdError::bad_params("`items` needs at least one item"));
    return out;
}

}  // namespace quirewell::engine::cmd
