#include "interface/canvas/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include <SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/numeric.hpp"
#include "base/siphash.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/link.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/equation/editing.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/table/mouse.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/autoscroll.hpp"
#include "interface/canvas/autoscroll_internal.hpp"
#include "interface/canvas/balloons.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/caret_glide.hpp"
#include "interface/canvas/content_controls.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/context_menu.hpp"
#include "interface/canvas/ink.hpp"
#include "interface/canvas/keys.hpp"
#include "interface/canvas/mini_toolbar.hpp"
#include "interface/canvas/objects.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/canvas/read_mode.hpp"
#include "interface/canvas/read_page_bar.hpp"
#include "interface/canvas/record_text.hpp"
#include "interface/canvas/rulers.hpp"
#include "interface/canvas/state.hpp"
#include "interface/canvas/table_mouse.hpp"
#include "interface/canvas/table_pen.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/shadows.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/panes/read_aloud_player.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/hit/hit.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::canvas {

namespace detail {
// Whether some page shows less than its whole height.
bool white_space_hidden(const Geometry& g);
// The page above the gap between two pages that a point lies in (with white space hidden: within
// 3 px above and 4 px below the seam of two bands); none elsewhere.
std::optional<std::size_t> gap_below(const Geometry& g, float x, float y);
// The shape of a column-block selection: the layout's selection rectangles of each segment (one a
// row of the block), in segment order, each segment's rectangles in the layout's order.
std::vector<std::pair<std::size_t, geom::Rect>> column_block_rects(
    const std::vector<std::pair<doc::Pos, doc::Pos>>& segments, const layout::DocLayout& laid, const doc::Document& d,
    std::size_t hint_page);
// Grid line positions: origin + i × spacing for i from `start` up to `end` (excluded), stopping at
// the first position that is not at most `limit` (a position that is no number stops too).
std::vector<float> grid_positions(float origin, float spacing, float limit, std::size_t start, std::size_t end);
PressStory press_story(const CanvasContext& ctx, const layout::DocLayout& laid, const PagePoint& at, bool zone);
// The click count of a press: one more than the last press's (at most 3) when it came within the
// double-click delay and the click distance, else 1.
uint8_t click_count(const std::optional<Press>& last, double now, float x, float y, double delay = 0.3,
                    float distance = 6.0f);
// Whether a black caret stands out more than a white one on a background of these sRGB
// channels (by the contrast ratio of their relative luminances).
bool black_caret_on(uint8_t r, uint8_t g, uint8_t b);
// Whether the caret is in a header or footer, or in a text box anchored in one: the body is then
// drawn dimmed, else the headers and footers are.
bool caret_outside_body(const engine::Session& s, const layout::DocLayout& laid);
// The wheel step in points for a scale: one notch scrolls farther at high zoom.
float wheel_step(float scale);
// Follows a link the user Ctrl+clicked: "#name" goes to the bookmark (and leaves the caret at its
// start), an http, https or mailto address opens in the system browser, and any other target only
// says in the status bar that it cannot be followed.
void follow_link(CanvasContext& ctx, const std::string& target);
}  // namespace detail
using detail::black_caret_on;
using detail::caret_outside_body;
using detail::click_count;
using detail::column_block_rects;
using detail::follow_link;
using detail::gap_below;
using detail::grid_positions;
using detail::press_story;
using detail::wheel_step;
using detail::white_space_hidden;

using engine::Json;

CanvasState::CanvasState() = default;
CanvasState::~CanvasState() = default;

namespace {

constexpr float kMaxTextureSide = 16384;  // the largest texture side the OpenGL 3 back end takes

constexpr float kScrollBar = 14.0f;  // the vertical scroll bar's strip
constexpr double kBlink = 530.0;     // ms of one blink half

ImU32 col(theme::Rgba c) { return c.packed(); }

// The click count of this frame's primary press: the count a scripted click sequence gave it,
// else by the double-click delay and distance since the last press.
uint8_t press_count(const CanvasContext& ctx, const std::optional<Press>& last, double now, float x, float y) {
    if (const uint8_t n = ctx.scripted_clicks[0]) return std::min<uint8_t>(n, 3);
    // The toolkit's double-click time and distance.
    const ImGuiIO& io = ImGui::GetIO();
    return click_count(last, now, x, y, io.MouseDoubleClickTime, io.MouseDoubleClickMaxDist);
}

float clamped(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

// A colour token scaled by a factor in linear light, alpha included.
uint32_t scaled_color(theme::Rgba c, float f) {
    auto linear = [](uint8_t v) {
        const float x = v / 255.0f;
        return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
    };
    auto back = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        const float x = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
        return static_cast<uint8_t>(std::lround(x * 255));
    };
    return theme::Rgba{back(linear(c.r) * f), back(linear(c.g) * f), back(linear(c.b) * f),
                       static_cast<uint8_t>(std::lround(std::clamp(c.a * f, 0.0f, 255.0f)))}
        .packed();
}

float page_scale(const ScreenRect& r, const layout::DocLayout& laid, std::size_t page, float fallback) {
    if (page < laid.pages.size() && laid.pages[page].w > 0) return r.w / laid.pages[page].w;
    return fallback;
}

Geometry geometry(const layout::DocLayout& laid, const engine::session::ViewState& view, float vw, float vh,
                  bool focus_in_body, float markup) {
    Geometry g;
    const std::size_t n = laid.pages.size();
    // The markup column stands beside each page.
    const float m = clamped(markup, 0, 10000, 0);
    auto text_w = [&](const layout::Page& p) { return clamped(p.w, 1, 100000, 72); };
    float W2 = 72, H = 72;
    for (const auto& p : laid.pages) {
        W2 = std::max(W2, text_w(p));
        H = std::max(H, clamped(p.h, 1, 20000, 72));
    }
    const float W = W2 + m;
    g.bands.reserve(n);

    // Read mode: one strip of pages from left to right at the read text size.
    if (view.readMode) {
        // A text size that is no number reads as 1: else every page would stand at no place.
        const float f = clamped(view.readTextSize, 0.75f, 1.5f, 1.0f) * kPointScale;
        g.scale = f;
        float x = 18;
        for (const auto& p : laid.pages) {
            const float w = clamped(p.w, 1, 20000, 72) * f, h = clamped(p.h, 1, 20000, 72) * f;
            g.rects.push_back(CornerRect{{x, 18}, {x + w, 18 + h}});
            g.bands.emplace_back(0.0f, h);
            x += w + 18;
        }
        const float avail = std::isfinite(vw) ? std::max(vw, 0.0f) : 0.0f;
        g.content_size.w =
            g.rects.empty() ? std::max(18.0f, avail) : std::max({x, g.rects.back().min.x - 18 + avail, avail});
        g.content_size.h = std::isfinite(vh) ? std::max(vh, 0.0f) : 0.0f;
        g.per_row = std::max<std::size_t>(n, 1);
        return g;
    }

    const float z = clamped(view.zoom, 0.1f, 5.0f, 1.0f) * kPointScale;
    float candidate = z;
    if (view.fit == "onePage")
        candidate = clamped(std::min((vh - 36) / H, (vw - 36) / W), 0.05f, 6, kPointScale);
    else if (view.fit == "multiplePages")
        candidate = clamped(std::min((vh - 36) / H, (vw - 54) / (2 * W)), 0.05f, 6, kPointScale);
    else if (view.fit == "pageWidth")
        candidate = clamped((vw - 36 - 20) / W, 0.1f, 6, kPointScale);
    std::size_t per_row = 1;
    const bool print = view.mode == engine::ViewMode::print;
    if (!print) {
        g.scale = std::isfinite(z) ? z : kPointScale;
    } else {
        g.scale = std::isfinite(candidate) ? candidate : kPointScale;
        if (view.fit != "onePage" && view.fit != "pageWidth" && !view.singleColumn) {
            per_row = view.multiPage ? 2 : 1;
            const float cell = W * g.scale;
            if (std::isfinite(vw) && std::isfinite(cell) && cell > 0)
                per_row = std::max<std::size_t>(
                    per_row, static_cast<std::size_t>(std::max(1.0f, std::floor((vw - 18) / (cell + 18)))));
        }
    }
    g.per_row = std::max<std::size_t>(1, std::min(per_row, std::max<std::size_t>(n, 1)));
    const float s = clamped(g.scale, 0.01f, 10, kPointScale);
    const float c = s * W;
    const std::size_t k = g.per_row;
    const float row_w = k * c + (k - 1) * 18.0f;
    const float avail_w = std::isfinite(vw) ? std::max(vw, 0.0f) : 0.0f;
    const float avail_h = std::isfinite(vh) ? std::max(vh, 0.0f) : 0.0f;
    g.content_size.w = std::max(row_w + 36, avail_w);
    const float x0 = (g.content_size.w - row_w) / 2;
    float y = 18, row_h = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && i % k == 0) {
            y += row_h + 18;
            row_h = 0;
        }
        const auto& p = laid.pages[i];
        const float w = clamped(p.w, 1, 100000, 72), h = clamped(p.h, 1, 1000000, 72);
        const float cell_left = x0 + static_cast<float>(i % k) * (c + 18);
        const float left = cell_left + std::max(W2 - text_w(p), 0.0f) * s / 2;
        g.rects.push_back(CornerRect{{left, y}, {left + w * s, y + h * s}});
        g.bands.emplace_back(0.0f, h * s);
        row_h = std::max(row_h, h * s);
    }
    g.content_size.h = std::max(n == 0 ? 18 : y + row_h + 18, avail_h);

    // Hidden white space: each page shows only a band around its body, the bands 1 px apart.
    if (view.hideWhiteSpace && print && focus_in_body && g.per_row == 1 && n >= 2) {
        const float margin = 6 * s;
        float next = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& p = laid.pages[i];
            CornerRect& r = g.rects[i];
            const float ph = std::isfinite(r.height()) ? std::max(r.height(), 0.0f) : 0.0f;
            const float top = clamped(p.body.y, -1e6f, 1e6f, 0), bottom = top + clamped(p.body.h, -1e6f, 1e6f, 0);
            float from = 0, to = 0;
            if (i == 0) {
                to = std::min(ph, std::max(0.0f, bottom * s + margin));
            } else {
                from = std::min(ph, std::max(0.0f, top * s - margin));
                to = i + 1 == n ? ph : std::min(ph, std::max(from, bottom * s + margin));
                const float height = r.height();
                r.min.y = next - from;
                r.max.y = r.min.y + height;
            }
            g.bands[i] = {from, to};
            next = r.min.y + to + 1;
        }
        g.content_size.h = std::max(next - 1 + 18, avail_h);
    }
    return g;
}

bool detail::white_space_hidden(const Geometry& g) {
    if (g.rects.size() < 2) return false;
    for (std::size_t j = 0; j < g.rects.size() && j < g.bands.size(); ++j)
        if (g.bands[j].first > 0.5f || g.rects[j].height() - 0.5f > g.bands[j].second) return true;
    return false;
}

std::optional<std::size_t> detail::gap_below(const Geometry& g, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const bool hidden = white_space_hidden(g);
    for (std::size_t i = 0; i + 1 < g.rects.size(); ++i) {
        const CornerRect &a = g.rects[i], &b = g.rects[i + 1];
        if (x < std::min(a.min.x, b.min.x) || x > std::max(a.max.x, b.max.x)) continue;
        if (hidden && i < g.bands.size()) {
            const float seam = a.min.y + g.bands[i].second;
            if (y >= seam - 3 && y <= seam + 4) return i;
        } else if (y >= a.max.y && y <= b.min.y) {
            return i;
        }
    }
    return std::nullopt;
}

