// Paragraph shading, borders and tab stops.
#include <algorithm>
#include <cmath>
#include <compare>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::para {
namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::ParaProps;
using doc::props::TabStop;
namespace props = doc::props;

// Turns the JSON arguments of the shading, border and tab stop commands into paragraph properties
// and hands them to `fmt` as an edit. Arguments are read and checked before `fmt` is called, so an
// error returns with no paragraph changed. Borders either replace the whole set or start from the
// paragraph's present one and change the sides named by `kind`. Tab stops start from a given list
// or the paragraph's own, then take removals, then additions, and are sorted and cut to the limit
// last; stops that come from styles can only be hidden by storing a clearing stop.
constexpr std::size_t kMaxTabs = 64;
constexpr float kMaxTabPos = 1584;
// Stops closer together than this are treated as one when they are replaced or cleared.
constexpr float kSameStop = 0.5f;

// A border can be present and still draw nothing, through its style or a zero width. `borders`
// treats such a side as absent when it toggles.
bool visible(const std::optional<Border>& b) { return b && b->style != props::BorderStyle::none && b->width > 0; }

// A line from the style, width and colour members of an object.
Border line_of(const Json& a, float space) {
    Border b;
    b.style = props::BorderStyle::single;
    b.width = 0.5f;
    b.space = space;
    // Anything but an object gives the plain line: single, half a point wide. In an object each
    // member is optional, and a width is brought within 0.25–6, so 10 becomes 6.
    if (!a.is_object()) return b;
    if (auto st = p::str(a, "style")) b.style = props::border_style_from_ooxml(*st);
    if (auto w = p::f32(a, "width")) b.width = std::clamp(*w, 0.25f, 6.0f);
    if (auto c = p::str(a, "color")) b.color = props::Rgb::parse(*c);
    return b;
}

std::expected<std::optional<std::vector<TabStop>>, CmdError> read_stops(const Json& a, const char* name) {
    // Absent or null is told apart from an empty list: the first gives no value, the second an
    // empty vector, which in `tabs` still replaces the paragraph's own stops.
    if (!a.is_object() || !a.contains(name) || a[name].is_null()) return std::nullopt;
    const Json& v = a[name];
    if (v.is_array() && v.size() > kMaxTabs)
        return std::unexpected(CmdError::bad_params("at most " + std::to_string(kMaxTabs) + " tab stops"));
    const auto off_the_page = [] { return CmdError::bad_params("tab positions are points within ±1584"); };
    // A position too large for a point length is off the page like one past the limit, not a
    // stop that does not read.
    if (v.is_array())
        for (const Json& stop : v) {
            // A stop may be an object with `pos` or an array that starts with the position. Any
            // other shape is left for the conversion below to accept or refuse.
            const Json* pos = stop.is_object() && stop.contains("pos") ? &stop["pos"]
                              : stop.is_array() && !stop.empty()       ? &stop[0]
                                                                       : nullptr;
            // The number is tested as a float because that is how it will be stored: 1e39 is
            // finite as a double but not as a float.
            if (pos && pos->is_number() && !std::isfinite(static_cast<float>(pos->get<double>())))
                return std::unexpected(off_the_page());
        }
    auto stops = docjson::from_value<std::vector<TabStop>>(v);
    if (!stops) return std::unexpected(CmdError::bad_params("`" + std::string(name) + "`: " + stops.error().text()));
    // The limit is inclusive on both sides of zero: 1584 and -1584 pass, 1585 does not.
    for (const TabStop& t : *stops)
        if (!std::isfinite(t.pos) || std::fabs(t.pos) > kMaxTabPos) return std::unexpected(off_the_page());
    return std::optional(std::move(*stops));
}

void drop_near(std::vector<TabStop>& w, float pos) {
    // Strictly less than, so around 72 a stop at 72.4 goes and one at 72.5 stays.
    std::erase_if(w, [&](const TabStop& t) { return std::fabs(t.pos - pos) < kSameStop; });
}

}  // namespace

std::expected<Borders, CmdError> border_sides(const Json& sides, float vertical, float horizontal) {
    if (!sides.is_object()) return std::unexpected(CmdError::bad_params("`sides` is an object"));
    // Sides that are missing or not objects stay unset, so a caller that assigns the result drops
    // them from the paragraph. `vertical` is the spacing for top, bottom and between, `horizontal`
    // for left and right.
    Borders set;
    auto side = [&](const char* name, std::optional<Border>& out, float space) {
        if (sides.contains(name) && sides[name].is_object()) out = line_of(sides[name], space);
    };
    side("top", set.top, vertical);
    side("left", set.left, horizontal);
    side("bottom", set.bottom, vertical);
    side("right", set.right, horizontal);
    side("between", set.between, vertical);
    return set;
}

CmdResult shading(Session& s, const Json& a) {
    // Stays empty when no colour string is given, and the edit then removes the shading.
    std::optional<props::Rgb> rgb;
    if (auto t = p::str(a, "color")) rgb = props::Rgb::parse(*t);
    return fmt(s, [&](ParaProps& p) { p.shading = rgb; });
}

