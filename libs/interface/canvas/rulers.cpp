#include "interface/canvas/rulers.hpp"
#include "interface/canvas/canvas_internal.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/canvas/table_ruler.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::canvas::rulers {

namespace detail {
// The scale of a ruler counted from `origin` (the text area's edge) over a page `length` points
// long at `scale` px per point: numbers at each whole unit (none at the origin), ticks between;
// the vertical ruler draws only the half-unit ticks.
std::vector<RulerMark> scale_marks(geom::Unit unit, float origin, float length, float scale, bool vertical);
// The margin an edge dragged to `p` points from the page's left (top) edge gives: in steps of
// 4.5 pt, at least 0, and leaving the text area 72 pt (less the gutter).
float margin_value(MarginEdge edge, float p, const doc::section::SectionProps& section);
}  // namespace detail
using detail::margin_value;
using detail::scale_marks;

using engine::Json;

namespace {

// The scale of a unit: points per grid unit, subdivisions, the factor of its numbers and whether
// its grid is the inch.
struct Grid {
    float unit;
    int n;
    float factor;
    bool inch;
};

Grid grid_of(geom::Unit unit) {
    constexpr float cm = 72 / 2.54f;
    switch (unit.value) {
    case geom::Unit::inches:
        return {72, 8, 1, true};
    case geom::Unit::centimeters:
        return {cm, 4, 1, false};
    case geom::Unit::millimeters:
        return {cm, 4, 10, false};
    case geom::Unit::points:
        return {72, 8, 72, true};
    case geom::Unit::picas:
        return {72, 8, 6, true};
    }
    return {72, 8, 1, true};
}

std::string number_text(float v) {
    if (std::fabs(v - std::round(v)) < 1e-3f) return std::to_string(static_cast<long long>(std::lround(v)));
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

const char* edge_text(MarginEdge e) {
    switch (e) {
    case MarginEdge::left:
        return "Left Margin";
    case MarginEdge::right:
        return "Right Margin";
    case MarginEdge::top:
        return "Top Margin";
    case MarginEdge::bottom:
        return "Bottom Margin";
    }
    return "";
}

const char* edge_key(MarginEdge e) {
    switch (e) {
    case MarginEdge::left:
        return "left";
    case MarginEdge::right:
        return "right";
    case MarginEdge::top:
        return "top";
    case MarginEdge::bottom:
        return "bottom";
    }
    return "";
}

float current_margin(MarginEdge e, const doc::section::SectionProps& s) {
    switch (e) {
    case MarginEdge::left:
        return s.marginLeft;
    case MarginEdge::right:
        return s.marginRight;
    case MarginEdge::top:
        return s.marginTop;
    case MarginEdge::bottom:
        return s.marginBottom;
    }
    return 0;
}

Json number_or_null(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

ImU32 col(theme::Rgba c) { return c.packed(); }

// A handle dragged with the primary button: runs `step` every frame of the drag, joining the
// frames after the first into the first one's undo step. A margin's handle shows its resize
// cursor while hovered; an indent's keeps the pointer as it is.
// A margin's handle gives way to the indent handles drawn over it (`under`): where they overlap,
// the indent marker the pointer is on is the one that moves.
template <class Step>
void drag_handle(canvas::CanvasContext& ctx, const char* id, ImVec2 a, ImVec2 b, std::optional<ImGuiMouseCursor> cursor,
                 const char* tip, Step&& step, bool under = false) {
    ImGui::SetCursorScreenPos(a);
    ImGui::InvisibleButton(id, ImVec2(std::max(b.x - a.x, 1.0f), std::max(b.y - a.y, 1.0f)),
                           under ? ImGuiButtonFlags(ImGuiButtonFlags_AllowItemOverlap) : ImGuiButtonFlags_None);
    if (under) ImGui::SetItemAllowOverlap();
    const bool active = ImGui::IsItemActive();
    if (cursor && ImGui::IsItemHovered()) ImGui::SetMouseCursor(*cursor);
    if (ImGui::IsItemHovered() && !active && tip) widgets::tooltip("%s", i18n::t(tip).c_str());
    if (!active) return;
    const ImVec2 m = ImGui::GetIO().MousePos;
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || m.x < -1e6f) return;
    if (!ImGui::IsItemActivated()) ctx.session.join_previous = true;
    step(m);
}

}  // namespace

std::vector<RulerMark> detail::scale_marks(geom::Unit unit, float origin, float length, float scale, bool vertical) {
    std::vector<RulerMark> out;
    if (!std::isfinite(origin) || !std::isfinite(length)) return out;
    const Grid g = grid_of(unit);
    const float step = g.unit / g.n;
    const long first = -static_cast<long>(std::ceil(origin / g.unit)) * g.n;
    const long last = std::max(first, vertical ? 2000L : 400L);
    const bool fine_dropped = step * scale <= 4;
    for (long i = first; i <= last; ++i) {
        const float pos = origin + static_cast<float>(i) * step;
        if (pos > length) break;
        if (pos < 0) continue;
        if (i % g.n == 0) {
            if (i != 0)
                out.push_back({pos, 0, number_text(std::fabs(static_cast<float>(i / g.n)) * g.factor)});
            else if (vertical)
                out.push_back({pos, 5, {}});
            continue;
        }
        if (vertical) {
            if (i % (g.n / 2) == 0) out.push_back({pos, 5, {}});
            continue;
        }
        if (fine_dropped && i % 2 != 0) continue;
        const float tick = i % (g.n / 2) == 0 ? 5 : g.inch && i % (g.n / 4) == 0 ? 3 : 1.5f;
        out.push_back({pos, tick, {}});
    }
    return out;
}

float detail::margin_value(MarginEdge edge, float p, const doc::section::SectionProps& s) {
    float value = 0, limit = 0;
    switch (edge) {
    case MarginEdge::left:
        value = p - s.gutter;
        limit = s.pageW - s.marginRight - s.gutter - 72;
        break;
    case MarginEdge::right:
        value = s.pageW - p;
        limit = s.pageW - s.marginLeft - s.gutter - 72;
        break;
    case MarginEdge::top:
        value = p;
        limit = s.pageH - s.marginBottom - 72;
        break;
    case MarginEdge::bottom:
        value = s.pageH - p;
        limit = s.pageH - s.marginTop - 72;
        break;
    }
    if (!std::isfinite(value) || !std::isfinite(limit)) return current_margin(edge, s);
    return std::clamp(std::round(value / 4.5f) * 4.5f, 0.0f, std::max(limit, 0.0f));
}

bool shown(const canvas::CanvasContext& ctx) {
    const engine::session::ViewState& v = ctx.session.view;
    return v.ruler && !v.readMode && v.mode == engine::ViewMode::print;
}

void show(canvas::CanvasContext& ctx, const ScreenRect& area, const layout::DocLayout& laid) {
    const theme::Tokens& t = theme::Tokens::get();
    CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float x0 = area.x, y0 = area.y, x1 = area.x + area.w, y1 = area.y + area.h;
    dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + kStrip, y0 + kStrip), col(t.workspace));
    dl->AddRectFilled(ImVec2(x0 + kStrip, y0), ImVec2(x1, y0 + kStrip), col(t.workspace));
    dl->AddRectFilled(ImVec2(x0, y0 + kStrip), ImVec2(x0 + kStrip, y1), col(t.workspace));
    if (laid.pages.empty()) return;
    const std::size_t k = std::min(s.caret_page, laid.pages.size() - 1);
    if (k >= c.page_rects.size()) return;
    const layout::Page& page = laid.pages[k];
    const ScreenRect& r = c.page_rects[k];
    const float sc = page.w > 0 ? r.w / page.w : c.last_scale;
    // The page's own width: a page laid out with its markup column is wider by the column, and the
    // ruler would run over the balloons and mirror right-to-left paragraphs from the column's edge.
    const float pw = page.w - std::max(page.markup_w, 0.0f);
    // The page's section, for dragging a margin. Finding it walks the body, so it is found when a
    // margin is dragged, once an edit, not every frame nor after every keystroke.
    auto section = [&]() -> const doc::section::SectionProps& {
        auto& kept = c.ruler_section;
        if (!kept || kept->document != s.document_generation || kept->edit != s.edit_generation ||
            kept->index != page.section) {
            const auto sections = s.doc.sections();
            kept = CanvasState::RulerSection{
                s.document_generation, s.edit_generation, page.section,
                std::make_shared<const doc::section::SectionProps>(
                    page.section < sections.size() ? *sections[page.section].second : doc::section::SectionProps{})};
        }
        return *kept->props;
    };
    // The caret paragraph's indents and tab stops.
    const doc::para::Paragraph* para = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    std::optional<doc::resolve::ResolvedPara> props;
    if (para) props = s.doc.styles.resolve_para_in(para->props);
    const bool rtl = props && props->bidi;
    const geom::Unit unit = s.units();
    const ImU32 ink = col(t.ruler_tick);
    ImFont* font = ImGui::GetFont();
    auto label = [&](ImVec2 centre, const std::string& text) {
        const ImVec2 size = font->CalcTextSizeA(9.5f, FLT_MAX, 0, text.c_str());
        dl->AddText(font, 9.5f, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), ink, text.c_str());
    };

    // The text area the indents and tab stops count from: the caret cell's, less its margins, in
    // a table; the band and the scale stay the page body's.
    const auto cell_area = table_ruler::text_area(ctx, laid, k);
    const float area_x = cell_area ? cell_area->x : page.body.x, area_w = cell_area ? cell_area->w : page.body.w;

    // ---- the horizontal ruler ----
    {
        dl->PushClipRect(ImVec2(x0 + kStrip, y0), ImVec2(x1, y0 + kStrip), true);
        const float ox = r.x, top = y0 + 4, bottom = y0 + kStrip - 3, mid = (top + bottom) / 2;
        dl->AddRectFilled(ImVec2(ox, top), ImVec2(ox + pw * sc, bottom), col(t.ruler_margin));
        dl->AddRectFilled(ImVec2(ox + page.body.x * sc, top), ImVec2(ox + (page.body.x + page.body.w) * sc, bottom),
                          col(t.ruler));
        const float e = rtl ? pw - (page.body.x + page.body.w) : page.body.x;
        for (const RulerMark& m : scale_marks(unit, e, pw, sc, false)) {
            const float x = ox + (rtl ? pw - m.pos : m.pos) * sc;
            if (!m.label.empty())
                label(ImVec2(x, mid), m.label);
            else
                dl->AddLine(ImVec2(x, mid - m.tick / 2), ImVec2(x, mid + m.tick / 2), ink, 1.0f);
        }
        dl->PopClipRect();
        // The margins of the sides.
        const float left_edge = ox + page.body.x * sc, right_edge = ox + (page.body.x + page.body.w) * sc;
        for (MarginEdge edge : {MarginEdge::left, MarginEdge::right}) {
            const float ex = edge == MarginEdge::left ? left_edge : right_edge;
            const ImVec2 a(edge == MarginEdge::left ? ex - 10 : ex - 3, top);
            const ImVec2 b(edge == MarginEdge::left ? ex + 3 : ex + 10, bottom);
            drag_handle(
                ctx, edge == MarginEdge::left ? "##ruler_margin_left" : "##ruler_margin_right", a, b,
                ImGuiMouseCursor_ResizeEW, edge_text(edge),
                [&](ImVec2 m) {
                    const float v = margin_value(edge, (m.x - ox) / sc, section());
                    (void)ctx.run("layout.margins", Json{{edge_key(edge), number_or_null(v)}});
                },
                true);
        }
        // The caret's table: a marker at each column border of its row.
        table_ruler::columns(ctx, laid, k, ScreenRect{x0 + kStrip, top, x1 - x0 - kStrip, bottom - top}, ox, sc);
        if (props) {
            const float a = area_x, w = area_w;
            const float L = props->indentLeft, F = props->indentFirst, R = props->indentRight;
            const float o = rtl ? pw - (a + w) : a;
            auto at = [&](float x) { return ox + (rtl ? pw - x : x) * sc; };
            const float fx = at(o + L + F), lx = at(o + L), rx = at(o + w - R);
            const ImU32 fill = col(t.ruler), edge = col(t.text_muted);
            auto shape = [&](std::initializer_list<ImVec2> pts) {
                std::vector<ImVec2> v(pts);
                dl->AddConvexPolyFilled(v.data(), static_cast<int>(v.size()), fill);
                dl->AddPolyline(v.data(), static_cast<int>(v.size()), edge, ImDrawFlags_Closed, 1.0f);
            };
            dl->PushClipRect(ImVec2(x0 + kStrip, y0), ImVec2(x1, y0 + kStrip), true);
            shape({ImVec2(fx - 4.5f, y0 + 4), ImVec2(fx + 4.5f, y0 + 4), ImVec2(fx, y0 + 9)});
            shape({ImVec2(lx - 4.5f, y0 + 16), ImVec2(lx, y0 + 11), ImVec2(lx + 4.5f, y0 + 16)});
            shape({ImVec2(lx - 4.5f, y0 + 16), ImVec2(lx + 4.5f, y0 + 16), ImVec2(lx + 4.5f, y0 + 20),
                   ImVec2(lx - 4.5f, y0 + 20)});
            shape({ImVec2(rx - 4.5f, y0 + 18), ImVec2(rx, y0 + 13), ImVec2(rx + 4.5f, y0 + 18)});
            // Tab stops: a stem and a foot; a double-click on one opens the tabs.
            const ImU32 tab_ink = col(t.text);
            bool tabs_clicked = false;
            for (std::size_t i = 0; i < props->tabs.size(); ++i) {
                // A stop off the page is left out: drawn, it would stand in the grey beside the
                // page, where no line of the paragraph reaches.
                const float x = o + props->tabs[i].pos;
                if (!(x >= 0 && x <= pw)) continue;
                const float tx = at(x);
                dl->AddLine(ImVec2(tx, y0 + 13), ImVec2(tx, y0 + 18), tab_ink, 1.5f);
                dl->AddLine(ImVec2(tx, y0 + 18), ImVec2(tx + (rtl ? -4 : 4), y0 + 18), tab_ink, 1.5f);
                ImGui::SetCursorScreenPos(ImVec2(tx - 4, y0 + 10.5f));
                ImGui::PushID(static_cast<int>(i));
                ImGui::InvisibleButton("##ruler_tab", ImVec2(8, 9));
                ImGui::PopID();
                tabs_clicked = tabs_clicked || (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0));
            }
            dl->PopClipRect();
            if (tabs_clicked) (void)ctx.run("para.tabs", Json::object());
            auto pointer = [&](ImVec2 m) {
                const float p = (m.x - ox) / sc;
                return rtl ? pw - p : p;
            };
            drag_handle(ctx, "##ruler_left", ImVec2(lx - 6, y0 + 10), ImVec2(lx + 6, y0 + 22), std::nullopt, nullptr,
                        [&](ImVec2 m) {
                            float v = std::clamp(pointer(m) - o, -a, std::max(w - 18, -a));
                            v = std::round(v / 4.5f) * 4.5f;
                            (void)ctx.run("para.indents", Json{{"left", number_or_null(v)}});
                        });
            drag_handle(ctx, "##ruler_first", ImVec2(fx - 6, y0 + 2), ImVec2(fx + 6, y0 + 12), std::nullopt, nullptr,
                        [&](ImVec2 m) {
                            const float v = std::round((pointer(m) - o - L) / 4.5f) * 4.5f;
                            (void)ctx.run("para.indents", Json{{"firstLine", number_or_null(v)}});
                        });
            drag_handle(ctx, "##ruler_right", ImVec2(rx - 6, y0 + 10), ImVec2(rx + 6, y0 + 22), std::nullopt, nullptr,
                        [&](ImVec2 m) {
                            const float v = std::round((w - (pointer(m) - o)) / 4.5f) * 4.5f;
                            (void)ctx.run("para.indents", Json{{"right", number_or_null(v)}});
                        });
        }
    }

    // ---- the vertical ruler ----
    {
        dl->PushClipRect(ImVec2(x0, y0 + kStrip), ImVec2(x0 + kStrip, y1), true);
        const float oy = r.y, left = x0 + 4, right = x0 + kStrip - 3, mid = x0 + 11.5f;
        const float ph = std::min(page.h, 20000.0f);
        dl->AddRectFilled(ImVec2(left, oy), ImVec2(right, oy + ph * sc), col(t.ruler_margin));
        dl->AddRectFilled(ImVec2(left, oy + page.body.y * sc), ImVec2(right, oy + (page.body.y + page.body.h) * sc),
                          col(t.ruler));
        // The margins of the top and the bottom.
        for (MarginEdge edge : {MarginEdge::top, MarginEdge::bottom}) {
            const float ey = oy + (edge == MarginEdge::top ? page.body.y : page.body.y + page.body.h) * sc;
            drag_handle(ctx, edge == MarginEdge::top ? "##ruler_margin_top" : "##ruler_margin_bottom",
                        ImVec2(left, ey - 4), ImVec2(right, ey + 4), ImGuiMouseCursor_ResizeNS, edge_text(edge),
                        [&](ImVec2 m) {
                            const float v = margin_value(edge, (m.y - oy) / sc, section());
                            (void)ctx.run("layout.margins", Json{{edge_key(edge), number_or_null(v)}});
                        });
        }
        for (const RulerMark& m : scale_marks(unit, page.body.y, ph, sc, true)) {
            const float y = oy + m.pos * sc;
            if (!m.label.empty())
                label(ImVec2(mid, y), m.label);
            else
                dl->AddLine(ImVec2(mid - 2.5f, y), ImVec2(mid + 2.5f, y), ink, 1.0f);
        }
        dl->PopClipRect();
        table_ruler::rows(ctx, laid, k, ScreenRect{left, y0 + kStrip, right - left, y1 - y0 - kStrip}, oy, sc);
    }
}

}  // namespace quirewell::interface::canvas::rulers
