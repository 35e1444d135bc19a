/*
 * Turns mouse drags into ink commands, plays the ink back stroke by stroke and paints what is in
 * progress. pointer and key act on the document by running draw commands, while the unfinished
 * stroke, the lasso gesture, the eraser sweep and the replay live in CanvasState, which paint only
 * reads. replay_tick builds the timed list of strokes and moves its clock; replay_bar and the
 * replay part of paint do nothing until that list exists. Positions are held in page points and
 * turned into pixels when they are drawn.
 */
#include "interface/canvas/ink.hpp"

#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/draw/ink.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/host.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::ink {

// The summed length of the stroke's paths, pt (a path of one point adds nothing).
static float stroke_length(const ReplayStroke& s);

namespace detail {
// A pen's replay colour: its colour (black without one) at the drawing's opacity, the alpha
// rounded from 0…255 and the channels premultiplied by it.
theme::Rgba replay_color(std::optional<doc::props::Rgb> color, float opacity);
// When the last of the strokes is done (0 without strokes).
float replay_end(const std::vector<ReplayStroke>& strokes);
// Times the strokes: each takes its length at 400 pt a second (0.15 to 2.5 s), 0.12 s apart.
void time_strokes(std::vector<ReplayStroke>& strokes);
// Where "forward" jumps from `clock`: the end of the first stroke ending after it, else the end.
float forward(const std::vector<ReplayStroke>& strokes, float clock);
// Adds a pointer point to a stroke: the first always, later ones 1.5 px from the last (at the
// page's scale) while the stroke has room; true when it was added.
bool extend(Stroke& s, frame::Point at, float scale);
}  // namespace detail
using detail::extend;
using detail::forward;
using detail::replay_color;
using detail::replay_end;
using detail::time_strokes;

using doc::freeform::InkTool;
using engine::Json;

