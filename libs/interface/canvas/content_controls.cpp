/*
 * Draws the chrome of content controls over the page images, answers clicks on it and shows the
 * pop-up for lists and dates. `paint` has `plan` turn document positions into screen rectangles,
 * draws them and leaves the click zones in the canvas state, where `clicks` looks them up, so a
 * click is tested against what was painted last. The open pop-up is shared through
 * `ctx.control_popup`: `clicks` opens or closes it, `popup` draws it and keeps its shown month
 * there, and `paint` drops it once the caret is elsewhere. Changes to the document go out as
 * commands that name a control by the start of its content.
 */
#include "interface/canvas/content_controls.hpp"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/controls/dates.hpp"
#include "engine/cmd/controls/values.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/shadows.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::content_controls {

// The tab over a frame for a label of that width, and the drop-down button beside a frame.
static ScreenRect tab_rect(const ScreenRect& first_frame, float label_width);
static ScreenRect dropdown_rect(const ScreenRect& last_frame);

namespace detail {
int32_t days_in_month(int32_t year, int32_t month);
// The weekday of the month's first day, 0 for Monday to 6 for Sunday.
int32_t first_weekday(int32_t year, int32_t month);
YearMonth step_month(YearMonth m, int32_t by);
Date today_utc();
// The date a day picked in the calendar stands for: that day of the month the calendar shows,
// whatever its year.
std::string picked_date(YearMonth shown, int32_t day);
// The calendar's heading: year and month, zero-padded to four and two digits ("2024-02").
std::string month_text(int32_t year, int32_t month);
// The calendar grid's cells: `leading_blanks` empty cells before day 1, then one button a day in
// the theme's text colour, at least 22 × 18 points, seven cells a row; a click on a day puts it in
// `pick`.
void day_cells(int32_t leading_blanks, int32_t days, const theme::Tokens& tokens, std::optional<int32_t>& pick);
}  // namespace detail
using detail::day_cells;
using detail::days_in_month;
using detail::first_weekday;
using detail::month_text;
using detail::picked_date;
using detail::step_month;
using detail::today_utc;

using doc::control::ControlKind;
using doc::control::ControlRange;
using engine::Json;

namespace {

// Caps two things: the controls shown in design mode and the check boxes given click zones. Each
// of them costs a layout query in every paint, so a story with thousands of controls stays
// bounded.
constexpr std::size_t kShownLimit = 400;
constexpr float kTabTextSize = 9.5f;

bool has_dropdown(const ControlKind& k) {
    return k == ControlKind::comboBox || k == ControlKind::dropDown || k == ControlKind::date;
}

// Controls are recognised from one lookup to the next by position alone, so story, path and offset
// must all agree.
bool same_place(const doc::Pos& a, const doc::Pos& b) {
    return a.story == b.story && a.path == b.path && a.off == b.off;
}

ImVec2 v(float x, float y) { return ImVec2(x, y); }

}  // namespace