namespace {

uint64_t caret_key(const engine::Session& s) {
    std::string bytes;
    auto put = [&](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const doc::Pos& f = s.selection.focus;
    put(&s.edit_generation, 8);
    const uint64_t kind = f.story.is_body() ? 0 : 1;
    put(&kind, 8);
    if (!f.story.is_body()) put(&f.story.id, 4);
    const uint64_t len = f.path.size();
    put(&len, 8);
    for (uint32_t i : f.path.ix) put(&i, 4);
    put(&f.off, 8);
    // Inside an equation the caret moves within one character of the text: the inspection text
    // of its place in the equation.
    if (s.math) {
        inspect::append(bytes, s.math->caret);
        bytes.push_back('\xFF');
    }
    return base::siphash13({}, bytes);
}

uint64_t context_key(const engine::Session& s, const Geometry& g) {
    std::string bytes;
    auto put = [&](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
    put(&s.document_generation, 8);
    put(&g.scale, 4);
    const uint64_t columns = g.per_row;
    put(&columns, 8);
    put(&g.content_size.w, 4);
    const uint64_t present = g.rects.empty() ? 0 : 1;
    put(&present, 8);
    if (present) {
        put(&g.rects[0].min.x, 4);
        put(&g.rects[0].min.y, 4);
    }
    return base::siphash13({}, bytes);
}

}  // namespace

bool detail::caret_outside_body(const engine::Session& s, const layout::DocLayout& laid) {
    doc::StoryRef story = s.selection.focus.story;
    if (story.is_body()) return false;
    auto it = s.doc.parts.find(story.id);
    if (it == s.doc.parts.end()) return true;
    if (it->second.kind == doc::PartKind::textBox) {
        const auto host = layout::hit::text_box(laid, story.id, s.caret_page);
        if (!host || host->story.is_body()) return false;
        story = host->story;
        it = s.doc.parts.find(story.id);
        if (it == s.doc.parts.end()) return false;
    }
    return it->second.kind == doc::PartKind::header || it->second.kind == doc::PartKind::footer;
}

namespace {

bool animations_on(const CanvasContext& ctx) {
    return ctx.ui.animations == Animations::on ||
           (ctx.ui.animations == Animations::system && ctx.system_animations.value_or(true));
}

// Whether an open menu (a ribbon menu, a gallery, the context menu) lies over the point: the
// wheel turned there scrolls the menu, not the pages behind it.
bool over_menu(float x, float y) {
    if (!ImGui::GetCurrentContext()) return false;
    for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
        if (popup.Window && (popup.Window->Active || popup.Window->WasActive) &&
            popup.Window->Rect().Contains(ImVec2(x, y)))
            return true;
    return false;
}

// The frame's events as the wheel handling reads them: the wheel turns over the page area (none
// while a dialog is over the pages: it takes the wheel), and the presses and typing that end a
// scroll's follow-up.
scroll::FrameInput wheel_frame(const CanvasContext& ctx, const ScreenRect& area) {
    const ImGuiIO& io = ImGui::GetIO();
    scroll::FrameInput in;
    in.time = ImGui::GetTime();
    in.dt = io.DeltaTime;
    in.screen_height = io.DisplaySize.y;
    const bool modal = ctx.modal_open();
    using Kind = scroll::FrameEvent::Kind;
    for (const InputEvent& e : ctx.frame_events) {
        scroll::FrameEvent f;
        if (e.kind == InputEvent::Kind::wheel) {
            if (modal || !area.contains(e.x, e.y) || over_menu(e.x, e.y)) continue;
            f.kind = Kind::wheel;
            f.wheel = scroll::WheelEvent{e.dx, e.dy, e.unit, scroll::Phase::moving, e.mods};
        } else if (e.kind == InputEvent::Kind::text) {
            f.kind = Kind::text;
        } else if (e.kind == InputEvent::Kind::key && e.pressed) {
            f.kind = Kind::key_press;
        } else if (e.kind == InputEvent::Kind::pointer_button && e.pressed) {
            f.kind = Kind::pointer_press;
        } else {
            continue;
        }
        in.events.push_back(std::move(f));
    }
    return in;
}

void draw_rect(ImDrawList* dl, const ScreenRect& r, ImU32 c) {
    dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), c);
}

// A page-point rectangle on screen; none for a page that is not drawn.
std::optional<ScreenRect> to_screen(const CanvasState& c, const layout::DocLayout& laid, std::size_t page,
                                    const geom::Rect& r) {
    if (page >= c.page_rects.size()) return std::nullopt;
    const ScreenRect& p = c.page_rects[page];
    const float s = page_scale(p, laid, page, c.last_scale);
    return ScreenRect{p.x + s * r.x, p.y + s * r.y, s * r.w, s * r.h};
}

// What of the view the page decorations need, once a frame.
struct PageMarks {
    std::optional<uint32_t> caret_part;  // the header or footer part holding the caret
    bool gridlines = false;
    bool table_gridlines = false;
    std::vector<std::pair<std::size_t, const doc::section::SectionProps*>> sections;
    float normal_size = 11;  // the size of the style "Normal", for character grids
};

PageMarks page_marks(const engine::Session& s) {
    PageMarks m;
    if (!s.selection.focus.story.is_body()) m.caret_part = s.selection.focus.story.id;
    m.gridlines = s.view.gridlines && s.view.mode == engine::ViewMode::print && !s.view.readMode;
    m.table_gridlines = s.view.tableGridlines;
    if (m.gridlines) {
        m.sections = s.doc.sections();
        m.normal_size = s.doc.styles.resolve_char_in("Normal", nullptr, {}).size;
    }
    return m;
}

// A dashed line across a page: dashes of 4 with gaps of 3, starting with a dash.
void dashed(ImDrawList* dl, float x0, float x1, float y, ImU32 c) {
    for (float x = x0; x < x1; x += 7) dl->AddLine(ImVec2(x, y), ImVec2(std::min(x + 4, x1), y), c, 1.0f);
}

ImU32 scaled(theme::Rgba c, float f) { return scaled_color(c, f); }

// What belongs to a page but not to the document, over its image: the header and footer
// boundaries while the caret is in one of the page's, the layout grid and the table gridlines.
// At most this many drawing-grid lines in either direction of a page.
constexpr std::size_t kGridLines = 2000;

void page_decorations(ImDrawList* dl, const theme::Tokens& t, const engine::Session& s, const PageMarks& m,
                      const layout::Page& page, const ScreenRect& r, float fallback_scale) {
    const float ps = page.w > 0 ? r.w / page.w : fallback_scale;
    const geom::Rect& body = page.body;
    if (m.caret_part && (page.header == m.caret_part || page.footer == m.caret_part)) {
        const float yh = r.y + ps * body.y - 4, yf = r.y + ps * (body.y + body.h) + 4;
        ImFont* font = ImGui::GetFont();
        auto label = [&](float top, const char* text) {
            dl->AddRectFilled(ImVec2(r.x + 2, top), ImVec2(r.x + 54, top + 18), col(t.accent_soft), 2.0f);
            const std::string shown = i18n::t(text);
            const ImVec2 size = font->CalcTextSizeA(11, FLT_MAX, 0, shown.c_str());
            dl->AddText(font, 11, ImVec2(r.x + 28 - size.x / 2, top + 9 - size.y / 2), col(t.accent_strong),
                        shown.c_str());
        };
        dashed(dl, r.x, r.x + r.w, yh, col(t.accent));
        label(yh, "Header");
        dashed(dl, r.x, r.x + r.w, yf, col(t.accent));
        label(yf - 18, "Footer");
    }
    if (m.gridlines) {
        std::optional<float> column = 9.0f, row = 9.0f;
        const doc::section::SectionProps* sec =
            page.section < m.sections.size() ? m.sections[page.section].second : nullptr;
        auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; };
        if (sec && sec->docGrid && sec->docGrid->type != doc::section::DocGridType::default_) {
            const float pitch = sec->docGrid->linePitch;
            row = std::isfinite(pitch) ? std::clamp(pitch, 1.0f, 1584.0f) : 18.0f;
            column = sec->grid_char_pitch(m.normal_size);
            if (column) column = positive(*column, 9);
        } else {
            column = positive(s.doc.settings.gridH, 9);
            row = positive(s.doc.settings.gridV, 9);
        }
        if (std::isfinite(ps) && ps > 0)
            for (std::optional<float>* pitch : {&column, &row})
                for (int i = 0; *pitch && **pitch * ps < 4 && i < 16; ++i) **pitch *= 2;
        const ImU32 grid = scaled(t.blue, 0.22f);
        if (column)
            for (const float x : grid_positions(body.x, *column, body.x + body.w + 0.01f, 0, kGridLines))
                dl->AddLine(ImVec2(r.x + ps * x, r.y + ps * body.y), ImVec2(r.x + ps * x, r.y + ps * (body.y + body.h)),
                            grid, 1.0f);
        if (row)
            for (const float y : grid_positions(body.y, *row, body.y + body.h + 0.01f, 0, kGridLines))
                dl->AddLine(ImVec2(r.x + ps * body.x, r.y + ps * y), ImVec2(r.x + ps * (body.x + body.w), r.y + ps * y),
                            grid, 1.0f);
    }
    if (m.table_gridlines) {
        const ImU32 grid = scaled(t.blue, 0.6f);
        for (const layout::Placed& item : page.items)
            if (auto cell = item.get<layout::placed::Cell>(); cell && !cell->covered) {
                const float x = r.x + ps * cell->rect.x, y = r.y + ps * cell->rect.y;
                dl->AddRect(ImVec2(x, y), ImVec2(x + ps * cell->rect.w, y + ps * cell->rect.h), grid, 0.0f, 0, 0.5f);
            }
    }
}

// The selection, the find matches and the caret over the page images.
void overlays(CanvasContext& ctx, const theme::Tokens& t, const layout::DocLayout& laid, const Geometry& g,
              ImVec2 origin, bool focused, uint64_t view_key, bool caret_in_header_footer) {
    engine::Session& s = ctx.session;
    CanvasState& c = ctx.canvas;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Find matches.
    const engine::MatchList& matches = s.find_highlights();
    const std::size_t shown = std::min<std::size_t>(matches.size(), 5000);
    for (std::size_t i = 0; i < shown; ++i)
        for (const auto& [page, r] :
             layout::hit::selection_rects(laid, s.doc, matches.start(i), matches.end(i), s.caret_page))
            if (auto sr = to_screen(c, laid, page, r)) draw_rect(dl, *sr, col(t.highlight));
    // The selection; a selected object of the body, a header or a footer shows its frame instead.
    // A cell range shows its cells; a selection through whole table rows shows them as cells.
    if (!objects::selected(ctx)) {
        std::vector<std::pair<std::size_t, geom::Rect>> rects;
        if (auto range = s.cell_range()) {
            for (const auto& r : engine::cmd::table_mouse::cell_rects(laid, s.doc, *range))
                rects.emplace_back(r.page, geom::Rect{r.x, r.y, r.w, r.h});
        } else if (!s.selection.is_caret()) {
            if (auto segments = s.column_segments()) {
                rects = column_block_rects(*segments, laid, s.doc, s.caret_page);
            } else {
                const auto [a, b] = s.selection.ordered();
                rects = engine::cmd::table_mouse::selection_rects(laid, s.doc, a, b, s.caret_page);
            }
        }
        std::vector<ScreenRect> shown;
        for (const auto& [page, r] : rects)
            if (auto sr = to_screen(c, laid, page, r)) {
                draw_rect(dl, *sr, col(t.selection));
                shown.push_back(*sr);
            }
        c.mini_toolbar_anchor = c.viewport_rect ? mini_toolbar::visible_anchor(shown, *c.viewport_rect) : std::nullopt;
    } else {
        c.mini_toolbar_anchor.reset();
    }
    // Content-control chrome lies over the selection, so a selected control keeps its outline.
    content_controls::paint(ctx, dl, t, laid, g.scale);
    // The sentence being read aloud: a faint wash of the accent colour, underlined in it.
    if (const auto reading = read_aloud::highlight(ctx.session)) {
        const ImU32 wash = col(t.accent.dimmed(0.16f)), line = col(t.accent);
        for (const auto& [page, r] :
             layout::hit::selection_rects(laid, s.doc, reading->first, reading->second, s.caret_page))
            if (auto sr = to_screen(c, laid, page, r)) {
                draw_rect(dl, *sr, wash);
                const float y = sr->y + sr->h - 0.5f;
                dl->AddLine(ImVec2(sr->x, y), ImVec2(sr->x + sr->w, y), line, 1.5f);
            }
    }
    const double since = now_ms() - ctx.canvas.last_activity_ms;
    // Glide and blink of a caret, drawn as the line between its rectangle's corners; with the
    // focus, a repaint at the next blink and the input method's caret area.
    auto caret_line = [&](const caret_glide::Rect& caret, bool shown, const theme::Rgba& ink, const ScreenRect& ime) {
        const bool visible_phase = std::fmod(since, 2 * kBlink) < kBlink || since < kBlink;
        const caret_glide::Look look = caret_glide::look(ctx, g, caret, shown, origin, since, visible_phase);
        if (shown && look.opacity > 0) {
            theme::Rgba faded = ink;
            faded.a = static_cast<uint8_t>(std::min(255.0f, std::round(255 * look.opacity)));
            const caret_glide::Rect& r = look.line;
            dl->AddLine(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), col(faded), 1.5f);
        }
        if (!focused || !ctx.host) return;
        const double next = kBlink - std::fmod(std::max(0.0, since), kBlink);
        ctx.host->request_repaint(static_cast<uint32_t>(std::ceil(next)));
        if (!c.ime_rect || c.ime_rect->x != ime.x || c.ime_rect->y != ime.y || c.ime_rect->h != ime.h) {
            c.ime_rect = ime;
            ctx.host->set_text_input_rect(ime.x, ime.y, ime.w, ime.h);
        }
    };
    auto ink_at = [&](std::size_t page, float x, float y) {
        return caret_color_at(ctx, laid, page, view_key, caret_in_header_footer, x, y);
    };
    // The equation being edited: a faint grey frame around it and the caret in its slot, whatever
    // the document's selection; the text caret and the input method's text are not drawn then.
    if (s.math) {
        const auto geom = layout::hit::equation_geom(laid, s.math->at, s.caret_page);
        if (!geom || geom->page >= c.page_rects.size()) return;
        const ScreenRect& pr = c.page_rects[geom->page];
        const float sc = g.scale;
        const layout::math::MathLayout& ml = *geom->math;
        const float x0 = pr.x + sc * geom->origin.x, y0 = pr.y + sc * (geom->origin.y - ml.ascent);
        const float x1 = pr.x + sc * (geom->origin.x + ml.width), y1 = pr.y + sc * (geom->origin.y + ml.descent);
        dl->AddRectFilled(ImVec2(x0 - 2, y0 - 2), ImVec2(x1 + 2, y1 + 2), IM_COL32(0, 0, 0, 0x10), 2.0f);
        std::vector<std::pair<std::size_t, std::size_t>> path;
        for (const auto& [node, child] : s.math->caret.path) path.emplace_back(node, child);
        const layout::math::Slot* slot = ml.slot(path, s.math->caret.off);
        if (!slot) return;
        // The slot's baseline and extents are y up from the equation's baseline.
        const float x = geom->origin.x + slot->x, baseline = geom->origin.y - slot->y;
        const float top = baseline - slot->a, bottom = baseline + slot->d;
        const float sx = std::round(pr.x + sc * x) + 0.5f, st = pr.y + sc * top, sb = pr.y + sc * bottom;
        caret_line({sx, st, sx, sb}, focused, ink_at(geom->page, x, (top + bottom) / 2),
                   ScreenRect{sx, st, 1, sb - st});
        return;
    }
    // The caret.
    const std::optional<engine::CaretBox> caret = caret_box(s, laid);
    if (!caret || caret->page >= c.page_rects.size()) return;
    const ScreenRect& pr = c.page_rects[caret->page];
    const float ps = page_scale(pr, laid, caret->page, c.last_scale);
    const float left = pr.x + ps * caret->x, top = pr.y + ps * caret->y, height = ps * caret->height;
    caret_glide::Rect line;
    if (caret->width > 0) {
        const float y = std::round(top) + 0.5f;
        line = {left, y, left + ps * caret->width, y};
    } else {
        const float x = std::round(left) + 0.5f;
        line = {x, top, x, top + height};
    }
    const theme::Rgba ink =
        ink_at(caret->page, caret->x + (caret->width > 0 ? caret->width / 2 : 0), caret->y + caret->height / 2);
    caret_line(line, s.selection.is_caret() && focused, ink, ScreenRect{left, top, 1, height});
    if (!focused) return;
    // The input method's text being composed, at the caret, underlined.
    if (!c.composition_text.empty() && height > 0) {
        // Characters the interface fonts lack are drawn from the next frame on, with the faces found
        // for them: the toolkit locks its fonts while a frame is drawn, so new faces installed here,
        // midway, would break the frame; they are looked up and installed before the next one.
        if (fonts::want(c.composition_text) && ctx.host) ctx.host->request_repaint();
        ImFont* font = ImGui::GetFont();
        const float size = 0.8f * height;
        const ImVec2 ts = font->CalcTextSizeA(size, 1e9f, 0, c.composition_text.c_str());
        const float base = top + height;
        dl->AddText(font, size, ImVec2(left, base - ts.y), col(ink), c.composition_text.c_str());
        dl->AddLine(ImVec2(left, base - 0.5f), ImVec2(left + ts.x, base - 0.5f), col(ink), 1.0f);
    }
}

