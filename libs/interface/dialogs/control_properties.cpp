/*
 * Lets the user view and change the properties of the content control at the caret. The path is a
 * round trip: the engine's "developer.control" answer is read defensively into a ControlForm, the
 * dialog body edits that form in place frame by frame, and OK turns it back into parameters for
 * "developer.properties". The kind read at the start decides which fields are drawn and which
 * kind-specific parameters are sent. The document is not touched until OK, so Cancel just drops
 * the form. A separate JSON view shows the form's state to scripts.
 */
#include "interface/dialogs/control_properties.hpp"

#include <imgui.h>

#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_controls {

namespace {

// A non-object, a missing name and a value of another type all give an empty string, so a partial
// description never makes the JSON library throw on the conversion.
std::string property_text(const nlohmann::json& o, const char* name) {
    if (!o.is_object()) return {};
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Only a real JSON true counts; a number such as 1 or the string "true" reads as false.
bool flag_of(const nlohmann::json& o, const char* name) {
    if (!o.is_object()) return false;
    const auto it = o.find(name);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}
// The contains tests must come before the lookups: operator[] on a const object requires the key
// to exist. An offset stored as a signed or floating number is refused.
bool is_position(const nlohmann::json& v) {
    return v.is_object() && v.contains("story") && v.contains("path") && v["path"].is_array() && v.contains("off") &&
           v["off"].is_number_unsigned();
}

// OK, the dialog's primary button: the same fill and white caption in every theme, in every
// state of the button.
bool ok_button(dialogs::RightToLeft& row, const std::string& caption) {
    // The one fill is pushed for the normal, hovered and active states, plus the text colour,
    // which makes four pushes; the pop below must keep the same count.
    constexpr ImU32 kFill = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF);
    row.place(widgets::button_width(caption));
    ImGui::PushStyleColor(ImGuiCol_Button, kFill);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kFill);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, kFill);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32_WHITE);
    const bool clicked = widgets::button(caption.c_str());
    ImGui::PopStyleColor(4);
    return clicked;
}

}  // namespace

// Builds a form from any JSON without failing: what is absent or of the wrong type becomes empty
// or false, and the position keeps its default unless "start" passes is_position.
ControlForm ControlForm::of(const nlohmann::json& d) {
    ControlForm f;
    if (d.is_object() && d.contains("start") && is_position(d["start"])) f.at = d["start"];
    f.kind = property_text(d, "type");
    f.title = property_text(d, "title");
    f.tag = property_text(d, "tag");
    f.lock_delete = flag_of(d, "lockDelete");
    f.lock_edit = flag_of(d, "lockEdit");
    f.temporary = flag_of(d, "temporary");
    f.multi_line = flag_of(d, "multiLine");
    f.placeholder = property_text(d, "placeholder");
    f.format = property_text(d, "format");
    f.checked_symbol = property_text(d, "checkedSymbol");
    f.unchecked_symbol = property_text(d, "uncheckedSymbol");
    // An element that is not an object still adds a row, with both texts empty; params() later
    // leaves such a row out.
    if (d.is_object() && d.contains("items") && d["items"].is_array())
        for (const auto& e : d["items"]) f.items.push_back({property_text(e, "display"), property_text(e, "value")});
    return f;
}

std::optional<ControlForm> ControlForm::read(dialogs::DialogContext& ctx) {
    auto described = ctx.session.run("developer.control", nlohmann::json::object());
    // A failed command and a null answer are treated alike, so the caller cannot tell an error
    // from there being no control to describe.
    if (!described || described->is_null()) return std::nullopt;
    return of(*described);
}

// The parameters for "developer.properties": the position, texts and flags shared by all kinds,
// then only what the form's kind uses. A kind without a branch below, such as "picture", sends
// just the shared part.
nlohmann::json ControlForm::params() const {
    nlohmann::json out{{"at", at},
                       {"title", title},
                       {"tag", tag},
                       {"lockDelete", lock_delete},
                       {"lockEdit", lock_edit},
                       {"temporary", temporary}};
    // A blank placeholder is left out rather than sent as an empty string, whatever the kind.
    if (!base::is_blank(placeholder)) out["placeholder"] = placeholder;
    if (kind == "date") {
        out["format"] = format;
    } else if (kind == "plainText") {
        out["multiLine"] = multi_line;
    } else if (kind == "comboBox" || kind == "dropDown") {
        // Starting from an explicit array makes a list with no usable rows go out as [] and not as
        // null.
        nlohmann::json list = nlohmann::json::array();
        // Rows with a blank display text are skipped, and an empty value falls back to the display
        // text. For example, the rows ("Red", ""), ("", "7") and ("Blue", "2") become Red with
        // value "Red" and Blue with value "2". The form's own rows stay as typed.
        for (const Entry& e : items)
            if (!base::is_blank(e.display))
                list.push_back({{"display", e.display}, {"value", e.value.empty() ? e.display : e.value}});
        out["items"] = std::move(list);
    } else if (kind == "checkBox") {
        out["checkedSymbol"] = checked_symbol;
        out["uncheckedSymbol"] = unchecked_symbol;
    }
    return out;
}

}  // namespace quirewell::interface::dialogs_controls

