// Create New Style, Modify Style and Manage Styles. None of them changes the document itself: OK
// and the list's buttons run the style commands, and the list is read from the document every
// frame, so a deleted, renamed or hidden style shows at once.
#include "interface/dialogs/styles.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/font_boxes.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// What OK sends: `styles.create` {"name", "basedOn"}, both always; `styles.modify` {"style",
// "name", "chr", "para"} with every member every time, the colour only when the text reads as
// one (otherwise the style keeps its colour).
Json create_args(const NewStyleForm& f);
Json modify_args(const ModifyStyleForm& f);
// The id of the style `styles.create` made: its result's text member "id", else none.
std::optional<std::string> created_style_id(const Json& result);
// One entry of the Manage Styles list: the mark before its name ("⊞" table, "¶a" linked, "a"
// character, "¶" otherwise), and the line describing the selected style ("Paragraph style,
// 10.3 pt, Bold, Color: #FF0000").
std::string_view type_mark(const Json& entry);
std::string describe_style(const Json& entry);
}  // namespace detail
using detail::create_args;
using detail::created_style_id;
using detail::describe_style;
using detail::modify_args;
using detail::type_mark;

namespace {

using doc::styles::StyleKind;

// The list's content width and greatest height, and the field widths of the two forms (points).
constexpr float kManageListWidth = 380;
constexpr float kManageListHeight = 200;
constexpr float kStyleFieldWidth = 220;
constexpr float kStyleNumberWidth = 90;

std::string entry_text(const Json& j, std::string_view key) {
    if (!j.is_object()) return {};
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool entry_flag(const Json& j, std::string_view key, bool absent) {
    if (!j.is_object()) return absent;
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : absent;
}

// One decimal, halves away from zero, in the shortest form: 11 "11", 10.25 "10.3".
std::string one_decimal_text(double x) {
    if (!std::isfinite(x)) return "0";
    const double rounded = std::round(x * 10) / 10;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0 : rounded);
    return std::string(buf, r.ptr);
}

ImGuiID manage_shown_key() { return memory::id("manage_styles_shown"); }

// A one-line text field of the form.
void style_text_row(const char* english, const char* id, std::string& text) {
    grid_label(english);
    ImGui::SetNextItemWidth(kStyleFieldWidth);
    widgets::line_field(id, text);
    mark_item(id + 2);
}

// A number field clamped to its range; a value that is not finite keeps the one before.
void style_number(const char* id, float& value, float speed, float low, float high, float width) {
    const float before = value;
    ImGui::SetNextItemWidth(width);
    ImGui::DragFloat(id, &value, speed, low, high, "%g", ImGuiSliderFlags_AlwaysClamp);
    if (!std::isfinite(value)) value = before;
    value = std::clamp(value, low, high);
    mark_item(id + 2);
}

// The weak (dimmed) text colour.
void style_note(const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
}

// The table style mark at the start of a list row: a square with a plus inside.
void squared_plus(ImVec2 at, ImU32 colour) {
    const float size = std::floor(ImGui::GetFontSize() * 0.7f);
    const float x = std::floor(at.x) + 1.5f, y = std::floor(at.y + (ImGui::GetTextLineHeight() - size) * 0.5f) + 0.5f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRect(ImVec2(x, y), ImVec2(x + size, y + size), colour, 0, 0, 1.0f);
    const float mid = std::floor(size / 2);
    dl->AddLine(ImVec2(x + mid, y + 2), ImVec2(x + mid, y + size - 2), colour, 1.0f);
    dl->AddLine(ImVec2(x + 2, y + mid), ImVec2(x + size - 2, y + mid), colour, 1.0f);
}

// Opens Manage Styles in place of the dialog being drawn.
void reopen_manage(dialogs::DialogContext& ctx, std::string selected) {
    ctx.dialog = Dialog(ManageStylesForm{false, std::move(selected)});
}

// Opens Modify Style for a style of the list with the way back to Manage Styles; false when the
// style is gone.
bool modify_from_list(dialogs::DialogContext& ctx, const std::string& id) {
    std::optional<Dialog> d = Dialog::modify_style(ctx, id);
    if (!d) return false;
    d->get<ModifyStyleForm>()->from_manage = true;
    ctx.dialog = std::move(d);
    return true;
}

}  // namespace

void grid_label(const char* english) {
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t(english).c_str());
    ImGui::TableNextColumn();
}

Json json(const NewStyleForm& f) { return Json{{"name", f.name}, {"based_on", f.based_on}}; }

Json json(const ModifyStyleForm& f) {
    return Json{{"id", f.id},
                {"name", f.name},
                {"font", f.font},
                {"size", engine::f32_value(f.size)},
                {"bold", f.bold},
                {"italic", f.italic},
                {"color", f.color},
                {"before", engine::f32_value(f.before)},
                {"after", engine::f32_value(f.after)}};
}