std::optional<doc::PartKind> part_kind(const doc::Document& d, doc::StoryRef story) {
    if (story.is_body()) return std::nullopt;
    auto it = d.parts.find(story.id);
    if (it == d.parts.end()) return std::nullopt;
    return it->second.kind;
}

}  // namespace

namespace caret_glide {

namespace {

ImGuiID state_id() { return memory::id("caret_glide"); }

// A copy of the window's glide state, made on first use; stored back once changed.
CaretGlide state() {
    if (std::optional<CaretGlide> kept = memory::get<CaretGlide>(state_id())) return *kept;
    return CaretGlide{};
}

// A frame without a caret, the state's keys and flags as they were: nothing glides or fades, and
// the next caret starts from no rectangle.
void no_caret(CaretGlide& glide) {
    (void)glide.frame(FrameInput{.caret_line = {},
                                 .clip = {},
                                 .caret_key = glide.position_key,
                                 .context_key = glide.second_key,
                                 .frame_number = glide.last_frame,
                                 .keyboard = glide.last_flags[0],
                                 .pointer = glide.last_flags[1]});
}

}  // namespace

Look look(CanvasContext& ctx, const Geometry& g, const Rect& caret, bool shown, ImVec2 origin, double blink_ms,
          bool visible_phase) {
    CanvasState& c = ctx.canvas;
    const engine::Session& s = ctx.session;
    CaretGlide glide = state();
    // Off: the hard blink, the caret where it is.
    if (!(ctx.ui.caretAnimation && animations_on(ctx) && theme::animation_time() > 0 && glide.glide_time > 0)) {
        no_caret(glide);
        memory::set(state_id(), glide);
        return Look{caret, visible_phase ? 1.0f : 0.0f, false};
    }
    const ImGuiIO& io = ImGui::GetIO();
    FrameInput in;
    in.caret_line = {caret.min_x - origin.x, caret.min_y - origin.y, caret.max_x - origin.x, caret.max_y - origin.y};
    const ScreenRect v = c.viewport_rect.value_or(ScreenRect{});
    in.clip = {v.x - origin.x, v.y - origin.y, v.x + v.w - origin.x, v.y + v.h - origin.y};
    in.caret_key = caret_key(s);
    in.context_key = context_key(s, g);
    in.time = ImGui::GetTime();
    in.frame_number = static_cast<uint64_t>(ImGui::GetFrameCount());
    in.blink_time = blink_ms / 1000.0;
    in.shown = shown;
    in.keyboard = keyboard_activity(ctx.frame_events);
    in.pointer = pointer_activity(ctx.frame_events) || io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
    Look out = glide.frame(in);
    memory::set(state_id(), glide);
    if (glide.gliding)
        out.line = {out.line.min_x + origin.x, out.line.min_y + origin.y, out.line.max_x + origin.x,
                    out.line.max_y + origin.y};
    else
        out.line = caret;
    if (out.animating && ctx.host)
        ctx.host->request_repaint(0);
    else if (shown && blink_ms >= kBlink && std::fmod(blink_ms / 1000.0, kBlink / 1000.0) < glide.glide_time &&
             ctx.host)
        ctx.host->request_repaint(16);
    return out;
}

}  // namespace caret_glide

PressStory detail::press_story(const CanvasContext& ctx, const layout::DocLayout& laid, const PagePoint& at,
                               bool zone) {
    const engine::Session& s = ctx.session;
    const doc::StoryRef f = s.selection.focus.story;
    const auto kind = part_kind(s.doc, f);
    using K = doc::PartKind;
    const bool f_note = kind == K::footnote || kind == K::endnote;
    PressStory out;
    // A margin press from the body, and any press outside the margins from a header, footer,
    // note or comment, leaves its second and third clicks to the double click that switches the
    // story.
    out.switching = (f.is_body() && zone) || (!f.is_body() && kind != K::textBox && !zone);
    doc::StoryRef fallback{};
    bool boxes = true;
    if (f.is_body()) {
    } else if (kind == K::textBox) {
        auto host = layout::hit::text_box(laid, f.id, s.caret_page);
        if (host && !host->story.is_body()) fallback = f;
    } else if (kind == K::header || kind == K::footer) {
        if (auto box = layout::hit::header_footer_text_box_at(laid, at.page, at.x, at.y)) {
            out.target = doc::StoryRef::Part(*box);
            return out;
        }
        fallback = f;
        boxes = false;
    } else {
        fallback = f;
    }
    const auto under = layout::hit::story_at(laid, at.page, at.x, at.y);
    const auto under_kind = under ? part_kind(s.doc, *under) : std::nullopt;
    if (under_kind == K::footnote || under_kind == K::endnote)
        out.target = *under;
    else if (under_kind == K::textBox && boxes)
        out.target = *under;
    else if (under && under->is_body() && f_note)
        out.target = doc::StoryRef{};
    else if (f.is_body())
        out.target = doc::StoryRef{};
    else if (kind == K::textBox)
        out.target = fallback;
    else
        out.target = f;
    return out;
}

std::optional<std::string> link_under(const CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page,
                                      const doc::Pos& pos, float x, float y) {
    const doc::Document& d = ctx.session.doc;
    const doc::para::Paragraph* p = d.para(pos.story, pos.path);
    if (!p) return std::nullopt;
    // The link of the character from `a` to `b` (the run holding `a`), when the point is on it.
    auto on_char = [&](std::size_t a, std::size_t b) -> std::optional<std::string> {
        const doc::props::CharProps* props = &*p->mark;
        std::size_t end = 0;
        for (const auto& r : p->runs)
            if ((end += r.len) > a) {
                props = &*r.props;
                break;
            }
        if (!props->link || props->link->empty()) return std::nullopt;
        doc::Pos from = pos, to = pos;
        from.off = a;
        to.off = b;
        for (const auto& [on, r] : layout::hit::selection_rects(laid, d, from, to, page))
            if (on == page && r.contains(x, y)) return *props->link;
        return std::nullopt;
    };
    const std::size_t next = p->next_boundary(pos.off), prev = p->prev_boundary(pos.off);
    if (pos.off < next)
        if (auto t = on_char(pos.off, next)) return t;
    if (prev < pos.off) return on_char(prev, pos.off);
    return std::nullopt;
}

std::string link_tip_text(const std::string& target) {
    // The Command key is Control here: the hint names it as every shortcut shown in menus does.
    std::string key = widgets::key_text("Mod+");
    if (key.ends_with('+')) key.pop_back();
    return target + "\n" + i18n::fmt(i18n::t("{key}+Click to follow link"), {{"key", key}});
}

void detail::follow_link(CanvasContext& ctx, const std::string& target) {
    if (target.starts_with('#')) {
        if (ctx.run("edit.goto", Json{{"bookmark", target.substr(1)}}))
            (void)ctx.run("select.collapse", Json::object());
        return;
    }
    if (doc::link::is_web_or_mail_link(target)) {
        // Schemes are the same in any letter case; the browser is handed them in lower case (the
        // desktop's opener takes lower-case schemes only: an "HTTP:" link would open nothing).
        std::string url = target;
        for (std::size_t i = 0; i < url.size() && url[i] != ':'; ++i)
            if (url[i] >= 'A' && url[i] <= 'Z') url[i] = static_cast<char>(url[i] - 'A' + 'a');
        ctx.canvas.pending_link = std::move(url);
        return;
    }
    ctx.status(i18n::t("Only web (http, https) and email (mailto) links can be followed"));
}

