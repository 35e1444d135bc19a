#include "interface/dialogs/organizer.hpp"

#include <algorithm>

#include <imgui.h>

#include "base/white_space.hpp"
#include "engine/cmd/templates/styles.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_templates {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The glyph shown before a style of this type: table, character, numbering, else paragraph.
std::string_view organizer_glyph(std::string_view type);
// Whether a listed style of the document counts as built-in: unless its "builtIn" says false.
bool organizer_built_in(const Json& style);
// The heading over the other file's list: the path's last component, or "—" when there is none.
std::string organizer_file_heading(std::string_view path);
}  // namespace detail
using detail::organizer_built_in;
using detail::organizer_file_heading;
using detail::organizer_glyph;

using dialogs::Dialog;
using dialogs::escape_pressed;
using dialogs::mark_item;
using dialogs::message_line;
using dialogs::RightToLeft;

namespace {

constexpr float kOrganizerListWidth = 220, kOrganizerListHeight = 240, kOrganizerButtonWidth = 96;

std::string organizer_text(const Json& o, const char* name) {
    if (!o.is_object()) return {};
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A button at least `min_width` wide, drawn dimmed and inert while not enabled.
bool organizer_button(const std::string& label, bool enabled, std::string_view key, float min_width = 0) {
    ImGui::BeginDisabled(!enabled);
    const float w = std::max(min_width, ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    const bool clicked = widgets::button(label.c_str(), ImVec2(w, 0));
    ImGui::EndDisabled();
    mark_item(key, enabled);
    return clicked && enabled;
}

// The framed list of one side: a row per (key, label), the row of `chosen` selected; the key
// of the row clicked in this frame. Rows in view are reported as "<id>.<key>".
std::optional<std::string> organizer_list(const char* id, const std::vector<std::pair<std::string, std::string>>& rows,
                                          std::string_view chosen) {
    std::optional<std::string> clicked;
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 4);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
    if (ImGui::BeginChild(id, ImVec2(kOrganizerListWidth, kOrganizerListHeight), true)) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(rows[i].second.c_str(), rows[i].first == chosen)) clicked = rows[i].first;
            if (ImGui::IsItemVisible()) mark_item(std::string(id) + "." + rows[i].first);
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    return clicked;
}

std::string organizer_row(std::string_view type, std::string_view name) {
    return std::string(organizer_glyph(type)) + "  " + std::string(name);
}

}  // namespace

std::string_view detail::organizer_glyph(std::string_view type) {
    if (type == "table") return "\u229E";
    if (type == "character") return "a";
    if (type == "numbering") return "\u2261";
    return "\u00B6";
}

bool detail::organizer_built_in(const Json& style) {
    if (!style.is_object()) return true;
    const auto it = style.find("builtIn");
    return it == style.end() || !it->is_boolean() || it->get<bool>();
}

std::string detail::organizer_file_heading(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto cut = path.rfind('/');
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return name.empty() ? std::string("\u2014") : std::string(name);
}

OrganizerForm OrganizerForm::read(DialogContext& ctx, std::optional<TemplatesForm> back) {
    ctx.picked_template.reset();  // a file picked before belongs to no request of this dialog
    OrganizerForm f;
    if (back)
        f.file = std::string(base::trim_white_space(back->path));
    else if (const auto& attached = ctx.session.doc.settings.attachedTemplate)
        f.file = *attached;
    if (back) f.back.emplace(std::move(*back));
    if (!f.file.empty()) load(f, ctx, f.file);
    return f;
}

void OrganizerForm::load(OrganizerForm& form, DialogContext& ctx, const std::string& path) {
    auto r = ctx.session.run("styles.organizer", Json{{"path", path}});
    if (!r) {
        form.message = r.error().message();
        return;
    }
    std::vector<std::pair<std::string, std::string>> other;
    if (r->is_object())
        if (const auto file = r->find("file"); file != r->end() && file->is_object())
            if (const auto styles = file->find("styles"); styles != file->end() && styles->is_array())
                for (const Json& s : *styles) other.emplace_back(organizer_text(s, "name"), organizer_text(s, "type"));
    form.other = std::move(other);
    form.file = path;
    form.right.clear();
    form.message.clear();
}

static Json organizer_json(const OrganizerForm& f) {
    Json other = Json::array();
    for (const auto& [name, type] : f.other) other.push_back(Json::array({name, type}));
    return Json{{"file", f.file},
                {"other", std::move(other)},
                {"left", f.left},
                {"right", f.right},
                {"rename", f.rename ? Json(*f.rename) : Json(nullptr)},
                {"message", f.message},
                {"back", f.back ? dialogs::json(**f.back) : Json(nullptr)}};
}