namespace quirewell::interface::dialogs {

// Members in declaration order; scripts read them sorted by name.
Json json(const ControlForm& f) {
    // Unlike params(), this reports each row and field as it stands, blank ones and those of other
    // kinds included.
    nlohmann::json items = nlohmann::json::array();
    for (const dialogs_controls::Entry& e : f.items) items.push_back({{"display", e.display}, {"value", e.value}});
    return {{"at", f.at},
            {"kind", f.kind},
            {"title", f.title},
            {"tag", f.tag},
            {"lock_delete", f.lock_delete},
            {"lock_edit", f.lock_edit},
            {"temporary", f.temporary},
            {"multi_line", f.multi_line},
            {"placeholder", f.placeholder},
            {"items", std::move(items)},
            {"format", f.format},
            {"checked_symbol", f.checked_symbol},
            {"unchecked_symbol", f.unchecked_symbol}};
}

// With no control to read, the reason goes to the status line and the empty result means there is
// no dialog to open.
std::optional<Dialog> open_control(dialogs::DialogContext& ctx, const OpenContext&) {
    auto form = ControlForm::read(ctx);
    if (!form) {
        ctx.status(i18n::t("Put the caret in a content control first."));
        return std::nullopt;
    }
    return Dialog(std::move(*form));
}

}  // namespace quirewell::interface::dialogs

namespace quirewell::interface::dialogs_controls {

using namespace dialogs;

namespace {

// A list or drop-down keeps at most this many entries; Add does nothing past it.
constexpr std::size_t kControlEntriesMax = 1000;

// The dialog's body is this wide, whatever it holds; the check box symbols' fields are narrow.
constexpr float kBodyWidth = 420, kSymbolFieldWidth = 40;

// One labelled row of the property grid; it must be called between begin_grid and end_grid. The id
// has to start with "##", because the mark is made by skipping its first two characters: "##title"
// is marked as "control.title".
void field_row(const char* label, const char* id, std::string& text) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t(label).c_str());
    ImGui::TableNextColumn();
    ImGui::SetNextItemWidth(280);
    widgets::line_field(id, text);
    mark_item(std::string("control.") + (id + 2));
}

