#include "interface/panes/alt_text_pane.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/alt_text.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/session.hpp"
#include "interface/canvas/context.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::a11y_pane {

namespace detail {
// What a draft box does with one frame's events: the box shows the draft while there is one,
// else the current text.
struct DraftEvents {
    bool changed = false;    // the text changed in this frame (then `text` holds it)
    bool let_go = false;     // the box lost the keyboard in this frame
    bool has_focus = false;  // the box holds the keyboard
    std::string text;
};

// Keeps or drops the draft for one frame and gives the text to commit, if any: the draft is kept
// while typing, dropped when the box lets go (committing it when it differs from `current`)
// and dropped when the box neither has nor just lost the keyboard.
std::optional<std::string> settle_draft(std::optional<std::string>& draft, const DraftEvents& e,
                                        const std::string& current);
// The id in the toolkit's memory of the draft of the box (key, path).
std::uint32_t draft_id(std::string_view key, const doc::Path& path);
}  // namespace detail
using detail::draft_id;
using detail::DraftEvents;
using detail::settle_draft;

using engine::Json;

namespace {

namespace obj = doc::para::obj;

std::string path_text(const doc::Path& path) {
    std::string out;
    for (const auto i : path.ix) out += "/" + std::to_string(i);
    return out;
}

// A position written out, so that the description's draft belongs to one object.
std::string where_of(const doc::Pos& pos) {
    std::string out = pos.story.is_body() ? "body" : "part" + std::to_string(pos.story.id);
    return out + path_text(pos.path) + "@" + std::to_string(pos.off);
}

// The description and the decorative flag of the kinds that carry alternative text.
std::pair<std::string, bool> description_of(const doc::para::InlineObject& o) {
    const doc::para::Float* f = o.float_();
    if (!f) return {std::string(), false};
    if (const auto* p = o.as<obj::Image>()) return {p->alt, f->alt.decorative};
    if (const auto* g = o.as<obj::Graphic>()) return {g->alt, f->alt.decorative};
    return {f->alt.text, f->alt.decorative};
}

void dimmed(const char* text) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextDisabled("%s", i18n::t(text).c_str());
    ImGui::PopTextWrapPos();
}

}  // namespace

std::optional<std::string> detail::settle_draft(std::optional<std::string>& draft, const DraftEvents& e,
                                                const std::string& current) {
    if (e.changed) draft = e.text;
    if (e.let_go) {
        const std::string text = draft.value_or(e.text);
        draft.reset();
        if (text != current) return text;
        return std::nullopt;
    }
    if (!e.has_focus) draft.reset();
    return std::nullopt;
}

std::uint32_t detail::draft_id(std::string_view key, const doc::Path& path) {
    return interface::memory::id(key, path_text(path));
}

namespace {

// A text box over `current` whose draft is kept in the toolkit's memory under `id`, reported to
// scripts as `key`; gives the text to commit. The object form greys it for a decorative object.
std::optional<std::string> draft_text_box(panes::PaneContext& ctx, const char* key, ImGuiID id,
                                          const std::string& current, bool multi_line, bool enabled) {
    panes::Memory& mem = panes::memory(ctx);
    std::optional<std::string> draft = interface::memory::get<std::string>(id);
    DraftEvents e;
    e.text = draft.value_or(current);
    ImGui::PushID(static_cast<int>(id));
    ImGui::BeginDisabled(!enabled);
    const float width = ImGui::GetContentRegionAvail().x;
    if (multi_line)
        e.changed = widgets::text_area("##box", e.text, width,
                                       ImGui::GetTextLineHeight() * 5 + ImGui::GetStyle().FramePadding.y * 2);
    else {
        ImGui::SetNextItemWidth(width);
        e.changed = widgets::line_field("##box", e.text);
    }
    ImGui::EndDisabled();
    e.let_go = ImGui::IsItemDeactivated();
    e.has_focus = ImGui::IsItemActive();
    mem.drawn["alt_text_pane"]["boxes"][key] = {
        {"rect", panes::item_rect()}, {"current", current}, {"enabled", enabled}};
    ImGui::PopID();
    auto committed = settle_draft(draft, e, current);
    if (draft)
        interface::memory::set(id, *draft);
    else
        interface::memory::remove<std::string>(id);
    return committed;
}

}  // namespace

std::optional<std::string> draft_box(panes::PaneContext& ctx, const char* key, const doc::Path& path,
                                     const std::string& current, bool multi_line) {
    return draft_text_box(ctx, key, draft_id(key, path), current, multi_line, true);
}

void alt_text(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Alt Text", "view.altTextPane")) return;
    panes::Memory& mem = panes::memory(ctx);
    mem.drawn["alt_text_pane"] = Json{{"form", nullptr}, {"boxes", Json::object()}};
    const engine::Session& s = ctx.session;
    const auto selected = engine::cmd::objects::selected_all(s, 1);
    if (!selected.empty()) {
        mem.drawn["alt_text_pane"]["form"] = "object";
        const auto& [pos, object] = selected[0];
        const auto [description, decorative] = description_of(object);
        dimmed("Describe what this object shows, for people who can't see it.");
        widgets::space(4);
        if (auto text = draft_text_box(ctx, "alt_obj", interface::memory::id("alt_obj", where_of(pos)), description,
                                       true, !decorative)) {
            // Only while the same object is still the first one selected.
            const auto now = engine::cmd::objects::selected_all(ctx.session, 1);
            if (!now.empty() && now[0].first == pos) (void)ctx.run("object.altText", Json{{"text", *text}});
        }
        widgets::space(6);
        bool flag = decorative;
        if (widgets::check(i18n::t("Mark as decorative").c_str(), &flag))
            (void)ctx.run("object.altText", Json{{"decorative", flag}});
        mem.drawn["alt_text_pane"]["decorative"] = panes::item_rect();
        dimmed("Decorative objects only add visual interest: screen readers skip them.");
        return;
    }
    if (const auto table_path = engine::cmd::table::focus_table(s)) {
        const doc::table::Table* table = s.doc.table(s.selection.focus.story, *table_path);
        mem.drawn["alt_text_pane"]["form"] = "table";
        const std::string title = table->props->caption.value_or(std::string());
        const std::string description = table->props->description.value_or(std::string());
        dimmed("Describe what this table shows, for people who can't see it.");
        widgets::space(4);
        ImGui::TextUnformatted(i18n::t("Title:").c_str());
        if (auto text = draft_box(ctx, "alt_table_title", *table_path, title, false))
            (void)ctx.run("table.altText", Json{{"title", *text}});
        widgets::space(4);
        ImGui::TextUnformatted(i18n::t("Description:").c_str());
        if (auto text = draft_box(ctx, "alt_table_text", *table_path, description, true))
            (void)ctx.run("table.altText", Json{{"text", *text}});
        return;
    }
    dimmed("Select a picture, shape, chart or table to describe it.");
}

}  // namespace quirewell::interface::a11y_pane
