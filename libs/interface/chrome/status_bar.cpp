// The status bar: each frame it reads the session and the canvas and draws its items; clicks run
// commands through the interface's command entry and their results are not shown here.
#include "interface/chrome/status_bar.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/chrome/status_bar_internal.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/log.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/word_count_memo.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/context.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/language_names.hpp"
#include "interface/chrome/quick_access.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/frame_times.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"
#include "proof/dictionaries.hpp"

namespace quirewell::interface::chrome {

using detail::editing_header_footer;
using detail::fit_message;
using detail::read_zoom_in;
using detail::read_zoom_out;
using detail::words_text;
using detail::zoom_percent;

using engine::Json;

namespace {

constexpr float kPointScale = 4.0f / 3.0f;  // canvas pixels per point at 100 %
constexpr float kItemHeight = 16.5f;
constexpr float kItemTracking = 0.198f;  // points between the letters of an item's text
constexpr float kMargin = 12;            // the strip's margin at each end
// The right-hand group, from the right: the percentage, Zoom In, the slider and Zoom Out 4 points
// apart, a gap, the three view buttons, and Focus a gap beyond the spacing after Read Mode.
constexpr float kSpacing = 4;
constexpr float kZoomButton = 18;
constexpr float kSlider = 110;
constexpr float kViewGap = 10;
constexpr float kViewW = 22, kViewH = 20;
constexpr float kFocusGap = 8;

// The right-hand group's width from its left edge to the strip's right end (the margin included),
// given the widths of the percentage's text and of the Focus button.
float right_group_width(float percent_width, float focus_width) {
    return kMargin + (percent_width + 1) + (kSpacing + kZoomButton) * 2 + (kSpacing + kSlider) + kViewGap +
           (kSpacing + kViewW) * 3 + kSpacing + kFocusGap + focus_width;
}

ImU32 col(theme::Rgba c) { return c.packed(); }

// The selection is exactly one inline object in the body or in a header or footer.
bool one_object_selected(const engine::Session& session) {
    auto [start, end] = session.selection.ordered();
    if (start.story != end.story || start.path != end.path || end.off != start.off + 3) return false;
    const auto* para = session.doc.para(start.story, start.path);
    if (!para || !para->object_at(start.off)) return false;
    if (start.story.is_body()) return true;
    auto part = session.doc.parts.find(start.story.id);
    return part != session.doc.parts.end() &&
           (part->second.kind == doc::PartKind::header || part->second.kind == doc::PartKind::footer);
}

// The page number shown (from 1), in every view where the caret is: with the whole story
// selected, the caret's page hint kept within the pages; otherwise the page holding the
// selection's focus, 1 when it is not laid out. Turning pages in read mode leaves it alone.
std::size_t shown_page(engine::Session& session) {
    auto laid = session.view_layout();
    const std::size_t count = laid ? laid->pages.size() : 0;
    const std::size_t last = count ? count - 1 : 0;
    if (session.selects_whole_story()) return std::min(session.caret_page, last) + 1;
    if (!laid || !session.services.layout.caret_page) return 1;
    auto page = session.services.layout.caret_page(*laid, session.selection.focus, session.caret_page);
    return page ? *page + 1 : 1;
}

}  // namespace

WordCountCache::WordCountCache(Counter counter) : counter_(std::move(counter)) {
    if (!counter_) {
        // Counts after an edit read again only the paragraphs it made: some 5,000 pages are
        // counted in 2.5 ms after an edit of one paragraph, against 15.8 ms read whole
        // (bench_doc BM_WordTotalOfFiveThousandPages).
        auto memo = std::make_shared<doc::WordCountMemo>();
        counter_ = [memo](const doc::Document& doc, bool include_notes) -> uint64_t {
            const uint64_t words = include_notes ? doc.zuva_count_including_notes(memo.get())
                                                 : doc.story_zuva_count(doc::StoryRef::Body(), memo.get());
            memo->end_count();
            return words;
        };
    }
}

uint64_t WordCountCache::total(const doc::Document& doc, uint64_t key, bool include_notes) {
    if (key != key_) {
        count_ = counter_(doc, include_notes);
        key_ = key;
    }
    return count_;
}

void WordCountCache::take(uint64_t key, uint64_t count) {
    key_ = key;
    count_ = count;
}

std::string detail::words_text(const engine::Session& session, WordCountCache& cache) {
    const bool include = session.prefs.countNotes;
    const uint64_t key = session.edit_generation * 2 + (include ? 1 : 0);
    // A total the opening of the file counted is this document's: not counted a second time.
    if (const auto& known = session.word_total;
        known && known->generation == session.edit_generation && known->include_notes == include)
        cache.take(key, known->words);
    const uint64_t total_count = cache.total(session.doc, key, include);
    const std::string total = std::to_string(total_count);
    if (session.selection.is_caret() || one_object_selected(session))
        return i18n::fmt(i18n::plural("{words} word", "{words} words", total_count), {{"words", total}});
    const std::string selected = std::to_string(doc::count_words(session.selected_text()));
    return i18n::fmt(i18n::plural("{selected} of {words} word", "{selected} of {words} words", total_count),
                     {{"selected", selected}, {"words", total}});
}

// Footnotes, endnotes and comments are not a header or footer: the item would name the wrong story.
bool detail::editing_header_footer(const engine::Session& session) {
    const doc::StoryRef story = session.selection.focus.story;
    if (story.is_body()) return false;
    auto part = session.doc.parts.find(story.id);
    return part == session.doc.parts.end() || part->second.kind == doc::PartKind::header ||
           part->second.kind == doc::PartKind::footer;
}

int detail::zoom_percent(float zoom) { return static_cast<int>(std::lround(zoom * 100.0f)); }
int detail::read_zoom_in(int pct) { return std::min(pct + 10, 150); }
int detail::read_zoom_out(int pct) { return std::max(pct - 10, 75); }
bool message_shows(double now_ms, double set_ms) { return now_ms - set_ms < kMessageShownMs; }

std::string detail::fit_message(const std::string& text, float width, float spacing) {
    auto measure = [&](const std::string& t) {
        return spacing > 0 ? widgets::spaced_text_width(t, spacing) : ImGui::CalcTextSize(t.c_str()).x;
    };
    if (measure(text) <= width) return text;
    // The earliest character boundary whose end fits in the two fifths, searched by halves: the
    // end's width shrinks as its start moves on.
    auto boundary = [&](std::size_t n) {
        while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
        return n;
    };
    auto fits = [&](std::size_t n) { return measure(text.substr(n)) <= width * 0.4f; };
    std::size_t lo = 0, hi = text.size();  // !fits(lo) (the whole does not fit); fits(hi)
    while (hi - lo > 1) {
        const std::size_t mid = boundary(lo + (hi - lo) / 2);
        if (mid >= hi) break;
        if (fits(mid))
            hi = mid;
        else
            lo = mid;
    }
    const std::size_t from = hi;
    const std::string end = text.substr(from);
    // The longest start, cut between characters, that goes before the ellipsis and the end.
    auto start_boundary = [&](std::size_t n) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        return n;
    };
    auto whole = [&](std::size_t n) { return text.substr(0, start_boundary(n)) + "\u2026" + end; };
    std::size_t short_ok = 0, too_long = from;  // whole(short_ok) fits or short_ok == 0
    while (too_long - short_ok > 1) {
        const std::size_t mid = short_ok + (too_long - short_ok) / 2;
        if (measure(whole(mid)) <= width)
            short_ok = mid;
        else
            too_long = mid;
    }
    return whole(short_ok);
}