// The grid of list entries: a header row, then per entry its display text, its value and
// "Remove"; a click on Remove reports its row (the last one clicked in a frame), which the body
// removes after the grid.
void entries(ControlForm& f, std::optional<std::size_t>& removed) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(3, 2));
    if (ImGui::BeginTable("cc_entries", 3, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        for (const char* heading : {"Display text", "Value"}) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(i18n::t(heading).c_str());
        }
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            // Each row uses the same widget ids, "##display" and "##value"; the pushed index keeps
            // them distinct, and without it the toolkit would confuse the rows' fields.
            ImGui::PushID(static_cast<int>(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(170);
            widgets::line_field("##display", f.items[i].display);
            mark_item("control.display." + std::to_string(i));
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(140);
            widgets::line_field("##value", f.items[i].value);
            mark_item("control.value." + std::to_string(i));
            ImGui::TableNextColumn();
            // Only the index is noted here: erasing now would shift the rows while the loop is
            // still walking them.
            if (plain_button(i18n::t("Remove"))) removed = i;
            mark_item("control.remove." + std::to_string(i));
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace

// Draws one frame of the dialog and applies its edits to the form. True means the dialog is
// finished: Cancel, Escape or an OK whose command succeeded.
bool body(dialogs::DialogContext& ctx, ControlForm& f) {
    const widgets::FixedWidth fixed("##cc_body", kBodyWidth);
    // The kinds are listed by exclusion, so an unfamiliar or empty kind still gets the placeholder
    // row.
    const bool placeholder =
        f.kind != "picture" && f.kind != "checkBox" && f.kind != "repeatingSection" && f.kind != "repeatingSectionItem";
    if (begin_grid("cc_props")) {
        field_row("Title", "##title", f.title);
        field_row("Tag", "##tag", f.tag);
        if (placeholder) field_row("Placeholder text", "##placeholder", f.placeholder);
        end_grid();
    }
    widgets::space(6);
    widgets::check(i18n::t("Can't be deleted").c_str(), &f.lock_delete);
    mark_item("control.lockDelete");
    widgets::check(i18n::t("Contents can't be edited").c_str(), &f.lock_edit);
    mark_item("control.lockEdit");
    widgets::check(i18n::t("Remove the control once edited").c_str(), &f.temporary);
    mark_item("control.temporary");
    if (f.kind == "date") {
        widgets::space(6);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Date format").c_str());
        ImGui::SameLine();
        ImGui::SetNextItemWidth(160);
        widgets::line_field("##cc_format", f.format);
        mark_item("control.format");
        int n = 0;
        for (const char* pattern : {"M/d/yyyy", "d.M.yyyy", "yyyy-MM-dd", "dddd, MMMM d, yyyy"}) {
            // The first pattern button starts a new line, and the other three follow it on that
            // line.
            if (n++ > 0) ImGui::SameLine();
            // A pattern button merely fills the format field, which can still be edited by hand;
            // the pattern itself is shown untranslated.
            if (plain_button(pattern)) f.format = pattern;
            mark_item(std::string("control.pattern.") + pattern);
        }
    } else if (f.kind == "plainText") {
        widgets::check(i18n::t("Allow line breaks").c_str(), &f.multi_line);
        mark_item("control.multiLine");
    } else if (f.kind == "comboBox" || f.kind == "dropDown") {
        widgets::space(6);
        fonts::push(fonts::Family::semibold, 12.5f);
        ImGui::TextUnformatted(i18n::t("List entries").c_str());
        fonts::pop();
        std::optional<std::size_t> removed;
        entries(f, removed);
        // Safe to index, since the row number comes from this frame's grid and nothing has changed
        // the list since.
        if (removed) f.items.erase(f.items.begin() + static_cast<std::ptrdiff_t>(*removed));
        // At 999 entries Add is still drawn and brings the list to 1000; from then on the button
        // is gone until a row is removed. A longer list read from the document is kept whole.
        if (f.items.size() < kControlEntriesMax) {
            if (plain_button(i18n::t("Add"))) f.items.push_back({});
            mark_item("control.add");
        }
    } else if (f.kind == "checkBox") {
        widgets::space(6);
        // One row that wraps: labels and their fields go on as long as the body has room.
        const auto label = [](const char* english) {
            // The width is measured on the translated caption, as that is what has to fit in the
            // row.
            const std::string shown = i18n::t(english);
            widgets::wrap_same_line(ImGui::CalcTextSize(shown.c_str()).x, kBodyWidth);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(shown.c_str());
        };
        const auto field = [](const char* id, std::string& text) {
            widgets::wrap_same_line(kSymbolFieldWidth, kBodyWidth);
            ImGui::SetNextItemWidth(kSymbolFieldWidth);
            widgets::line_field(id, text);
        };
        // The first caption is drawn directly, not through the label helper, so that it begins a
        // new line instead of trying to join the check boxes above.
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Checked symbol").c_str());
        field("##cc_checked", f.checked_symbol);
        mark_item("control.checked");
        label("Unchecked symbol");
        field("##cc_unchecked", f.unchecked_symbol);
        mark_item("control.unchecked");
    }
    // Cancel (or Escape) and OK; Enter does not confirm here. Every click on OK applies, an
    // Escape in the same frame notwithstanding.
    widgets::space(8);
    bool close = false;
    {
        RightToLeft row;
        if (row.button(i18n::t("Cancel"))) close = true;
        mark_item("cancel");
        // Escape only sets the flag and does not return, so the OK button below is still drawn and
        // its click still handled in this frame.
        if (escape_pressed()) close = true;
        const bool ok = ok_button(row, i18n::t("OK"));
        mark_item("confirm");
        if (ok) {
            // On failure the form keeps its edits and the error goes to the status line; the
            // dialog stays open for another try, unless Cancel or Escape already set the flag in
            // this frame.
            if (auto r = ctx.run("developer.properties", f.params()))
                close = true;
            else
                ctx.status(r.error().message());
        }
    }
    return close;
}

}  // namespace quirewell::interface::dialogs_controls

namespace quirewell::interface::dialogs {

bool draw(dialogs::DialogContext& ctx, ControlForm& f) { return dialogs_controls::body(ctx, f); }

}  // namespace quirewell::interface::dialogs
