/*
 * Works on a copy of the caret paragraph's tab stops: read fills the form once, tabs draws it
 * frame by frame and passes button presses to set, clear and clear_all, and params compares the
 * result with the initial copies when OK is pressed. The document is not changed before that, so
 * Cancel has nothing to undo. Stops and cleared positions are in points, while the position field
 * and the default interval are in the user's unit, so crossing between them takes
 * options::factor(). The selection is an index into the stop list and goes stale when that list is
 * reordered or shortened.
 */
#include "interface/dialogs/tabs_dialog.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "doc/keywords.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/session.hpp"
#include "geom/region.hpp"
#include "geom/units.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_para {

using namespace dialogs;
using doc::props::TabAlign;
using doc::props::TabLeader;
using doc::props::TabStop;

namespace {

constexpr std::size_t kMaxStops = 64;  // the most stops a paragraph keeps
// A position that has been divided by the factor and multiplied back may differ slightly from the
// stop it came from, so positions are matched within this distance and not by equality.
constexpr float kSameStop = 0.5f;      // points
constexpr float kTabRange = 1584;      // points either way

// The distance must be strictly below the limit: 36 and 36.4 are one stop, 36 and 36.5 are two. A
// NaN is near nothing, since the comparison fails.
bool near(float a, float b) { return std::fabs(a - b) < kSameStop; }

// Serves both the command arguments and the form as scripts read it, so a change of key or unit
// here reaches both.
Json stop_json(const TabStop& s) {
    return Json{{"pos", s.pos}, {"align", doc::keyword(s.align)}, {"leader", doc::keyword(s.leader)}};
}

// With a decimal comma the positions are joined by semicolons, because a comma would then be both
// the decimal sign and the separator. An empty list gives an empty text.
std::string cleared_text(const TabsForm& f, geom::Unit unit, char32_t decimal) {
    if (f.clearAll) return i18n::t("All");
    std::string out;
    for (float c : f.cleared) {
        if (!out.empty()) out += decimal == U',' ? "; " : ", ";
        out += unit.format_with(decimal, c);
    }
    return out;
}

}  // namespace

std::optional<TabsForm> TabsForm::read(const dialogs::DialogContext& ctx) {
    const double factor = options::factor();
    const engine::Session& s = ctx.session;
    const doc::para::Paragraph* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    if (!p) return std::nullopt;
    TabsForm f;
    // The limit counts the stops kept, so clear stops and non-finite positions that are passed
    // over do not use up places.
    for (const TabStop& stop : s.doc.styles.resolve_para_in(p->props).tabs) {
        if (f.stops.size() == kMaxStops) break;
        if (stop.align != TabAlign::clear && std::isfinite(stop.pos)) f.stops.push_back(stop);
    }
    // Without stops the form keeps its defaults: position 0, left alignment, no leader and nothing
    // selected.
    if (!f.stops.empty()) {
        f.selected = 0;
        f.pos = static_cast<float>(f.stops.front().pos / factor);
        f.align = f.stops.front().align;
        f.leader = f.stops.front().leader;
    }
    f.defaultTab = static_cast<float>(s.doc.settings.defaultTab / factor);
    // Copied after the filtering and the unit conversion, so an untouched form compares equal to
    // its start and params finds nothing to send.
    f.initialStops = f.stops;
    f.initialDefaultTab = f.defaultTab;
    return f;
}

void TabsForm::set() {
    const float x = static_cast<float>(pos * options::factor());
    // Checked before anything is removed, so a call that is turned down leaves both lists and the
    // selection as they were.
    if (!std::isfinite(x) || stops.size() >= kMaxStops) return;
    // Setting 36.3 with stops at 36 and 72 drops the 36 and leaves 36.3 and 72. A cleared entry
    // near the new position goes too, or the dialog would list it as cleared while it is set
    // again.
    std::erase_if(stops, [&](const TabStop& s) { return near(s.pos, x); });
    std::erase_if(cleared, [&](float c) { return near(c, x); });
    stops.push_back(TabStop{x, align, leader});
    // strong_order gives floats a total order, so the comparison stays valid for the sort even
    // between negative and positive zero.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return std::strong_order(a.pos, b.pos) < 0; });
    selected.reset();
    // The sort may have moved the new stop, so its index is looked up. Its neighbours within the
    // tolerance were erased above, which leaves it as the one match.
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (near(stops[i].pos, x)) {
            selected = i;
            break;
        }
}

