/*
 * Shows the clipboard history as cards of up to three lines and turns clicks into editing
 * commands. `body` first copies a preview of each item, and then lets `card_lines` break each
 * preview to the card's width using the toolkit's own text measure. The two buttons at the top run
 * their commands at once, while a click on a card or its Delete button is only noted in the loop
 * and run after the list is closed. What was drawn is recorded in the pane's memory in each frame.
 */
#include "interface/panes/clipboard_pane.hpp"

#include <algorithm>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::clipboard_pane {

namespace detail {
// The lines of a one-line text wrapped at spaces to `width` (a word wider than a line is cut
// between characters), at most `max_lines`; when text is left over, the last line ends in "…"
// and still fits. `measure` gives a text's width.
std::vector<std::string> card_lines(std::string_view text, float width, std::size_t max_lines,
                                    const std::function<float(std::string_view)>& measure);
}  // namespace detail
using detail::card_lines;

using engine::Json;

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The byte length of the UTF-8 character starting at `i`.
std::size_t char_len(std::string_view s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// The longest start of `s` (whole characters, at least one) that `fits`.
std::size_t longest_fitting(std::string_view s, const std::function<bool(std::string_view)>& fits) {
    // Grows by one character at a time and stops at the first start that does not fit, so the
    // result is 0 when even the first character is too wide.
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t next = end + char_len(s, end);
        if (!fits(s.substr(0, next))) break;
        end = next;
    }
    return end;
}

}  // namespace

// With a width of 10, each character 1 wide and two lines allowed, "red green blue sky today"
// gives "red green" and then "blue sky…": nine characters fit before the ellipsis, and the space
// at the cut is dropped. Empty text gives no lines.
std::vector<std::string> detail::card_lines(std::string_view text, float width, std::size_t max_lines,
                                            const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    auto fits = [&](std::string_view s) { return measure(s) <= width; };
    while (!text.empty() && lines.size() < max_lines) {
        std::size_t end = text.size();
        if (!fits(text)) {
            // The last space whose text before it fits, else as many characters as fit.
            end = std::string_view::npos;
            for (std::size_t sp = text.find(' '); sp != std::string_view::npos && fits(text.substr(0, sp));
                 sp = text.find(' ', sp + 1))
                end = sp;
            // An `end` of 0 comes from a leading space before a word that is too wide. Taking at
            // least 1 makes `text` shorter on each turn, without which the loop would not end.
            if (end == std::string_view::npos || end == 0) end = std::max<std::size_t>(longest_fitting(text, fits), 1);
        }
        std::string_view line = text.substr(0, end);
        // The spaces at the break belong to neither line. If nothing but spaces is left, `rest`
        // becomes empty and no ellipsis is added.
        std::string_view rest = text.substr(end);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (lines.size() + 1 == max_lines && !rest.empty()) {
            // The last line shows the cut: as much of the remaining text as fits before "…".
            const std::size_t keep = longest_fitting(
                text, [&](std::string_view s) { return fits(std::string(s) + std::string(kEllipsis)); });
            // The fit is measured again from the start of the remaining text, not from `line`, so
            // the ellipsis may follow part of a word that wrapping would have moved down.
            std::string cut(text.substr(0, keep));
            while (!cut.empty() && cut.back() == ' ') cut.pop_back();
            lines.push_back(cut + std::string(kEllipsis));
            return lines;
        }
        lines.emplace_back(line);
        text = rest;
    }
    return lines;
}

