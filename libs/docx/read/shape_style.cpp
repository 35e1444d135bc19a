// Shape kinds, colours, fills and outlines of DrawingML and VML shapes; custom geometry and ink.
#include "docx/read/shape_style.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <utility>

#include "docx/common/text_util.hpp"
#include "docx/common/units.hpp"
#include "docx/read/props.hpp"

namespace quirewell::docx::read::shape_style {

using doc::para::ShapeKind;
using doc::props::Rgb;

namespace {

struct NamedKind {
    std::string_view name;
    ShapeKind kind;
};

// The preset names the model has a kind for; every other name ("rect" among them) is drawn as a
// rectangle.
constexpr NamedKind kPresets[] = {
    {"roundRect", ShapeKind::roundedRectangle},
    {"round1Rect", ShapeKind::roundedRectangle},
    {"round2SameRect", ShapeKind::roundedRectangle},
    {"round2DiagRect", ShapeKind::roundedRectangle},
    {"snipRoundRect", ShapeKind::roundedRectangle},
    {"plaque", ShapeKind::roundedRectangle},
    {"flowChartTerminator", ShapeKind::roundedRectangle},
    {"flowChartAlternateProcess", ShapeKind::roundedRectangle},
    {"wedgeRoundRectCallout", ShapeKind::roundedRectangle},
    {"ellipse", ShapeKind::ellipse},
    {"cloud", ShapeKind::ellipse},
    {"donut", ShapeKind::ellipse},
    {"cloudCallout", ShapeKind::ellipse},
    {"wedgeEllipseCallout", ShapeKind::ellipse},
    {"flowChartConnector", ShapeKind::ellipse},
    {"flowChartOnlineStorage", ShapeKind::ellipse},
    {"triangle", ShapeKind::triangle},
    {"flowChartMerge", ShapeKind::triangle},
    {"flowChartExtract", ShapeKind::triangle},
    {"rtTriangle", ShapeKind::rightTriangle},
    {"diamond", ShapeKind::diamond},
    {"flowChartDecision", ShapeKind::diamond},
    {"line", ShapeKind::line},
    {"lineInv", ShapeKind::line},
    {"rightArrow", ShapeKind::arrow},
    {"leftArrow", ShapeKind::arrow},
    {"upArrow", ShapeKind::arrow},
    {"downArrow", ShapeKind::arrow},
    {"leftRightArrow", ShapeKind::arrow},
    {"upDownArrow", ShapeKind::arrow},
    {"notchedRightArrow", ShapeKind::arrow},
    {"stripedRightArrow", ShapeKind::arrow},
    {"star4", ShapeKind::star},
    {"star5", ShapeKind::star},
    {"star6", ShapeKind::star},
    {"star7", ShapeKind::star},
    {"star8", ShapeKind::star},
    {"star10", ShapeKind::star},
    {"star12", ShapeKind::star},
    {"star16", ShapeKind::star},
    {"star24", ShapeKind::star},
    {"star32", ShapeKind::star},
    {"heart", ShapeKind::heart},
    {"straightConnector1", ShapeKind::straightConnector},
    {"bentConnector2", ShapeKind::elbowConnector},
    {"bentConnector3", ShapeKind::elbowConnector},
    {"bentConnector4", ShapeKind::elbowConnector},
    {"bentConnector5", ShapeKind::elbowConnector},
    {"curvedConnector2", ShapeKind::curvedConnector},
    {"curvedConnector3", ShapeKind::curvedConnector},
    {"curvedConnector4", ShapeKind::curvedConnector},
    {"curvedConnector5", ShapeKind::curvedConnector},
};

// VML shape-type numbers and the preset geometry each one draws; other numbers up to 200 draw a
// rectangle. Type 32, the straight connector of VML, is taken as a plain line.
struct TypeName {
    std::uint32_t spt;
    // Has to be a name listed in kPresets: vml_preset_kind passes it to preset_kind, which turns
    // an unlisted name into a rectangle without any sign of the mistake.
    std::string_view prst;
};

// A number needs a row here only if it should give something other than a rectangle, the fallback
// for numbers that are not excluded.
constexpr TypeName kVmlTypes[] = {
    {2, "roundRect"},
    {3, "ellipse"},
    {4, "diamond"},
    {5, "triangle"},
    {6, "rtTriangle"},
    {12, "star5"},
    {13, "rightArrow"},
    {20, "line"},
    {21, "plaque"},
    {23, "donut"},
    {32, "line"},
    {33, "bentConnector2"},
    {34, "bentConnector3"},
    {35, "bentConnector4"},
    {36, "bentConnector5"},
    {37, "curvedConnector2"},
    {38, "curvedConnector3"},
    {39, "curvedConnector4"},
    {40, "curvedConnector5"},
    {58, "star8"},
    {59, "star16"},
    {60, "star32"},
    {62, "wedgeRoundRectCallout"},
    {63, "wedgeEllipseCallout"},
    {66, "leftArrow"},
    {67, "downArrow"},
    {68, "upArrow"},
    {69, "leftRightArrow"},
    {70, "upDownArrow"},
    {74, "heart"},
    {92, "star24"},
    {93, "stripedRightArrow"},
    {94, "notchedRightArrow"},
    {106, "cloudCallout"},
    {110, "flowChartDecision"},
    {116, "flowChartTerminator"},
    {120, "flowChartConnector"},
    {127, "flowChartExtract"},
    {128, "flowChartMerge"},
    {130, "flowChartOnlineStorage"},
    {176, "flowChartAlternateProcess"},
    {187, "star4"},
};

// A colour modifier's amount: its "val" as a fraction, limited to -10..10; 0 when unreadable.
double amount(const El& mod) {
    std::string_view text = mod.attr("val").value_or("");
    // Strict files write percentages as "15%", transitional ones in thousandths of a percent.
    if (text.ends_with('%')) {
        // "15%" gives 0.15, the same as the transitional 15000 further down. The finite check
        // keeps infinities and NaN out of the colour arithmetic.
        auto p = decimal_number(text.substr(0, text.size() - 1));
        if (!p || !std::isfinite(*p)) return 0;
        return std::clamp(*p / 100.0, -10.0, 10.0);
    }
    auto v = units::int_(text);
    if (!v) return 0;
    // The limit of a million in either direction is the limit of 10 after the division.
    return static_cast<double>(std::clamp<std::int64_t>(*v, -1'000'000, 1'000'000)) / 100000.0;
}

// Clamping before the cast matters, because converting a double outside the byte's range is
// undefined: 300 gives 255 and -4 gives 0.
std::uint8_t channel_byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0)); }