namespace {

// The start of a field shown as its code at `h`, or on the object character just before it. A
// field shows its code when exactly one of its own toggle and the field-codes view is on.
std::optional<doc::Pos> field_showing_code(const engine::Session& s, const doc::Pos& h) {
    const doc::para::Paragraph* p = s.doc.para(h.story, h.path);
    if (!p) return std::nullopt;
    auto shows_code = [&](std::uint64_t off) {
        const doc::para::InlineObject* o = p->object_at(static_cast<std::size_t>(off));
        const auto* field = o ? o->as<doc::para::obj::Field>() : nullptr;
        return field && field->code != s.view.fieldCodes;
    };
    constexpr std::uint64_t kPlaceholder = 3;  // U+FFFC in UTF-8
    if (shows_code(h.off)) return h;
    if (h.off >= kPlaceholder && shows_code(h.off - kPlaceholder))
        return doc::Pos{h.story, h.path, h.off - kPlaceholder};
    return std::nullopt;
}

// The rules of a completed double click: open the header or footer of a margin from the body,
// leave a part for the body; false when none applied.
bool double_click_rules(CanvasContext& ctx, const layout::DocLayout& laid, const PagePoint& at,
                        const std::optional<std::pair<std::optional<doc::StoryRef>, bool>>& zone) {
    engine::Session& s = ctx.session;
    const doc::StoryRef f = s.selection.focus.story;
    const auto& service = s.services.layout;
    if (zone && f.is_body()) {
        if (!ctx.run(zone->second ? "insert.editHeader" : "insert.editFooter", Json{{"page", at.page}})) return true;
        if (auto fresh = s.view_layout(); fresh && service.hit)
            if (auto h = service.hit(*fresh, at.page, s.selection.focus.story, at.x, at.y))
                s.selection = engine::Selection::caret(*h);
        s.caret_page = at.page;
        return true;
    }
    if (!f.is_body() && !zone && part_kind(s.doc, f) != doc::PartKind::textBox) {
        (void)ctx.run("insert.closeHeader", Json::object());
        if (service.hit)
            if (auto h = service.hit(laid, at.page, doc::StoryRef{}, at.x, at.y))
                s.selection = engine::Selection::caret(*h);
        s.caret_page = at.page;
        return true;
    }
    // A double click on a field that shows its code edits that code.
    if (service.hit)
        if (auto h = service.hit(laid, at.page, f, at.x, at.y))
            if (auto start = field_showing_code(s, *h)) {
                s.selection = engine::Selection::caret(*start);
                (void)ctx.run("fields.setCode", Json::object());
                return true;
            }
    return false;
}

// Presses and drags on the pages: caret placement, word and paragraph selection, drag selection.
void text_mouse(CanvasContext& ctx, const layout::DocLayout& laid, bool hovered) {
    CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    const ImGuiIO& io = ImGui::GetIO();
    const auto& service = s.services.layout;
    if (!service.hit) return;
    float px = io.MousePos.x, py = io.MousePos.y;
    if (!std::isfinite(px) || !std::isfinite(py) || px < -1e6f) return;
    if (c.text_drag_active && io.MouseDown[0] && c.viewport_rect) {
        const ScreenRect& v = *c.viewport_rect;
        px = std::clamp(px, v.x, v.x + v.w);
        py = std::clamp(py, v.y, v.y + v.h);
    }
    const auto at = page_at(c.page_rects, laid, c.last_scale, px, py);
    if (!at) return;
    const doc::StoryRef focus_story = s.selection.focus.story;
    const Mods mods{io.KeyAlt, io.KeySuper, io.KeyShift, io.KeyCtrl};

    // The margins above and below the body are the header's and the footer's in print layout.
    std::optional<std::pair<std::optional<doc::StoryRef>, bool>> zone;
    if (s.view.mode == engine::ViewMode::print && !s.view.readMode)
        zone = layout::hit::header_footer_zone(laid, at->page, at->y);

    // A click completed by its release: the second of a double click, the third of a triple,
    // counted as its press was (the toolkit's delay and distance). Only after a press on the text:
    // the release of a double click between two pages, on a comment card or on an object would
    // otherwise select the word under it too. Not with Shift: a Shift press extends the selection,
    // and its double click selecting the word would throw the extended selection away.
    const uint8_t completed =
        io.MouseReleased[0] && c.text_drag_active && !mods.shift && c.last_press ? c.last_press->count : 0;
    if (completed >= 2) {
        if (layout::hit::equation_hit(laid, at->page, focus_story, at->x, at->y)) return;
    }
    // Outline symbols expand and collapse on a double click, select their part on a press.
    if (s.view.mode == engine::ViewMode::outline)
        if (auto block = layout::hit::outline_symbol_at(laid, at->page, at->x, at->y)) {
            // A press on a symbol starts no text drag and is not counted as the text's presses
            // are: its double click is the toolkit's.
            if (io.MouseReleased[0] && hovered && io.MouseClickedLastCount[0] == 2) {
                (void)ctx.run("outline.toggle", Json{{"block", *block}});
            } else if (io.MouseClicked[0] && hovered) {
                (void)ctx.run("outline.selectSubtree", Json{{"block", *block}});
                s.caret_page = at->page;
            }
            return;
        }
    if (completed >= 2 && c.unit_drag && c.unit_drag->clicks == completed) {
        c.cancel_text_drag();
        return;
    }
    if (completed == 2 && !c.unit_drag) {
        c.cancel_text_drag();
        if (!double_click_rules(ctx, laid, *at, zone)) (void)ctx.run("select.zuva", Json::object());
        return;
    }
    if (completed == 3 && !c.unit_drag) {
        c.cancel_text_drag();
        (void)ctx.run("select.paragraph", Json::object());
        return;
    }

    if (io.MouseClicked[0] && hovered) {
        const double now = ImGui::GetTime();
        const uint8_t count = press_count(ctx, c.last_press, now, px, py);
        c.last_press = Press{now, px, py, count};
        c.unit_drag.reset();
        const PressStory story = press_story(ctx, laid, *at, zone.has_value());
        const doc::StoryRef target = story.target;
        // A press on an equation enters it; any other press leaves the one being edited.
        if (!mods.shift)
            if (auto eq = layout::hit::equation_hit(laid, at->page, target, at->x, at->y)) {
                s.selection = engine::Selection::caret(eq->pos);
                (void)ctx.run("equation.edit", Json{{"pos", docjson::to_value(eq->slot)}});
                s.caret_page = at->page;
                return;
            }
        if (s.math) (void)ctx.run("equation.exit", Json::object());
        // The selection bar beside the lines selects lines, paragraphs or the whole story.
        if (target.is_body() && !mods.alt) {
            if (auto line = layout::hit::selection_bar_at(laid, at->page, at->x, at->y)) {
                c.column_drag.reset();
                s.caret_page = at->page;
                c.text_drag_active = true;
                if (mods.shift) {
                    const doc::Pos a = s.selection.anchor;
                    (void)ctx.run("select.dragUnit", Json{{"unit", "line"},
                                                          {"start", engine::cmd::pos_json(a)},
                                                          {"end", engine::cmd::pos_json(a)},
                                                          {"pos", engine::cmd::pos_json(*line)}});
                    c.unit_drag = UnitDrag{a, a, *line, "line", count};
                    return;
                }
                const char* unit = count == 3 || mods.command ? "document" : count == 2 ? "paragraph" : "line";
                (void)ctx.run("caret.set", Json{{"pos", engine::cmd::pos_json(*line)}});
                if (std::string_view(unit) == "document")
                    (void)ctx.run("select.all", Json{{"whole", true}});
                else
                    (void)ctx.run(std::string("select.") + unit, Json::object());
                const auto [a, b] = s.selection.ordered();
                c.unit_drag = UnitDrag{a, b, *line, unit, count};
                return;
            }
        }
        auto h = service.hit(laid, at->page, target, at->x, at->y);
        if (!h) return;
        // Ctrl+click follows the link under the pointer.
        if (mods.command)
            if (auto link = link_under(ctx, laid, at->page, *h, at->x, at->y)) {
                follow_link(ctx, *link);
                return;
            }
        s.caret_page = at->page;
        c.text_drag_active = true;
        // Alt starts a column selection at the press.
        if (mods.alt && !mods.shift && !mods.command) {
            (void)ctx.run("caret.set", Json{{"pos", engine::cmd::pos_json(*h)}});
            c.column_drag = ColumnDrag{at->page, at->x, at->y, at->page, at->x, at->y};
            return;
        }
        c.column_drag.reset();
        (void)ctx.run("caret.set", Json{{"pos", engine::cmd::pos_json(*h)}, {"extend", mods.shift}});
        // A press in a header or footer margin from the body places the body caret only until a
        // double click opens the margin: the view stays put. Scrolled to the nearest body line,
        // the second press of the double click would land elsewhere and never open the margin.
        if (zone && story.switching) c.keep_caret_visible = false;
        if (mods.shift || (story.switching && count >= 2)) return;
        // The second press on a field shown as its code selects nothing: its completed double
        // click opens the code instead. A word selected here would start a unit drag whose own
        // double click ends it, and the field's code could never be opened by mouse.
        if (count == 2 && field_showing_code(s, *h)) return;
        const char* unit = count == 1 && mods.command ? "sentence"
                           : count == 2               ? "zuva"
                           : count == 3               ? "paragraph"
                                                      : nullptr;
        if (!unit) return;
        // Whatever the command answers, the drag goes on from the selection it leaves.
        (void)ctx.run(std::string("select.") + unit, Json::object());
        const auto [a, b] = s.selection.ordered();
        c.unit_drag = UnitDrag{a, b, *h, unit, count};
        s.caret_page = at->page;
        return;
    }
    if (!c.text_drag_active) return;
    if (io.MouseDown[0]) {
        if (c.column_drag) {
            ColumnDrag& d = *c.column_drag;
            if (d.page == at->page && d.x == at->x && d.y == at->y) return;
            d.page = at->page;
            d.x = at->x;
            d.y = at->y;
            auto number = [](float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
            (void)ctx.run(
                "select.column",
                Json{{"from", {{"page", d.origin_page}, {"x", number(d.origin_x)}, {"y", number(d.origin_y)}}},
                     {"to", {{"page", d.page}, {"x", number(d.x)}, {"y", number(d.y)}}},
                     {"story", docjson::to_value(focus_story)}});
            return;
        }
        if (c.unit_drag) {
            if (c.unit_drag->unit == "document") return;
            auto p = c.unit_drag->unit == "line" ? layout::hit::body_line_at(laid, at->page, at->y)
                                                 : service.hit(laid, at->page, focus_story, at->x, at->y);
            if (!p || c.unit_drag->last_pos == *p) return;
            c.unit_drag->last_pos = *p;
            (void)ctx.run("select.dragUnit", Json{{"unit", c.unit_drag->unit},
                                                  {"start", engine::cmd::pos_json(c.unit_drag->start)},
                                                  {"end", engine::cmd::pos_json(c.unit_drag->end)},
                                                  {"pos", engine::cmd::pos_json(*p)}});
            s.caret_page = at->page;
            ctx.canvas.last_activity_ms = now_ms();
            return;
        }
        auto p = service.hit(laid, at->page, focus_story, at->x, at->y);
        if (!p || *p == s.sel_ends().focus) return;
        (void)s.run("caret.set", Json{{"pos", engine::cmd::pos_json(*p)}, {"extend", true}});
        s.caret_page = at->page;
        ctx.canvas.last_activity_ms = now_ms();
        if (ctx.host) ctx.host->request_repaint();
        return;
    }
    if (io.MouseReleased[0]) {
        // The painter paints what the press and drag selected; a plain click selects nothing.
        c.cancel_text_drag();
        if (s.painter && !s.selection.is_caret()) (void)ctx.run("edit.pasteFormat", Json::object());
    }
}

// The link under a resting pointer shows its target and how to follow it, at once.
void link_tip(CanvasContext& ctx, const layout::DocLayout& laid, bool hovered) {
    CanvasState& c = ctx.canvas;
    c.link_tip.reset();
    if (!hovered || c.text_drag_active) return;
    const engine::Session& s = ctx.session;
    const ImGuiIO& io = ImGui::GetIO();
    if (!s.services.layout.hit || !std::isfinite(io.MousePos.x) || !std::isfinite(io.MousePos.y)) return;
    const auto at = page_at(c.page_rects, laid, c.last_scale, io.MousePos.x, io.MousePos.y);
    if (!at) return;
    const auto h = s.services.layout.hit(laid, at->page, s.selection.focus.story, at->x, at->y);
    if (!h) return;
    c.link_tip = link_under(ctx, laid, at->page, *h, at->x, at->y);
    if (!c.link_tip) return;
    const std::string text = link_tip_text(*c.link_tip);
    // The link's own tooltip, which the toolkit places at the pointer, kept while the pointer rests
    // on the link.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, theme::visuals().menu_rounding);
    ImGui::Begin("link_tip", nullptr,
                 ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoTitleBar |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PopStyleVar();
    ImGui::TextUnformatted(text.c_str());
    ImGui::End();
}

// The mouse handling of the pages: the pointer is offered first to the drawing tools, the
// drawing objects, table-border resizing and the table gestures; what none of them takes places
// the caret or selects, and a link under the pointer shows its target.
void mouse(CanvasContext& ctx, const layout::DocLayout& laid, bool hovered, float scale) {
    if (ink::pointer(ctx, hovered, laid, scale) || objects::pointer(ctx, hovered, laid, scale) ||
        table_resize::pointer(ctx, hovered, laid, scale) || table_mouse::pointer(ctx, hovered, laid, scale)) {
        ctx.canvas.link_tip.reset();
        return;
    }
    text_mouse(ctx, laid, hovered);
    link_tip(ctx, laid, hovered);
}

}  // namespace

std::vector<std::pair<std::size_t, geom::Rect>> detail::column_block_rects(
    const std::vector<std::pair<doc::Pos, doc::Pos>>& segments, const layout::DocLayout& laid, const doc::Document& d,
    std::size_t hint_page) {
    std::vector<std::pair<std::size_t, geom::Rect>> out;
    for (const auto& [a, b] : segments)
        for (const auto& r : layout::hit::selection_rects(laid, d, a, b, hint_page)) out.push_back(r);
    return out;
}

std::vector<float> detail::grid_positions(float origin, float spacing, float limit, std::size_t start,
                                          std::size_t end) {
    std::vector<float> out;
    for (std::size_t i = start; i < end; ++i) {
        const float at = origin + static_cast<float>(i) * spacing;
        if (!(at <= limit)) break;
        out.push_back(at);
    }
    return out;
}

std::optional<std::size_t> nearest_page(std::span<const ScreenRect> rects, float x, float y) {
    std::optional<std::size_t> best;
    float best_score = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const ScreenRect& r = rects[i];
        float score;
        if (r.contains(x, y)) {
            score = std::fabs(y - (r.y + r.y + r.h) * 0.5f) * 0.001f / std::max(r.h, 1.0f);
        } else {
            const float dx = std::max(0.0f, std::max(r.x - x, x - (r.x + r.w)));
            const float dy = std::max(0.0f, std::max(r.y - y, y - (r.y + r.h)));
            score = 2 * dy + dx;
        }
        if (!best || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    return best;
}

std::optional<PagePoint> page_at(const std::vector<ScreenRect>& rects, const layout::DocLayout& laid,
                                 float fallback_scale, float x, float y) {
    auto i = nearest_page(rects, x, y);
    if (!i) return std::nullopt;
    const ScreenRect& r = rects[*i];
    const float s = page_scale(r, laid, *i, fallback_scale);
    if (!(s > 0)) return std::nullopt;
    return PagePoint{*i, (x - r.x) / s, (y - r.y) / s};
}

std::optional<engine::CaretBox> caret_box(const engine::Session& s, const layout::DocLayout& laid) {
    if (s.math)
        if (auto geom = layout::hit::equation_geom(laid, s.math->at, s.caret_page)) {
            std::vector<std::pair<std::size_t, std::size_t>> path;
            for (const auto& [node, child] : s.math->caret.path) path.emplace_back(node, child);
            // The slot's baseline and extents are y up from the equation's baseline.
            if (const layout::math::Slot* slot = geom->math->slot(path, s.math->caret.off))
                return engine::CaretBox{geom->page, geom->origin.x + slot->x, geom->origin.y - slot->y - slot->a, 0,
                                        slot->a + slot->d};
        }
    if (!s.services.layout.caret_on) return std::nullopt;
    return s.services.layout.caret_on(laid, s.sel_ends().focus, s.caret_page);
}

std::optional<std::pair<float, float>> page_to_screen(const CanvasContext& ctx, std::size_t page, float x, float y) {
    const CanvasState& c = ctx.canvas;
    if (page >= c.page_rects.size()) return std::nullopt;
    const ScreenRect& r = c.page_rects[page];
    const auto laid = ctx.session.view_layout();
    const float ps = laid ? page_scale(r, *laid, page, c.last_scale) : c.last_scale;
    return std::make_pair(r.x + x * ps, r.y + y * ps);
}

bool in_text_box(const CanvasContext& ctx) {
    return part_kind(ctx.session.doc, ctx.session.selection.focus.story) == doc::PartKind::textBox;
}

std::optional<doc::StoryRef> text_box_host(const CanvasContext& ctx, const layout::DocLayout& laid) {
    if (!in_text_box(ctx)) return std::nullopt;
    const engine::Session& s = ctx.session;
    const auto host = layout::hit::text_box(laid, s.selection.focus.story.id, s.caret_page);
    if (!host) return std::nullopt;
    return host->story;
}

std::optional<CaretScreen> caret_screen(const CanvasContext& ctx) {
    engine::Session& s = ctx.session;
    // Until a frame has placed the pages of the document open now, the pages placed are another
    // document's: its caret is not on the screen yet (a request answered in the frame that opened
    // the document, before the frame draws it).
    if (ctx.canvas.rects_document != s.document_generation) return std::nullopt;
    auto laid = s.view_layout();
    if (!laid) return std::nullopt;
    // In an equation being edited the caret is drawn at its slot: the text caret would stand
    // before the equation, where no caret is shown.
    auto caret = caret_box(s, *laid);
    if (!caret || caret->page >= ctx.canvas.page_rects.size()) return std::nullopt;
    const ScreenRect& r = ctx.canvas.page_rects[caret->page];
    const float ps = page_scale(r, *laid, caret->page, ctx.canvas.last_scale);
    const float length = std::isnan(caret->width) ? caret->height : std::max(caret->height, caret->width);
    return CaretScreen{r.x + caret->x * ps, r.y + caret->y * ps, length * ps};
}

uint8_t detail::click_count(const std::optional<Press>& last, double now, float x, float y, double delay,
                            float distance) {
    if (!last) return 1;
    const double dt = now - last->time;
    if (!(dt >= 0 && dt < delay)) return 1;
    if (std::hypot(x - last->x, y - last->y) > distance) return 1;
    return static_cast<uint8_t>(std::min(last->count + 1, 3));
}

bool detail::black_caret_on(uint8_t r, uint8_t g, uint8_t b) {
    auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    return (luminance + 0.05) * (luminance + 0.05) >= 0.0525;
}

theme::Rgba caret_color_at(CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, uint64_t tag,
                           bool caret_in_header_footer, float x, float y) {
    std::string bytes;
    auto put = [&](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const void* identity = &laid;
    const uint64_t page64 = page;
    put(&identity, sizeof identity);
    put(&page64, 8);
    put(&x, 4);
    put(&y, 4);
    put(&tag, 8);
    const uint64_t key = base::siphash13({}, bytes);
    CanvasState& c = ctx.canvas;
    if (c.caret_color && c.caret_color->first == key) return c.caret_color->second;
    constexpr theme::Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    if (page >= laid.pages.size()) return black;
    const engine::Session& s = ctx.session;
    const doc::props::Rgb bg = render::background_at(
        s.doc, laid.pages[page], render_options(canvas::page_view(s, caret_in_header_footer)), x, y);
    const theme::Rgba colour = black_caret_on(bg.r, bg.g, bg.b) ? black : white;
    c.caret_color = std::make_pair(key, colour);
    return colour;
}

float detail::wheel_step(float scale) {
    const float z = scale / kPointScale;
    if (!std::isnormal(z) || z < 0) return 56.0f;
    return 56.0f * std::clamp(std::sqrt(z), 0.75f, 2.0f);
}

std::string cursor_name(PointerShape own, int toolkit_cursor) {
    if (own == PointerShape::crosshair) return "crosshair";
    if (own == PointerShape::grabbing) return "grabbing";
    switch (toolkit_cursor) {
    case ImGuiMouseCursor_TextInput:
        return "text";
    case ImGuiMouseCursor_Hand:
        return "hand";
    case ImGuiMouseCursor_ResizeEW:
        return "resizeEW";
    case ImGuiMouseCursor_ResizeNS:
        return "resizeNS";
    case ImGuiMouseCursor_ResizeAll:
        return "move";
    case ImGuiMouseCursor_ResizeNESW:
        return "resizeNESW";
    case ImGuiMouseCursor_ResizeNWSE:
        return "resizeNWSE";
    case ImGuiMouseCursor_NotAllowed:
        return "notAllowed";
    case ImGuiMouseCursor_None:
        return "none";
    default:
        return "arrow";
    }
}

std::vector<ScreenRect> uncovered(const ScreenRect& area, const std::vector<ScreenRect>& rects) {
    // Bands between the rectangles' top and bottom edges; in each, the spans no rectangle covers.
    std::vector<float> ys{area.y, area.y + area.h};
    for (const ScreenRect& r : rects)
        for (float y : {r.y, r.y + r.h})
            if (y > area.y && y < area.y + area.h) ys.push_back(y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<ScreenRect> out;
    std::vector<std::pair<float, float>> spans;
    for (std::size_t b = 0; b + 1 < ys.size(); ++b) {
        const float y0 = ys[b], y1 = ys[b + 1];
        spans.clear();
        for (const ScreenRect& r : rects)
            if (r.y <= y0 && r.y + r.h >= y1 && r.x < area.x + area.w && r.x + r.w > area.x)
                spans.emplace_back(std::max(r.x, area.x), std::min(r.x + r.w, area.x + area.w));
        std::sort(spans.begin(), spans.end());
        float x = area.x;
        for (const auto& [s0, s1] : spans) {
            if (s0 > x) out.push_back(ScreenRect{x, y0, s0 - x, y1 - y0});
            x = std::max(x, s1);
        }
        if (x < area.x + area.w) out.push_back(ScreenRect{x, y0, area.x + area.w - x, y1 - y0});
    }
    // Bands of the same spans one under the other become one rectangle.
    std::vector<ScreenRect> merged;
    for (const ScreenRect& r : out) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const ScreenRect& m) { return m.x == r.x && m.w == r.w && m.y + m.h == r.y; });
        if (same != merged.end())
            same->h += r.h;
        else
            merged.push_back(r);
    }
    return merged;
}

namespace {

// Read mode's page turns: the wheel's turns, while the wheel is the pages', from the page turned
// to (else the one shown), then the strip moving toward the page turned to, eased when animations
// are on.
void read_turns(CanvasContext& ctx, float dt, bool wheel_ours) {
    CanvasState& c = ctx.canvas;
    const float stride = c.read_stride;
    const int n = wheel_ours ? read::wheel_turns(ctx.frame_events, c.read_wheel_accumulator) : 0;
    if (n != 0 && std::isnormal(stride) && stride > 0) {
        const std::size_t from = c.read_turn_target ? *c.read_turn_target : read::page_at(c.scroll_offset.x, stride);
        const std::size_t last = c.page_columns > 0 ? c.page_columns - 1 : 0;
        const std::size_t to = n < 0 ? from - std::min<std::size_t>(from, static_cast<std::size_t>(-n))
                                     : from + static_cast<std::size_t>(n);
        c.read_turn_target = std::min(to, last);
    }
    if (!c.read_turn_target) return;
    const float target = std::min(static_cast<float>(*c.read_turn_target) * stride, c.max_scroll.x);
    float x = target;
    if (animations_on(ctx)) {
        const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
        // The scroll area's offset is in whole px: a step of the ease under a pixel would never
        // arrive, so each moves one at least.
        const float eased = (target - c.scroll_offset.x) * (1 - std::exp(-18 * step));
        x = c.scroll_offset.x + (eased > 0 ? std::ceil(eased) : std::floor(eased));
        if (!std::isfinite(x) || !std::isfinite(target))
            x = std::max(target, 0.0f);
        else if (std::fabs(target - x) <= 0.5f)
            x = target;
    }
    c.scroll_target = Offset{x, 0};
    if (x == target)
        c.read_turn_target.reset();
    else if (ctx.host)
        ctx.host->request_repaint(0);
}

// The page bar of read mode at the bottom right of the page area.
// Its shadow goes on `pages_drawn`, the drawing of the pages under it.
void read_bar(CanvasContext& ctx, ImDrawList& pages_drawn, const ScreenRect& area, std::size_t pages) {
    CanvasState& c = ctx.canvas;
    chrome::ReadScroll scroll{c.scroll_offset.x, c.max_scroll.x, pages, c.read_turn_target};
    const std::size_t current = read::shown_page(c, pages);
    const ImVec2 at(area.x + area.w - 260, area.y + area.h - 38), size(250, 32);
    // A frame as the interface's windows have: their fill, outline, corners, shadow and margin.
    const theme::Visuals& look = theme::visuals();
    theme::shadows::paint(pages_drawn, at, ImVec2(at.x + size.x, at.y + size.y), look.window_rounding,
                          look.window_shadow);
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, style.Colors[ImGuiCol_WindowBg]);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, style.WindowRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, style.WindowBorderSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, style.WindowPadding);
    ImGui::SetCursorScreenPos(at);
    ImGui::BeginChild("##readPageBar", size, true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    c.read_bar =
        chrome::read_page_bar(ctx, scroll, ctx.session.view.readColumnSize.first, c.last_scale, current, pages);
    ImGui::EndChild();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    (*c.read_bar)["frame"] = Json::array({at.x, at.y, size.x, size.y});
    c.read_turn_target = scroll.target;
}

}  // namespace

void turn_read_page(CanvasContext& ctx, float direction) { read::turn(ctx.canvas, direction); }

namespace {

// Page `i` at `r`, of which the band [from, to) from its top shows: its shadow, its image (`tex`;
// `exact` when it falls one texel on each pixel) or the paper while it has none, and its
// decorations.
void draw_page(ImDrawList* dl, const theme::Tokens& t, const engine::Session& s, const PageMarks& marks,
               const Host::OpaqueDrawing& opaque, const layout::DocLayout& laid, std::size_t i, const ScreenRect& r,
               std::pair<float, float> band, std::uint64_t tex, const ScreenRect& image, bool exact, float scale) {
    const auto [from, to] = band;
    // A page showing only a band is clipped to it, a little wider than the page.
    const bool cut = from > 0 || to < r.h;
    if (cut) dl->PushClipRect(ImVec2(r.x - 4, r.y + from), ImVec2(r.x + r.w + 4, r.y + to), true);
    // The shadow is the page moved 2 down and grown by 1.5 on every side, under the paper: only
    // the strips the paper leaves showing are filled (left, right, below, without overlapping), as
    // each layer drawn over the whole page costs a software rasteriser a full page of pixels.
    {
        const float x0 = r.x - 1.5f, x1 = r.x + r.w + 1.5f, y0 = r.y + 0.5f, y1 = r.y + r.h + 3.5f;
        const ImU32 shade = col(t.shadow);
        dl->AddRectFilled(ImVec2(x0, y0), ImVec2(r.x, y1), shade, 1.0f, ImDrawFlags_RoundCornersLeft);
        dl->AddRectFilled(ImVec2(r.x + r.w, y0), ImVec2(x1, y1), shade, 1.0f, ImDrawFlags_RoundCornersRight);
        dl->AddRectFilled(ImVec2(r.x, r.y + r.h), ImVec2(r.x + r.w, y1), shade);
    }
    // A page image is opaque, paper and all: the paper is drawn only where there is none.
    const ImU32 paper = s.view.darkMode ? IM_COL32(0x33, 0x33, 0x33, 255) : IM_COL32(255, 255, 255, 255);
    if (tex && (image.y > r.y || image.y + image.h < r.y + r.h)) {
        // The image of a stretch of a tall page: paper above and below it.
        if (image.y > r.y) dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, image.y), paper);
        if (image.y + image.h < r.y + r.h)
            dl->AddRectFilled(ImVec2(r.x, image.y + image.h), ImVec2(r.x + r.w, r.y + r.h), paper);
    }
    if (tex) {
        // Drawn at another scale than its own (during a zoom), the image is filtered, still
        // without blending: it is opaque.
        const Host::OpaqueDrawing::Callback step = exact ? opaque.images : opaque.scaled;
        const bool copied = step != nullptr;
        if (copied) dl->AddCallback(step, opaque.data);
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), ImVec2(image.x, image.y),
                     ImVec2(image.x + image.w, image.y + image.h));
        if (copied) dl->AddCallback(opaque.end, opaque.data);
    } else {
        dl->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), paper);
    }
    if (i < laid.pages.size()) page_decorations(dl, t, s, marks, laid.pages[i], r, scale);
    if (cut) dl->PopClipRect();
}

