#include "interface/panes/panes.hpp"

#include <algorithm>
#include <functional>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/cmd/review/accessibility.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/restrict_pane_internal.hpp"
#include "interface/panes/accessibility_list_internal.hpp"
#include "interface/panes/alt_text_pane.hpp"
#include "interface/panes/clipboard_pane.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/nav_pane.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/panes/smart_art_pane.hpp"
#include "interface/panes/smart_art_pane_internal.hpp"
#include "interface/panes/style_panes.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

using engine::Json;

namespace {

ImU32 col(theme::Rgba c) { return c.packed(); }

enum class Side { left, right };

struct PaneRow {
    const char* id;
    Side side;
    float width;
    std::function<bool(const panes::PaneContext&)> shown;
    std::function<void(panes::PaneContext&, const theme::Tokens&)> body;
};

void smart_art_body(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (panes::body_start(ctx, t, "Text Pane", "smartArt.textPane")) dialogs_smart_art::text_pane(ctx, t);
}

// Closing the Restrict Editing pane only hides it: its switches stay for the next opening.
void restrict_body(panes::PaneContext& ctx, const theme::Tokens& t) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const bool close = panes::header("Restrict Editing");
    widgets::space(4);
    // The close button, for scripts: the square at the header's right end.
    panes::memory(ctx).drawn["restrict_pane"] = {
        {"items", {{"close", {{"rect", Json::array({top.x + width - 22, top.y, 22, 22})}}}}}};
    dialogs::DialogContext& dialog_ctx = ctx.widgets.dialog_services.dialog_context();
    if (close)
        dialogs_review::state(dialog_ctx).visible = false;
    else
        dialogs_review::restrict_pane(dialog_ctx, t);
}

// The panes that exist, in placement order: a pane shown earlier on a side lies further out.
const std::vector<PaneRow>& pane_rows() {
    static const std::vector<PaneRow> rows = {
        {"smart_art_pane", Side::left, 250.0f,
         [](const panes::PaneContext& ctx) {
             return ctx.session.view.smartArtPane && dialogs_smart_art::has_one_diagram(ctx.session);
         },
         smart_art_body},
        {"nav_pane", Side::left, 260.0f, [](const panes::PaneContext& ctx) { return ctx.session.view.navPane; },
         nav_pane::body},
        {"clipboard_pane", Side::left, 250.0f,
         [](const panes::PaneContext& ctx) { return ctx.session.view.clipboardPane; }, clipboard_pane::body},
        {"styles_pane", Side::right, 250.0f, [](const panes::PaneContext& ctx) { return ctx.session.view.stylesPane; },
         styles_pane::body},
        {"style_inspector", Side::right, 240.0f,
         [](const panes::PaneContext& ctx) { return ctx.session.view.styleInspector; }, styles_pane::inspector},
        {"accessibility_pane", Side::right, 280.0f,
         [](const panes::PaneContext& ctx) { return ctx.session.view.accessibilityPane; }, a11y_pane::accessibility},
        {"alt_text_pane", Side::right, 260.0f,
         [](const panes::PaneContext& ctx) { return ctx.session.view.altTextPane; }, a11y_pane::alt_text},
        {"restrict_pane", Side::right, 270.0f,
         [](const panes::PaneContext& ctx) {
             return dialogs_review::shown(ctx.widgets.dialog_services.dialog_context());
         },
         restrict_body},
        {"comments_pane", Side::right, 290.0f,
         [](const panes::PaneContext& ctx) { return ctx.session.view.commentsPane; }, comments_pane::body},
    };
    return rows;
}

void column(panes::PaneContext& ctx, const theme::Tokens& t, const PaneRow& row, ScreenRect rect) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h), col(t.faint));
    ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 10));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    // Screen readers see the column as a panel holding its controls, named by its header.
    const bool noting = a11y::noting();
    if (noting) a11y::begin_group(ImGui::GetID(row.id), a11y::Control{.role = a11y::Role::panel, .rect = rect});
    if (ImGui::BeginChild(row.id, ImVec2(rect.w, rect.h), false, ImGuiWindowFlags_AlwaysUseWindowPadding))
        row.body(ctx, t);
    ImGui::EndChild();
    if (noting) a11y::end_group();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    dl->AddRect(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h), col(t.border));
    const float edge = row.side == Side::left ? rect.x + rect.w - 0.5f : rect.x + 0.5f;
    dl->AddLine(ImVec2(edge, rect.y), ImVec2(edge, rect.y + rect.h), col(t.border));
}

