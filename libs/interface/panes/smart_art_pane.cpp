#include "interface/panes/smart_art_pane.hpp"
#include "interface/panes/smart_art_pane_internal.hpp"

#include <algorithm>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/drawing/graphic.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_smart_art {

namespace detail {
// Where the item that Enter adds after item `after` lands: after `after`'s deeper items.
std::size_t added_at(const Items& items, std::size_t after);
// The item selected once item `removed` is gone: the one before it, none for the first.
std::optional<std::size_t> selected_after_removal(std::size_t removed);
}  // namespace detail
using detail::added_at;
using detail::selected_after_removal;

using doc::smart_art::SmartArtSpec;
using engine::Json;

namespace {

constexpr std::size_t kMaxItems = 100;  // items a diagram holds

Json item_json(const doc::smart_art::SmartArtItem& item, std::string_view text) {
    return Json{{"text", text}, {"level", item.level}};
}

Json index_json(const std::optional<std::size_t>& i) { return i ? Json(*i) : Json(nullptr); }

// One item row: indent, bullet, and the item's text field. Records what the row did.
void item_row(panes::PaneContext& ctx, const theme::Tokens& t, const Items& items, std::size_t i, bool focus_here,
              bool& edited, ImGuiID& typing, ImGuiID focus_id, Json& rows) {
    const float indent = static_cast<float>(items[i].level) * 16.0f;
    ImGui::PushID("smart_art_item");
    ImGui::PushID(static_cast<int>(i));
    if (indent > 0) ImGui::Indent(indent);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()));
    ImGui::TextUnformatted("\xE2\x80\xA2");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    if (focus_here) ImGui::SetKeyboardFocusHere();
    std::string text = items[i].text;
    const bool changed = widgets::line_field("##item", text);
    rows.push_back(panes::item_rect());
    if (ImGui::IsItemActivated() || ImGui::IsItemActive()) ctx.smart_art_selected = i;
    if (changed) {
        edited = true;
        if (ctx.smart_art_edited == i) ctx.session.join_previous = true;
        if (ctx.run("smartArt.items", items_with(items, i, text))) ctx.smart_art_edited = i;
    }
    if (ImGui::IsItemActive()) typing = ImGui::GetItemID();
    // Enter let the field go: a new item after this one and its deeper ones, whose field takes the
    // keyboard in the next frame.
    if (ImGui::IsItemDeactivated() &&
        (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter))) &&
        items.size() < kMaxItems) {
        ctx.smart_art_edited.reset();
        if (ctx.run("smartArt.addShape", Json{{"after", i}})) {
            const std::size_t k = added_at(items, i);
            ctx.smart_art_selected = k;
            memory::set<std::size_t>(focus_id, k);
        }
    }
    if (indent > 0) ImGui::Unindent(indent);
    ImGui::PopID();
    ImGui::PopID();
}

}  // namespace

Json items_with(const Items& items, std::size_t index, std::string_view text) {
    Json list = Json::array();
    for (std::size_t i = 0; i < items.size(); ++i)
        list.push_back(item_json(items[i], i == index ? text : std::string_view(items[i].text)));
    return Json{{"items", std::move(list)}};
}

Json items_without(const Items& items, std::size_t index) {
    Json list = Json::array();
    // The removed item's sub-items (the deeper run right after it) move up a level.
    const std::size_t subs_end = index < items.size() ? added_at(items, index) : index;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == index) continue;
        Json item = item_json(items[i], items[i].text);
        if (i > index && i < subs_end) item["level"] = items[i].level - 1;
        list.push_back(std::move(item));
    }
    return Json{{"items", std::move(list)}};
}

std::size_t detail::added_at(const Items& items, std::size_t after) {
    if (after >= items.size()) return items.size();
    std::size_t k = after + 1;
    while (k < items.size() && items[k].level > items[after].level) ++k;
    return k;
}

std::optional<std::size_t> detail::selected_after_removal(std::size_t removed) {
    if (removed == 0) return std::nullopt;
    return removed - 1;
}

Json target_args(std::optional<std::size_t> selected, std::size_t count, const char* member) {
    if (selected && *selected < count) return Json{{member, *selected}};
    return Json::object();
}

bool has_one_diagram(const engine::Session& s) {
    if (!engine::cmd::smart_art::selected_smart_art(s)) return false;
    std::size_t diagrams = 0;
    for (const auto& [pos, object] : engine::cmd::objects::selected_all(s)) {
        const auto* g = object.as<doc::para::obj::Graphic>();
        if (g && g->graphic->smartArt && ++diagrams > 1) return false;
    }
    return diagrams == 1;
}