// The offset nearest to `at` whose view of `w` by `h` shows `r` (content coordinates), moving each
// axis the least: a rectangle already in view does not move it.
Offset least_move(const CornerRect& r, Offset at, float w, float h) {
    auto axis = [](float lo, float hi, float from, float len) {
        if (lo < from) return lo;
        if (hi > from + len) return std::min(lo, hi - len);
        return from;
    };
    return Offset{axis(r.min.x, r.max.x, at.x, w), axis(r.min.y, r.max.y, at.y, h)};
}

// The content size a scroll area of `w` by `h` is given. The toolkit makes the area whole pixels
// large: content no larger than the area counts as no larger than those, so that a fraction of a
// pixel shows no scroll bar and scrolls nowhere.
ImVec2 area_content(float content_w, float w, float content_h, float h) {
    auto fit = [](float content, float box) { return content <= box ? std::min(content, std::floor(box)) : content; };
    return ImVec2(fit(content_w, w), fit(content_h, h));
}

// While the whole layout is made on a thread of its own, the pages it is still to come to as the
// pages laid out tell them: below the last of these in one column, each the size of the last.
// The scroll range takes them in, so that it grows with the layout and the pages laid out meanwhile
// stay where they are; none in read mode, with several pages to a row, or with white space hidden.
std::optional<ScreenRect> pages_to_come(Geometry& g, const engine::Session& s) {
    const auto progress = s.layout_progress();
    if (!progress || s.view.readMode || g.per_row != 1 || g.rects.empty() || white_space_hidden(g)) return std::nullopt;
    if (progress->estimated <= g.rects.size()) return std::nullopt;
    const CornerRect& last = g.rects.back();
    const float more = static_cast<float>(progress->estimated - g.rects.size());
    const ScreenRect out{last.min.x, last.max.y + 18, last.width(), more * (last.height() + 18) - 18};
    if (!std::isfinite(out.h) || out.h <= 0) return std::nullopt;
    g.content_size.h = std::max(g.content_size.h, out.y + out.h + 18);
    return out;
}