std::uint8_t byte_of(double fraction) { return channel_byte(fraction * 255.0); }

// The luminance, saturation, tint and shade modifiers among the children of a colour element, in
// order, each rounding to bytes; tint and shade work on the stored channels directly. Saturation is
// scaled as other programs do (theme fills and gradients lean on it); other modifiers are passed over.
Rgb apply_modifiers(Rgb c, const El& color) {
    // The order changes the result because each step works on the bytes of the one before. A
    // channel of 200 with shade 50% then tint 50% goes to 100 and 178; tint first gives 228 and
    // then 114.
    for (const El* m : color.els()) {
        std::string_view n = m->name;
        // An a:alpha child is passed over here as well; freeform::line_alpha reads it for lines.
        if (n != "a:tint" && n != "a:shade" && n != "a:lumMod" && n != "a:lumOff" && n != "a:satMod") continue;
        double v = amount(*m);
        if (n == "a:satMod") {
            auto hsl = drawing_color::to_hsl(c);
            // Hue and luminance are carried over unchanged, and the scaled saturation is held to
            // 0..1.
            c = drawing_color::from_hsl(hsl[0], std::clamp(hsl[1] * v, 0.0, 1.0), hsl[2]);
        } else if (n == "a:tint") {
            // The amount is the share of the colour that remains: 1 leaves the channel as it is
            // and 0 gives white.
            auto f = [v](std::uint8_t x) { return channel_byte(x * v + (1 - v) * 255.0); };
            c = Rgb{f(c.r), f(c.g), f(c.b)};
        } else if (n == "a:shade") {
            // An amount of 1 changes nothing and 0 gives black; amounts over 1 brighten until
            // channel_byte stops them at 255.
            auto f = [v](std::uint8_t x) { return channel_byte(x * v); };
            c = Rgb{f(c.r), f(c.g), f(c.b)};
        } else {
            bool mul = n == "a:lumMod";
            // One modifier multiplies and the other adds: a luminance of 0.5 under lumMod 75% is
            // 0.375, and a following lumOff 25% makes it 0.625.
            c = drawing_color::adjust_lum(c, [&](double l) { return mul ? l * v : l + v; });
        }
    }
    return c;
}