// Goes through the selection rectangles of the control's content and grows one box per page.
// `order` and `boxes` are parallel: the page at an index of one owns the box at the same index of
// the other.
std::vector<ScreenRect> frames(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                               const std::vector<ScreenRect>& pages, const ControlRange& range, float scale) {
    const engine::Session& s = ctx.session;
    const doc::Pos from = range.content_start();
    std::vector<std::size_t> order;  // pages in the order of their first rectangle
    std::vector<ScreenRect> boxes;
    for (const auto& [page, r] : layout::hit::selection_rects(laid, s.doc, from, range.end, s.caret_page)) {
        // The layout may name a page that has no screen rectangle; indexing `pages` with it would
        // read past the end.
        if (page >= pages.size()) continue;
        const ScreenRect sr{pages[page].x + r.x * scale, pages[page].y + r.y * scale, r.w * scale, r.h * scale};
        const auto at = std::find(order.begin(), order.end(), page);
        if (at == order.end()) {
            order.push_back(page);
            boxes.push_back(sr);
            continue;
        }
        // Widens the page's box to the union of both rectangles. A box at (10, 10) of 50 × 12
        // joined with a line at (5, 22) of 30 × 12 gives corners (5, 10) and (60, 34), so the box
        // becomes (5, 10) of 55 × 24.
        ScreenRect& b = boxes[static_cast<std::size_t>(at - order.begin())];
        const float x0 = std::min(b.x, sr.x), y0 = std::min(b.y, sr.y);
        const float x1 = std::max(b.x + b.w, sr.x + sr.w), y1 = std::max(b.y + b.h, sr.y + sr.h);
        b = ScreenRect{x0, y0, x1 - x0, y1 - y0};
    }
    if (!boxes.empty()) return boxes;
    // Reached when no rectangle was kept, as for a control without content. The width is in screen
    // points and not scaled, so the box stays visible at a small zoom, while its height follows
    // the caret.
    if (auto caret = layout::hit::caret_on(laid, from, s.caret_page); caret && caret->page < pages.size())
        return {ScreenRect{pages[caret->page].x + caret->x * scale, pages[caret->page].y + caret->y * scale, 4.0f,
                           caret->height * scale}};
    return {};
}

// The tab stands directly on the frame's top edge, with 5 points of room on either side of the
// label: a label of 60 gives a tab of 70, one of 400 stops at 320.
static ScreenRect tab_rect(const ScreenRect& f, float label_width) {
    return ScreenRect{f.x, f.y - 14.0f, std::min(label_width + 10.0f, 320.0f), 14.0f};
}

// The height follows the frame but never falls below 12 points, so the button can still be hit
// beside a very low line.
static ScreenRect dropdown_rect(const ScreenRect& l) {
    return ScreenRect{l.x + l.w + 1.0f, l.y, 14.0f, std::max(l.h, 12.0f)};
}

// Works out everything `paint` draws without drawing it; the label measure is passed in, so the
// geometry here needs no font of its own. Only controls in the caret's story are considered.
Plan plan(const canvas::CanvasContext& ctx, const layout::DocLayout& laid, const std::vector<ScreenRect>& pages,
          float scale, const std::function<float(std::string_view)>& measure) {
    const engine::Session& s = ctx.session;
    const bool design = s.view.designMode;
    Plan out;
    const doc::Pos caret = s.selection.focus;
    const auto current = s.doc.control_at(caret);
    const std::vector<ControlRange> all = s.doc.control_ranges(caret.story);
    std::vector<ControlRange> shown;
    if (design)
        shown.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kShownLimit)));
    else if (current)
        shown.push_back(*current);

    // Check boxes answer a click wherever they are in the story, shown or not.
    std::size_t boxes = 0;
    // In design mode the loop takes the already capped list, else the whole story, because a check
    // box has to answer without the caret being in it.
    for (const ControlRange& r : design ? shown : all) {
        if (r.control.kind != ControlKind::checkBox) continue;
        if (++boxes > kShownLimit) break;
        const auto f = frames(ctx, laid, pages, r, scale);
        // Only the first page's box becomes a zone. A control without a box gets none, though it
        // has already counted towards the limit.
        if (!f.empty()) out.zones.emplace_back(f.front(), r.content_start());
    }

    // Outer controls come first so that the frames of nested ones are drawn over them. The sort is
    // stable, so controls of equal depth keep the order the document gave them.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ControlRange& a, const ControlRange& b) { return a.depth < b.depth; });
    for (const ControlRange& r : shown) {
        Chrome c;
        c.frames = frames(ctx, laid, pages, r, scale);
        c.current = current && same_place(current->start, r.start);
        c.label = r.control.title;
        // The tag stands in for a missing title in design mode only; elsewhere an untitled control
        // gets a frame and no tab.
        if (design && c.label.empty()) c.label = r.control.tag;
        if (!c.label.empty() && !c.frames.empty()) c.tab = tab_rect(c.frames.front(), measure(c.label));
        // Only the control at the caret gets the button, which is why the plan holds a single
        // drop-down. It sits beside the last frame, so for a control running over two pages it is
        // on the second.
        if (c.current && has_dropdown(r.control.kind) && !c.frames.empty()) {
            c.dropdown = dropdown_rect(c.frames.back());
            out.dropdown = std::make_pair(*c.dropdown, r.content_start());
        }
        out.controls.push_back(std::move(c));
    }
    return out;
}