void body(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Clipboard", "edit.clipboardPane")) return;
    const std::vector<engine::ClipItem>& history = ctx.session.clip_history.items;
    // Copies, one per item and in the same order, so an index into them is also the item's index
    // for the commands. The cards are drawn from them even when a button above has just changed
    // the history.
    std::vector<std::string> previews;
    previews.reserve(history.size());
    for (const engine::ClipItem& item : history) {
        std::string p = item.preview();
        previews.push_back(p.empty() ? i18n::t("(picture or object)") : std::move(p));
    }
    const bool any = !previews.empty();
    Json drawn{{"cards", Json::array()}};

    ImGui::BeginDisabled(!any);
    const bool paste_all = widgets::button(i18n::t("Paste All").c_str());
    drawn["pasteAll"] = panes::item_rect();
    ImGui::SameLine();
    const bool clear_all = widgets::button(i18n::t("Clear All").c_str());
    drawn["clearAll"] = panes::item_rect();
    ImGui::EndDisabled();
    drawn["enabled"] = any;
    if (paste_all) {
        (void)ctx.run("edit.pasteAllClipboard", Json::object());
        ctx.refocus_canvas = true;
    }
    if (clear_all) (void)ctx.run("edit.clearClipboard", Json::object());

    widgets::space(4);
    const char* hint = any ? "Click an item to paste it." : "Nothing collected yet. Items you copy or cut appear here.";
    // The record keeps the untranslated hint, while the pane shows its translation.
    drawn["hint"] = hint;
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextDisabled("%s", i18n::t(hint).c_str());
    ImGui::PopTextWrapPos();
    ImGui::Separator();

    std::optional<std::size_t> paste, remove;
    if (ImGui::BeginChild("clipboard_items", ImVec2(0, 0), false)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        for (std::size_t i = 0; i < previews.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const float avail = std::max(40.0f, ImGui::GetContentRegionAvail().x);
            const float inner = avail - 16;
            fonts::push(fonts::Family::proportional, 12.5f);
            // Wrapped under the same font that paints the lines further down; measured under
            // another, they could run past the card's edge.
            const std::vector<std::string> lines = card_lines(previews[i], inner, 3, [](std::string_view s) {
                return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x;
            });
            const float line_h = ImGui::GetTextLineHeight();
            fonts::pop();
            const float text_h = std::max(1.0f, static_cast<float>(lines.size())) * line_h;
            const float small_h = ImGui::GetFontSize();
            // Text with no lines still takes the height of one. Two lines of 13 and a button row
            // of 12 give 8 + 26 + 4 + 12 + 8 = 58.
            const ImVec2 end(at.x + avail, at.y + 8 + text_h + 4 + small_h + 8);
            dl->AddRectFilled(at, end, t.field.packed(), 6.0f);
            dl->AddRect(at, end, t.border.packed(), 6.0f);

            ImGui::SetCursorScreenPos(ImVec2(at.x + 8, at.y + 8));
            // Covers only the text and not the row below it, so a click on Delete does not paste
            // as well.
            if (ImGui::InvisibleButton("##paste", ImVec2(inner, text_h))) paste = i;
            if (ImGui::IsItemHovered()) {
                dl->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), t.hover.packed(), 3.0f);
                widgets::tooltip("%s", i18n::t("Paste").c_str());
            }
            const Json card = panes::item_rect();
            fonts::push(fonts::Family::proportional, 12.5f);
            for (std::size_t l = 0; l < lines.size(); ++l)
                dl->AddText(ImVec2(at.x + 8, at.y + 8 + static_cast<float>(l) * line_h), t.text.packed(),
                            lines[l].c_str());
            fonts::pop();

            ImGui::SetCursorScreenPos(ImVec2(at.x + 8, at.y + 8 + text_h + 4));
            if (widgets::small_button(i18n::t("Delete").c_str())) remove = i;
            drawn["cards"].push_back({{"rect", card}, {"lines", lines}, {"delete", panes::item_rect()}});
            // Returns to the card's left edge and lower end, wherever the Delete button left the
            // cursor, so that the next card starts below this one.
            ImGui::SetCursorScreenPos(ImVec2(at.x, end.y));
            ImGui::Dummy(ImVec2(avail, 6));
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    panes::memory(ctx).drawn["clipboard_pane"] = std::move(drawn);

    // At most one card command runs in a frame, and pasting comes first. Only pasting hands the
    // keyboard back to the pages.
    if (paste) {
        (void)ctx.run("edit.pasteClipboardItem", Json{{"index", *paste}});
        ctx.refocus_canvas = true;
    } else if (remove) {
        (void)ctx.run("edit.deleteClipboardItem", Json{{"index", *remove}});
    }
}

}  // namespace quirewell::interface::clipboard_pane