void TabsForm::clear() {
    std::optional<std::size_t> at;
    // The selected stop wins over the position field, even if the field has been edited since. The
    // bounds check keeps an outdated index from reaching the erase.
    if (selected && *selected < stops.size()) {
        at = selected;
    } else {
        const float x = static_cast<float>(pos * options::factor());
        for (std::size_t i = 0; i < stops.size() && !at; ++i)
            if (near(stops[i].pos, x)) at = i;
    }
    // Dropped even when no stop was found. After the erase the old index would name the following
    // stop, and a second Clear would remove that one unasked.
    selected.reset();
    if (!at) return;
    cleared.push_back(stops[*at].pos);
    stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(*at));
}

// Earlier entries of the cleared list stay in front of the ones added here. A later Set does not
// take the flag back, so params then sends the clearing together with the new stops.
void TabsForm::clear_all() {
    for (const TabStop& s : stops) cleared.push_back(s.pos);
    stops.clear();
    clearAll = true;
    selected.reset();
}

std::optional<Json> TabsForm::params() const {
    Json out = Json::object();
    // After Clear All the remaining stops are sent whole, including any that equal an initial one,
    // because the clearing covers those as well.
    if (clearAll) {
        out["clearAll"] = true;
        if (!stops.empty()) {
            Json set = Json::array();
            for (const TabStop& s : stops) set.push_back(stop_json(s));
            out["set"] = std::move(set);
        }
    } else {
        // Opened with 36 and 72, then 72 cleared and 108 added: set holds 108 and clear holds 72.
        // A stop that only changes alignment differs from its initial copy and goes into set, but
        // its position is still present, so it stays out of clear.
        Json set = Json::array(), clear = Json::array();
        for (const TabStop& s : stops)
            if (std::find(initialStops.begin(), initialStops.end(), s) == initialStops.end())
                set.push_back(stop_json(s));
        for (const TabStop& s : initialStops)
            if (std::none_of(stops.begin(), stops.end(), [&](const TabStop& t) { return near(t.pos, s.pos); }))
                clear.push_back(s.pos);
        if (!set.empty()) out["set"] = std::move(set);
        if (!clear.empty()) out["clear"] = std::move(clear);
    }
    // Compared in the user's unit, with a small tolerance so that rounding in the field does not
    // count as an edit.
    if (std::fabs(defaultTab - initialDefaultTab) > 0.0001f) {
        const float points = static_cast<float>(defaultTab * options::factor());  // the model keeps 32-bit points
        out["default"] = std::isfinite(points) ? Json(points) : Json(nullptr);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// What scripts read of the form. Members in declaration order; scripts read them sorted by name,
// as every reply object is written.
static Json tabs_json(const TabsForm& f) {
    Json stops = Json::array();
    for (const TabStop& s : f.stops) stops.push_back(stop_json(s));
    // The stops and cleared positions are in points here, while pos and defaultTab are in the
    // user's unit.
    return Json{{"stops", std::move(stops)},      {"pos", f.pos},
                {"align", doc::keyword(f.align)}, {"leader", doc::keyword(f.leader)},
                {"defaultTab", f.defaultTab},     {"cleared", f.cleared},
                {"clearAll", f.clearAll},         {"selected", f.selected ? Json(*f.selected) : Json(nullptr)}};
}

bool tabs(dialogs::DialogContext& ctx, TabsForm& f) {
    const geom::Unit unit = options::UNIT;
    const char32_t decimal = options::DECIMAL;
    // Points per unit. The field limits are given in points and divided by it: with a factor of 72
    // the position runs from -22 to 22.
    const float F = static_cast<float>(options::factor());

    // The two columns.
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Tab stop position:").c_str());
    length_field("##tab_pos", f.pos, unit, 0.05f, -kTabRange / F, kTabRange / F, false, widgets::DecimalRange{});
    mark_item("tabs.pos");
    {
        const theme::Tokens& t = theme::Tokens::get();
        ImGui::PushStyleColor(ImGuiCol_Border, t.field_border.packed());
        ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));  // no fill of its own
        ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
        if (ImGui::BeginChild("tab_stops", ImVec2(158, 104), true)) {
            for (std::size_t i = 0; i < f.stops.size(); ++i) {
                // Two close stops can format to the same text; the index keeps their ImGui ids
                // apart.
                ImGui::PushID(static_cast<int>(i));
                if (widgets::selectable(unit.format_with(decimal, f.stops[i].pos).c_str(), f.selected == i)) {
                    // Loads the stop into the fields as a starting point. Editing them afterwards
                    // leaves the stop alone until Set is pressed.
                    f.selected = i;
                    f.pos = f.stops[i].pos / F;
                    f.align = f.stops[i].align;
                    f.leader = f.stops[i].leader;
                }
                mark_item("tabs.stop." + std::to_string(i));
                ImGui::PopID();
            }
        }
        // ImGui wants EndChild whatever BeginChild returned, so it stands outside the condition.
        ImGui::EndChild();
        mark_item("tabs.stops");
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(2);
    }
    ImGui::EndGroup();
    ImGui::SameLine(0, 12);
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Default tab stops:").c_str());
    // The interval starts at one point, unlike the stop position, which may be zero or negative.
    length_field("##tab_default", f.defaultTab, unit, 0.05f, 1 / F, kTabRange / F, false, widgets::DecimalRange{});
    mark_item("tabs.default");
    widgets::space(8);
    ImGui::TextUnformatted(i18n::t("Tab stops to be cleared:").c_str());
    ImGui::TextDisabled("%s", cleared_text(f, unit, decimal).c_str());
    mark_item("tabs.cleared");
    ImGui::EndGroup();
    ImGui::Separator();

    // Alignment and leader.
    dialog_fields::section_heading("Alignment");
    static constexpr std::pair<TabAlign, const char*> kAligns[] = {{TabAlign::left, "Left"},
                                                                   {TabAlign::center, "Center"},
                                                                   {TabAlign::right, "Right"},
                                                                   {TabAlign::decimal, "Decimal"},
                                                                   {TabAlign::bar, "Bar"}};
    for (std::size_t i = 0; i < std::size(kAligns); ++i) {
        if (i) ImGui::SameLine();
        if (radio(kAligns[i].second, f.align == kAligns[i].first)) f.align = kAligns[i].first;
        mark_item("tabs.align." + std::string(doc::keyword(kAligns[i].first)));
    }
    dialog_fields::section_heading("Leader");
    static constexpr std::pair<TabLeader, const char*> kLeaders[] = {
        {TabLeader::none, "None"},
        {TabLeader::dot, "1 \xE2\x80\xA6\xE2\x80\xA6"},
        {TabLeader::hyphen, "2 ------"},
        {TabLeader::underscore, "3 ______"},
        {TabLeader::middleDot, "4 \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7"}};
    for (std::size_t i = 0; i < std::size(kLeaders); ++i) {
        if (i) ImGui::SameLine();
        if (radio(kLeaders[i].second, f.leader == kLeaders[i].first)) f.leader = kLeaders[i].first;
        mark_item("tabs.leader." + std::string(doc::keyword(kLeaders[i].first)));
    }

    // The stop buttons.
    widgets::space(4);
    if (widgets::button(i18n::t("Set").c_str())) f.set();
    mark_item("tabs.set");
    ImGui::SameLine();
    // Taken once, after Set has had its turn and before Clear acts, so Clear, Clear All and their
    // marks agree even in the frame in which Clear removes the last stop.
    const bool any = !f.stops.empty();
    ImGui::BeginDisabled(!any);
    if (widgets::button(i18n::t("Clear").c_str())) f.clear();
    mark_item("tabs.clear", any);
    ImGui::SameLine();
    if (widgets::button(i18n::t("Clear All").c_str())) f.clear_all();
    mark_item("tabs.clearAll", any);
    ImGui::EndDisabled();

    const auto [ok, cancel] = dialogs::buttons(ctx, i18n::t("OK"));
    if (ok) {
        // The typed position, as if Set had been pressed.
        const float x = static_cast<float>(f.pos * options::factor());
        // After Clear the field still shows the removed position and nothing is selected; the test
        // against the cleared list keeps OK from putting that stop back.
        if (!f.selected && !f.clearAll && x > 0 && std::isfinite(x) &&
            std::none_of(f.cleared.begin(), f.cleared.end(), [&](float c) { return near(c, x); }) &&
            std::none_of(f.stops.begin(), f.stops.end(), [&](const TabStop& s) { return near(s.pos, x); }))
            f.set();
        if (const auto args = f.params()) (void)ctx.run("para.tabs", *args);
        return true;
    }
    return cancel;
}

}  // namespace quirewell::interface::dialogs_para

namespace quirewell::interface::dialogs {

Json json(const dialogs_para::TabsForm& f) { return dialogs_para::tabs_json(f); }

bool draw(DialogContext& ctx, dialogs_para::TabsForm& f) { return dialogs_para::tabs(ctx, f); }

// Without a paragraph at the caret there is no form and so no dialog.
std::optional<Dialog> open_tabs(DialogContext& ctx, const OpenContext&) {
    auto f = dialogs_para::TabsForm::read(ctx);
    if (!f) return std::nullopt;
    return Dialog(std::move(*f));
}

}  // namespace quirewell::interface::dialogs