namespace {

constexpr std::size_t kMaxPoints = 5000;  // points a stroke or a lasso loop keeps

constexpr float kStep = 1.5f;        // px between two points of a stroke
constexpr float kLassoStep = 3.0f;   // px between two points of a lasso loop
constexpr float kReplaySpeed = 400;  // pt a second

// A channel times alpha / 255, rounded to the nearest.
uint8_t premultiply(uint8_t channel, uint8_t alpha) {
    // Divides by 255 with shifts alone: 200 at alpha 128 is 25600, the inner shift gives 100, and
    // (25600 + 100 + 128) >> 8 is 100.
    const int x = channel * alpha;
    return static_cast<uint8_t>((x + ((x + 128) >> 8) + 128) >> 8);
}

// A premultiplied colour made straight again (channel × 255 / alpha, rounded, at most 255).
doc::props::Rgb straight(theme::Rgba c) {
    // Alpha 0 would divide by zero and 255 needs no change. Otherwise rounding can lose a step:
    // 200 at alpha 128 is stored as 100 and comes back as 199.
    if (c.a == 0 || c.a == 255) return doc::props::Rgb{c.r, c.g, c.b};
    auto back = [&](uint8_t v) {
        return static_cast<uint8_t>(std::clamp(static_cast<float>(v) * 255.0f / c.a + 0.5f, 0.0f, 255.0f));
    };
    return doc::props::Rgb{back(c.r), back(c.g), back(c.b)};
}
constexpr float kReplayGap = 0.12f;  // s between two strokes

Json number(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

const char* tool_name(InkTool t) {
    switch (t) {
    case InkTool::pencil:
        return "pencil";
    case InkTool::highlighter:
        return "highlighter";
    default:
        return "pen";
    }
}

uint8_t tool_alpha(InkTool t) {
    switch (t) {
    case InkTool::pencil:
        return 217;
    case InkTool::highlighter:
        return 128;
    default:
        return 255;
    }
}

// Like tool_name and tool_alpha, this falls back to the pen for a tool it does not list, so a new
// tool has to be added in all three or it is drawn and sent as a pen.
const engine::cmd::draw::PenSettings& settings(const engine::cmd::draw::DrawState& d, InkTool t) {
    return t == InkTool::pencil ? d.pencil : t == InkTool::highlighter ? d.highlighter : d.pen;
}

// ImGui gives -FLT_MAX for a mouse without a position. That value is finite, so the lower bound on
// x is what rejects it.
bool pointer_known(const ImGuiIO& io) {
    return std::isfinite(io.MousePos.x) && std::isfinite(io.MousePos.y) && io.MousePos.x > -1e6f;
}

// The page nearest the pointer and the pointer on it (page points).
std::optional<std::pair<std::size_t, frame::Point>> on_page(const canvas::CanvasState& c, const layout::DocLayout& laid,
                                                            float scale, frame::Point at) {
    const auto page = canvas::nearest_page(c.page_rects, at.x, at.y);
    if (!page) return std::nullopt;
    // The nearest page need not lie under the pointer, so the result can be negative or beyond the
    // page's size. The floor of 0.01 keeps the division from dividing by zero.
    const float s = std::max(canvas::page_scale(c.page_rects[*page], laid, *page, scale), 0.01f);
    const ScreenRect& r = c.page_rects[*page];
    return std::pair{*page, frame::Point{(at.x - r.x) / s, (at.y - r.y) / s}};
}

// A dashed closed path through screen points: dashes of `on` px with `off` px gaps.
void dashed_loop(ImDrawList* dl, const std::vector<ImVec2>& pts, uint32_t colour, float on, float off) {
    // The phase runs on round the corners, which keeps the dashes even on a loop of many short
    // edges. With 4 on and 3 off, a 10 px edge gets a dash to 4, a gap to 7 and a dash to 10; the
    // phase is then 3, so the next edge opens with the last 1 px of that dash.
    float phase = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const ImVec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        for (float done = 0; done < len;) {
            const bool drawing = phase < on;
            const float step = std::min(len - done, drawing ? on - phase : on + off - phase);
            if (drawing)
                dl->AddLine(ImVec2(a.x + (b.x - a.x) * done / len, a.y + (b.y - a.y) * done / len),
                            ImVec2(a.x + (b.x - a.x) * (done + step) / len, a.y + (b.y - a.y) * (done + step) / len),
                            colour, 1.0f);
            done += step;
            phase += step;
            if (phase >= on + off) phase = 0;
        }
    }
}

void lasso_pointer(canvas::CanvasContext& ctx, bool fresh, bool known, frame::Point at, const layout::DocLayout& laid,
                   float scale) {
    canvas::CanvasState& c = ctx.canvas;
    const ImGuiIO& io = ImGui::GetIO();
    if (fresh && known)
        if (const auto p = on_page(c, laid, scale, at)) {
            const auto bounds = engine::cmd::draw::lasso_bounds(ctx.session, laid);
            const frame::Point q = p->second;
            // A press counts as on the selection up to 4 pt outside its bounds, but only on the
            // selection's own page. Anywhere else it starts a new loop with this point as its
            // first.
            if (bounds && bounds->first == p->first && q.x >= bounds->second.x - 4 &&
                q.x <= bounds->second.x + bounds->second.w + 4 && q.y >= bounds->second.y - 4 &&
                q.y <= bounds->second.y + bounds->second.h + 4)
                c.ink.lasso = std::make_shared<Lasso>(Lasso{true, p->first, {}, q, q});
            else
                c.ink.lasso = std::make_shared<Lasso>(Lasso{false, p->first, {q}, {}, {}});
        }
    if (!c.ink.lasso) return;
    Lasso& l = *c.ink.lasso;
    if (io.MouseDown[0]) {
        if (known && l.page < c.page_rects.size()) {
            const ScreenRect& r = c.page_rects[l.page];
            const float ps = std::max(canvas::page_scale(r, laid, l.page, scale), 0.01f);
            const frame::Point q{(at.x - r.x) / ps, (at.y - r.y) / ps};
            if (l.move) {
                l.current = q;
            } else if (l.points.size() < kMaxPoints &&
                       (l.points.empty() ||
                        std::hypot(q.x - l.points.back().x, q.y - l.points.back().y) * ps >= kLassoStep)) {
                l.points.push_back(q);
            }
            if (ctx.host) ctx.host->request_repaint();
        }
        return;
    }
    // Moving the pointer out empties c.ink.lasso before the command runs, so the gesture is sent
    // once and paint no longer shifts the frame by the drag.
    const auto done = std::move(c.ink.lasso);
    if (done->move) {
        const float dx = done->current.x - done->start.x, dy = done->current.y - done->start.y;
        if (std::fabs(dx) + std::fabs(dy) > 0.25f)
            (void)ctx.run("draw.lassoMove", Json{{"dx", number(dx)}, {"dy", number(dy)}});
    } else if (done->points.size() > 2) {
        Json points = Json::array();
        for (const frame::Point& p : done->points) points.push_back(Json::array({number(p.x), number(p.y)}));
        (void)ctx.run("draw.lasso", Json{{"page", done->page}, {"points", std::move(points)}});
    } else {
        (void)ctx.run("draw.lasso", Json{{"clear", true}});
    }
}

}  // namespace