// While the whole layout is made on a thread of its own the window shows its first pages: once it
// has run half a second the status line says so, with the pages it has come to, until it is done;
// and the frames go on, so that its pages show once it is.
void tell_layout_progress(CanvasContext& ctx) {
    const auto progress = ctx.session.layout_progress();
    if (progress && ctx.host) ctx.host->request_repaint(100);
    if (progress && progress->seconds >= 0.5) {
        ctx.status(i18n::fmt(i18n::t("Laying out pages… {pages}"), {{"pages", std::to_string(progress->pages)}}));
        ctx.status_tells_layout = true;
    } else if (!progress && ctx.status_tells_layout) {
        ctx.status_tells_layout = false;
        ctx.status_message.reset();
    }
}

// The pages in `area` with all their handling: the caret, the keys, the mouse, the tools.
// `pressed_here`: a press that made this pane the active one in this frame, which the toolkit gave
// to the other pane's scroll area standing here in the last frame.
void show_pane(CanvasContext& ctx, const theme::Tokens& t, ScreenRect area, bool pressed_here = false) {
    CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    ImGuiIO& io = ImGui::GetIO();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ++c.frame_number;
    c.read_bar.reset();
    // Read mode: the read pages take the size of the canvas area (which has no rulers then).
    read::before_layout(ctx, area, ImGui::GetTime());
    // With rulers the pages stand below and right of their strips.
    const ScreenRect whole = area;
    const bool with_rulers = rulers::shown(ctx);
    if (with_rulers)
        area = ScreenRect{area.x + rulers::kStrip, area.y + rulers::kStrip, std::max(area.w - rulers::kStrip, 0.0f),
                          std::max(area.h - rulers::kStrip, 0.0f)};
    const ImVec2 amin(area.x, area.y), amax(area.x + area.w, area.y + area.h);
    c.canvas_rect = area;

    // Middle-button auto-scroll owns the pointer while it runs; a key ends it, and an Escape that
    // ends it does nothing else.
    float auto_dy = 0;
    if (ctx.modal_open() || s.view.readMode)
        reset(c.auto_scroll);
    else
        auto_dy = c.auto_scroll.update(ctx, *dl, area)[1];

    // The wheel's events, read before the keys take theirs.
    const scroll::FrameInput wheel_in = wheel_frame(ctx, area);

    // Keys first, so that what they change shows in this frame. Never under a dialog, even one the
    // pages kept the keyboard through: every dialog is modal, and a letter or an Enter typed for
    // it would otherwise edit the document behind it as well.
    const Mods held{io.KeyAlt, io.KeySuper, io.KeyShift, io.KeyCtrl};
    if (ctx.canvas_keys && ctx.keyboard() == Keyboard::pages) {
        for (const InputEvent& e : ctx.frame_events)
            c.took_keys = c.took_keys || e.kind == InputEvent::Kind::text || e.kind == InputEvent::Kind::key;
        (void)ctx.frame.take_layout_time();
        SpanClock took;
        keys::canvas_events(ctx, ctx.frame_events, held);
        ctx.frame.charge_frame_part(FramePart::keys, took.elapsed());
    }
    ink::replay_tick(ctx);

    // Where the pages would stand, known with the page area even before the document has pages
    // (a file read beside the window draws its first page for it).
    c.last_fit_w = s.view.readMode ? area.w : area.w - kScrollBar;
    c.last_fit_h = area.h;
    c.last_markup = markup_width(ctx);
    const float ppp = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f;
    c.last_ppp = ppp;

    // Before the document has a layout every step below still runs, over no pages: the page area
    // takes focus, opens its context menu and shows the rulers while the first pages are made.
    std::shared_ptr<const layout::DocLayout> laid = s.view_layout();
    if (!laid) {
        static const auto no_pages = std::make_shared<const layout::DocLayout>();
        laid = no_pages;
    }
    tell_layout_progress(ctx);

    // Zoom: Mod with the wheel steps the zoom about the point under the pointer.
    const scroll::InputOptions wheel_options;
    const bool over = area.contains(io.MousePos.x, io.MousePos.y);
    // The wheel is the pages' while the pointer is over them, unless something is being dragged
    // other than a text selection. Never while a modal window is up: the turn meant for its lists
    // would scroll the document behind it as well, where the pointer reaches nothing else.
    const bool dragging = ImGui::IsAnyMouseDown() && ImGui::GetActiveID() != 0;
    const bool wheel_ours = over && !ctx.modal_open() && (!dragging || c.text_drag_active);
    const float zoom_factor = c.scroll.zoom(wheel_in, wheel_options, animations_on(ctx));
    // The zoom gesture is the pages' wherever the pointer is over them, a drag elsewhere or not;
    // never while a modal window is up: Ctrl with the wheel over it would zoom the document behind.
    const bool zoom_ours = over && !ctx.modal_open();
    struct Anchor {
        std::size_t page;
        float x, y;    // page points
        float sx, sy;  // the pointer
    };
    std::optional<Anchor> anchor;
    if (std::fabs(zoom_factor - 1) > 0.001f && zoom_ours && s.view.readMode) {
        // Reading zooms its text size; the print layout's zoom stays as it was.
        const float v = std::clamp(zoom_factor * c.last_scale / kPointScale * 100.0f, 75.0f, 150.0f);
        (void)ctx.run("view.readTextSize", Json{{"value", std::isfinite(v) ? Json(v) : Json(nullptr)}});
    } else if (std::fabs(zoom_factor - 1) > 0.001f && zoom_ours) {
        const float v = std::clamp(zoom_factor * c.last_scale / kPointScale * 100.0f, 10.0f, 500.0f);
        if (auto at = page_at(c.page_rects, *laid, c.last_scale, io.MousePos.x, io.MousePos.y))
            anchor = Anchor{at->page, at->x, at->y, io.MousePos.x, io.MousePos.y};
        (void)ctx.run("view.zoom", Json{{"value", std::isfinite(v) ? Json(v) : Json(nullptr)}});
    }

    // Where the pages stand; a fit mode keeps the zoom it comes to.
    Geometry g = geometry(*laid, s.view, c.last_fit_w, c.last_fit_h, s.selection.focus.story.is_body(), c.last_markup);
    const std::optional<ScreenRect> to_come = pages_to_come(g, s);
    const float scale = g.scale;
    const bool reading = s.view.readMode;
    // Another number of pages a row brings the caret back into view, unless a zoom about the
    // pointer brought it: the point under the pointer then stays where it is.
    if (g.per_row != c.page_columns && !reading && !anchor) c.keep_caret_visible = true;
    c.page_columns = g.per_row;
    c.page_bands = g.bands;
    if (reading) {
        c.read_stride = s.view.readColumnSize.first * scale + 18;
        read::after_layout(ctx, *laid, c.read_stride);
    }
    if (!s.view.fit.empty() && !s.view.readMode && s.view.mode == engine::ViewMode::print && std::isfinite(scale))
        s.view.zoom = std::clamp(scale / kPointScale, 0.1f, 5.0f);
    if (std::fabs(scale - c.last_scale) > 1e-6f && ctx.host) ctx.host->request_repaint();
    c.last_scale = scale;
    c.content_w = g.content_size.w;
    c.content_h = g.content_size.h;
    // The largest offset for this frame's pages: in read mode of the page area, else of the last
    // frame's viewport. Kept beside a zoom about the pointer as well: bounded by the last frame's
    // pages, an offset asked for after a zoom or a page added would stop short of where it was meant.
    if (reading) {
        c.max_scroll.x = std::max(0.0f, g.content_size.w - area.w);
        c.max_scroll.y = std::max(0.0f, g.content_size.h - area.h);
    } else if (c.viewport_rect) {
        c.max_scroll.x = std::max(0.0f, g.content_size.w - c.viewport_rect->w);
        c.max_scroll.y = std::max(0.0f, g.content_size.h - c.viewport_rect->h);
    }
    // A zoom about the pointer keeps the point under it where it is.
    if (anchor && anchor->page < laid->pages.size() && anchor->page < g.rects.size() && c.viewport_rect) {
        const ScreenRect& v = *c.viewport_rect;
        const CornerRect& p = g.rects[anchor->page];
        const float page_w = laid->pages[anchor->page].w;
        const float ps = page_w > 0 ? p.width() / page_w : scale;
        c.scroll_target =
            Offset{p.min.x + anchor->x * ps - (anchor->sx - v.x), p.min.y + anchor->y * ps - (anchor->sy - v.y)};
    }

    // The caret: its page is remembered, and a request brings it into view.
    const auto& service = s.services.layout;
    const auto caret = service.caret_on ? service.caret_on(*laid, s.sel_ends().focus, s.caret_page) : std::nullopt;
    if (caret && !s.selects_whole_story()) s.caret_page = caret->page;
    // Beyond the first pages shown while the rest is laid out, a request to show the caret is
    // kept until its page is laid out; dropped at once, the view would stay on the first pages
    // after a jump to the end of a document still being laid out.
    std::optional<CornerRect> caret_view;  // the caret-visibility rectangle, content coordinates
    const bool caret_beyond = c.keep_caret_visible && !c.caret_page_to_top && !reading && !caret && s.layout_progress();
    if (c.caret_page_to_top) {
        // A jump to a heading: the page's left edge 18 px inside the view, the caret's line
        // 40 px below the view's top (read mode: the page at the left edge).
        c.read_turn_target.reset();
        if (caret && caret->page < g.rects.size()) {
            const CornerRect& p = g.rects[caret->page];
            c.scroll_target =
                Offset{std::max(p.min.x - 18, 0.0f), reading ? 0.0f : std::max(caret->y * scale + p.min.y - 40, 0.0f)};
        }
    } else if (c.keep_caret_visible && reading && !c.scroll_target) {
        // A caret outside the view brings its page to the left edge; a visible one stays.
        if (caret && caret->page < g.rects.size()) {
            const CornerRect& p = g.rects[caret->page];
            const float x = p.min.x + caret->x * scale;
            if (x < c.scroll_offset.x || x > c.scroll_offset.x + area.w) {
                c.read_turn_target.reset();
                c.scroll_target = Offset{std::max(p.min.x - 18, 0.0f), 0};
            }
        }
    } else if (c.keep_caret_visible && caret && caret->page < g.rects.size()) {
        // The caret with 40 px beside it and 60 px above and below, for the scroll area to show.
        const CornerRect& p = g.rects[caret->page];
        const float x0 = p.min.x + caret->x * scale - 40, y0 = p.min.y + caret->y * scale - 60;
        caret_view =
            CornerRect{{x0, y0}, {x0 + std::max(caret->width * scale, 2.0f) + 80, y0 + caret->height * scale + 120}};
    }
    c.keep_caret_visible = caret_beyond;
    c.caret_page_to_top = false;

    // Whole wheel notches scroll smoothly, a trackpad's deltas at once. In read mode the wheel
    // turns pages instead.
    float dx = 0, dy = 0, wheel_dx = 0, wheel_dy = 0;
    if (reading) {
        c.scroll.pending_x = c.scroll.pending_y = 0;
        read_turns(ctx, io.DeltaTime, wheel_ours);
    } else {
        c.read_wheel_accumulator = 0;
        std::tie(dx, dy) =
            c.scroll.frame(wheel_in, wheel_options, wheel_ours, animations_on(ctx), wheel_step(c.last_scale), area.h);
        wheel_dx = dx;
        wheel_dy = dy;
    }
    // A drag whose release was lost ends here.
    if (c.text_drag_active && !io.MouseDown[0] && !io.MouseReleased[0]) c.cancel_text_drag();
    // Scrolling at the edges while a selection is dragged (read mode turns whole pages instead).
    bool edge_moved = false;
    if (!reading && c.text_drag_active && io.MouseDown[0] && c.viewport_rect) {
        const ScreenRect& v = *c.viewport_rect;
        const float tt = std::clamp(io.DeltaTime, 0.0f, 0.1f);
        auto edge = [&](float p, float lo, float hi) {
            if (!std::isfinite(p) || hi <= lo) return 0.0f;
            if (p < lo + 32) {
                const float d = std::clamp((lo + 32 - p) / 32, 0.0f, 1.0f);
                return tt * ((1 - d) * 45 + d * 720);
            }
            if (p > hi - 32) {
                const float d = std::clamp((p - (hi - 32)) / 32, 0.0f, 1.0f);
                return -tt * ((1 - d) * 45 + d * 720);
            }
            return 0.0f;
        };
        // Also with the pointer held beyond an edge, where it scrolls fastest; not while the
        // window does not know where the pointer is.
        const bool known = ImGui::IsMousePosValid();
        const float ex = known ? edge(io.MousePos.x, v.x, v.x + v.w) : 0.0f;
        const float ey = known ? edge(io.MousePos.y, v.y, v.y + v.h) : 0.0f;
        dx += ex;
        dy += ey;
        edge_moved = ex != 0 || ey != 0;
    }
    dy += auto_dy;
    // The offset the scroll area takes in this frame: the one asked for, else in read mode the
    // strip resting on a whole page, else the offset moved by the deltas; then the least move
    // that shows the caret. Without any of these the area keeps its own, which its scroll bars move.
    const Offset before = c.scroll_offset;
    std::optional<Offset> set;
    Offset wanted = before;  // the exact offset the deltas ask for
    bool by_deltas = false;
    if (c.scroll_target) {
        set = *c.scroll_target;
    } else if (reading) {
        Offset to = before;
        if (std::isnormal(c.read_stride) && c.read_stride > 0) to.x = std::round(to.x / c.read_stride) * c.read_stride;
        to.y = 0;
        set = to;
    } else if (dx != 0 || dy != 0) {
        wanted = Offset{before.x + c.scroll_rest.x - dx, before.y + c.scroll_rest.y - dy};
        set = wanted;
        by_deltas = true;
    }
    c.scroll_target.reset();
    if (set) {
        set->x = std::clamp(base::finite_or_zero(set->x), 0.0f, c.max_scroll.x);
        set->y = std::clamp(base::finite_or_zero(set->y), 0.0f, c.max_scroll.y);
    }
    if (caret_view) {
        const ScreenRect seen = c.viewport_rect.value_or(area);
        const Offset from = set.value_or(before);
        set = least_move(*caret_view, from, seen.w, seen.h);
        if (set->x != from.x || set->y != from.y) by_deltas = false;
        // The caret's view wins over what is left of the wheel's glide, which ends here: left
        // going, it would carry the pages on under a click or a drag that placed the caret.
        c.scroll.pending_x = c.scroll.pending_y = 0;
    }

    // The scroll area of the pages, remembered under `canvas_scroll`: as large as the page area
    // whatever its content, with scroll bars when the content is larger than the view and none in
    // read mode. The wheel moves it only through the offset above, each turn once; nor do the
    // toolkit's arrow keys, which are the caret's.
    ImGui::SetCursorScreenPos(amin);
    ImGui::SetNextWindowContentSize(area_content(g.content_size.w, area.w, g.content_size.h, area.h));
    if (set) ImGui::SetNextWindowScroll(ImVec2(set->x, set->y));
    ImGuiWindowFlags scroll_flags = ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_HorizontalScrollbar |
                                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav;
    if (reading) scroll_flags |= ImGuiWindowFlags_NoScrollbar;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("canvas_scroll", ImVec2(std::max(area.w, 1.0f), std::max(area.h, 1.0f)), false, scroll_flags);
    ImGui::PopStyleVar();
    const ImGuiWindow* scroller = ImGui::GetCurrentWindow();
    c.scroll_offset = Offset{scroller->Scroll.x, scroller->Scroll.y};
    const ScreenRect view{scroller->InnerRect.Min.x, scroller->InnerRect.Min.y,
                          std::max(0.0f, scroller->InnerRect.GetWidth()),
                          std::max(0.0f, scroller->InnerRect.GetHeight())};
    // The toolkit's offset is in whole px: the rest of a pixel the deltas asked for waits for the
    // next frame's (else a slow edge scroll, under a pixel a frame, would never move down).
    auto rest = [](float want, float got) { return std::fabs(want - got) < 1 ? want - got : 0.0f; };
    c.scroll_rest = by_deltas ? Offset{rest(set->x, c.scroll_offset.x), rest(set->y, c.scroll_offset.y)} : Offset{};
    // Against an end the wheel's glide stops.
    const bool moved = c.scroll_offset.x != before.x || c.scroll_offset.y != before.y;
    const bool at_end = !moved && c.scroll_rest.x == 0 && c.scroll_rest.y == 0;
    if (at_end && (wheel_dx != 0 || wheel_dy != 0)) c.scroll.pending_x = c.scroll.pending_y = 0;
    // The edge keeps scrolling while the offset moves; the wheel while its glide goes on.
    if ((moved || !at_end) && edge_moved && ctx.host) ctx.host->request_repaint(16);
    if ((c.scroll.pending_x != 0 || c.scroll.pending_y != 0) && ctx.host) ctx.host->request_repaint(0);
    const ImVec2 origin = ImGui::GetCursorScreenPos();  // the content's top-left corner on the screen
    dl = ImGui::GetWindowDrawList();                    // what is drawn over the pages goes with them

    // The page area: the content's size, hit by presses and drags.
    ImGui::InvisibleButton("##pages", ImVec2(std::max(g.content_size.w, 1.0f), std::max(g.content_size.h, 1.0f)));
    ImGui::SetItemAllowOverlap();  // the balloons over the pages take their own clicks
    const ImGuiID pages_id = ImGui::GetItemID();
    // A dialog window over the pages keeps their clicks, beside it as well as on it; so does a
    // comment card over them, which holds the pointer wherever it lies.
    const bool hovered = (ImGui::IsItemHovered() || (pressed_here && view.contains(io.MousePos.x, io.MousePos.y))) &&
                         !ctx.modal_open() && !c.auto_scroll.taken && !on_card(c, io.MousePos.x, io.MousePos.y);
    c.viewport_rect = view;

    // The pages: each visible page shows its image, rendered in this frame when its key changed.
    if (!c.page_images) c.page_images = std::make_unique<PageCache>(ctx.host);
    PageCache& cache = *c.page_images;
    const double pass_start = pass_clock_ms();
    dl->PushClipRect(amin, amax, true);
    auto overlaps = [](const ScreenRect& r, const ScreenRect& v) {
        return r.x <= v.x + v.w && r.x + r.w >= v.x && r.y <= v.y + v.h && r.y + r.h >= v.y;
    };
    const ImVec2 clip_min = dl->GetClipRectMin(), clip_max = dl->GetClipRectMax();
    PassInput pass;
    pass.doc = &s.doc;
    pass.layout = laid;
    pass.placements = &g.rects;
    pass.bands = &g.bands;
    pass.scale = scale;
    pass.ppp = ppp;
    pass.max_side = kMaxTextureSide;
    pass.clip = ScreenRect{clip_min.x, clip_min.y, std::max(0.0f, clip_max.x - clip_min.x),
                           std::max(0.0f, clip_max.y - clip_min.y)};
    pass.origin_x = origin.x;
    pass.origin_y = origin.y;
    const bool outside_body = caret_outside_body(s, *laid);
    pass.view_key = view_options_key(s, outside_body);
    pass.options = page_render_options(canvas::page_view(s, outside_body));
    // The other pane of a split window shows the same pages at its own scroll offset: here where
    // it would stand in this pane's coordinates.
    if (c.split)
        pass.also_shown =
            ScreenRect{origin.x + c.split->other_x, origin.y + c.split->other_y, c.split->other_w, c.split->other_h};
    pass.start_ms = pass_start;
    pass.prepared = c.prepared_page;
    (void)ctx.frame.take_layout_time();
    SpanClock rendering;
    const PassResult drawn = page_pass(c, cache, ctx.host, pass);
    ctx.frame.charge_frame_part(FramePart::pages, rendering.elapsed());
    if (drawn.took_prepared) ++c.prepared_shown;
    if (c.prepared_page && (drawn.took_prepared || c.prepared_page->layout != laid)) c.prepared_page.reset();
    c.page_rects = drawn.rects;
    c.rects_document = s.document_generation;
    c.pages_current.assign(drawn.pages.size(), false);
    c.pages_unshown = 0;
    const PageMarks marks = page_marks(s);
    // Page images and the workspace are opaque: the host may draw them without blending.
    const Host::OpaqueDrawing opaque = ctx.host ? ctx.host->opaque_drawing() : Host::OpaqueDrawing{};
    std::vector<ScreenRect> shown;  // the visible parts of the pages
    for (std::size_t k = 0; k < drawn.pages.size(); ++k) {
        const PassPage& pp = drawn.pages[k];
        c.pages_current[k] = pp.current;
        if (!pp.visible) continue;
        const ScreenRect part{pp.rect.x, pp.rect.y + pp.band.first, pp.rect.w, pp.band.second - pp.band.first};
        if (overlaps(part, area)) {
            shown.push_back(part);
            if (!pp.current) ++c.pages_unshown;
        }
    }
    // The workspace around the pages, without filling under them; first, so that what the pages
    // cast on it (their shadows, the seams of hidden white space) lies over it.
    {
        const std::vector<ScreenRect> workspace = uncovered(area, shown);
        const ImU32 workspace_color = col(t.workspace);
        const bool filled =
            opaque.fills && !workspace.empty() && (workspace_color & IM_COL32_A_MASK) == IM_COL32_A_MASK;
        if (filled) dl->AddCallback(opaque.fills, opaque.data);
        for (const ScreenRect& r : workspace) draw_rect(dl, r, workspace_color);
        if (filled) dl->AddCallback(opaque.end, opaque.data);
    }
    for (const PassPage& pp : drawn.pages)
        if (pp.visible)
            draw_page(dl, t, s, marks, opaque, *laid, pp.index, pp.rect, pp.band, pp.texture, pp.image, pp.snapped,
                      g.scale);
    // The pages still to be laid out, as blank pages of the last one's size.
    if (to_come && !g.rects.empty()) {
        const ImU32 paper = s.view.darkMode ? IM_COL32(0x33, 0x33, 0x33, 255) : IM_COL32(255, 255, 255, 255);
        const CornerRect& last = g.rects.back();
        const float h = last.height();
        const float step = h + 18;
        const float first = origin.y + to_come->y;
        const float from = std::max(0.0f, std::floor((area.y - first) / step));
        for (float k = from;
             first + k * step < area.y + area.h && first + k * step < origin.y + to_come->y + to_come->h; ++k) {
            const float y = first + k * step;
            dl->AddRectFilled(ImVec2(origin.x + last.min.x, y), ImVec2(origin.x + last.max.x, y + h), paper);
            dl->AddRectFilled(ImVec2(origin.x + last.min.x + 1, y + h), ImVec2(origin.x + last.max.x, y + h + 2),
                              col(t.shadow));
        }
    }
    // Hidden white space: a thin line where one page's band meets the next.
    if (white_space_hidden(g))
        for (std::size_t i = 0; i + 1 < c.page_rects.size() && i < g.bands.size(); ++i) {
            const ScreenRect& r = c.page_rects[i];
            const float y = r.y + g.bands[i].second;
            if (y + 1 >= area.y && y <= area.y + area.h)
                dl->AddRectFilled(ImVec2(r.x, y), ImVec2(r.x + r.w, y + 1), col(t.border_strong));
        }
    // Images of pages more than three views above or below, or a view's width aside, are let go.
    evict(cache, pass);

    // Focus: a primary press on the pages (a click, or the start of a drag) takes it; a press
    // elsewhere gives it up. A click that closes the context menu over the pages keeps the
    // keyboard on them. A secondary press on them leaves the keyboard where it is.
    const bool pressed_on_pages = hovered || (c.context_menu_open && area.contains(io.MousePos.x, io.MousePos.y));
    if (io.MouseClicked[0] && pressed_on_pages)
        c.had_focus = true;
    else if ((io.MouseClicked[0] || io.MouseClicked[1]) && !pressed_on_pages)
        c.had_focus = false;
    // Asked for by a control that acted (a button, a menu choice, a dialog's OK, a pane).
    if (c.focus_request) c.had_focus = true;
    c.focus_request = false;
    // The caret shows while the pages hold the keyboard, a dialog over them aside.
    const bool focused = c.had_focus && ctx.keyboard() != Keyboard::field;

    // The balloons of the markup column lie under everything else drawn for the session, their
    // connectors under the find matches, the selection and the caret; the one comment that floats
    // over the pages lies over all of it. (A separate toolkit window for it would take the pointer
    // from the pages it covers.)
    const bool floating = markup_width(ctx) <= 0 && floating_comment(ctx);
    if (!floating) balloons(ctx, dl, c.page_rects, *laid, g.scale, area);
    overlays(ctx, t, *laid, g, origin, focused, pass.view_key, outside_body);
    objects::paint(ctx, dl, t, *laid, c.page_rects, g.scale);
    ink::paint(ctx, dl, t, *laid, g.scale);
    table_pen::paint(ctx, dl, t, *laid, c.page_rects, g.scale);
    table_resize::paint(ctx, dl, t, *laid, g.scale);
    table_mouse::paint(ctx, dl, t, *laid, g.scale);
    if (floating) balloons(ctx, dl, c.page_rects, *laid, g.scale, area);

    dl->PopClipRect();
    // After the scroll area: the largest offset of its content and its visible rectangle.
    c.max_scroll.x = std::max(0.0f, g.content_size.w - view.w);
    c.max_scroll.y = std::max(0.0f, g.content_size.h - view.h);
    ImGui::EndChild();

    // Read mode keeps the reader's place: the top of the page now shown. Then the controls of an
    // ink replay, over the pages.
    if (reading) read::record_place(ctx, *laid, c.read_stride);
    ink::replay_bar(ctx, view);

    // A press on the pages outside every balloon closes the open one.
    if (c.selected_balloon && (io.MouseClicked[0] || io.MouseClicked[1] || io.MouseClicked[2]) &&
        area.contains(io.MousePos.x, io.MousePos.y)) {
        if (!on_card(c, io.MousePos.x, io.MousePos.y)) deselect_balloon(ctx);
    }
    a11y::expose(ctx, pages_id, laid, c.page_rects, laid->pages.size(), area);

    // A double-click between two pages shows or hides the white space between them; the pages'
    // own mouse handling does not see it.
    bool white_space_click = false;
    if (io.MouseClicked[0] && hovered && ImGui::IsMouseDoubleClicked(0) && s.view.mode == engine::ViewMode::print &&
        !s.view.readMode && gap_below(g, io.MousePos.x - origin.x, io.MousePos.y - origin.y)) {
        (void)ctx.run("view.hideWhiteSpace", Json{{"value", !s.view.hideWhiteSpace}});
        white_space_click = true;
    }
    // A press on a content control's drop-down button is the button's alone: the caret stays in
    // its control, which keeps the pop-up open.
    const bool primary_click = io.MouseClicked[0] && hovered;
    const bool on_dropdown =
        primary_click && c.control_dropdown && c.control_dropdown->first.contains(io.MousePos.x, io.MousePos.y);
    // A table tool owns the pointer while it is on, also over a drawing tool chosen before it;
    // else the mouse handling takes it.
    if (!white_space_click && !on_dropdown && !table_pen::pointer(ctx, hovered, c.page_rects, *laid, g.scale))
        mouse(ctx, *laid, hovered, g.scale);
    else
        c.link_tip.reset();
    content_controls::clicks(ctx, primary_click, io.MousePos.x, io.MousePos.y);

    // The context menu, then the pointer's shape.
    context_step(ctx, *laid, hovered, false);
    pointer_shape(ctx, *laid, hovered);
    c.auto_scroll.paint(*dl, area);

    if (with_rulers) rulers::show(ctx, whole, *laid);
    mini_toolbar::track_dismissal(ctx, area);
    if (c.mini_toolbar_anchor && ctx.ui.miniToolbar) ctx.mini_toolbar(*c.mini_toolbar_anchor, view);
    // Read mode's page bar, last.
    if (reading) read_bar(ctx, *dl, area, laid->pages.size());
}