CmdResult borders(Session& s, const Json& a) {
    if (a.is_object() && a.contains("sides")) {
        auto set = QW_TRY(border_sides(a["sides"], 1, 4));
        return fmt(s, [&](ParaProps& p) { p.borders = set; });
    }
    std::string kind(p::str(a, "kind").value_or("bottom"));
    const Border line = line_of(a, kind == "left" || kind == "right" ? 4 : 1);
    // A horizontal line is a bottom border alone. It keeps the style and colour asked for but
    // fixes the width at 1.5, and the other sides are dropped.
    if (kind == "horizontalLine") {
        Borders set;
        Border b = line;
        b.width = 1.5f;
        b.space = 1;
        set.bottom = b;
        return fmt(s, [&](ParaProps& p) { p.borders = set; });
    }
    return fmt(s, [&](ParaProps& p) {
        Borders set = p.borders.value_or(Borders{});
        // Toggles by what is visible: a drawn side is removed, whatever its style, and one that is
        // unset or draws nothing gets the new line. Only the four single sides toggle; "all",
        // "outside" and "inside" always set.
        auto flip = [&](std::optional<Border>& side) {
            if (visible(side))
                side.reset();
            else
                side = line;
        };
        if (kind == "top")
            flip(set.top);
        else if (kind == "left")
            flip(set.left);
        else if (kind == "bottom")
            flip(set.bottom);
        else if (kind == "right")
            flip(set.right);
        else if (kind == "all")
            set = Borders{line, line, line, line, line, line};
        else if (kind == "outside")
            set.top = set.left = set.bottom = set.right = line;
        else if (kind == "inside")
            set.between = line;
        else if (kind == "none")
            set = Borders{};
        // Leftover sides that draw nothing are dropped together. The property is still assigned,
        // as an empty set and not as no value.
        if (!set.any_visible()) set = Borders{};
        p.borders = set;
    });
}

CmdResult tabs(Session& s, const Json& a) {
    // Both lists and `clear` are read before the default interval is written below, so an error in
    // any of them leaves the document's settings alone.
    auto given = QW_TRY(read_stops(a, "tabs"));
    auto set = QW_TRY(read_stops(a, "set"));
    std::vector<float> clear;
    if (a.is_object() && a.contains("clear") && !a["clear"].is_null()) {
        const Json& v = a["clear"];
        const std::string too_many = "`clear` is at most " + std::to_string(kMaxTabs) + " positions in points";
        if (v.is_array() && v.size() > kMaxTabs) return std::unexpected(CmdError::bad_params(too_many));
        if (v.is_array())
            for (const auto& x : v)
                if (x.is_number() && !std::isfinite(static_cast<float>(x.get<double>())))
                    return std::unexpected(CmdError::bad_params(too_many));
        auto positions = docjson::from_value<std::vector<float>>(v);
        if (!positions) return std::unexpected(CmdError::bad_params("`clear`: " + positions.error().text()));
        clear = std::move(*positions);
    }
    const bool clear_all = p::bool_(a, "clearAll") == true;
    if (auto d = p::f32(a, "default")) s.doc.settings.defaultTab = std::clamp(*d, 1.0f, kMaxTabPos);
    // Only the default interval, or nothing: no paragraph is touched.
    if (!given && (!set || set->empty()) && clear.empty() && !clear_all) return sel_result(s);
    // A copy of the styles, so the edit does not read them from the document while `fmt` is
    // changing it.
    const auto sheet = s.doc.styles;
    return fmt(s, [&](ParaProps& p) {
        // Resolving the paragraph without its own stops shows what it would inherit, which tells
        // whether removing a stop is enough or a clearing stop is needed.
        ParaProps without = p;
        without.tabs.reset();
        const auto inherited = sheet.resolve_para_in(without).tabs;
        std::vector<TabStop> w = given ? *given : p.tabs.value_or(std::vector<TabStop>{});
        auto clear_stop = [](float pos) { return TabStop{pos, props::TabAlign::clear, props::TabLeader::none}; };
        // Emptying the list would let inherited stops show again, so each gets a clearing stop.
        // With 72 and 144 inherited and 200 the paragraph's own, the result is clearing stops at
        // 72 and 144 only.
        if (clear_all) {
            w.clear();
            for (const auto& h : inherited) {
                drop_near(w, h.pos);
                w.push_back(clear_stop(h.pos));
            }
        }
        // A clearing stop is stored only where something is inherited; elsewhere dropping the
        // paragraph's own stop is enough.
        for (float h : clear) {
            drop_near(w, h);
            if (std::any_of(inherited.begin(), inherited.end(),
                            [&](const TabStop& t) { return std::fabs(t.pos - h) < kSameStop; }))
                w.push_back(clear_stop(h));
        }
        // Additions come after removals so that they win: clearing 72 and setting 72 in one
        // command leaves the new stop. Of two given stops within half a point, the later stays.
        if (set)
            for (const auto& t : *set) {
                drop_near(w, t.pos);
                w.push_back(t);
            }
        // In the total order of floats, so that a stop at −0 comes before one at +0.
        std::stable_sort(w.begin(), w.end(),
                         [](const TabStop& x, const TabStop& y) { return std::strong_order(x.pos, y.pos) < 0; });
        // Cutting after the sort keeps the 64 lowest positions, whatever order the stops were
        // added in.
        if (w.size() > kMaxTabs) w.resize(kMaxTabs);
        p.tabs = std::move(w);
    });
}

}  // namespace quirewell::engine::cmd::para