bool key(canvas::CanvasContext& ctx, int scancode) {
    // The replay comes first, so an Escape that ends it leaves the lasso selection alone. The
    // view's flag is tested, not the prepared list, so this works before replay_tick has built
    // one.
    if (scancode == SDL_SCANCODE_ESCAPE && ctx.session.view.draw.replay) {
        stop_replay(ctx);
        return true;
    }
    if (!engine::cmd::draw::lasso_live(ctx.session)) return false;
    if (scancode == SDL_SCANCODE_ESCAPE) {
        (void)ctx.run("draw.lasso", Json{{"clear", true}});
        return true;
    }
    if (scancode == SDL_SCANCODE_BACKSPACE || scancode == SDL_SCANCODE_DELETE) {
        (void)ctx.run("draw.lassoDelete", Json::object());
        return true;
    }
    return false;
}

float detail::replay_end(const std::vector<ReplayStroke>& strokes) {
    return strokes.empty() ? 0.0f : strokes.back().start + strokes.back().duration;
}

// How many strokes have started by the clock, the one in progress included. At 0 it is already 1,
// since the first stroke starts at 0.
std::size_t begun(const std::vector<ReplayStroke>& strokes, float clock) {
    return static_cast<std::size_t>(
        std::count_if(strokes.begin(), strokes.end(), [&](const ReplayStroke& s) { return s.start <= clock; }));
}

// The 0.001 s margin lets a second press move on when the clock already stands at an end. With
// strokes ending at 0.5 and 0.77, a clock of 0.2 goes to 0.5, and 0.5 goes to 0.77.
float detail::forward(const std::vector<ReplayStroke>& strokes, float clock) {
    for (const ReplayStroke& s : strokes)
        if (s.start + s.duration > clock + 0.001f) return s.start + s.duration;
    return replay_end(strokes);
}

// Gaps between paths do not count. time_strokes and paint both measure with this, so the time a
// stroke takes and the part of it shown rest on the same length.
static float stroke_length(const ReplayStroke& s) {
    float length = 0;
    for (const auto& path : s.paths)
        for (std::size_t i = 1; i < path.size(); ++i)
            length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return length;
}

// At opacity 0.5 the alpha is 127.5, rounded to 128, and pure red becomes (128, 0, 0, 128).
theme::Rgba detail::replay_color(std::optional<doc::props::Rgb> color, float opacity) {
    // An opacity that is not a number draws nothing.
    const long a = std::isnan(opacity) ? 0 : std::clamp(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255), 0L, 255L);
    if (a == 0) return theme::Rgba{0, 0, 0, 0};
    const doc::props::Rgb c = color.value_or(doc::props::Rgb{0, 0, 0});
    const auto alpha = static_cast<uint8_t>(a);
    return theme::Rgba{premultiply(c.r, alpha), premultiply(c.g, alpha), premultiply(c.b, alpha), alpha};
}

