/*
 * Rewrites a chart part's element tree in place so that settings it leaves implicit are written
 * out. The walk takes each element before its children: it fills in a missing `val`, adds the
 * children that kind of element lacks, then descends, so what was just added is visited too.
 * Additions never replace a child that is present, and their place comes from a list of the
 * siblings that go before it. Running the walk again on its own result therefore changes nothing.
 * The test on the producing application stands apart from the walk, which does not consult it; the
 * caller has to combine the two.
 */
#include "charts/chart/switches.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>

#include "base/ascii.hpp"
#include "xml/limits.hpp"

namespace quirewell::charts::chart {

namespace {

// The chart elements that hold one switch in their `val`.
constexpr std::array<std::string_view, 31> kSwitches{
    "c:date1904",       "c:roundedCorners", "c:autoTitleDeleted", "c:plotVisOnly",      "c:showDLblsOverMax",
    "c:varyColors",     "c:wireframe",      "c:smooth",           "c:invertIfNegative", "c:bubble3D",
    "c:delete",         "c:showLegendKey",  "c:showVal",          "c:showCatName",      "c:showSerName",
    "c:showPercent",    "c:showBubbleSize", "c:showLeaderLines",  "c:overlay",          "c:rAngAx",
    "c:applyToFront",   "c:applyToSides",   "c:applyToEnd",       "c:noMultiLvlLbl",    "c:auto",
    "c:showHorzBorder", "c:showVertBorder", "c:showOutline",      "c:showKeys",         "c:noEndCap",
    "c:showNegBubbles",
};

// Chart kinds whose element holds a `c:varyColors` switch.
constexpr std::array<std::string_view, 13> kVaryingKinds{
    "c:areaChart",  "c:area3DChart",   "c:lineChart", "c:line3DChart", "c:radarChart", "c:scatterChart", "c:pieChart",
    "c:pie3DChart", "c:doughnutChart", "c:barChart",  "c:bar3DChart",  "c:ofPieChart", "c:bubbleChart",
};

constexpr std::array<std::string_view, 4> kAxes{"c:catAx", "c:valAx", "c:dateAx", "c:serAx"};

// The order matters: the walk inserts each of these straight after the one before it in this list.
constexpr std::array<std::string_view, 6> kLabelShows{"c:showLegendKey", "c:showVal",     "c:showCatName",
                                                      "c:showSerName",   "c:showPercent", "c:showBubbleSize"};

template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool has_child(const El& el, std::string_view name) { return el.child(name) != nullptr; }

// Adds `name` with the value `value` unless the element has it, after the last child named in
// `after` (the siblings the schema puts before it), or first when there is none.
bool add_val(El& el, std::string_view name, std::string_view value, std::initializer_list<std::string_view> after) {
    // Only presence counts here. A child that is present without a `val` is left for the
    // recursion, which gives it "0" if it is a switch.
    if (has_child(el, name)) return false;
    // The last match wins, whatever the order of `after`. With the children c:axId, c:scaling,
    // c:axPos, a c:delete that goes after c:axId and c:scaling gets index 2, just before c:axPos.
    std::size_t at = 0;
    for (std::size_t i = 0; i < el.nodes.size(); ++i)
        if (const El* c = el.nodes[i].el(); c && std::find(after.begin(), after.end(), c->name) != after.end())
            at = i + 1;
    el.nodes.insert(el.nodes.begin() + static_cast<std::ptrdiff_t>(at),
                    Node(El(std::string(name), {{"val", std::string(value)}})));
    return true;
}

bool add_off(El& el, std::string_view name, std::initializer_list<std::string_view> after) {
    return add_val(el, name, "0", after);
}

// A valueless switch is off; so is a line chart's `c:marker` and a protection setting without one
// (elsewhere `c:marker` is a marker description, not a switch).
bool is_switch(const El& el, std::string_view parent) {
    // The parent decides only for names outside the table: any child of c:protection counts,
    // whatever it is called.
    if (one_of(el.name, kSwitches)) return true;
    if (el.name == "c:marker") return parent == "c:lineChart";
    return parent == "c:protection";
}

// Handles `el`, then its subtree; `parent` is the name of the enclosing element, empty at the
// root. An element below the depth limit is left as it is and reports no change.
bool spell_out(El& el, std::string_view parent, int depth) {
    if (depth > xml::limits::kMaxTreeDepth) return false;
    bool changed = false;
    if (is_switch(el, parent) && !el.attr("val")) {
        el.attrs.emplace_back("val", "0");
        changed = true;
    }
    const std::string_view name = el.name;
    if (name == "c:chartSpace") {
        changed |= add_off(el, "c:roundedCorners", {"c:date1904", "c:lang"});
    } else if (name == "c:chart") {
        changed |= add_off(el, "c:autoTitleDeleted", {"c:title"});
    } else if (name == "c:title") {
        changed |= add_off(el, "c:overlay", {"c:tx", "c:layout"});
    } else if (name == "c:legend") {
        changed |= add_off(el, "c:overlay", {"c:legendPos", "c:legendEntry", "c:layout"});
    } else if (name == "c:view3D") {
        changed |= add_off(el, "c:rAngAx", {"c:rotX", "c:hPercent", "c:rotY", "c:depthPercent"});
    } else if (one_of(name, kAxes)) {
        changed |= add_off(el, "c:delete", {"c:axId", "c:scaling"});
        // Tick marks left out were drawn outside the axis, and minor ones not at all; by the
        // schema's rule both would cross it.
        changed |= add_val(el, "c:majorTickMark", "out",
                           {"c:axId", "c:scaling", "c:delete", "c:axPos", "c:majorGridlines", "c:minorGridlines",
                            "c:title", "c:numFmt"});
        // The list names c:majorTickMark as well, which is certain to be present by now, so the
        // minor mark lands behind it.
        changed |= add_val(el, "c:minorTickMark", "none",
                           {"c:axId", "c:scaling", "c:delete", "c:axPos", "c:majorGridlines", "c:minorGridlines",
                            "c:title", "c:numFmt", "c:majorTickMark"});
    } else if (one_of(name, kVaryingKinds)) {
        changed |=
            add_off(el, "c:varyColors", {"c:barDir", "c:grouping", "c:ofPieType", "c:scatterStyle", "c:radarStyle"});
    } else if ((name == "c:dLbls" || name == "c:dLbl") && !has_child(el, "c:delete")) {
        // Labels that are not deleted: each kind of content is shown only when it says so.
        changed |=
            add_off(el, kLabelShows[0], {"c:idx", "c:layout", "c:tx", "c:numFmt", "c:spPr", "c:txPr", "c:dLblPos"});
        // Each predecessor exists by the time it is named, so the chain stays in order even when
        // some were present. With only c:showVal given, c:showLegendKey goes in ahead of it and
        // c:showCatName directly behind it.
        for (std::size_t i = 1; i < kLabelShows.size(); ++i)
            changed |= add_off(el, kLabelShows[i], {kLabelShows[i - 1]});
    } else if (name == "c:ser") {
        // Series of every chart kind share the name c:ser, so the parent tells which switch
        // applies; series of other kinds get none.
        if (parent == "c:lineChart" || parent == "c:line3DChart" || parent == "c:scatterChart")
            changed |= add_off(el, "c:smooth",
                               {"c:idx", "c:order", "c:tx", "c:spPr", "c:marker", "c:dPt", "c:dLbls", "c:trendline",
                                "c:errBars", "c:cat", "c:val", "c:xVal", "c:yVal"});
        else if (parent == "c:barChart" || parent == "c:bar3DChart")
            changed |= add_off(el, "c:invertIfNegative", {"c:idx", "c:order", "c:tx", "c:spPr"});
    }
    // Descent starts only after the insertions above, since inserting into `nodes` while a
    // reference to one of them is held could leave that reference dangling.
    for (Node& n : el.nodes)
        if (El* c = n.el()) changed |= spell_out(*c, name, depth + 1);
    return changed;
}

}  // namespace

// Only the leading integer of the version is read: "12.0000" gives 12 and passes, "14.0300" gives
// 14 and does not. Empty, non-numeric or overflowing text fails the conversion and answers false,
// as do zero and negative versions.
bool switches_off_when_left_out(std::string_view application, std::string_view version) {
    application = base::trim_ascii_space(application);
    constexpr std::string_view kMaker = "Microsoft";
    if (application.size() < kMaker.size() || !base::ascii_iequal(application.substr(0, kMaker.size()), kMaker))
        return false;
    version = base::trim_ascii_space(version);
    int major = 0;
    auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), major);
    if (ec != std::errc() || end == version.data()) return false;
    return major >= 1 && major <= 12;
}

bool spell_out_switches(El& root) {
    if (root.name != "c:chartSpace") return false;
    return spell_out(root, {}, 0);
}

}  // namespace quirewell::charts::chart