// The colour a colour element gives before its modifiers.
std::optional<Rgb> base_color(const El& c, const std::vector<Rgb>& theme) {
    // Called from drawing_color::color further down, which can reach into this unnamed namespace
    // because it is in the same source file. Unknown elements and unreadable values give nullopt;
    // missing numbers in the HSL and linear forms count as 0.
    std::string_view n = c.name;
    if (n == "a:srgbClr") return Rgb::parse(c.attr("val").value_or(""));
    if (n == "a:prstClr") return drawing_color::preset_color(c.attr("val").value_or(""));
    if (n == "a:schemeClr") {
        auto slot = drawing_color::scheme_slot(c.attr("val").value_or(""));
        // The caller's theme may hold fewer than twelve colours, so the slot is checked before it
        // is used as an index.
        if (!slot || *slot >= theme.size()) return std::nullopt;
        return theme[*slot];
    }
    if (n == "a:sysClr") {
        // The colour recorded in the file takes precedence; the fixed table is consulted when that
        // one is missing or does not parse.
        if (auto last = Rgb::parse(c.attr("lastClr").value_or(""))) return last;
        return drawing_color::system_color(c.attr("val").value_or(""));
    }
    auto num = [&](std::string_view a) { return static_cast<double>(units::int_(c.attr(a).value_or("")).value_or(0)); };
    if (n == "a:hslClr") {
        // Hue comes in 60000ths of a degree: 5400000 is 90 degrees, or 0.25 of the circle. fmod
        // keeps the sign of its input, so -30 needs the line below to become 330.
        double deg = std::fmod(num("hue") / 60000.0, 360.0);
        if (deg < 0) deg += 360;
        return drawing_color::from_hsl(deg / 360.0, std::clamp(num("sat") / 100000.0, 0.0, 1.0),
                                       std::clamp(num("lum") / 100000.0, 0.0, 1.0));
    }
    if (n == "a:scrgbClr") {
        // Linear intensities, encoded with the sRGB transfer function.
        auto channel = [&](std::string_view a) {
            double x = std::clamp(num(a) / 100000.0, 0.0, 1.0);
            // The short linear piece near black avoids the steep start of the power curve. An
            // intensity of 50000 is 0.5 here and comes out as 188, not 128.
            return byte_of(x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055);
        };
        return Rgb{channel("r"), channel("g"), channel("b")};
    }
    return std::nullopt;
}

// Lists the same three elements as drawing_color::fill_colour, so whatever passes here is also
// found there. No fill and picture fills are left out and tested separately by shape_paint.
bool has_fill(const El& parent) {
    return parent.child("a:solidFill") || parent.child("a:gradFill") || parent.child("a:pattFill");
}

std::optional<std::int64_t> ref_idx(const El& ref) { return units::int_(ref.attr("idx").value_or("")); }

}  // namespace

ShapeKind preset_kind(std::string_view prst) {
    for (const auto& p : kPresets)
        if (p.name == prst) return p.kind;
    return ShapeKind::rectangle;
}

// The shape's own properties go before its style, for fill and line separately. Either pointer may
// be null, and a colour left unset means that nothing is painted. The empty branches matter: they
// stop an explicit "no fill" from falling through to the style.
Paint shape_paint(const El* sp_pr, const El* style, const std::vector<Rgb>& theme) {
    Paint p;
    if (sp_pr && (sp_pr->child("a:noFill") || sp_pr->child("a:blipFill"))) {
        // No fill.
    } else if (sp_pr && has_fill(*sp_pr)) {
        // Once the shape names a fill, the style is out of play: a colour that cannot be resolved
        // leaves the fill unset instead of taking the style's.
        p.fill = drawing_color::fill_colour(*sp_pr, theme);
    } else if (const El* ref = style ? style->child("a:fillRef") : nullptr; ref && ref_idx(*ref).value_or(0) > 0) {
        // Only the colour inside the reference is used, without looking up the theme's fill style
        // that the index points to. An index of 0, or one that cannot be read, gives no fill.
        p.fill = drawing_color::color(*ref, theme);
    }

    const El* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
    const El* line_ref = style ? style->child("a:lnRef") : nullptr;
    std::int64_t line_idx = line_ref ? ref_idx(*line_ref).value_or(0) : 0;
    // A reference with index 0 or less means no styled line. Nulling the pointer makes it drop out
    // of both the colour choice and the width choice below.
    if (line_idx <= 0) line_ref = nullptr;
    if (ln && ln->child("a:noFill")) {
        // No line colour.
    } else if (ln && has_fill(*ln)) {
        p.stroke = drawing_color::fill_colour(*ln, theme);
    } else if (line_ref) {
        p.stroke = drawing_color::color(*line_ref, theme);
    }

    // The width is worked out apart from the colour, so a line without colour can still carry one.
    // An explicit "w" is in EMU, where 12700 make one point.
    std::optional<float> width;
    if (ln)
        if (auto w = ln->attr("w")) width = units::measure(*w, units::emus);
    // Index 1 gives 0.5, index 2 gives 1 and higher ones 1.5, as fixed widths that do not depend
    // on the theme's own line styles.
    if (!width && line_ref) width = line_idx == 1 ? 0.5f : line_idx == 2 ? 1.0f : 1.5f;
    // With no width from either source, a coloured line gets 0.75 and an uncoloured one 0.
    if (!width) width = p.stroke ? 0.75f : 0.0f;
    p.stroke_width = std::clamp(*width, 0.0f, 100.0f);
    return p;
}