void detail::time_strokes(std::vector<ReplayStroke>& strokes) {
    // A 200 pt stroke lasts 0.5 s, so the next one starts at 0.62 s. The limits take over below 60
    // pt (0.15 s) and above 1000 pt (2.5 s).
    float at = 0;
    for (ReplayStroke& s : strokes) {
        s.start = at;
        s.duration = std::clamp(stroke_length(s) / kReplaySpeed, 0.15f, 2.5f);
        at = s.start + s.duration + kReplayGap;
    }
}

// Dropping the list alone would not end the replay, as replay_tick builds it again while the
// view's flag is set; the command asks for the replay to be off.
void stop_replay(canvas::CanvasContext& ctx) {
    ctx.canvas.ink.replay.reset();
    (void)ctx.run("draw.replay", Json{{"value", false}});
    if (ctx.host) ctx.host->request_repaint();
}

void replay_tick(canvas::CanvasContext& ctx) {
    canvas::CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    InkUi& ink = c.ink;
    if (!s.view.draw.replay) {
        ink.replay.reset();
        return;
    }
    // The strokes are the ink of the document they were taken from: with another document in its
    // place (a new one, one opened), the replay is over.
    if (ink.replay && ink.replay_document != s.document_generation) {
        ink.replay.reset();
        s.view.draw.replay = false;
        return;
    }
    if (!ink.replay) {
        // A list of its own: the placed strokes and the replay strokes are records of different
        // types, so the input's storage cannot hold the output; the copy is made once per replay.
        std::vector<ReplayStroke> strokes;
        for (const auto& [page, k] : engine::cmd::draw::strokes_in_drawing_order(s)) {
            ReplayStroke st;
            st.page = page;
            for (const auto& path : k.paths()) {
                std::vector<frame::Point> pts;
                for (const auto& p : path) pts.push_back({p.x, p.y});
                st.paths.push_back(std::move(pts));
            }
            st.color = replay_color(k.color, k.drawing->alpha);
            st.width = std::isfinite(k.width) ? std::clamp(k.width, 0.25f, 72.0f) : 1.0f;
            strokes.push_back(std::move(st));
        }
        if (strokes.empty()) {
            stop_replay(ctx);
            return;
        }
        time_strokes(strokes);
        ink.replay = std::move(strokes);
        ink.replay_document = s.document_generation;
        ink.clock = 0;
        ink.playing = true;
    }
    if (ink.playing) {
        // A frame counts for at most 0.1 s, so after a half-second stall the replay goes on close
        // to where it was instead of jumping over strokes.
        const float dt = std::clamp(ImGui::GetIO().DeltaTime, 0.0f, 0.1f);
        const float end = replay_end(*ink.replay);
        ink.clock = std::min(ink.clock + dt, end);
        // At the end the clock stands still and later frames ask for no repaint. The list stays,
        // so the bar can play it again.
        if (ink.clock >= end) ink.playing = false;
        if (ctx.host) ctx.host->request_repaint();
    }
}

