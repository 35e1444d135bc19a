// The Page Setup dialog. OK turns the form into page-layout commands (size, orientation and
// margins in an order that keeps every step's page valid, then the grid, direction and vertical
// alignment that changed) and runs them as one undo step, all or none.
#include "interface/dialogs/page_setup.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>

#include "doc/keywords.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/session.hpp"
#include "geom/units.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// Adds mirror margins, the document grid, the section direction and the vertical alignment
// where the form changed them, then runs the whole list as one undo step; at the first failure
// the session is put back as it was and that failure's text is given.
std::optional<std::string> apply_page_setup(dialogs::DialogContext& ctx, const PageSetupForm& f,
                                            LayoutCommands commands);
// What the paper-size box shows: the name of the standard size the paper (in the unit) matches,
// as the standard spells it, or "Custom size" (translated) when it matches none or the user chose
// a custom size.
std::string paper_caption(const PageSetupForm& f, float factor);
// The standard size the paper (in the unit) matches, none while `paper_custom` is set: the entry
// the paper-size list highlights, the one whose name the box shows; none highlights "Custom size".
std::optional<std::string_view> paper_match(const PageSetupForm& f, float factor);
// Picking a standard paper: its size in the unit, the longer side first when landscape.
void pick_paper(PageSetupForm& f, float width_pt, float height_pt, float factor);
// Turns the paper to the form's orientation (the frame after an orientation click).
void turn_paper(PageSetupForm& f);
}  // namespace detail
using detail::apply_page_setup;
using detail::paper_caption;
using detail::paper_match;
using detail::pick_paper;
using detail::turn_paper;

namespace {

namespace section = doc::section;

constexpr const char* kGridTypes[] = {"none", "lines", "linesAndChars", "snapToChars"};
constexpr const char* kGridLabels[] = {"No grid", "Lines only", "Lines and characters", "Text snaps to characters"};
constexpr std::pair<section::PageVAlign, const char*> kPageVAligns[] = {{section::PageVAlign::top, "Top"},
                                                                        {section::PageVAlign::center, "Center"},
                                                                        {section::PageVAlign::justify, "Justified"},
                                                                        {section::PageVAlign::bottom, "Bottom"}};
constexpr const char* kCustomSize = "Custom size";

Json json_number(float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); }

const char* grid_type_name(uint32_t type) { return type < std::size(kGridTypes) ? kGridTypes[type] : "none"; }

std::string_view valign_name(section::PageVAlign v) { return doc::keyword(v); }

Json margins_args(float top, float bottom, float left, float right) {
    return Json{{"top", json_number(top)},
                {"bottom", json_number(bottom)},
                {"left", json_number(left)},
                {"right", json_number(right)}};
}

// The sides of a paper ordered by an orientation: (width, height).
std::pair<float, float> oriented(float a, float b, bool landscape) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    return landscape ? std::pair{hi, lo} : std::pair{lo, hi};
}

}  // namespace

std::optional<Dialog> open_page_setup(dialogs::DialogContext& ctx, const OpenContext&) {
    const engine::Session& s = ctx.session;
    const auto u = static_cast<float>(options::factor());
    // The section the page commands change: in a header or footer, the one it is edited for.
    const section::SectionProps sect = engine::cmd::page::sect(s);
    PageSetupForm f;
    f.paper = {sect.pageW / u, sect.pageH / u};
    f.paper_was = f.paper;
    f.top = sect.marginTop / u;
    f.bottom = sect.marginBottom / u;
    f.left = sect.marginLeft / u;
    f.right = sect.marginRight / u;
    const float normal_size = s.doc.styles.resolve_char_in("Normal", nullptr, {}).size;
    f.grid = {sect.docGrid ? static_cast<uint32_t>(sect.docGrid->type) : 0u,
              std::min(sect.grid_lines_per_page(), 1000u), std::min(sect.grid_chars_per_line(normal_size), 1000u)};
    f.grid_was = f.grid;
    f.landscape = sect.landscape;
    f.rtl = sect.rtl;
    f.valign = sect.valign;
    f.mirror = s.doc.settings.mirrorMargins;
    return Dialog(std::move(f));
}