void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale) {
    canvas::CanvasState& cs = ctx.canvas;
    cs.control_zones.clear();
    cs.control_dropdown.reset();
    // Pushed before `plan` runs, since the label measure uses the current font; measured in
    // another size, the tabs would not fit their text. The same font stays on for drawing the
    // labels.
    fonts::push(fonts::Family::proportional, kTabTextSize);
    const Plan p = plan(ctx, laid, cs.page_rects, scale, [](std::string_view label) {
        // A title may be in a script the atlas does not hold yet: it shows from the next frame.
        fonts::want(label);
        return ImGui::CalcTextSize(label.data(), label.data() + label.size()).x;
    });
    const uint32_t accent = t.accent.packed(), faded = t.accent.dimmed(0.55f).packed();
    for (const Chrome& c : p.controls) {
        for (const ScreenRect& f : c.frames)
            dl->AddRect(v(f.x, f.y), v(f.x + f.w, f.y + f.h), c.current ? accent : faded, 1.0f, 0, 1.0f);
        if (c.tab) {
            const ScreenRect& r = *c.tab;
            dl->AddRectFilled(v(r.x, r.y), v(r.x + r.w, r.y + r.h), c.current ? accent : t.accent_soft.packed(), 3.0f,
                              ImDrawFlags_RoundCornersTop);
            // The tab stops at 320 points: a longer title is cut at its edge rather than written
            // on over the page beside it.
            dl->PushClipRect(v(r.x, r.y), v(r.x + r.w, r.y + r.h), true);
            // Centres the label vertically in the tab: a line height of 10 in a tab of 14 starts 2
            // points down.
            const float h = ImGui::GetTextLineHeight();
            dl->AddText(ImGui::GetFont(), kTabTextSize, v(r.x + 5.0f, r.y + (r.h - h) / 2),
                        c.current ? t.on_accent.packed() : t.accent_strong.packed(), c.label.c_str());
            dl->PopClipRect();
        }
        if (c.dropdown) {
            const ScreenRect& b = *c.dropdown;
            dl->AddRectFilled(v(b.x, b.y), v(b.x + b.w, b.y + b.h), t.accent_soft.packed());
            dl->AddRect(v(b.x, b.y), v(b.x + b.w, b.y + b.h), accent, 1.0f, 0, 1.0f);
            const float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
            dl->AddTriangleFilled(v(cx - 3.5f, cy - 1.5f), v(cx + 3.5f, cy - 1.5f), v(cx, cy + 2.5f), t.text.packed());
        }
    }
    fonts::pop();
    // Published only now, after the drawing, for `clicks` to use until the next paint clears them.
    cs.control_zones = p.zones;
    cs.control_dropdown = p.dropdown;

    // The pop-up goes when the caret leaves its control.
    if (ctx.control_popup) {
        // The pop-up's position came from `content_start()` when its button was planned, so the
        // same start is compared here rather than the control's outer one.
        const auto current = ctx.session.doc.control_at(ctx.session.selection.focus);
        if (!current || !same_place(current->content_start(), ctx.control_popup->at)) ctx.control_popup.reset();
    }
}