// The excluded numbers are tested first and give nullopt, leaving it to the caller to deal with
// them. Without this they would reach the rectangle at the end.
std::optional<ShapeKind> vml_preset_kind(std::uint32_t spt) {
    if (spt == 0 || spt == 75 || spt == 201 || (spt >= 24 && spt <= 31) || (spt >= 136 && spt <= 175) || spt > 202)
        return std::nullopt;
    if (spt == 202) return ShapeKind::textBox;
    // Goes through two tables: 12 gives "star5", which preset_kind turns into the star.
    for (const auto& t : kVmlTypes)
        if (t.spt == spt) return preset_kind(t.prst);
    return ShapeKind::rectangle;
}

// Reads the first word only, so "#ff0000 [3204]" gives the red and the rest is ignored. Blank text
// gives nullopt.
std::optional<Rgb> vml_color(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_ascii_space(text[j])) ++j;
    std::string_view word = text.substr(i, j - i);
    if (word.empty()) return std::nullopt;
    if (word.front() == '#') {
        std::string_view hex = word.substr(1);
        // The cast is needed because isxdigit is undefined for negative char values. A lone "#"
        // passes this test as an empty range and is turned down by the length checks below.
        auto all_hex =
            std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!all_hex) return std::nullopt;
        if (hex.size() == 6) return Rgb::parse(hex);
        // The short form doubles each digit, so "#f80" is read as "ff8800".
        if (hex.size() == 3) return Rgb::parse(std::string{hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]});
        return std::nullopt;
    }
    return drawing_color::preset_color(word);
}

}  // namespace quirewell::docx::read::shape_style