void replay_bar(canvas::CanvasContext& ctx, const ScreenRect& area) {
    canvas::CanvasState& c = ctx.canvas;
    InkUi& ink = c.ink;
    if (!ink.replay) return;
    const std::vector<ReplayStroke>& strokes = *ink.replay;
    ImGui::SetNextWindowPos(ImVec2(area.x + area.w / 2, area.y + area.h - 18), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
    std::string action;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 0));
    if (ImGui::Begin("ink_replay_bar", nullptr, flags)) {
        // A click is only noted here and carried out after End, so the replay is not dropped while
        // the bar still reads its strokes. The id is the word, not the icon, so the play button
        // stays one widget when its icon changes.
        auto button = [&](std::string_view icon, const std::string& tip, const char* word) {
            ImGui::PushID(word);
            if (widgets::icon_button(icon, tip).clicked) action = word;
            ImGui::PopID();
            ImGui::SameLine();
        };
        button("replayRewind", i18n::t("Rewind"), "rewind");
        button(ink.playing ? "replayPause" : "replayPlay", i18n::t(ink.playing ? "Pause" : "Play"), "play");
        button("replayForward", i18n::t("Forward"), "forward");
        const std::string n = std::to_string(begun(strokes, ink.clock)), total = std::to_string(strokes.size());
        const std::string label = i18n::fmt(i18n::t("Stroke {n} of {total}"), {{"n", n}, {"total", total}});
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label.c_str());
        ImGui::SameLine();
        button("close", i18n::t("Close"), "close");
    }
    // ImGui needs End even when Begin returns false, and each pushed style popped, so both calls
    // come before the early returns.
    ImGui::End();
    ImGui::PopStyleVar();
    if (action.empty()) return;
    if (action == "close") {
        stop_replay(ctx);
        return;
    }
    if (action == "play") {
        if (ink.playing) {
            ink.playing = false;
        } else {
            // Play at the end starts over; without this the next tick would find the clock at the
            // end and stop at once.
            if (ink.clock >= replay_end(strokes)) ink.clock = 0;
            ink.playing = true;
        }
    } else if (action == "rewind") {
        // Rewind and forward leave playing as it is: a paused replay shows the new moment and
        // stays paused.
        ink.clock = 0;
    } else if (action == "forward") {
        ink.clock = forward(strokes, ink.clock);
    }
    if (ctx.host) ctx.host->request_repaint();
}

bool detail::extend(Stroke& s, frame::Point at, float scale) {
    if (!s.points.empty()) {
        // The distance is taken in page points and scaled to pixels: at scale 2 a move of 0.5 pt
        // is 1 px and is dropped, one of 0.75 pt is 1.5 px and is kept. A full stroke refuses
        // further points but lasts until the release.
        const frame::Point& last = s.points.back();
        if (std::hypot(at.x - last.x, at.y - last.y) * scale < kStep || s.points.size() >= kMaxPoints) return false;
    }
    s.points.push_back(at);
    return true;
}

// True for every tool but select, whether or not the pointer is over the pages. hovered only
// decides whether a press may start something, so a drag carries on outside.
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale) {
    canvas::CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    const engine::cmd::draw::DrawMode mode = s.view.draw.mode;
    const ImGuiIO& io = ImGui::GetIO();
    const bool known = pointer_known(io);
    const frame::Point at{io.MousePos.x, io.MousePos.y};
    const bool fresh = io.MouseClicked[0] && hovered;
    // Under another tool neither the lasso gesture nor the lasso selection stays.
    if (mode.kind != engine::cmd::draw::DrawMode::lasso) {
        c.ink.lasso.reset();
        if (s.view.draw.lasso) (void)ctx.run("draw.lasso", Json{{"clear", true}});
    }
    if (mode.kind == engine::cmd::draw::DrawMode::select) {
        c.pen_stroke.reset();
        c.eraser = canvas::Eraser::idle;
        return false;
    }
    if (mode.kind == engine::cmd::draw::DrawMode::lasso) {
        lasso_pointer(ctx, fresh, known, at, laid, scale);
        return true;
    }
    if (mode.kind == engine::cmd::draw::DrawMode::pen) {
        if (fresh && known)
            if (const auto p = on_page(c, laid, scale, at)) {
                // The stroke keeps its page and tool from the press: a drag across the next page
                // still adds points in the first page's coordinates, and the release sends this
                // tool.
                c.pen_stroke = std::make_shared<Stroke>(Stroke{{p->second}, p->first, mode.tool});
                if (ctx.host) ctx.host->request_repaint();
            }
        if (c.pen_stroke && io.MouseDown[0] && known && c.pen_stroke->page < c.page_rects.size()) {
            const std::size_t page = c.pen_stroke->page;
            const ScreenRect& r = c.page_rects[page];
            const float ps = std::max(canvas::page_scale(r, laid, page, scale), 0.01f);
            if (extend(*c.pen_stroke, {(at.x - r.x) / ps, (at.y - r.y) / ps}, ps) && ctx.host)
                ctx.host->request_repaint();
        }
        if (c.pen_stroke && !io.MouseDown[0]) {
            // Moving the pointer out leaves pen_stroke empty, so the stroke is sent once, as a
            // single command. A plain click sends a stroke of one point.
            const auto stroke = std::move(c.pen_stroke);
            Json points = Json::array();
            for (const frame::Point& p : stroke->points) points.push_back(Json::array({number(p.x), number(p.y)}));
            (void)ctx.run(
                "draw.stroke",
                Json{{"page", stroke->page}, {"points", std::move(points)}, {"tool", tool_name(stroke->tool)}});
        }
        return true;
    }
    // The eraser: every stroke touched while the button is held, one sweep one undo step.
    if (fresh) c.eraser = canvas::Eraser::armed;
    if (io.MouseDown[0] && c.eraser != canvas::Eraser::idle && known)
        if (const auto p = on_page(c, laid, scale, at))
            if (engine::cmd::draw::ink_at(s, p->first, p->second.x, p->second.y)) {
                // Set only once this sweep has erased something, so later erasures join the
                // sweep's own first step and not the edit before it.
                if (c.eraser == canvas::Eraser::erased) s.join_previous = true;
                const auto r = ctx.run(
                    "draw.erase", Json{{"page", p->first}, {"x", number(p->second.x)}, {"y", number(p->second.y)}});
                if (r) c.eraser = canvas::Eraser::erased;
            }
    if (!io.MouseDown[0]) c.eraser = canvas::Eraser::idle;
    return true;
}