namespace {

// Opens the pop-up of the control whose drop-down button was drawn last: a date's on the month
// of its date.
void open_popup(canvas::CanvasContext& ctx) {
    // The drop-down must be set when this is called; `clicks` checks it first.
    canvas::CanvasState& cs = ctx.canvas;
    const doc::Pos at = cs.control_dropdown->second;
    const Date today = today_utc();
    // Starts on the current month, which stays in place when the control is not a date or its
    // stored date does not parse.
    ControlUi popup{at, cs.control_dropdown->first, today.year, today.month};
    if (const auto control = ctx.session.doc.control_at(at); control && control->control.kind == ControlKind::date)
        if (const auto d = engine::cmd::controls::parse_date(control->control.kind.as<ControlKind::Date>()->fullDate)) {
            popup.year = d->year;
            popup.month = d->month;
        }
    ctx.control_popup = popup;
}

// The entries of the list the open pop-up shows: a list control's; none for a date or when the
// control is gone.
std::optional<std::vector<std::string>> popup_entries(const engine::Session& s, const doc::Pos& at) {
    // No value means there is no list to show, while a list without items gives an empty vector;
    // `popup` treats the two differently. The texts are copied, in the order of the items.
    const auto control = s.doc.control_at(at);
    if (!control) return std::nullopt;
    const auto* entries = control->control.kind.entries();
    if (!entries) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : entries->items) out.push_back(engine::cmd::controls::shown_text(item));
    return out;
}

}  // namespace

void clicks(canvas::CanvasContext& ctx, bool clicked, float x, float y) {
    canvas::CanvasState& cs = ctx.canvas;
    // Coordinates that are not finite lie nowhere on the pages, so they are dropped before a
    // rectangle is tested.
    if (!clicked || !std::isfinite(x) || !std::isfinite(y)) return;
    // The button comes before the check boxes: where it overlaps one, the click goes to the button
    // alone.
    if (cs.control_dropdown && cs.control_dropdown->first.contains(x, y)) {
        if (ctx.control_popup)
            ctx.control_popup.reset();
        else
            open_popup(ctx);
        if (ctx.host) ctx.host->request_repaint();
        return;
    }
    // The first zone that contains the point wins, and the return after it keeps one click from
    // toggling two overlapping check boxes.
    for (const auto& [rect, at] : cs.control_zones)
        if (rect.contains(x, y)) {
            (void)ctx.run("developer.toggleCheckBox", Json{{"at", engine::cmd::pos_json(at)}});
            return;
        }
}