namespace quirewell::docx::read::freeform {

using doc::freeform::Freeform;
using doc::freeform::FreePath;

namespace {

// The results are views into the given text and are valid only as long as it is. Runs of blanks
// produce no empty words, so callers can rely on word positions.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_ascii_space(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !is_ascii_space(s[j])) ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

struct Pt {
    double x = 0;
    double y = 0;
    // Exact comparison works for closing a path, because the points come from whole numbers small
    // enough for a double to hold exactly.
    bool operator==(const Pt&) const = default;
};

struct Subpath {
    std::vector<Pt> pts;
    bool closed = false;
};

// The point at `t` of the Bézier curve with the given control points, by repeated linear
// interpolation of the control polygon.
Pt bezier(std::vector<Pt> c, double t) {
    // Needs at least one point, since front() is called on what remains. The vector is taken by
    // value because it is overwritten: for 0, 10, 0 at 0.5 the first round leaves 5, 5 and the
    // second 5. Any number of control points works, so quadratic and cubic curves share it.
    while (c.size() > 1) {
        for (std::size_t i = 0; i + 1 < c.size(); ++i)
            c[i] = {c[i].x + (c[i + 1].x - c[i].x) * t, c[i].y + (c[i + 1].y - c[i].y) * t};
        c.pop_back();
    }
    return c.front();
}

// Well below 2^53, up to which a double holds every whole number exactly, so clamped coordinates
// lose nothing.
constexpr double kMaxCoord = 1e12;
constexpr std::size_t kMaxSubpaths = 256;  // per path
constexpr std::size_t kMaxCommandPoints = 8;

// The points of a path command: its first eight "a:pt" children that give both coordinates.
std::vector<Pt> command_points(const El& cmd) {
    std::vector<Pt> out;
    std::size_t seen = 0;
    for (const El* pt : cmd.children("a:pt")) {
        // Points are counted before they are checked, so incomplete ones use up the limit too and
        // a long run of them cannot prolong the loop.
        if (++seen > kMaxCommandPoints) break;
        auto x = units::int_(pt->attr("x").value_or(""));
        auto y = units::int_(pt->attr("y").value_or(""));
        // A point lacking a readable coordinate is left out and the others move up, which can turn
        // a cubic curve into a quadratic one.
        if (!x || !y) continue;
        out.push_back({std::clamp(static_cast<double>(*x), -kMaxCoord, kMaxCoord),
                       std::clamp(static_cast<double>(*y), -kMaxCoord, kMaxCoord)});
    }
    return out;
}

// The subpaths of one "a:path" in its own coordinates.
std::vector<Subpath> path_subpaths(const El& path) {
    std::vector<Subpath> done;
    Subpath cur;
    // Ends the current subpath and starts an empty one. Doing nothing when there are no points
    // lets a moveTo at the start, or a repeated close, pass without producing an empty subpath.
    auto complete = [&](bool closed) {
        if (cur.pts.empty()) return;
        cur.closed = closed;
        done.push_back(std::move(cur));
        cur = Subpath{};
    };
    for (const El* cmd : path.els()) {
        // Checked before each command, and a curve adds eight points, so a subpath can exceed the
        // limit by up to seven; cust_geom trims the excess.
        if (cur.pts.size() >= Freeform::kMaxPoints || done.size() >= kMaxSubpaths) break;
        // Commands are matched by local name, whatever prefix they carry.
        std::string_view n = cmd->local();
        if (n == "moveTo") {
            complete(false);
            if (auto p = command_points(*cmd); !p.empty()) cur.pts.push_back(p.front());
        } else if (n == "lnTo") {
            if (auto p = command_points(*cmd); !p.empty()) cur.pts.push_back(p.front());
        } else if (n == "close") {
            complete(true);
        } else if (n == "quadBezTo" || n == "cubicBezTo") {
            auto p = command_points(*cmd);
            if (p.empty()) continue;
            // Without a current point there is no start for the curve, so its end point becomes
            // the first point of the subpath.
            if (cur.pts.empty()) {
                cur.pts.push_back(p.back());
                continue;
            }
            // The current point is the first control point and the command supplies the rest:
            // three points in a cubicBezTo make four in all.
            std::vector<Pt> control{cur.pts.back()};
            control.insert(control.end(), p.begin(), p.end());
            // Each curve becomes eight straight pieces. k starts at 1 because the start point is
            // already in the list, and k = 8 lands exactly on the end point, which the closing
            // test below relies on.
            for (int k = 1; k <= 8; ++k) cur.pts.push_back(bezier(control, k / 8.0));
        }
    }
    // A last subpath without a close command still counts as closed when it has three or more
    // points and returns to its start.
    if (!cur.pts.empty()) complete(cur.pts.size() >= 3 && cur.pts.front() == cur.pts.back());
    return done;
}

}  // namespace

// The name must begin with the word "Ink", and the second word is parsed as the tool; words after
// that are ignored here.
std::optional<doc::freeform::InkTool> ink_tool(std::string_view name) {
    auto w = words(name);
    if (w.size() < 2 || w[0] != "Ink") return std::nullopt;
    return doc::freeform::ink_tool_parse(w[1]);
}

// Looks from the fourth word on for a number written as "#12" or "#+12", both giving 12. Words
// that do not fit are skipped, so the first usable one counts.
std::optional<std::uint32_t> ink_order(std::string_view name) {
    auto w = words(name);
    for (std::size_t i = 3; i < w.size(); ++i) {
        std::string_view s = w[i];
        if (s.empty() || s.front() != '#') continue;
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        // After this check the words contain digits alone, which leaves overflow as the way for
        // the conversion to fail: "#4294967296" is passed over and the search continues.
        if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::uint32_t v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && p == s.data() + s.size()) return v;
    }
    return std::nullopt;
}