Json json(const ManageStylesForm& f) { return Json{{"alphabetical", f.alphabetical}, {"selected", f.selected}}; }

Json detail::create_args(const NewStyleForm& f) { return Json{{"name", f.name}, {"basedOn", f.based_on}}; }

Json detail::modify_args(const ModifyStyleForm& f) {
    Json chr{{"font", f.font}, {"size", engine::f32_value(f.size)}, {"bold", f.bold}, {"italic", f.italic}};
    if (const auto rgb = doc::props::Rgb::parse(f.color)) chr["color"] = Json{{"Rgb", {rgb->r, rgb->g, rgb->b}}};
    return Json{{"style", f.id},
                {"name", f.name},
                {"chr", std::move(chr)},
                {"para", {{"spaceBefore", engine::f32_value(f.before)}, {"spaceAfter", engine::f32_value(f.after)}}}};
}

std::optional<std::string> detail::created_style_id(const Json& result) {
    if (!result.is_object()) return std::nullopt;
    const auto it = result.find("id");
    if (it == result.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string_view detail::type_mark(const Json& entry) {
    const std::string type = entry_text(entry, "type");
    if (type == "table") return "\u229E";
    if (type == "linked") return "\u00B6a";
    if (type == "character") return "a";
    return "\u00B6";
}

std::string detail::describe_style(const Json& entry) {
    std::vector<std::string> parts;
    const std::string type = entry_text(entry, "type");
    parts.push_back(i18n::t(type == "character" ? "Character style"
                            : type == "linked"  ? "Linked style (paragraph and character)"
                            : type == "table"   ? "Table style"
                                                : "Paragraph style"));
    // An entry that does not say counts as built in, as it does for Delete.
    if (entry_flag(entry, "builtIn", true)) parts.push_back(i18n::t("Built-in style"));
    const Json format = entry.is_object() && entry.contains("format") ? entry["format"] : Json();
    auto number = [&](const char* key) -> std::optional<std::string> {
        if (!format.is_object() || !format.contains(key) || !format[key].is_number()) return std::nullopt;
        return one_decimal_text(format[key].get<double>());
    };
    if (format.is_object() && format.contains("font") && format["font"].is_string())
        parts.push_back(i18n::fmt(i18n::t("Font: {font}"), {{"font", format["font"].get<std::string>()}}));
    if (auto size = number("size")) parts.push_back(i18n::fmt(i18n::t("{size} pt"), {{"size", *size}}));
    if (entry_flag(format, "bold", false)) parts.push_back(i18n::t("Bold"));
    if (entry_flag(format, "italic", false)) parts.push_back(i18n::t("Italic"));
    if (format.is_object() && format.contains("color") && format["color"].is_string())
        parts.push_back(i18n::fmt(i18n::t("Color: {color}"), {{"color", "#" + format["color"].get<std::string>()}}));
    if (auto pt = number("spaceBefore")) parts.push_back(i18n::fmt(i18n::t("Space before: {pt} pt"), {{"pt", *pt}}));
    if (auto pt = number("spaceAfter")) parts.push_back(i18n::fmt(i18n::t("Space after: {pt} pt"), {{"pt", *pt}}));
    if (entry.is_object() && entry.contains("basedOn") && entry["basedOn"].is_string())
        parts.push_back(i18n::fmt(i18n::t("Based on: {style}"), {{"style", entry["basedOn"].get<std::string>()}}));
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

std::optional<Dialog> Dialog::modify_style(dialogs::DialogContext& ctx, const std::string& id) {
    const doc::styles::StyleSheet& sheet = ctx.session.doc.styles;
    const doc::styles::Style* style = nullptr;
    for (const auto& s : sheet.styles)
        if (s.id == id) {
            style = &s;
            break;
        }
    if (!style) return std::nullopt;
    // A paragraph style is resolved as a paragraph's style, a character style as a run's over
    // the default paragraph style; table and numbering styles show the defaults.
    doc::props::CharProps own_chr;
    std::optional<std::string_view> para_style;
    doc::props::ParaProps own_para;
    if (style->kind == StyleKind::paragraph) {
        para_style = style->id;
        own_para.style = style->id;
    } else if (style->kind == StyleKind::character) {
        own_chr.style = style->id;
    }
    const doc::resolve::ResolvedChar chr = sheet.resolve_char_in(para_style, nullptr, own_chr);
    const doc::resolve::ResolvedPara para = sheet.resolve_para_in(own_para);
    ModifyStyleForm f;
    f.id = id;
    f.name = style->name;
    f.font = chr.font;
    f.size = chr.size;
    f.bold = chr.bold;
    f.italic = chr.italic;
    f.color = chr.color.rgb ? chr.color.rgb->hex() : "auto";
    f.before = para.spaceBefore;
    f.after = para.spaceAfter;
    return Dialog(std::move(f));
}

std::optional<Dialog> open_new_style(dialogs::DialogContext&, const OpenContext&) { return Dialog(NewStyleForm{}); }

std::optional<Dialog> open_manage_styles(dialogs::DialogContext&, const OpenContext& c) {
    return Dialog(ManageStylesForm{false, entry_text(c.state, "style")});
}

bool draw(dialogs::DialogContext& ctx, NewStyleForm& f) {
    if (begin_grid("ns")) {
        style_text_row("Name:", "##name", f.name);
        style_text_row("Style based on:", "##basedOn", f.based_on);
        end_grid();
    }
    style_note(i18n::t("The new style takes the formatting of the current paragraph."));
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (ok) {
        // A failure is told by the command entry; the dialog closes either way, and Manage
        // Styles then has no new style to select.
        const auto r = ctx.run("styles.create", create_args(f));
        const std::optional<std::string> made = r ? created_style_id(*r) : std::nullopt;
        if (f.from_manage) reopen_manage(ctx, made.value_or(""));
        return true;
    }
    if (cancel) {
        if (f.from_manage) reopen_manage(ctx, "");
        return true;
    }
    return false;
}

bool draw(dialogs::DialogContext& ctx, ModifyStyleForm& f) {
    if (begin_grid("ms")) {
        style_text_row("Name:", "##name", f.name);
        grid_label("Font:");
        a11y::label_next(i18n::t("Font:"));  // screen readers call the box beside it by it
        const widgets::RowPainter rows = previews::Previews::font_preview_fn(ctx.host);
        if (auto picked = widgets::combo_impl("ms_font", ctx.widgets.previews.font_shown(f.font), kStyleFieldWidth,
                                              widgets::font_boxes::font_names(ctx), &rows, true)) {
            if (*picked == widgets::kAddFontMarker) (void)ctx.run("font.add", Json::object());
            // A cleared or space-padded typed name would be stored as a family no font has, and the
            // style would lose its face: the name is trimmed and an empty one keeps the old family.
            else if (const auto name = base::trim_white_space(*picked); !name.empty())
                f.font = ctx.widgets.previews.font_stored(name);
        }
        mark_item("font");
        grid_label("Size:");
        style_number("##size", f.size, 0.5f, 1, 1638, kStyleNumberWidth);
        style_text_row("Color:", "##color", f.color);
        grid_label("Space before/after:");
        style_number("##before", f.before, 1, 0, 1584, kStyleNumberWidth);
        ImGui::SameLine();
        style_number("##after", f.after, 1, 0, 1584, kStyleNumberWidth);
        end_grid();
    }
    widgets::check(i18n::t("Bold").c_str(), &f.bold);
    mark_item("bold");
    ImGui::SameLine();
    widgets::check(i18n::t("Italic").c_str(), &f.italic);
    mark_item("italic");
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (!ok && !cancel) return false;
    // The command sets every member it is sent; a failure is told by the command entry, and the
    // dialog closes either way.
    if (ok) (void)ctx.run("styles.modify", modify_args(f));
    // Back where the user came from: Manage Styles with this style selected, or the dialog that
    // opened this one.
    std::optional<Box<Dialog>> back = std::move(f.back);
    if (f.from_manage) reopen_manage(ctx, f.id);
    if (back) ctx.dialog = std::move(**back);
    return true;
}

bool draw(dialogs::DialogContext& ctx, ManageStylesForm& f) {
    Json list = engine::cmd::para::manage_list(ctx.session, f.alphabetical);
    if (!list.is_array()) list = Json::array();
    const Json* selected = nullptr;
    for (const Json& e : list)
        if (entry_text(e, "id") == f.selected) selected = &e;
    if (!selected) {
        f.selected = list.empty() ? std::string() : entry_text(list[0], "id");
        if (!list.empty() && !f.selected.empty()) selected = &list[0];
    }

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Sort order:").c_str());
    ImGui::SameLine();
    const std::string recommended = i18n::t("As Recommended"), alphabetical = i18n::t("Alphabetical");
    ImGui::SetNextItemWidth(ImGui::CalcTextSize(recommended.c_str()).x + ImGui::GetFrameHeight() * 2);
    if (widgets::combo_begin("##manage_styles_sort", (f.alphabetical ? alphabetical : recommended).c_str())) {
        if (widgets::selectable(recommended.c_str(), !f.alphabetical)) f.alphabetical = false;
        mark_item("sort.recommended");
        if (widgets::selectable(alphabetical.c_str(), f.alphabetical)) f.alphabetical = true;
        mark_item("sort.alphabetical");
        widgets::combo_end();
    }
    mark_item("sort");

    // The list in a framed box: one selectable row per style, the selection scrolled into view
    // once when it arrives from outside the list (opening, returning, after a deletion).
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
    const float height = std::min(kManageListHeight, static_cast<float>(list.size()) * row + 8 + style.ItemSpacing.y);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
    std::optional<std::string> open_modify;
    if (ImGui::BeginChild("manage_styles_list", ImVec2(kManageListWidth + 8 + style.ScrollbarSize, height), true)) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& e = list[i];
            const std::string id = entry_text(e, "id");
            const std::string_view mark = type_mark(e);
            // The interface face has no squared plus: the table mark is drawn in its place.
            const bool drawn_mark = mark == "\u229E";
            const std::string label =
                (drawn_mark ? std::string("   ") : std::string(mark)) + "  " + entry_text(e, "name");
            const bool hidden = entry_flag(e, "hidden", false);
            const bool is_selected = id == f.selected;
            ImGui::PushID(static_cast<int>(i));
            if (hidden) ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const bool clicked = widgets::selectable(label.c_str(), is_selected, ImGuiSelectableFlags_AllowDoubleClick,
                                                     ImVec2(kManageListWidth, 0));
            if (drawn_mark) squared_plus(at, ImGui::GetColorU32(ImGuiCol_Text));
            if (hidden) ImGui::PopStyleColor();
            if (ImGui::IsItemVisible()) mark_item("row." + id);
            const std::optional<std::string> shown = memory::get<std::string>(manage_shown_key());
            if (is_selected && (!shown || *shown != id)) {
                ImGui::SetScrollHereY(0.5f);
                memory::set(manage_shown_key(), id);
            }
            if (clicked) {
                f.selected = id;
                memory::set(manage_shown_key(), id);
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) open_modify = id;
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    mark_item("list");
    ImGui::PopStyleVar(2);
    if (open_modify) (void)modify_from_list(ctx, *open_modify);
    // Handed over to another dialog: the next opening scrolls to its selection again.
    if (ctx.dialog) {
        memory::remove<std::string>(manage_shown_key());
        return true;
    }

    // Without a selection (an empty list) the entry is empty: a paragraph style's buttons, and
    // "New Style…" still opens Create New Style, based on nothing.
    const Json entry = selected ? *selected : Json::object();  // the list may be read again below
    const std::string type = entry_text(entry, "type");
    if (selected) {
        widgets::space(6);
        previews::style_preview(ctx, f.selected, type, 388, type == "table" ? 64 : 40);
        mark_item("preview");
        widgets::space(4);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kManageListWidth + 8);
        ImGui::TextWrapped("%s", describe_style(entry).c_str());
        ImGui::PopTextWrapPos();
        mark_item("description");
        widgets::space(6);
        if (type != "table") {
            bool gallery = entry_flag(entry, "inGallery", false);
            if (widgets::check(i18n::t("Show in the Styles gallery").c_str(), &gallery))
                (void)ctx.run("styles.setVisibility", Json{{"style", f.selected}, {"gallery", gallery}});
            mark_item("gallery");
        }
        bool hidden = entry_flag(entry, "hidden", false);
        if (widgets::check(i18n::t("Hide from style lists").c_str(), &hidden))
            (void)ctx.run("styles.setVisibility", Json{{"style", f.selected}, {"hidden", hidden}});
        mark_item("hidden");
    }
    widgets::space(4);
    {
        const bool can_modify = type != "table";
        ImGui::BeginDisabled(!can_modify);
        const bool modify = widgets::button(i18n::t("Modify\u2026").c_str());
        ImGui::EndDisabled();
        mark_item("modify", can_modify);
        ImGui::SameLine();
        const bool create = widgets::button(i18n::t("New Style\u2026").c_str());
        mark_item("newStyle");
        ImGui::SameLine();
        const bool built_in = entry_flag(entry, "builtIn", true);
        ImGui::BeginDisabled(built_in);
        const bool remove = widgets::button(i18n::t("Delete").c_str());
        ImGui::EndDisabled();
        mark_item("delete", !built_in);
        if (built_in && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            widgets::tooltip("%s", i18n::t("Built-in styles can't be deleted.").c_str());

        if (modify) (void)modify_from_list(ctx, f.selected);
        if (create) {
            NewStyleForm form;
            form.based_on = entry_text(entry, "name");
            form.from_manage = true;
            ctx.dialog = Dialog(std::move(form));
        }
        // The result is not looked at: a deleted style is gone from the next frame's list, which
        // then selects its first entry; a refused one stays selected.
        if (remove) (void)ctx.run("styles.delete", Json{{"style", f.selected}});
    }
    // Handed over or closed: the next opening scrolls to its selection again. Kept, the id of the
    // last opening would leave a reopened list on the same style scrolled away from it.
    if (ctx.dialog || close_button()) {
        memory::remove<std::string>(manage_shown_key());
        return true;
    }
    return false;
}

}  // namespace quirewell::interface::dialogs