void popup(canvas::CanvasContext& ctx) {
    if (!ctx.control_popup) return;
    engine::Session& s = ctx.session;
    // Looked up afresh in each frame, because an edit may have removed or changed the control
    // since the pop-up was opened.
    const auto control = s.doc.control_at(ctx.control_popup->at);
    const auto entries = popup_entries(s, ctx.control_popup->at);
    if (!control && !entries) {
        ctx.control_popup.reset();
        return;
    }
    const ScreenRect anchor = ctx.control_popup->anchor;
    const theme::Tokens& t = theme::Tokens::get();
    const ImGuiIO& io = ImGui::GetIO();
    bool done = false;
    // At its least width of 180 the window's right edge lines up with the button's: a button at x
    // 500, 14 wide, puts the window at 334 to 514. Wider contents grow to the right.
    ImGui::SetNextWindowPos(v(anchor.x + anchor.w - 180.0f, anchor.y + anchor.h + 2.0f));
    ImGui::SetNextWindowSizeConstraints(v(180.0f, 0), v(FLT_MAX, FLT_MAX));
    // This is an ordinary window, so it borrows the pop-up colour, rounding and border. These
    // pushes are undone after `End`, whether or not `Begin` returned true.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ImGui::GetStyle().PopupRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, ImGui::GetStyle().PopupBorderSize);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse;
    ScreenRect area;
    if (ImGui::Begin("content_control_popup", nullptr, kFlags)) {
        theme::shadows::cast_popup_shadow();
        // An ordinary window can fall behind another that takes the focus, so it is raised again
        // in each frame.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        fonts::push(fonts::Family::proportional, 13.0f);
        const Json at = engine::cmd::pos_json(ctx.control_popup->at);
        if (control && control->control.kind == ControlKind::date) {
            // The calendar works on a copy of the shown month, which is written back below; that
            // is how the month buttons keep their effect from one frame to the next.
            YearMonth shown{ctx.control_popup->year, ctx.control_popup->month};
            if (auto day = calendar(t, shown)) {
                (void)ctx.run("developer.setDate", Json{{"at", at}, {"date", picked_date(shown, *day)}});
                done = true;
            }
            ctx.control_popup->year = shown.year;
            ctx.control_popup->month = shown.month;
            if (widgets::button(i18n::t("Today").c_str())) {
                const Date d = today_utc();
                (void)ctx.run("developer.setDate", Json{{"at", at}, {"date", date_text(d.year, d.month, d.day)}});
                done = true;
            }
        } else if (entries) {
            const float line = ImGui::GetTextLineHeightWithSpacing();
            // At least one line high, so an empty list still has a body, and at most 260. With
            // lines of 20, three entries take 60 and thirty take 260 and scroll.
            const float h = std::min(260.0f, line * static_cast<float>(std::max<std::size_t>(entries->size(), 1)));
            if (ImGui::BeginChild("##entries", v(std::max(180.0f, ImGui::GetContentRegionAvail().x), h))) {
                for (std::size_t i = 0; i < entries->size(); ++i) {
                    fonts::want((*entries)[i]);
                    // Entries may have the same text, and the toolkit derives a widget's identity
                    // from its label; the index keeps them apart.
                    ImGui::PushID(static_cast<int>(i));
                    if (widgets::selectable((*entries)[i].c_str())) {
                        (void)ctx.run("developer.chooseItem", Json{{"at", at}, {"index", i}});
                        // The loop may go on after the command has changed the document, because
                        // it runs over its own copy of the texts.
                        done = true;
                    }
                    ImGui::PopID();
                }
            }
            // Dear ImGui wants `EndChild` and `End` called whatever their `Begin` calls returned,
            // so both stand outside the conditions.
            ImGui::EndChild();
        } else {
            done = true;  // no body for this kind: no empty popup stays open
        }
        fonts::pop();
        // Read while the window is still current; the test for presses outside needs its place and
        // size after `End`.
        const ImVec2 p = ImGui::GetWindowPos(), z = ImGui::GetWindowSize();
        area = ScreenRect{p.x, p.y, z.x, z.y};
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    const float mx = io.MousePos.x, my = io.MousePos.y;
    bool pressed_outside = false;
    // A press on the drop-down button does not count as outside, as `clicks` handles it. Otherwise
    // the press that opens the pop-up could also close it in the same frame.
    for (int b = 0; b < 3; ++b)
        pressed_outside = pressed_outside || (io.MouseClicked[b] && !area.contains(mx, my) && !anchor.contains(mx, my));
    // Key repeat is off for Escape, so holding the key counts once.
    if (done || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) || pressed_outside) {
        ctx.control_popup.reset();
        if (ctx.host) ctx.host->request_repaint();
    }
}

// ---- dates ----

int32_t detail::days_in_month(int32_t year, int32_t month) {
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the table index within bounds for a month outside 1 to 12.
    month = std::clamp(month, 1, 12);
    // 2024 and 2000 are leap years, 1900 is not: it divides by 100 but not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int32_t detail::first_weekday(int32_t year, int32_t month) {
    const int64_t d = engine::cmd::insert::detail::days_from_civil(year, month, 1);
    // Day 0, 1970-01-01, was a Thursday, hence the 3. The second remainder is for days before it,
    // where C++ gives a negative one: 1969-11-01 is day -61, -58 % 7 is -2, and adding 7 gives 5,
    // a Saturday.
    return static_cast<int32_t>(((d + 3) % 7 + 7) % 7);
}