constexpr float kDivider = 6;     // the bar between the two panes of a split window
constexpr float kLeastPane = 40;  // a pane dragged smaller than this goes, and the split with it

// The pane of a split window that is not the active one: the pages as the active pane drew them
// in this frame, at this pane's own scroll offset, which the wheel over it changes. It shows no
// caret and handles no press: a press on it makes it the active pane (`show`).
void show_other_pane(CanvasContext& ctx, const theme::Tokens& t, ScreenRect pane) {
    CanvasState& c = ctx.canvas;
    Split& sp = *c.split;
    engine::Session& s = ctx.session;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // With rulers the pages stand where they stand in the active pane, below and right of strips.
    ScreenRect area = pane;
    if (rulers::shown(ctx))
        area = ScreenRect{pane.x + rulers::kStrip, pane.y + rulers::kStrip, std::max(pane.w - rulers::kStrip, 0.0f),
                          std::max(pane.h - rulers::kStrip, 0.0f)};
    dl->PushClipRect(ImVec2(pane.x, pane.y), ImVec2(pane.x + pane.w, pane.y + pane.h), true);
    draw_rect(dl, pane, col(t.panel));
    draw_rect(dl, area, col(t.workspace));
    auto laid = s.view_layout();
    if (!laid || !c.viewport_rect) {
        dl->PopClipRect();
        return;
    }
    // The wheel over this pane scrolls it at once, by lines of the pages' wheel step; with the
    // zoom's modifier it does nothing here (the zoom is the active pane's).
    float dx = 0, dy = 0;
    if (!ctx.modal_open())
        for (const InputEvent& e : ctx.frame_events) {
            if (e.kind != InputEvent::Kind::wheel || e.mods.command || !area.contains(e.x, e.y) || over_menu(e.x, e.y))
                continue;
            const float unit = e.unit == WheelUnit::lines   ? wheel_step(c.last_scale)
                               : e.unit == WheelUnit::pages ? area.h
                                                            : 1.0f;
            dx += base::finite_or_zero(e.dx * unit);
            dy += base::finite_or_zero(e.dy * unit);
        }
    const float max_x = std::max(0.0f, c.content_w - sp.other_w), max_y = std::max(0.0f, c.content_h - sp.other_h);
    // The pane's own scroll area: it takes the offset the wheel moved (or the one it had when the
    // panes changed places), and its scroll bars move it.
    ImGui::SetCursorScreenPos(ImVec2(area.x, area.y));
    ImGui::SetNextWindowContentSize(area_content(c.content_w, area.w, c.content_h, area.h));
    if (dx != 0 || dy != 0 || sp.other_set)
        ImGui::SetNextWindowScroll(ImVec2(std::clamp(base::finite_or_zero(sp.other_x - dx), 0.0f, max_x),
                                          std::clamp(base::finite_or_zero(sp.other_y - dy), 0.0f, max_y)));
    sp.other_set = false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("other_pane_scroll", ImVec2(std::max(area.w, 1.0f), std::max(area.h, 1.0f)), false,
                      ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_HorizontalScrollbar |
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar();
    const ImGuiWindow* scroller = ImGui::GetCurrentWindow();
    sp.other_x = scroller->Scroll.x;
    sp.other_y = scroller->Scroll.y;
    sp.other_w = std::max(0.0f, scroller->InnerRect.GetWidth());
    sp.other_h = std::max(0.0f, scroller->InnerRect.GetHeight());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    dl = ImGui::GetWindowDrawList();
    // The active pane's page rectangles, moved to this pane and its scroll.
    const ScreenRect& active = *c.viewport_rect;
    const float shift_x = origin.x - (active.x - c.scroll_offset.x);
    const float shift_y = origin.y - (active.y - c.scroll_offset.y);
    const PageMarks marks = page_marks(s);
    const Host::OpaqueDrawing opaque = ctx.host ? ctx.host->opaque_drawing() : Host::OpaqueDrawing{};
    dl->PushClipRect(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h), true);
    for (std::size_t i = 0; c.page_images && i < c.page_rects.size(); ++i) {
        const ScreenRect& p = c.page_rects[i];
        const ScreenRect r{p.x + shift_x, p.y + shift_y, p.w, p.h};
        const auto band = i < c.page_bands.size() ? c.page_bands[i] : std::make_pair(0.0f, r.h);
        if (r.y + band.second < area.y || r.y + band.first > area.y + area.h || r.x > area.x + area.w ||
            r.x + r.w < area.x)
            continue;
        const PageCache::Entry* image = c.page_images->find(i);
        const bool current = i < c.pages_current.size() && c.pages_current[i];
        ScreenRect shown = r;
        if (image && image->length > 0)
            shown = {r.x, r.y + image->top * c.last_scale, r.w, image->length * c.last_scale};
        draw_page(dl, t, s, marks, opaque, *laid, i, r, band, image ? image->texture : 0, shown, current, c.last_scale);
    }
    dl->PopClipRect();
    ImGui::EndChild();
    ImGui::GetWindowDrawList()->PopClipRect();
}