Json json(const PageSetupForm& f) {
    return Json{{"top", json_number(f.top)},
                {"bottom", json_number(f.bottom)},
                {"left", json_number(f.left)},
                {"right", json_number(f.right)},
                {"landscape", f.landscape},
                {"mirror", f.mirror},
                {"grid", f.grid},
                {"grid_was", f.grid_was},
                {"rtl", f.rtl},
                {"paper", Json::array({json_number(f.paper[0]), json_number(f.paper[1])})},
                {"paper_was", Json::array({json_number(f.paper_was[0]), json_number(f.paper_was[1])})},
                {"paper_custom", f.paper_custom},
                {"message", f.message},
                {"valign", valign_name(f.valign)}};
}

std::expected<LayoutCommands, std::string_view> page_layout_commands(const dialogs::DialogContext& ctx,
                                                                     const std::array<float, 4>& paper, bool landscape,
                                                                     const std::array<float, 4>& margins, bool mirror) {
    const auto u = static_cast<float>(options::factor());
    const section::SectionProps s = engine::cmd::page::sect(ctx.session);
    const float g = s.gutter;
    const float W = paper[0] * u, H = paper[1] * u, W0 = paper[2] * u, H0 = paper[3] * u;
    const float T = margins[0] * u, B = margins[1] * u, L = margins[2] * u, R = margins[3] * u;
    if (W - 36 < L + R + g) return std::unexpected(kMarginsDontFit);
    if (H - 36 < T + B) return std::unexpected(kMarginsDontFit);

    const bool size_changed =
        std::fabs(std::min(W, H) - std::min(W0, H0)) >= 0.01f || std::fabs(std::max(W, H) - std::max(W0, H0)) >= 0.01f;
    const std::pair<std::string, Json> size{"layout.size", Json{{"width", json_number(W)}, {"height", json_number(H)}}};
    const std::pair<std::string, Json> orientation{"layout.orientation",
                                                   Json{{"value", landscape ? "landscape" : "portrait"}}};
    const std::pair<std::string, Json> margin_step{"layout.margins", margins_args(T, B, L, R)};
    if (!size_changed) {
        // Over several sections the steps set every one of them: the full steps would give every
        // selected section the caret section's orientation and margins, overwriting what the
        // user left alone in the others. So only what was changed is sent.
        if (engine::cmd::page::selected_section_ends(ctx.session).size() < 2)
            return LayoutCommands{orientation, margin_step};
        Json sides = Json::object();
        const std::pair<const char*, std::pair<float, float>> margins_now[] = {{"top", {T, s.marginTop}},
                                                                               {"bottom", {B, s.marginBottom}},
                                                                               {"left", {L, s.marginLeft}},
                                                                               {"right", {R, s.marginRight}}};
        for (const auto& [side, values] : margins_now)
            if (!(std::fabs(values.first - values.second) < 0.01f)) sides[side] = json_number(values.first);
        LayoutCommands steps;
        if (landscape != s.landscape) steps.push_back(orientation);
        if (!sides.empty() || mirror != ctx.session.doc.settings.mirrorMargins)
            steps.emplace_back("layout.margins", std::move(sides));
        return steps;
    }

    // The present margins on the new paper, turned as the section is now.
    const auto [w_now, h_now] = oriented(W, H, s.landscape);
    if (s.marginLeft + s.marginRight + g <= w_now - 36 && s.marginTop + s.marginBottom <= h_now - 36)
        return LayoutCommands{size, orientation, margin_step};
    // The new margins on the present paper, turned as the form asks.
    const auto [w_was, h_was] = oriented(s.pageW, s.pageH, landscape);
    if (L + R + g <= w_was - 36 && T + B <= h_was - 36) return LayoutCommands{orientation, margin_step, size};
    return LayoutCommands{orientation, {"layout.margins", margins_args(0, 0, 0, 0)}, size, margin_step};
}