// The drag strip on a column's inner edge; gives the width after this frame's drag.
float resize_strip(const PaneRow& row, ScreenRect rect, float width) {
    const float x = row.side == Side::left ? rect.x + rect.w - 3 : rect.x - 3;
    ImGui::SetCursorScreenPos(ImVec2(x, rect.y));
    ImGui::PushID(row.id);
    // The strip lies half over the column itself, whose child window would otherwise take the
    // pointer from the strip's inner half.
    ImGui::InvisibleButton("##resize", ImVec2(6, std::max(1.0f, rect.h)),
                           ImGuiButtonFlags_MouseButtonLeft | int(ImGuiButtonFlags_FlattenChildren));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActive()) {
        const float dx = ImGui::GetIO().MouseDelta.x;
        width += row.side == Side::left ? dx : -dx;
    }
    ImGui::PopID();
    return std::max(panes::kMinWidth, width);
}

}  // namespace

namespace panes {

Memory& memory(panes::PaneContext& ctx) { return memory(ctx.pane_memory); }

Memory& memory(std::unique_ptr<Memory>& held) {
    if (!held) held = std::make_unique<Memory>();
    return *held;
}

ScreenRect show(panes::PaneContext& ctx, const theme::Tokens& t, ScreenRect area) {
    Memory& mem = memory(ctx);
    mem.placed.clear();
    if (ctx.session.view.focusMode) return area;  // the pages alone
    for (const PaneRow& row : pane_rows()) {
        if (!row.shown(ctx)) continue;
        // The column's width, kept in the toolkit's memory under the pane's id: read and written
        // by value, as drawing the column may add keys, which reallocates the storage.
        ImGuiStorage* storage = ImGui::GetStateStorage();
        const ImGuiID key = ImGui::GetID(row.id);
        const float width = storage->GetFloat(key, row.width);
        // At most the space left: a column wider than the window would leave the canvas a
        // negative width.
        const float w = std::min(width, std::max(0.0f, area.w));
        if (w <= 0) break;
        ScreenRect rect{row.side == Side::left ? area.x : area.x + area.w - w, area.y, w, area.h};
        column(ctx, t, row, rect);
        storage->SetFloat(key, resize_strip(row, rect, width));
        if (row.side == Side::left) area.x += w;
        area.w -= w;
        mem.placed.push_back({row.id, rect});
    }
    return area;
}

bool header(const char* title) {
    const float size = 22.0f;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float right = start.x + ImGui::GetContentRegionAvail().x;
    fonts::push(fonts::Family::semibold, 15.0f);
    const float text_h = ImGui::GetTextLineHeight();
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + std::max(0.0f, (size - text_h) * 0.5f)));
    const std::string shown = i18n::t(title);
    ImGui::TextUnformatted(shown.c_str());
    a11y::name_group(shown);
    fonts::pop();
    const ImVec2 at(right - size, start.y);
    ImGui::SetCursorScreenPos(at);
    const bool clicked = widgets::icon_button("close", i18n::t("Close")).clicked;
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + size));
    ImGui::Dummy(ImVec2(0, 0));
    return clicked;
}

bool body_start(panes::PaneContext& ctx, const theme::Tokens& /*t*/, const char* title, const char* close_command) {
    const bool close = header(title);
    widgets::space(4);
    if (close) (void)ctx.run(close_command, Json{{"value", false}});
    return !close;
}

Json framed_box(const theme::Tokens& t, float rounding, const std::function<void()>& content) {
    // The frame is drawn behind the content once its height is known.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = std::max(40.0f, ImGui::GetContentRegionAvail().x);
    ImGui::SetCursorScreenPos(ImVec2(top.x + 8, top.y + 8));
    ImGui::BeginGroup();
    ImGui::PushItemWidth(width - 16);
    ImGui::PushTextWrapPos(local_x(top.x + width - 8));
    ImGui::Dummy(ImVec2(width - 16, 0));
    content();
    ImGui::PopTextWrapPos();
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + 8;
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(top, ImVec2(top.x + width, bottom), col(t.field), rounding);
    dl->AddRect(top, ImVec2(top.x + width, bottom), col(t.border), rounding);
    dl->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
    ImGui::Dummy(ImVec2(width, 0));
    return Json::array({top.x, top.y, width, bottom - top.y});
}

float local_x(float screen_x) { return screen_x - ImGui::GetWindowPos().x + ImGui::GetScrollX(); }

void same_line_if_fits(float width) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetItemRectMax().x + spacing + width <= right) ImGui::SameLine();
}