// The order is the depth: the replay lies lowest, then the loop, the selection frame and the pen
// stroke on top. The pen part returns early, so anything painted regardless of it has to come
// before.
void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale) {
    const canvas::CanvasState& c = ctx.canvas;
    const uint32_t accent = t.accent.packed();
    // Ink Replay: each begun stroke grows along its paths.
    if (c.ink.replay)
        for (const ReplayStroke& st : *c.ink.replay) {
            if (st.start > c.ink.clock || st.page >= c.page_rects.size()) continue;
            const ScreenRect& r = c.page_rects[st.page];
            const float ps = canvas::page_scale(r, laid, st.page, scale);
            if (st.color.a == 0) continue;
            // screen_ink takes a plain colour and premultiplies it itself, so the stored colour is
            // made straight first; otherwise the alpha would be applied twice.
            const theme::Rgba colour = screen_ink(ctx.session.view.darkMode, straight(st.color), st.color.a);
            if (colour.a == 0) continue;
            const float width = std::max(st.width * ps, 1.0f);
            const float progress =
                st.duration > 0 ? std::clamp((c.ink.clock - st.start) / st.duration, 0.0f, 1.0f) : 1.0f;
            float left = progress * stroke_length(st);
            const uint32_t ink = colour.packed();
            for (const auto& path : st.paths) {
                if (left <= 0) break;
                if (path.size() == 1) {
                    dl->AddCircleFilled(ImVec2(r.x + path[0].x * ps, r.y + path[0].y * ps), width / 2, ink);
                    continue;
                }
                std::vector<ImVec2> pts{ImVec2(r.x + path[0].x * ps, r.y + path[0].y * ps)};
                for (std::size_t i = 1; i < path.size() && left > 0; ++i) {
                    const float seg = std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
                    // With 30 pt left and segments of 20 and 40, the first is drawn whole and the
                    // second to 10 / 40 = 0.25 of its length. What is left then turns negative,
                    // which ends this path and holds back the later ones.
                    const float f = seg > left ? left / seg : 1.0f;
                    pts.emplace_back(r.x + (path[i - 1].x + (path[i].x - path[i - 1].x) * f) * ps,
                                     r.y + (path[i - 1].y + (path[i].y - path[i - 1].y) * f) * ps);
                    left -= seg;
                }
                dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), ink, 0, width);
            }
        }
    // The loop being drawn.
    if (c.ink.lasso && !c.ink.lasso->move && c.ink.lasso->page < c.page_rects.size() &&
        c.ink.lasso->points.size() > 1) {
        const ScreenRect& r = c.page_rects[c.ink.lasso->page];
        const float ps = canvas::page_scale(r, laid, c.ink.lasso->page, scale);
        if (ps > 0) {
            std::vector<ImVec2> pts;
            for (const frame::Point& p : c.ink.lasso->points) pts.emplace_back(r.x + p.x * ps, r.y + p.y * ps);
            dashed_loop(dl, pts, accent, 4, 3);
        }
    }
    // The frame round the lasso selection, following a drag.
    if (const auto bounds = engine::cmd::draw::lasso_bounds(ctx.session, laid);
        bounds && bounds->first < c.page_rects.size()) {
        const ScreenRect& r = c.page_rects[bounds->first];
        const float ps = canvas::page_scale(r, laid, bounds->first, scale);
        float x = bounds->second.x, y = bounds->second.y;
        // The bounds still give the place before the drag, since the move is sent only on release;
        // adding the drag so far makes the frame follow the pointer.
        if (c.ink.lasso && c.ink.lasso->move)
            x += c.ink.lasso->current.x - c.ink.lasso->start.x, y += c.ink.lasso->current.y - c.ink.lasso->start.y;
        const float x0 = r.x + x * ps - 3, y0 = r.y + y * ps - 3;
        const float x1 = x0 + bounds->second.w * ps + 6, y1 = y0 + bounds->second.h * ps + 6;
        dashed_loop(dl, {ImVec2(x0, y0), ImVec2(x1, y0), ImVec2(x1, y1), ImVec2(x0, y1)}, accent, 4, 3);
    }
    if (!c.pen_stroke || c.pen_stroke->page >= c.page_rects.size() || c.pen_stroke->points.empty()) return;
    const Stroke& st = *c.pen_stroke;
    const engine::Session& s = ctx.session;
    const engine::cmd::draw::PenSettings& pen = settings(s.view.draw, st.tool);
    const theme::Rgba colour = screen_ink(s.view.darkMode, pen.color, tool_alpha(st.tool));
    const ScreenRect& r = c.page_rects[st.page];
    const float ps = canvas::page_scale(r, laid, st.page, scale);
    const float width = colour.a == 0 ? 0.0f : std::max(pen.width * ps, 1.0f);
    if (width <= 0) return;
    const uint32_t ink = colour.packed();
    // A line needs two points, so a stroke that has only its first is shown as a dot as wide as
    // the pen.
    if (st.points.size() == 1) {
        dl->AddCircleFilled(ImVec2(r.x + st.points[0].x * ps, r.y + st.points[0].y * ps), width / 2, ink);
        return;
    }
    std::vector<ImVec2> pts;
    pts.reserve(st.points.size());
    for (const frame::Point& p : st.points) pts.emplace_back(r.x + p.x * ps, r.y + p.y * ps);
    dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), ink, 0, width);
}

theme::Rgba screen_ink(bool dark, doc::props::Rgb color, uint8_t alpha) {
    int ch[3] = {color.r, color.g, color.b};
    if (dark) {
        // Adding h to all channels mirrors the lightness but keeps their differences, and so the
        // hue: (200, 100, 50) has h = 255 - 200 - 50 = 5 and becomes (205, 105, 55). Scaling into
        // 51 to 255 then gives (215, 135, 95). Black ends at 255 and white at 51.
        const int h = 255 - std::max({ch[0], ch[1], ch[2]}) - std::min({ch[0], ch[1], ch[2]});
        for (int& v : ch) v = std::clamp(v + h, 0, 255) * 204 / 255 + 51;
    }
    if (alpha == 0) return theme::Rgba{0, 0, 0, 0};
    if (alpha < 255)
        for (int& v : ch) v = premultiply(static_cast<uint8_t>(v), alpha);
    return theme::Rgba{static_cast<uint8_t>(ch[0]), static_cast<uint8_t>(ch[1]), static_cast<uint8_t>(ch[2]), alpha};
}

}  // namespace quirewell::interface::ink