// Converts the paths to the units of w and h, the size of the shape. The result is nullopt when
// there is no path list or no path survives, so a returned geometry has at least one path.
std::optional<Freeform> cust_geom(const El& sp_pr, float w, float h) {
    const El* geom = sp_pr.child("a:custGeom");
    const El* lst = geom ? geom->child("a:pathLst") : nullptr;
    if (!lst) return std::nullopt;
    Freeform ff;
    ff.w = std::isfinite(w) ? w : 0;
    ff.h = std::isfinite(h) ? h : 0;
    std::size_t seen = 0;
    for (const El* path : lst->children("a:path")) {
        // Two separate limits: one on the a:path elements looked at, and one on the paths
        // produced, since a single element can yield many subpaths.
        if (++seen > Freeform::kMaxPaths || ff.paths.size() >= Freeform::kMaxPaths) break;
        auto extent = [&](std::string_view name, float fallback) {
            auto v = units::int_(path->attr(name).value_or(""));
            // A missing, zero or negative extent falls back to the shape's size at 12700 EMU to
            // the point, so a width of 100 gives 1270000.
            return v && *v > 0 ? static_cast<double>(*v) : static_cast<double>(fallback) * 12700.0;
        };
        double pw = extent("w", w), ph = extent("h", h);
        // Without a path box the coordinates are EMU of the shape's own box.
        double sx = pw > 0 ? w / pw : 1.0 / 12700.0;
        // The test avoids dividing by zero for a flat shape. With a path box 200 high and a shape
        // height of 100 the factor is 0.5; in the fallback case it works out at 1/12700.
        double sy = ph > 0 ? h / ph : 1.0 / 12700.0;
        bool filled = path->attr("fill") != std::optional<std::string_view>("none");
        for (Subpath& sub : path_subpaths(*path)) {
            if (ff.paths.size() >= Freeform::kMaxPaths) break;
            FreePath fp;
            // A path marked fill="none" is stored as open even when its outline returns to the
            // start.
            fp.closed = filled && sub.closed;
            std::size_t n = std::min(sub.pts.size(), Freeform::kMaxPoints);
            fp.pts.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                fp.pts.push_back({static_cast<float>(sub.pts[i].x * sx), static_cast<float>(sub.pts[i].y * sy)});
            ff.paths.push_back(std::move(fp));
        }
    }
    ff.sanitize();
    // Tested after sanitize, so the decision rests on the paths as that call leaves them.
    if (ff.paths.empty()) return std::nullopt;
    return ff;
}

// Gives 1, fully opaque, whenever the line, its solid fill, the alpha element or a readable value
// is missing.
float line_alpha(const El* ln) {
    if (!ln) return 1;
    const El* fill = ln->child("a:solidFill");
    if (!fill) return 1;
    // Every way through the body returns, so the first child of the fill alone decides. A value of
    // 50000 gives 0.5, and values outside 0..100000 are held to that range.
    for (const El* c : fill->els()) {
        const El* a = c->child("a:alpha");
        if (!a) return 1;
        auto v = units::int_(a->attr("val").value_or(""));
        if (!v) return 1;
        return static_cast<float>(std::clamp<std::int64_t>(*v, 0, 100000)) / 100000.0f;
    }
    return 1;
}

}  // namespace quirewell::docx::read::freeform