bool organizer(DialogContext& ctx, OrganizerForm& f) {
    if (ctx.picked_template) {
        const std::string picked = *std::exchange(ctx.picked_template, std::nullopt);
        OrganizerForm::load(f, ctx, picked);
    }
    // The document's styles, read afresh: a chosen style that went away is no longer chosen.
    const Json mine = engine::cmd::templates::style_list(ctx.session.doc);
    std::vector<std::pair<std::string, std::string>> mine_rows;
    bool found = false, built_in = true;
    std::string left_name;
    for (const Json& s : mine) {
        const std::string id = organizer_text(s, "id");
        mine_rows.emplace_back(id, organizer_row(organizer_text(s, "type"), organizer_text(s, "name")));
        if (id == f.left && !found) {
            found = true;
            built_in = organizer_built_in(s);
            left_name = organizer_text(s, "name");
        }
    }
    if (!found) f.left.clear();
    const bool can_change = found && !built_in;

    ImGui::BeginGroup();
    dialog_fields::section_heading("Document");
    if (auto id = organizer_list("organizer_mine", mine_rows, f.left)) {
        f.left = *id;
        f.rename.reset();
    }
    ImGui::EndGroup();
    ImGui::SameLine();

    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, 60));
    const bool copy = organizer_button("\u25C0 " + i18n::t("Copy"), !f.right.empty(), "copy", kOrganizerButtonWidth);
    const bool remove = organizer_button(i18n::t("Delete"), can_change, "delete", kOrganizerButtonWidth);
    const bool rename = organizer_button(i18n::t("Rename\u2026"), can_change, "rename", kOrganizerButtonWidth);
    ImGui::EndGroup();
    ImGui::SameLine();

    ImGui::BeginGroup();
    // A file's name as it is, never looked up in the catalogue (a file named "Templates").
    widgets::space(4);
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(organizer_file_heading(f.file).c_str());
    fonts::pop();
    mark_item("other_file");
    // The heading names the file alone; its whole path shows while the pointer rests on it.
    if (!f.file.empty() && ImGui::IsItemHovered()) widgets::tooltip("%s", f.file.c_str());
    std::vector<std::pair<std::string, std::string>> other_rows;
    for (const auto& [name, type] : f.other) other_rows.emplace_back(name, organizer_row(type, name));
    if (auto name = organizer_list("organizer_other", other_rows, f.right)) f.right = *name;
    // Enabled as the Templates dialog's "Attach…" is: when the program can show its own file dialog.
    const bool browse = organizer_button(i18n::t("Browse\u2026"), can_pick_template(ctx), "browse");
    ImGui::EndGroup();

    auto outcome = [&](const std::expected<Json, UiError>& r) { f.message = r ? std::string() : r.error().message(); };
    if (copy) outcome(ctx.run("styles.copyFrom", Json{{"path", f.file}, {"styles", Json::array({f.right})}}));
    if (remove) {
        outcome(ctx.run("styles.delete", Json{{"style", f.left}}));
        f.left.clear();
    }
    if (rename) {
        if (found)
            f.rename = left_name;
        else
            f.rename.reset();
    }
    if (browse) pick(ctx);

    if (f.rename) {
        widgets::space(6);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Name:").c_str());
        ImGui::SameLine();
        ImGui::SetNextItemWidth(220);
        const bool entered = widgets::line_field("##organizer_rename", *f.rename, ImGuiInputTextFlags_EnterReturnsTrue);
        mark_item("rename_field");
        ImGui::SameLine();
        const bool ok = organizer_button(i18n::t("OK"), true, "rename_ok");
        if (ok || entered) {
            const std::string name = *std::exchange(f.rename, std::nullopt);
            outcome(ctx.run("styles.rename", Json{{"style", f.left}, {"name", name}}));
        }
    }
    message_line(f.message);

    if (f.rename && escape_pressed()) {
        f.rename.reset();  // Escape ends the rename only; the dialog stays
        return false;
    }
    widgets::space(8);
    bool close = false;
    {
        RightToLeft row;
        close = row.primary(i18n::t("Close"));
        mark_item("close");
    }
    if (!close && !escape_pressed()) return false;
    if (f.back) ctx.dialog = Dialog(std::move(**f.back));
    return true;
}

}  // namespace quirewell::interface::dialogs_templates

namespace quirewell::interface::dialogs {

Json json(const dialogs_templates::OrganizerForm& f) { return dialogs_templates::organizer_json(f); }

bool draw(DialogContext& ctx, dialogs_templates::OrganizerForm& f) { return dialogs_templates::organizer(ctx, f); }

std::optional<Dialog> open_organizer(DialogContext& ctx, const OpenContext&) {
    return Dialog(dialogs_templates::OrganizerForm::read(ctx, std::nullopt));
}

}  // namespace quirewell::interface::dialogs