std::optional<std::string> detail::apply_page_setup(dialogs::DialogContext& ctx, const PageSetupForm& f,
                                                    LayoutCommands commands) {
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        if (it->first == "layout.margins") {
            it->second["mirror"] = f.mirror;
            break;
        }
    if (f.grid != f.grid_was) {
        Json grid{{"type", grid_type_name(f.grid[0])}};
        if (f.grid[1] != f.grid_was[1]) grid["linesPerPage"] = f.grid[1];
        if (f.grid[2] != f.grid_was[2]) grid["charsPerLine"] = f.grid[2];
        commands.emplace_back("layout.documentGrid", std::move(grid));
    }
    if (engine::cmd::page::sect(ctx.session).rtl != f.rtl)
        commands.emplace_back("layout.sectionRtl", Json{{"value", f.rtl}});
    if (engine::cmd::page::sect(ctx.session).valign != f.valign)
        commands.emplace_back("layout.verticalAlign", Json{{"value", valign_name(f.valign)}});

    const engine::EditSnapshot snapshot = ctx.session.edit_snapshot();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) ctx.session.join_previous = true;
        auto r = ctx.run(commands[i].first, commands[i].second);
        if (!r) {
            ctx.session.restore(snapshot);
            return r.error().message();
        }
    }
    return std::nullopt;
}

bool apply(dialogs::DialogContext& ctx, PageSetupForm& f) {
    auto commands = page_layout_commands(ctx, {f.paper[0], f.paper[1], f.paper_was[0], f.paper_was[1]}, f.landscape,
                                         {f.top, f.bottom, f.left, f.right}, f.mirror);
    if (!commands) {
        f.message = i18n::t(commands.error());
        return false;
    }
    if (auto failed = apply_page_setup(ctx, f, std::move(*commands))) {
        f.message = std::move(*failed);
        return false;
    }
    return true;
}

std::optional<std::string_view> detail::paper_match(const PageSetupForm& f, float factor) {
    if (f.paper_custom) return std::nullopt;
    return geom::paper_name(f.paper[0] * factor, f.paper[1] * factor);
}

std::string detail::paper_caption(const PageSetupForm& f, float factor) {
    const auto name = paper_match(f, factor);
    // Standard sizes keep the names their standards give them in every language: the catalogues'
    // "Letter" is the letter a template writes, not the paper.
    return !name ? i18n::t(kCustomSize) : std::string(*name);
}

void detail::pick_paper(PageSetupForm& f, float width_pt, float height_pt, float factor) {
    const auto [w, h] = oriented(width_pt / factor, height_pt / factor, f.landscape);
    f.paper = {w, h};
    f.paper_custom = false;
}

void detail::turn_paper(PageSetupForm& f) {
    const auto [w, h] = oriented(f.paper[0], f.paper[1], f.landscape);
    if (std::isfinite(w) && std::isfinite(h)) f.paper = {w, h};
}

