#include "interface/widgets/combo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/shadows.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::widgets {

namespace {

constexpr float kButton = 16, kListHeight = 420, kPainterRow = 24;

// Whether `key` was pressed this frame without the primary modifier or Control (Shift and Alt
// may be held). The toolkit's own repeat is not asked for: a held key comes again as the system
// repeats it, each repeat setting the swallowed key down anew, a press of its own; with the
// toolkit's repeat on top, a held arrow would step twice as fast.
bool list_press(ImGuiKey_ key) {
    const ImGuiIO& io = ImGui::GetIO();
    return !io.KeyCtrl && !io.KeySuper && ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

bool pressed(ImGuiKey_ key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// Takes a press of `key` out of this frame's input: nothing drawn after this sees it.
void swallow(ImGuiKey_ key) {
    ImGuiIO& io = ImGui::GetIO();
    const int k = ImGui::GetKeyIndex(key);
    if (k < 0 || k >= IM_ARRAYSIZE(io.KeysDown)) return;
    io.KeysDown[k] = false;
    io.KeysDownDuration[k] = -1.0f;
}

}  // namespace

std::vector<std::size_t> font_matches(std::string_view query, const std::vector<std::string>& names) {
    const std::string q = doc::unicode::to_lower(base::trim_white_space(query));
    std::vector<std::size_t> exact, prefix, inside;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (q.empty()) {
            exact.push_back(i);
            continue;
        }
        const std::string n = doc::unicode::to_lower(names[i]);
        if (n == q)
            exact.push_back(i);
        else if (n.starts_with(q))
            prefix.push_back(i);
        else if (n.find(q) != std::string::npos)
            inside.push_back(i);
    }
    exact.insert(exact.end(), prefix.begin(), prefix.end());
    exact.insert(exact.end(), inside.begin(), inside.end());
    return exact;
}

ListChoice list_rows(const std::string& current, std::size_t count,
                     const std::function<std::optional<std::string>(std::size_t)>& row, float width,
                     std::optional<std::size_t> highlighted, std::optional<ListScroll> hint,
                     const RowPainter* painter) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float height = painter ? kPainterRow : ImGui::GetFrameHeight();
    const float pitch = height + style.ItemSpacing.y;
    if (highlighted && hint) {
        const float top = pitch * static_cast<float>(*highlighted), bottom = top + height;
        float target = hint->offset;
        if (hint->height <= 0 || hint->offset > top)
            target = top;
        else if (bottom > hint->offset + hint->height)
            target = bottom - hint->height;
        ImGui::SetNextWindowScroll(ImVec2(0, std::max(target, 0.0f)));
    }
    const float content = pitch * static_cast<float>(count);
    ImGui::SetNextWindowContentSize(ImVec2(width + 60, content));
    ListChoice out;
    if (ImGui::BeginChild("##rows", ImVec2(width + 60 + style.ScrollbarSize, std::min(content, kListHeight)), false)) {
        const float scroll = ImGui::GetScrollY(), visible = ImGui::GetWindowHeight();
        const std::size_t first = static_cast<std::size_t>(std::max(0.0f, std::floor(scroll / pitch)));
        const std::size_t last = std::min(count, first + static_cast<std::size_t>(std::ceil(visible / pitch)) + 1);
        const theme::Tokens& t = theme::Tokens::get();
        for (std::size_t i = first; i < last; ++i) {
            const auto name = row(i);
            if (!name) continue;
            ImGui::SetCursorPosY(pitch * static_cast<float>(i));
            ImGui::PushID(static_cast<int>(i));
            bool clicked = false;
            const ImVec2 p = ImGui::GetCursorScreenPos();
            const float w = ImGui::GetContentRegionAvail().x;
            if (painter) {
                if (highlighted && *highlighted == i)
                    ImGui::GetWindowDrawList()->AddRectFilled(p, ImVec2(p.x + w, p.y + height), t.accent_soft.packed(),
                                                              3);
                clicked = (*painter)(p.x, p.y, w, height, *name);
            } else {
                const bool selected = highlighted ? *highlighted == i : *name == current;
                clicked = ImGui::Selectable(name->c_str(), selected, 0, ImVec2(0, height));
            }
            if (a11y::noting())
                a11y::note(ImGui::GetID("##row"),
                           a11y::Control{.role = a11y::Role::list_item,
                                         .name = *name,
                                         .rect = ScreenRect{p.x, p.y, w, height},
                                         .selected = highlighted ? *highlighted == i : *name == current});
            if (clicked) out.chosen = *name;
            ImGui::PopID();
        }
        out.scroll = {scroll, visible};
    }
    ImGui::EndChild();
    return out;
}