void text_pane(panes::PaneContext& ctx, const theme::Tokens& t) {
    const auto art = engine::cmd::smart_art::selected_smart_art(ctx.session);
    if (!art) return;
    panes::Memory& mem = panes::memory(ctx);
    const Items& items = (*art)->items;  // kept alive by `art` while commands replace the drawing
    const std::size_t n = items.size();

    ImGui::PushTextWrapPos(0.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()));
    ImGui::TextUnformatted(i18n::t("One line per item. Enter adds an item.").c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    const Json hint = panes::item_rect();
    widgets::space(4);

    // Something else changed the document while an item was being typed into (an undo, a
    // script): the field lets go, so that it shows the item as it now is instead of writing its
    // own text back over it, and the next edit starts a new undo step.
    if (mem.smart_art_typing != 0 && ImGui::GetActiveID() == mem.smart_art_typing &&
        mem.smart_art_generation != ctx.session.edit_generation) {
        ImGui::ClearActiveID();
        ctx.smart_art_edited.reset();
    }

    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The row that takes the keyboard in this frame, asked for by the Enter that added it: taken
    // from the interface memory at the start of the frame.
    const ImGuiID focus_id = memory::id("smart_art_focus");
    const std::optional<std::size_t> pending = memory::take<std::size_t>(focus_id);

    bool edited = false;
    ImGuiID typing = 0;
    Json rows = Json::array();
    // The list grows with its items up to the height left less 40 points, never below 60, and
    // scrolls beyond that. Its content height is the one measured in the last frame.
    const float max_height = std::max(ImGui::GetContentRegionAvail().y - 40.0f, 60.0f);
    const ImGuiID content_id = ImGui::GetID("smart_art_items_height");
    // A height of 0 would make the toolkit fill the pane, so an empty list keeps a point.
    const float height = std::clamp(storage->GetFloat(content_id, max_height), 1.0f, max_height);
    if (ImGui::BeginChild("smart_art_items", ImVec2(0, height), false)) {
        for (std::size_t i = 0; i < n; ++i) item_row(ctx, t, items, i, pending == i, edited, typing, focus_id, rows);
        storage->SetFloat(content_id, ImGui::GetCursorPosY() - (n > 0 ? ImGui::GetStyle().ItemSpacing.y : 0.0f));
    }
    ImGui::EndChild();
    const Json list = panes::item_rect();

    ImGui::Separator();
    const std::optional<std::size_t> selected = ctx.smart_art_selected;
    const bool valid = selected && *selected < n;
    Json buttons = Json::object();
    auto button = [&](const char* label, bool enabled) {
        ImGui::BeginDisabled(!enabled);
        const bool clicked = widgets::button(i18n::t(label).c_str());
        ImGui::EndDisabled();
        buttons[label] = {{"rect", panes::item_rect()}, {"enabled", enabled}};
        return clicked;
    };
    if (button("Add", n < kMaxItems)) {
        ctx.smart_art_edited.reset();
        (void)ctx.run("smartArt.addShape", target_args(selected, n, "after"));
    }
    ImGui::SameLine();
    if (button("Promote", true)) {
        ctx.smart_art_edited.reset();
        (void)ctx.run("smartArt.promote", target_args(selected, n, "index"));
    }
    ImGui::SameLine();
    if (button("Demote", true)) {
        ctx.smart_art_edited.reset();
        (void)ctx.run("smartArt.demote", target_args(selected, n, "index"));
    }
    ImGui::SameLine();
    if (button("Remove", valid && n > 1)) {
        ctx.smart_art_edited.reset();
        if (ctx.run("smartArt.items", items_without(items, *selected)))
            ctx.smart_art_selected = selected_after_removal(*selected);
    }

    // A frame without an edit while nothing holds the keyboard ends the undo step.
    if (!edited && !ImGui::IsAnyItemActive()) ctx.smart_art_edited.reset();
    mem.smart_art_typing = typing;
    mem.smart_art_generation = ctx.session.edit_generation;
    mem.drawn["smart_art_pane"] = Json{{"rows", std::move(rows)},
                                       {"hint", hint},
                                       {"list", list},
                                       {"buttons", std::move(buttons)},
                                       {"selected", index_json(ctx.smart_art_selected)},
                                       {"edited", index_json(ctx.smart_art_edited)}};
}

}  // namespace quirewell::interface::dialogs_smart_art