void status_bar(StatusBarContext& ctx, const theme::Tokens& t, float width, float height) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float top = height - kStatusBarHeight;
    // The strip reaches the window's edges also where the window is a fraction of a point
    // larger than the toolkit makes its root (which it cuts to whole points).
    dl->PushClipRect(ImVec2(0, top), ImVec2(width, height), false);
    dl->AddRectFilled(ImVec2(0, top), ImVec2(width, height), col(t.status_bar));
    dl->AddRect(ImVec2(0, top), ImVec2(width, height), col(t.border), 0.0f, 0, 1.0f);
    dl->PopClipRect();
    ctx.drawn.clear();
    if (!ctx.document_open()) return;
    // Screen readers see one status bar holding its items.
    const bool noting = a11y::noting();
    if (noting)
        a11y::begin_group(ImGui::GetID("##statusBar"), a11y::Control{.role = a11y::Role::status_bar,
                                                                     .rect = ScreenRect{0, top, width, height - top}});
    engine::Session& session = ctx.session;
    const float cy = top + kStatusBarHeight * 0.5f;
    fonts::push(fonts::Family::proportional, 11.0f);

    // The right-hand group's texts, measured first: the left group ends before it.
    const bool read = session.view.readMode;
    const float zoom = read ? session.view.readTextSize : ctx.canvas.last_scale / kPointScale;
    const int pct = zoom_percent(zoom);
    const std::string ptext = std::to_string(pct) + "%";
    const float pw = widgets::spaced_text_width(ptext, kItemTracking);
    const std::string focus = i18n::t("Focus");
    fonts::push(fonts::Family::proportional, 11.5f);
    const float fw = std::max(ImGui::CalcTextSize(focus.c_str()).x + 26, 56.0f);
    fonts::pop();
    const float left_end = width - right_group_width(pw, fw) - kMargin;

    // Left group, left to right. An item that would run into the right-hand group is left out,
    // and so is every one after it (the status message too): drawn, it would run under the zoom
    // and view controls, and neither it nor they could be read.
    float x = kMargin;
    bool left_out = false;
    auto item = [&](const std::string& text, const char* id, const std::string& tip) {
        const float w = widgets::spaced_text_width(text, kItemTracking);
        if (left_out || x + w + 1 > left_end) {
            left_out = true;
            return false;
        }
        bool clicked = widgets::hit(id, ImVec2(x, cy - kItemHeight * 0.5f), ImVec2(w + 1, kItemHeight), tip);
        ctx.drawn.push_back({text, ScreenRect{x, cy - kItemHeight * 0.5f, w + 1, kItemHeight}});
        a11y::note_item({.role = a11y::Role::button, .name = text});  // screen readers read what it shows
        widgets::spaced_text(dl, ImVec2(x, cy - kItemHeight * 0.5f), col(t.text_muted), text, kItemTracking);
        x += w + 1 + 14;
        return clicked;
    };
    // The pages of the layout the window shows (while a long document is laid out, those laid
    // out so far).
    std::size_t page_count = 0;
    if (auto laid = session.view_layout()) page_count = laid->pages.size();
    ctx.page_item = i18n::fmt(i18n::t("Page {page} of {pages}"),
                              {{"page", std::to_string(shown_page(session))}, {"pages", std::to_string(page_count)}});
    if (item(ctx.page_item, "##page", i18n::t("Go To (⌘⌥G)"))) (void)ctx.run("ui.dialog", Json{{"name", "goto"}});
    ctx.words_item = words_text(session, ctx.word_count);
    if (item(ctx.words_item, "##words", {})) (void)ctx.run("ui.dialog", Json{{"name", "zuvaCount"}});
    if (editing_header_footer(session)) (void)item(i18n::t("Editing header/footer"), "##story", {});
    {
        const auto tag = ribbon::caret_lang_tag(session);
        const std::string language = i18n::t(ribbon::language_name(tag));
        const float left = x;
        bool clicked = false;
        if (auto missing = proof::missing_dictionary(tag))
            clicked = item(i18n::fmt(i18n::t("{language} (no dictionary)"), {{"language", language}}), "##language",
                           i18n::fmt(i18n::t("No spelling dictionary for {language} is installed, so it isn't "
                                             "checked. Velmarrow Dore looks for the Hunspell dictionary {name} in "
                                             "the QUIREWELL_DICTIONARIES folder and in the usual system locations."),
                                     {{"language", language}, {"name", *missing}}));
        else
            clicked = item(language, "##language", i18n::t("Language"));
        // The proofing-language menu opens under the item (upwards where the window ends).
        if (clicked) {
            ImGui::OpenPopup("##languageMenu");
            ImGui::SetNextWindowPos(ImVec2(left, top), ImGuiCond_Always, ImVec2(0, 1));
        }
        ImGui::SetNextWindowSizeConstraints(ImVec2(200, 0), ImVec2(FLT_MAX, FLT_MAX));
        fonts::pop();
        if (ImGui::BeginPopup("##languageMenu")) {
            ribbon::language_menu(ctx);
            ImGui::EndPopup();
        }
        fonts::push(fonts::Family::proportional, 11.0f);
    }
    if (session.doc.settings.trackChanges) (void)item(i18n::t("Track Changes: On"), "##tracking", {});
    if (session.prefs.overtype && item(i18n::t("Overtype"), "##overtype", i18n::t("Click to switch back to inserting")))
        (void)ctx.run("text.overtype", Json{{"value", false}});
    const float message_left = x;  // the status message goes between the two groups, drawn last

    // Right group, from the right edge leftwards.
    float rx = width - kMargin;
    rx -= pw + 1;
    const bool zoom_clicked =
        widgets::hit("##zoompct", ImVec2(rx, cy - kItemHeight * 0.5f), ImVec2(pw + 1, kItemHeight), {});
    a11y::note_item({.role = a11y::Role::button, .name = ptext});
    ctx.drawn.push_back({ptext, ScreenRect{rx, cy - kItemHeight * 0.5f, pw + 1, kItemHeight}, true});
    if (zoom_clicked && !read) (void)ctx.run("ui.dialog", Json{{"name", "zoom"}});
    widgets::spaced_text(dl, ImVec2(rx, cy - kItemHeight * 0.5f), col(t.text_muted), ptext, kItemTracking);
    // A zoom button: the small icon button, recorded for scripts.
    auto zoom_button = [&](std::string_view icon, const char* tip) {
        rx -= kSpacing + kZoomButton;
        const ImVec2 p(rx, cy - kZoomButton * 0.5f);
        const std::string shown = i18n::t(tip);
        ImGui::SetCursorScreenPos(p);
        const bool clicked = chrome::small_icon(icon, shown);
        ctx.drawn.push_back({shown, ScreenRect{p.x, p.y, kZoomButton, kZoomButton}, true});
        return clicked;
    };
    // A view choice (`chosen` given) is one of three, the chosen one selected.
    auto view_button = [&](const char* icon, const char* id, const char* tip, std::optional<bool> chosen, float w,
                           float h) {
        rx -= kSpacing + w;
        const ImVec2 p(rx, cy - h * 0.5f);
        const std::string shown = i18n::t(tip);
        const bool clicked = widgets::hit(id, p, ImVec2(w, h), shown);
        ctx.drawn.push_back({shown, ScreenRect{p.x, p.y, w, h}, true});
        if (chosen) a11y::note_item({.role = a11y::Role::list_item, .name = shown, .selected = *chosen});
        const bool selected = chosen.value_or(false);
        if (selected)
            dl->AddRectFilled(p, ImVec2(p.x + w, p.y + h), col(t.accent_soft), 3.0f);
        else if (ImGui::IsItemHovered())
            dl->AddRectFilled(p, ImVec2(p.x + w, p.y + h), col(t.hover), 3.0f);
        const float side = std::min(w, h) - 6;
        icons::paint(dl,
                     icons::IconRect{p.x + (w - side) * 0.5f, p.y + 3, p.x + (w - side) * 0.5f + side, p.y + 3 + side},
                     icon, t.icon, t.accent);
        return clicked;
    };
    if (zoom_button("plus", "Zoom In")) {
        if (read)
            (void)ctx.run("view.readTextSize", Json{{"value", read_zoom_in(pct)}});
        else
            (void)ctx.run("view.zoomIn", Json::object());
    }
    {
        // The zoom slider: logarithmic over 10 %–500 %, linear over the read-mode sizes.
        rx -= kSpacing + kSlider;
        const float lo = read ? 0.75f : 0.1f, hi = read ? 1.5f : 5.0f;
        auto to_unit = [&](float z) {
            z = std::clamp(z, lo, hi);
            return read ? (z - lo) / (hi - lo) : std::log(z / lo) / std::log(hi / lo);
        };
        auto from_unit = [&](float f) { return read ? lo + f * (hi - lo) : lo * std::pow(hi / lo, f); };
        dl->AddLine(ImVec2(rx, cy), ImVec2(rx + kSlider, cy), col(t.border_strong), 2.0f);
        dl->AddCircleFilled(ImVec2(rx + kSlider * to_unit(zoom), cy), 5.0f, col(t.text_muted));
        ImGui::SetCursorScreenPos(ImVec2(rx, cy - 8));
        ImGui::InvisibleButton("##zoomslider", ImVec2(kSlider, 16));
        ctx.drawn.push_back({i18n::t("Zoom"), ScreenRect{rx, cy - 8, kSlider, 16}, true});
        if (noting)
            a11y::note_item({.role = a11y::Role::slider,
                             .name = i18n::t("Zoom"),
                             .value = ptext,
                             .range = a11y::Range{read ? zoom : double(pct), read ? lo : 10, read ? hi : 500}});
        if (ImGui::IsItemActive()) {
            const float f = std::clamp((ImGui::GetIO().MousePos.x - rx) / kSlider, 0.0f, 1.0f);
            const int v = zoom_percent(from_unit(f));
            if (v != pct) (void)ctx.run(read ? "view.readTextSize" : "view.zoom", Json{{"value", v}});
        }
    }
    if (zoom_button("minus", "Zoom Out")) {
        if (read)
            (void)ctx.run("view.readTextSize", Json{{"value", read_zoom_out(pct)}});
        else
            (void)ctx.run("view.zoomOut", Json::object());
    }
    rx -= kViewGap;
    const auto mode = session.view.mode;
    if (view_button("webLayout", "##web", "Web Layout", mode == engine::ViewMode::web, kViewW, kViewH))
        (void)ctx.run("view.webLayout", Json::object());
    if (view_button("printLayout", "##print", "Print Layout", mode == engine::ViewMode::print && !read, kViewW, kViewH))
        (void)ctx.run("view.printLayout", Json::object());
    if (view_button("readMode", "##read", "Read Mode", read, kViewW, kViewH))
        (void)ctx.run("view.readMode", Json::object());
    fonts::pop();

    // Focus, 8 points beyond the spacing after Read Mode: its label measured in the 11.5-point
    // face, the box at least 56 points wide.
    rx -= kSpacing + kFocusGap;
    rx -= fw;
    const ImVec2 fp(rx, cy - 10);
    const bool focus_clicked = widgets::hit("##focus", fp, ImVec2(fw, 20), {});
    a11y::note_item({.role = a11y::Role::button, .name = focus});
    ctx.drawn.push_back({focus, ScreenRect{fp.x, fp.y, fw, 20}, true});
    if (ImGui::IsItemHovered()) dl->AddRectFilled(fp, ImVec2(fp.x + fw, fp.y + 20), col(t.hover), 3.0f);
    icons::paint(dl, icons::IconRect{fp.x + 2, fp.y + 2, fp.x + 2 + 16.0f, fp.y + 2 + 16.0f}, "focus", t.icon,
                 t.accent);
    fonts::push(fonts::Family::proportional, 11.0f);
    widgets::spaced_text(dl, ImVec2(fp.x + 22, cy - 8.25f), col(t.text_muted), focus, kItemTracking);
    fonts::pop();
    if (focus_clicked) (void)ctx.run("view.focus", Json::object());

    // The status message in the room the two groups leave, shortened with an ellipsis in its
    // middle when it does not fit; the whole text shows as the tooltip of the shortened one.
    if (!left_out && ctx.status_message && message_shows(now_ms(), ctx.status_time_ms)) {
        const float room = rx - kMargin - message_left;
        if (room > 24) {
            fonts::push(fonts::Family::proportional, 11.0f);
            const std::string& full = *ctx.status_message;
            // Item text: the items' letter spacing, from the top of an item's height.
            const std::string shown = fit_message(full, room, kItemTracking);
            const ImVec2 s(widgets::spaced_text_width(shown, kItemTracking), kItemHeight);
            widgets::spaced_text(dl, ImVec2(message_left, cy - kItemHeight * 0.5f), col(t.accent_strong), shown,
                                 kItemTracking);
            if (shown != full)
                (void)widgets::hit("##statusMessage", ImVec2(message_left, cy - kItemHeight * 0.5f),
                                   ImVec2(s.x + 1, kItemHeight), full);
            if (noting)
                a11y::note(
                    ImGui::GetID("##statusMessage"),
                    a11y::Control{.role = a11y::Role::label,
                                  .name = full,
                                  .rect = ScreenRect{message_left, cy - kItemHeight * 0.5f, s.x + 1, kItemHeight}});
            fonts::pop();
        }
    }
    if (noting) a11y::end_group();
}

}  // namespace quirewell::interface::chrome