ListChoice combo_list(const std::string& current, const std::vector<std::string>& names, float width,
                      const RowPainter* painter) {
    return list_rows(
        current, names.size(),
        [&](std::size_t i) { return i < names.size() ? std::optional<std::string>(names[i]) : std::nullopt; }, width,
        std::nullopt, std::nullopt, painter);
}

std::optional<std::string> combo_impl(const char* id, const std::string& current, float width,
                                      const std::vector<std::string>& names, const RowPainter* painter, bool fonts) {
    ImGui::PushID(id);
    const ImGuiID text_id = ImGui::GetID("combo_text"), edit_id = ImGui::GetID("##combo_edit"),
                  search_id = ImGui::GetID("combo_search"), refocus_id = ImGui::GetID("combo_refocus");
    // The text being edited and, for font names, the filter list live in the toolkit context's
    // memory between frames, under the box's own ids.
    const std::optional<std::string> kept = memory::get<std::string>(text_id);
    std::string text = kept ? *kept : current;
    // A document's font or style name may be in a script the atlas does not hold yet: without
    // asking for its letters, the name would show as missing-glyph boxes.
    fonts::want(text);
    ComboSearch search;
    if (fonts)
        if (const std::optional<ComboSearch> stored = memory::get<ComboSearch>(search_id)) search = *stored;
    const theme::Tokens& t = theme::Tokens::get();
    const float rounding = ImGui::GetStyle().FrameRounding;

    // The field's right-hand corners meet the button square. The toolkit rounds a field's four
    // corners alike, so it draws the field without a frame and the frame is drawn here beneath
    // it: round on the left, square on the right; the button keeps the round right-hand corners.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImU32 field_bg = ImGui::GetColorU32(ImGuiCol_FrameBg), field_edge = ImGui::GetColorU32(ImGuiCol_Border);
    const float edge = style.FrameBorderSize;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, style.ItemSpacing.y));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 3));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));

    // Up and Down move through the open filter list instead of reaching the field.
    const bool focused_before = ImGui::GetActiveID() == edit_id;
    int step = 0;
    if (search.open && focused_before) {
        const bool down = list_press(ImGuiKey_DownArrow), up = list_press(ImGuiKey_UpArrow);
        step = (down ? 1 : 0) - (up ? 1 : 0);
        if (down) swallow(ImGuiKey_DownArrow);
        if (up) swallow(ImGuiKey_UpArrow);
    }

    // The field's frame and the button's background go beneath the field: drawn on the lower channel.
    // (A splitter of its own: the caller may have split the draw list already, as tables do.)
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImDrawListSplitter layers;
    layers.Split(dl, 2);
    layers.SetCurrentChannel(dl, 1);
    const std::string before = text;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // A press on the filter list took the keyboard from the field last frame: it goes back. The
    // toolkit gives the keyboard only to an item drawn after it is asked, so the request noted at
    // the end of the last call is made here, before the field is drawn.
    if (storage->GetBool(refocus_id, false)) {
        storage->SetBool(refocus_id, false);
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(std::max(width - kButton, 1.0f));
    fonts::push(fonts::Family::proportional, 12.0f);
    // Screen readers find the field inside the box, as the box's child (the box is noted in full below).
    const bool noting = a11y::noting();
    if (noting) a11y::begin_group(text_id, a11y::Control{.role = a11y::Role::combo_box, .editable = true});
    (void)line_field("##combo_edit", text);
    if (noting) a11y::end_group();
    fonts::pop();
    const ImVec2 field_min = ImGui::GetItemRectMin(), field_max = ImGui::GetItemRectMax();
    ImGui::PopStyleColor();
    keytip_badge(ScreenRect{field_min.x, field_min.y, field_max.x - field_min.x, field_max.y - field_min.y}, "combo",
                 id);
    layers.SetCurrentChannel(dl, 0);
    dl->AddRectFilled(field_min, field_max, field_bg, rounding, ImDrawFlags_RoundCornersLeft);
    if (edge > 0) dl->AddRect(field_min, field_max, field_edge, rounding, ImDrawFlags_RoundCornersLeft, edge);
    layers.SetCurrentChannel(dl, 1);
    const bool focused = ImGui::IsItemActive();
    const bool enter_used = ImGui::IsItemDeactivated() && (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter));
    // Only Enter commits what was typed: leaving the field any other way, Tab included, drops it.
    const bool commit = enter_used;
    const bool changed = text != before;

    bool navigation = step != 0;
    if (fonts && changed) {
        search.open = true;
        search.cursor = 0;
        navigation = true;
    }
    std::optional<std::string> result;
    bool refocus = false;
    if (search.open) {
        if (search.query != text || search.item_count != names.size()) {
            search.matches = std::make_shared<const std::vector<std::size_t>>(font_matches(text, names));
            search.query = text;
            search.item_count = names.size();
        }
        const std::size_t n = search.matches->size();
        if (step > 0 && search.cursor + 1 > search.cursor) ++search.cursor;
        if (step < 0 && search.cursor > 0) --search.cursor;
        search.cursor = n == 0 ? 0 : std::min(search.cursor, n - 1);
        if (commit) {
            const bool blank = base::trim_white_space(text).empty();
            if (search.cursor < n && (*search.matches)[search.cursor] < search.item_count &&
                (*search.matches)[search.cursor] < names.size() && !blank)
                result = names[(*search.matches)[search.cursor]];
            else
                result = text;
            search.open = false;
        } else if (pressed(ImGuiKey_Escape) || pressed(ImGuiKey_Tab)) {
            search.open = false;
        } else if (!focused) {
            // With the pointer over the list (its scroll bar pressed, say) the list stays and the
            // field gets the keyboard back.
            const ImVec2 m = ImGui::GetIO().MousePos;
            const bool known = std::isfinite(m.x) && std::isfinite(m.y) && m.x > -1e6f;
            const auto& r = search.list_rect;
            if (known && r && m.x >= (*r)[0] && m.x <= (*r)[0] + (*r)[2] && m.y >= (*r)[1] && m.y <= (*r)[1] + (*r)[3])
                refocus = true;
            else
                search.open = false;
        }
    } else if (commit) {
        result = text;
    }

    // The drop-down button, its background under the field's right edge.
    ImGui::SameLine(0, 0);
    const ImVec2 b = ImGui::GetCursorScreenPos();
    const float h = field_max.y - field_min.y;
    const bool clicked = ImGui::InvisibleButton("##drop", ImVec2(kButton, h));
    const bool hovered = ImGui::IsItemHovered();
    layers.SetCurrentChannel(dl, 0);
    const ImVec2 b0(b.x - 1, b.y), b1(b.x + kButton, b.y + h);
    dl->AddRectFilled(b0, b1, (hovered ? t.hover : t.field).packed(), rounding, ImDrawFlags_RoundCornersRight);
    dl->AddRect(b0, b1, t.field_border.packed(), rounding, ImDrawFlags_RoundCornersRight, 1);
    layers.SetCurrentChannel(dl, 1);
    icons::paint(dl,
                 icons::IconRect{b.x + (kButton - 10) / 2, b.y + (h - 10) / 2, b.x + (kButton - 10) / 2 + 10,
                                 b.y + (h - 10) / 2 + 10},
                 "dropdown", t.icon, t.accent);
    layers.Merge(dl);
    ImGui::PopStyleVar(4);
    const a11y::Control box{.role = a11y::Role::combo_box,
                            .rect = ScreenRect{field_min.x, field_min.y, b1.x - field_min.x, h},
                            .enabled = (ImGui::GetItemFlags() & ImGuiItemFlags_Disabled) == 0,
                            .value = std::string_view(text),
                            .editable = true};
    if (noting) a11y::note(text_id, box);
    // The rows of either list are the box's children.
    auto rows_begin = [&] {
        if (noting) a11y::begin_group(text_id, box);
    };
    auto rows_end = [&] {
        if (noting) a11y::end_group();
    };

    // The drop-down popup: a click on the button opens it, another closes it.
    const ImGuiID popup_seen = ImGui::GetID("##popup_seen");
    const bool was_open = storage->GetBool(popup_seen, false);
    if (clicked && !was_open) ImGui::OpenPopup("##drop_list");
    ImGui::SetNextWindowPos(ImVec2(field_min.x, field_max.y));
    bool popup_open = false;
    if (ImGui::BeginPopup("##drop_list")) {
        popup_open = true;
        rows_begin();
        if (auto chosen = combo_list(current, names, width, painter).chosen) {
            result = *chosen;
            ImGui::CloseCurrentPopup();
        }
        if (fonts) {
            ImGui::Separator();
            if (widgets::button(i18n::t("Add Font\u2026").c_str())) {
                result = std::string(kAddFontMarker);
                ImGui::CloseCurrentPopup();
            }
        }
        rows_end();
        ImGui::EndPopup();
    }
    storage->SetBool(popup_seen, popup_open);

    // The filter list under the field.
    if (search.open && !search.matches->empty()) {
        ImGui::SetNextWindowPos(ImVec2(field_min.x, field_max.y));
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav;
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, ImGui::GetStyle().PopupBorderSize);
        char list_name[32];
        std::snprintf(list_name, sizeof list_name, "##combo_search_list_%08X", search_id);
        if (ImGui::Begin(list_name, nullptr, flags)) {
            theme::shadows::cast_popup_shadow();
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
            rows_begin();
            const auto matches = search.matches;
            const std::optional<ListScroll> hint =
                navigation ? std::optional<ListScroll>(ListScroll{search.scroll_offset, search.view_height})
                           : std::nullopt;
            const ListChoice got = list_rows(
                current, matches->size(),
                [&](std::size_t i) -> std::optional<std::string> {
                    if (i >= matches->size() || (*matches)[i] >= names.size()) return std::nullopt;
                    return names[(*matches)[i]];
                },
                width, search.cursor, hint, painter);
            rows_end();
            const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
            search.list_rect = std::array<float, 4>{wp.x, wp.y, ws.x, ws.y};
            search.scroll_offset = got.scroll.offset;
            search.view_height = got.scroll.height;
            if (got.chosen) {
                result = *got.chosen;
                search.open = false;
                if (ImGui::GetActiveID() == edit_id) ImGui::ClearActiveID();
                refocus = false;
            }
        }
        ImGui::End();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
    } else {
        search.list_rect.reset();
    }
    if (refocus && search.open) storage->SetBool(refocus_id, true);

    if (!result && (search.open || focused))
        memory::set(text_id, text);
    else
        memory::remove<std::string>(text_id);
    if (fonts) memory::set(search_id, std::move(search));
    ImGui::PopID();
    return result;
}

}  // namespace quirewell::interface::widgets