// Whether a point of the other pane lies on its scroll bars, right of or below its visible pages
// (a press there is the bar's: the panes stay as they are).
bool on_other_bars(const CanvasContext& ctx, const ScreenRect& pane, float x, float y) {
    const Split& sp = *ctx.canvas.split;
    const float strip = rulers::shown(ctx) ? rulers::kStrip : 0.0f;
    const float bar_w = std::max(pane.w - strip, 0.0f) - sp.other_w,
                bar_h = std::max(pane.h - strip, 0.0f) - sp.other_h;
    return (bar_w > 0 && x >= pane.x + pane.w - bar_w) || (bar_h > 0 && y >= pane.y + pane.h - bar_h);
}

// Makes the other pane of a split window the active one: the two swap their scroll offsets.
void swap_panes(CanvasState& c) {
    Split& sp = *c.split;
    std::swap(c.scroll_offset.x, sp.other_x);
    std::swap(c.scroll_offset.y, sp.other_y);
    c.scroll_target = c.scroll_offset;  // each scroll area takes its pane's offset in this frame
    sp.other_set = true;
    c.scroll_rest = Offset{};
    c.scroll.pending_x = c.scroll.pending_y = 0;
    sp.top_active = !sp.top_active;
}

}  // namespace

void show(CanvasContext& ctx, const theme::Tokens& t, ScreenRect area) {
    CanvasState& c = ctx.canvas;
    // The canvas area is the available rectangle with its corners on the 1/32 px grid.
    {
        auto grid = [](float v) { return std::isfinite(v) ? std::round(v * 32) / 32 : v; };
        const float x0 = grid(area.x), y0 = grid(area.y);
        const float x1 = grid(area.x + area.w), y1 = grid(area.y + area.h);
        area = ScreenRect{x0, y0, x1 - x0, y1 - y0};
    }
    const float usable = area.h - kDivider;
    // Reading shows one strip of pages; a page area too low for two panes shows one.
    if (!c.split || ctx.session.view.readMode || usable < 2 * kLeastPane) {
        show_pane(ctx, t, area);
        return;
    }
    Split& sp = *c.split;
    const ImGuiIO& io = ImGui::GetIO();
    // Neither pane is ever drawn lower than half the least height, not even while the divider is
    // dragged to an edge.
    const float lowest = kLeastPane / 2;
    float top_h = std::clamp(std::round(base::finite_or_zero(sp.fraction) * usable), lowest, usable - lowest);

    // The divider: dragged, it moves; let go with a pane lower than the least, that pane goes
    // and the split ends, the other pane taking the whole area at its own scroll offset.
    ImGui::SetCursorScreenPos(ImVec2(area.x, area.y + top_h));
    ImGui::InvisibleButton("##split", ImVec2(std::max(area.w, 1.0f), kDivider));
    const bool on_divider = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (ImGui::IsItemActivated() && c.had_focus) c.focus_request = true;  // typing stays with the pages
    if (ImGui::IsItemActive() && std::isfinite(io.MouseDelta.y)) {
        top_h = std::clamp(top_h + io.MouseDelta.y, lowest, usable - lowest);
        sp.fraction = top_h / usable;
    }
    if (ImGui::IsItemDeactivated() && (top_h < kLeastPane || usable - top_h < kLeastPane)) {
        if ((top_h >= kLeastPane) != sp.top_active) swap_panes(c);
        c.split.reset();
        show_pane(ctx, t, area);
        return;
    }
    sp.top = ScreenRect{area.x, area.y, area.w, top_h};
    sp.divider = ScreenRect{area.x, area.y + top_h, area.w, kDivider};
    sp.bottom = ScreenRect{area.x, area.y + top_h + kDivider, area.w, usable - top_h};

    // A press on the other pane makes it the active one, in time for the press to place the caret.
    const ScreenRect& other = sp.top_active ? sp.bottom : sp.top;
    const bool swapped = (io.MouseClicked[0] || io.MouseClicked[1]) && !ctx.modal_open() &&
                         ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
                         other.contains(io.MousePos.x, io.MousePos.y) &&
                         !on_other_bars(ctx, other, io.MousePos.x, io.MousePos.y);
    if (swapped) swap_panes(c);
    show_pane(ctx, t, sp.top_active ? sp.top : sp.bottom, swapped);
    show_other_pane(ctx, t, sp.top_active ? sp.bottom : sp.top);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    draw_rect(dl, sp.divider, col(on_divider ? t.accent : t.border_strong));
    if (on_divider) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
}

}  // namespace quirewell::interface::canvas