YearMonth detail::step_month(YearMonth m, int32_t by) {
    // Counts months from January of year 0, in 64 bits so that a large year does not overflow. One
    // back from January 2024 is 24287, which is year 2023 with 11 left over, so December.
    int64_t index = int64_t(m.year) * 12 + (m.month - 1) + by;
    // Rounds down for negative counts as well, where plain division would round towards zero: -1
    // gives year -1, month 12.
    const int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
    return YearMonth{static_cast<int32_t>(year), static_cast<int32_t>(index - year * 12 + 1)};
}

Date detail::today_utc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t days = std::chrono::duration_cast<std::chrono::hours>(now).count() / 24;
    if (days < 0) days = 0;
    // The civil date of a day number (the inverse of days_from_civil).
    const int64_t z = days + 719468;
    // Counts in eras of 400 years, 146097 days each, with years that begin in March so that the
    // leap day comes last. Day 0 gives era 4, day 135080 of the era, year 369 and day 306 of that
    // year, which is 1 January 1970.
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int32_t d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    // `mp` counts months from March: 0 to 9 are March to December, 10 and 11 are January and
    // February.
    const int32_t m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February still belong to the March-based year before, so they add one to the
    // year.
    return Date{static_cast<int32_t>(yoe + era * 400 + (m <= 2)), m, d};
}

// Pads the parts but does not check them: 2024, 2, 5 gives "2024-02-05", the form in which the
// pop-up passes a date to its command.
std::string date_text(int32_t year, int32_t month, int32_t day) {
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::string detail::picked_date(YearMonth shown, int32_t day) { return date_text(shown.year, shown.month, day); }

std::string detail::month_text(int32_t year, int32_t month) { return fmt::format("{:04}-{:02}", year, month); }

// The cells stand one after another in the flow, so an empty cell keeps a day's size: a label of
// no width would pull the first week's days out of their weekday columns.
void detail::day_cells(int32_t leading_blanks, int32_t days, const theme::Tokens& tokens,
                       std::optional<int32_t>& pick) {
    // February 2024 starts on a Thursday, so 3 blanks and 29 days make 32 cells in five rows.
    const int32_t n = leading_blanks + days;
    if (n <= 0) return;
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(tokens.text.packed()));
    for (int32_t i = 0; i < n; ++i) {
        if (i % 7 != 0) ImGui::SameLine();  // a new grid row after every seventh cell
        if (i < leading_blanks) {
            ImGui::Dummy(v(22.0f, 18.0f));
            continue;
        }
        const int32_t day = i - leading_blanks + 1;
        // `pick` is written only on a click, so the caller's value stands otherwise.
        if (widgets::button(std::to_string(day).c_str(), v(22.0f, 18.0f))) pick = day;
    }
    ImGui::PopStyleColor();
}

std::optional<int32_t> calendar(const theme::Tokens& t, YearMonth& shown) {
    std::optional<int32_t> picked;
    // Steps before the heading is drawn, so the heading already shows the month gone back to.
    if (widgets::button("\u2039")) shown = step_month(shown, -1);
    ImGui::SameLine();
    ImGui::TextUnformatted(month_text(shown.year, shown.month).c_str());
    ImGui::SameLine();
    if (widgets::button("\u203a")) shown = step_month(shown, 1);
    // The clamped copies serve the grid only and are not written back to `shown`.
    const int32_t year = std::clamp(shown.year, 1, 9999);
    const int32_t month = std::clamp(shown.month == 0 ? 1 : shown.month, 1, 12);
    const int32_t lead = first_weekday(year, month), days = days_in_month(year, month);
    // The day buttons are labelled with bare numbers; the scope keeps their identities apart from
    // other widgets in the window.
    ImGui::PushID("cc_calendar");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, v(2.0f, 2.0f));
    day_cells(lead, days, t, picked);
    ImGui::PopStyleVar();
    ImGui::PopID();
    return picked;
}

}  // namespace quirewell::interface::content_controls