Json item_rect() {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    return Json::array({engine::f32_value(min.x), engine::f32_value(min.y), engine::f32_value(max.x - min.x),
                        engine::f32_value(max.y - min.y)});
}

Json placed_json(const panes::PaneContext& ctx) {
    Json out = Json::array();
    if (!ctx.pane_memory) return out;
    for (const Placed& p : ctx.pane_memory->placed) {
        Json entry{{"id", p.id},
                   {"rect", Json::array({engine::f32_value(p.rect.x), engine::f32_value(p.rect.y),
                                         engine::f32_value(p.rect.w), engine::f32_value(p.rect.h)})}};
        if (const auto d = ctx.pane_memory->drawn.find(p.id); d != ctx.pane_memory->drawn.end() && d->is_object())
            entry.update(*d);
        out.push_back(std::move(entry));
    }
    out.push_back({{"id", "checks"}, {"count", ctx.pane_memory->checks}});
    return out;
}

}  // namespace panes

namespace a11y_pane {

namespace {
// The checker's findings and the (document, edit) counters they were made for, kept in the
// toolkit's memory.
struct Findings {
    std::pair<uint64_t, uint64_t> made_for;
    Json issues;
};
ImGuiID findings_key() { return interface::memory::id("a11y_issues"); }
}  // namespace

Json issues(panes::PaneContext& ctx) {
    const std::pair<uint64_t, uint64_t> now{ctx.session.document_generation, ctx.session.edit_generation};
    std::optional<Findings> kept = interface::memory::get<Findings>(findings_key());
    if (!kept || kept->made_for != now) {
        kept = Findings{now, Json(engine::cmd::accessibility::check(ctx.session.doc))};
        interface::memory::set(findings_key(), *kept);
        ++panes::memory(ctx).checks;
    }
    return std::move(kept->issues);
}

namespace {

// The choice a click in the list made: the finding (a copy) and, for its remedy's button, the
// remedy (a copy of its "action"). A later click in the same frame replaces an earlier one.
struct Choice {
    std::optional<Json> finding, remedy;
};

// One finding: its text as a button of the toolkit's own look, the advice dimmed and the remedy's
// button.
void issue_row(const Json& finding, Choice& choice) {
    const auto issue = finding.find("issue");
    const std::string text = issue != finding.end() && issue->is_string() ? issue->get<std::string>() : std::string();
    fonts::push(fonts::Family::proportional, 12.5f);
    if (widgets::button((text + "##issue").c_str())) choice = {finding, std::nullopt};
    a11y::note_item({.role = a11y::Role::button, .name = text});
    fonts::pop();
    const auto fix = finding.find("fix");
    if (fix != finding.end() && fix->is_string()) {
        // The advice wraps at the pane's width: on one line a long advice would run past the
        // pane's edge and be cut off unread.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextUnformatted(fix->get_ref<const std::string&>().c_str());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
    }
    const auto action = finding.find("action");
    if (action != finding.end() && action->is_object() && action->contains("label") && (*action)["label"].is_string()) {
        if (widgets::small_button(i18n::t((*action)["label"].get<std::string>()).c_str())) choice = {finding, *action};
    }
    widgets::space(4);
}

}  // namespace

void accessibility(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Accessibility", "view.accessibilityPane")) return;
    const Json findings = issues(ctx);  // a copy: the commands below may refresh the cache
    if (findings.empty()) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextDisabled("%s", i18n::t("No accessibility issues found.").c_str());
        ImGui::PopTextWrapPos();
        return;
    }
    Choice choice;
    if (ImGui::BeginChild("a11y_issues", ImVec2(0, 0), false))
        accessibility_list::show(findings, [&](const Json& f) { issue_row(f, choice); });
    ImGui::EndChild();
    if (!choice.finding) return;
    const Json& finding = *choice.finding;
    const auto select = finding.find("select");
    const auto pos = finding.find("pos");
    if (select != finding.end() && select->is_object())
        (void)ctx.run("select.range", *select);
    else if (pos != finding.end() && pos->is_object())
        (void)ctx.run("caret.set", Json{{"pos", *pos}});
    ctx.refocus_canvas = true;
    if (!choice.remedy) return;
    const Json& action = *choice.remedy;
    const auto command = action.find("command");
    if (command == action.end() || !command->is_string()) return;
    const auto params = action.find("params");
    (void)ctx.run(command->get<std::string>(), params != action.end() ? *params : Json::object());
}

}  // namespace a11y_pane
}  // namespace quirewell::interface