bool draw(dialogs::DialogContext& ctx, PageSetupForm& f) {
    const geom::Unit unit = options::UNIT;
    const auto u = static_cast<float>(options::factor());
    const float drag = 3.6f / u;

    dialog_fields::section_heading("Margins");
    {
        FieldGrid grid("ps", 4);
        grid.label("Top:");
        grid.cell();
        length_field("##ps_top", f.top, unit, drag, 1, 0);
        mark_item("top");
        grid.label("Bottom:");
        grid.cell();
        length_field("##ps_bottom", f.bottom, unit, drag, 1, 0);
        mark_item("bottom");
        grid.label(f.mirror ? "Inside:" : "Left:");
        grid.cell();
        length_field("##ps_left", f.left, unit, drag, 1, 0);
        mark_item("left");
        grid.label(f.mirror ? "Outside:" : "Right:");
        grid.cell();
        length_field("##ps_right", f.right, unit, drag, 1, 0);
        mark_item("right");
    }

    dialog_fields::section_heading("Orientation");
    if (radio("Portrait", !f.landscape)) f.landscape = false;
    mark_item("portrait");
    ImGui::SameLine();
    if (radio("Landscape", f.landscape)) f.landscape = true;
    mark_item("landscape");

    dialog_fields::section_heading("Pages");
    check("Mirror margins", f.mirror);
    mark_item("mirror");
    turn_paper(f);

    dialog_fields::section_heading("Paper");
    ImGui::AlignTextToFramePadding();
    const std::string paper_label = i18n::t("Paper size:");
    ImGui::TextUnformatted(paper_label.c_str());
    a11y::label_next(paper_label);  // screen readers call the box beside it by it
    ImGui::SameLine();
    const std::string shown = paper_caption(f, u);
    ImGui::SetNextItemWidth(180);
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 400));
    const bool papers = widgets::combo_begin("##ps_paper_size", shown.c_str());
    mark_item("paper_size");
    if (papers) {
        const std::optional<std::string_view> matched = paper_match(f, u);
        for (const geom::StandardPaper& p : geom::standard_papers()) {
            const std::string name(p.name);
            if (widgets::selectable(name.c_str(), matched == p.name)) pick_paper(f, p.w, p.h, u);
            mark_item(std::string("paper.") + std::string(p.name));
        }
        if (widgets::selectable(i18n::t(kCustomSize).c_str(), !matched)) f.paper_custom = true;
        mark_item("paper.custom");
        widgets::combo_end();
    }
    {
        FieldGrid grid("ps_paper", 4);
        grid.label("Width:");
        grid.cell();
        bool changed = length_field("##ps_width", f.paper[0], unit, drag, 7.2f / u, 1584 / u);
        mark_item("width");
        grid.label("Height:");
        grid.cell();
        changed = length_field("##ps_height", f.paper[1], unit, drag, 7.2f / u, 1584 / u) || changed;
        mark_item("height");
        if (changed && f.paper[0] != f.paper[1]) f.landscape = f.paper[0] > f.paper[1];
    }

    dialog_fields::section_heading("Document Grid");
    for (uint32_t t = 0; t < std::size(kGridLabels); ++t) {
        if (t > 0) ImGui::SameLine();
        if (radio(kGridLabels[t], f.grid[0] == t)) f.grid[0] = t;
        mark_item(std::string("grid.") + kGridTypes[t]);
    }
    {
        FieldGrid grid("ps_grid", 4);
        ImGui::BeginDisabled(f.grid[0] != 2 && f.grid[0] != 3);
        grid.label("Characters per line:");
        grid.cell();
        count_field("##ps_chars", f.grid[2], 1, 1000);
        mark_item("chars", f.grid[0] == 2 || f.grid[0] == 3);
        ImGui::EndDisabled();
        ImGui::BeginDisabled(f.grid[0] == 0);
        grid.label("Lines per page:");
        grid.cell();
        count_field("##ps_lines", f.grid[1], 1, 1000);
        mark_item("lines", f.grid[0] != 0);
        ImGui::EndDisabled();
    }

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Section direction:").c_str());
    ImGui::SameLine();
    direction_radios(f.rtl);
    if (!f.message.empty()) {
        small_line(f.message, true);
        mark_item("message");
    }
    {
        ImGui::AlignTextToFramePadding();
        const std::string caption = i18n::t("Vertical alignment:");
        ImGui::TextUnformatted(caption.c_str());
        a11y::label_next(caption);  // screen readers call the box beside it by it
        ImGui::SameLine();
        const char* current = "Top";
        for (const auto& [v, label] : kPageVAligns)
            if (v == f.valign) current = label;
        ImGui::SetNextItemWidth(180);
        const bool aligns = widgets::combo_begin("##ps_valign", i18n::t(current).c_str());
        mark_item("valign");
        if (aligns) {
            for (const auto& [v, label] : kPageVAligns) {
                if (widgets::selectable(i18n::t(label).c_str(), v == f.valign)) f.valign = v;
                mark_item("valign." + std::string(valign_name(v)));
            }
            widgets::combo_end();
        }
    }

    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    return ok && apply(ctx, f);
}

}  // namespace quirewell::interface::dialogs