namespace quirewell::docx::read::drawing_color {

using doc::props::Rgb;

// Has to list the same names as shape_style::base_color: one missing here is not found by color,
// and one missing there gives no colour.
bool is_color(std::string_view name) {
    return name == "a:srgbClr" || name == "a:schemeClr" || name == "a:prstClr" || name == "a:sysClr" ||
           name == "a:hslClr" || name == "a:scrgbClr";
}

// Takes either a colour element itself or a parent holding one, such as a style reference or a
// gradient stop. Only direct children are searched, and the first colour among them is used even
// if it cannot be resolved.
std::optional<Rgb> color(const El& el, const std::vector<Rgb>& theme) {
    const El* c = is_color(el.name) ? &el : nullptr;
    if (!c)
        for (const El* k : el.els())
            if (is_color(k->name)) {
                c = k;
                break;
            }
    if (!c) return std::nullopt;
    auto rgb = shape_style::base_color(*c, theme);
    if (!rgb) return std::nullopt;
    // The modifiers are read from the colour element found, not from the parent that was passed
    // in.
    return shape_style::apply_modifiers(*rgb, *c);
}

// Reduces a fill element to one colour. A gradient gives the first stop in document order,
// whatever its position, and a pattern gives its foreground; other elements go to color directly.
std::optional<Rgb> paint(const El& el, const std::vector<Rgb>& theme) {
    std::string_view n = el.name;
    if (n == "a:noFill" || n == "a:blipFill") return std::nullopt;
    if (n == "a:gradFill") {
        const El* lst = el.child("a:gsLst");
        const El* gs = lst ? lst->child("a:gs") : nullptr;
        return gs ? color(*gs, theme) : std::nullopt;
    }
    if (n == "a:pattFill") {
        const El* fg = el.child("a:fgClr");
        return fg ? color(*fg, theme) : std::nullopt;
    }
    return color(el, theme);
}

// Takes the element that contains the fill, while paint takes the fill itself. The first fill
// child decides, so one without a usable colour gives nullopt and later ones are not tried.
std::optional<Rgb> fill_colour(const El& sp_pr, const std::vector<Rgb>& theme) {
    for (const El* c : sp_pr.els())
        if (c->name == "a:solidFill" || c->name == "a:gradFill" || c->name == "a:pattFill") return paint(*c, theme);
    return std::nullopt;
}

// Gives an index in the order of themeColors. Text and background names share the slots of the
// dark and light ones, so the document's own colour mapping plays no part here. "accent3" gives 4
// + 2 = 6.
std::optional<std::size_t> scheme_slot(std::string_view n) {
    if (n == "dk1" || n == "tx1") return 0;
    if (n == "lt1" || n == "bg1") return 1;
    if (n == "dk2" || n == "tx2") return 2;
    if (n == "lt2" || n == "bg2") return 3;
    if (n.size() == 7 && n.substr(0, 6) == "accent" && n[6] >= '1' && n[6] <= '6')
        return static_cast<std::size_t>(4 + n[6] - '1');
    if (n == "hlink") return 10;
    if (n == "folHlink") return 11;
    return std::nullopt;
}

namespace {

struct NamedRgb {
    std::string_view name;
    // Packed as 0xRRGGBB, so 0xFF0000 is red; lookup unpacks it with Rgb::from_u32.
    std::uint32_t rgb;
};

constexpr NamedRgb kPresetColors[] = {
    {"black", 0x000000},   {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"lime", 0x00FF00},   {"green", 0x008000},
    {"blue", 0x0000FF},    {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
    {"fuchsia", 0xFF00FF}, {"gray", 0x808080},   {"grey", 0x808080},   {"silver", 0xC0C0C0}, {"ltGray", 0xD3D3D3},
    {"ltGrey", 0xD3D3D3},  {"dkGray", 0xA9A9A9}, {"dkGrey", 0xA9A9A9}, {"navy", 0x000080},   {"teal", 0x008080},
    {"olive", 0x808000},   {"maroon", 0x800000}, {"purple", 0x800080}, {"orange", 0xFFA500}, {"brown", 0xA52A2A},
    {"pink", 0xFFC0CB},
};

// Fixed values, so the same file gives the same colours on every machine, whatever the desktop's
// settings are.
constexpr NamedRgb kSystemColors[] = {
    {"window", 0xFFFFFF},    {"menu", 0xFFFFFF},     {"highlightText", 0xFFFFFF}, {"windowText", 0x000000},
    {"menuText", 0x000000},  {"infoText", 0x000000}, {"btnText", 0x000000},       {"captionText", 0x000000},
    {"btnFace", 0xF0F0F0},   {"3dLight", 0xF0F0F0},  {"grayText", 0xA0A0A0},      {"btnShadow", 0xA0A0A0},
    {"highlight", 0x0078D7},
};

// The comparison is exact, including case, so "Red" is not found although "red" is. Unknown names
// give nullopt, which tells them apart from black.
std::optional<Rgb> lookup(std::span<const NamedRgb> table, std::string_view name) {
    for (const NamedRgb& c : table)
        if (c.name == name) return Rgb::from_u32(c.rgb);
    return std::nullopt;
}

}  // namespace

// Serves both a:prstClr values and the colour words of VML, so a name added to the table works in
// both.
std::optional<Rgb> preset_color(std::string_view name) { return lookup(kPresetColors, name); }

std::optional<Rgb> system_color(std::string_view name) { return lookup(kSystemColors, name); }

}  // namespace quirewell::docx::read::drawing_color
