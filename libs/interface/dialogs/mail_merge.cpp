// The mail-merge dialogs besides the recipient list: the sheet choice, the merge field and field
// code dialogs, the merge rules, the recipient search and the two reports of the merge checks.
#include "interface/dialogs/mail_merge.hpp"

#include <algorithm>

#include <imgui.h>

#include "base/white_space.hpp"
#include "engine/cmd/fields/fields.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The command and arguments OK sends for a field code ("fields.setCode" {"code"} when editing,
// else "insert.field" {"instr"}, the code trimmed); none for a blank code.
std::optional<std::pair<std::string, Json>> field_code_command(const FieldCodeForm& f);
}  // namespace detail
using detail::field_code_command;

namespace {

// A single-line field bound to a text; `width` points wide, the toolkit's default for 0.
bool text_field(const char* id, std::string& text, float width = 0) {
    // ImGui applies this width to the next item alone, so it is set right before the field and
    // does not carry over to later controls.
    if (width > 0) ImGui::SetNextItemWidth(width);
    return widgets::line_field(id, text);
}

// The label of a grid row, in the first column, lined up with the control beside it.
void row_label(const char* english) {
    // Needs an open two-column grid. The row is started first, and the last call leaves the cursor
    // in the second column, so the control the caller draws next lands beside the label.
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t(english).c_str());
    ImGui::TableSetColumnIndex(1);
}

// Reads a list of strings out of a command's answer without trusting its shape: a null answer, a
// missing member or one that is not an array gives an empty list, and items that are not strings
// are dropped. For example {"fields": ["City", 3, "State"]} gives City and State, in that order;
// duplicates are kept.
std::vector<std::string> strings_of(const Json& result, const char* member) {
    std::vector<std::string> out;
    if (!result.is_object()) return out;
    const auto it = result.find(member);
    if (it == result.end() || !it->is_array()) return out;
    for (const Json& item : *it)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

// Returns a string of its own, so the result does not depend on the form's text staying unchanged.
std::string trimmed(std::string_view text) { return std::string(base::trim_white_space(text)); }

// Refers to the session's own list. The openers copy it into their form, so an open dialog keeps
// the fields as they were when it opened.
const std::vector<std::string>& merge_fields(const dialogs::DialogContext& ctx) { return ctx.session.merge.fields; }

// The address parts Match Fields shows, in order: the key looked up in the answer, the label.
constexpr std::pair<const char*, const char*> kAddressParts[] = {
    {"title", "Courtesy Title"}, {"firstName", "First Name"}, {"lastName", "Last Name"},
    {"company", "Company"},      {"address", "Address"},      {"city", "City"},
    {"state", "State"},          {"postal", "Postal Code"},   {"country", "Country"},
};

}  // namespace

// ---- forms as scripts read them ----

Json json(const SelectTableForm& f) {
    // "selected" counts from 0 here, while the request sent on OK counts sheets from 1.
    return Json{{"sheets", f.sheets}, {"selected", f.selected}, {"headers", f.headers}, {"message", f.message}};
}
Json json(const MergeFieldForm& f) { return Json{{"fields", f.fields}, {"field", f.field}}; }
Json json(const FieldCodeForm& f) { return Json{{"code", f.code}, {"edit", f.edit}, {"message", f.message}}; }
// The text is reported as typed; trimming happens only when the search is sent.
Json json(const FindRecipientForm& f) { return Json{{"text", f.text}, {"message", f.message}}; }
Json json(const MergeRuleForm& f) {
    return Json{{"rule", f.rule},   {"fields", f.fields}, {"field", f.field},
                {"value", f.value}, {"then", f.then},     {"els", f.els}};
}
// "address" is passed on as the check gave it, so scripts may see null here.
Json json(const MatchFieldsForm& f) { return Json{{"fields", f.fields}, {"address", f.address}}; }
Json json(const CheckErrorsForm& f) { return Json{{"unknown", f.unknown}, {"records", f.records}}; }

// ---- opening ----

std::optional<Dialog> open_merge_field(dialogs::DialogContext& ctx, const OpenContext&) {
    MergeFieldForm f;
    f.fields = merge_fields(ctx);
    // With a recipient list the first field is preselected; without one the name stays empty and
    // the user has to type it.
    if (!f.fields.empty()) f.field = f.fields.front();
    return Dialog(std::move(f));
}

// Serves two commands: "editFieldCode" loads the code of a selected field, and any other name
// opens an empty form that will insert a new field.
std::optional<Dialog> open_field_code(dialogs::DialogContext& ctx, const OpenContext& c) {
    FieldCodeForm f;
    if (c.name == "editFieldCode") {
        const auto selected = engine::cmd::fields::selected(ctx.session);
        // Nothing to edit, so no dialog opens.
        if (selected.empty()) return std::nullopt;
        // When several fields are selected, the first one's code is what the dialog shows.
        f.code = selected.front().instr;
        f.edit = true;
    }
    return Dialog(std::move(f));
}

std::optional<Dialog> open_find_recipient(dialogs::DialogContext&, const OpenContext&) {
    return Dialog(FindRecipientForm{});
}

std::optional<Dialog> open_merge_rule(dialogs::DialogContext& ctx, const OpenContext& c) {
    MergeRuleForm f;
    // Any command name other than "ruleSkipIf" yields an IF rule. The choice is made once here and
    // decides later which rows are drawn and which arguments are sent.
    f.rule = c.name == "ruleSkipIf" ? "SKIPIF" : "IF";
    f.fields = merge_fields(ctx);
    if (!f.fields.empty()) f.field = f.fields.front();
    return Dialog(std::move(f));
}

// Runs the check before the dialog exists and hands its answer to Dialog::report, which builds the
// form. The dialog shows that one result; drawing it does not run the check again.
std::optional<Dialog> open_merge_check(dialogs::DialogContext& ctx, const OpenContext& c) {
    const std::string id = c.name == "matchFields" ? "mailings.matchFields" : "mailings.checkErrors";
    auto result = ctx.session.run(id, Json::object());
    return Dialog::report(id, result ? *result : Json());
}

// The Match Fields or Check for Errors dialog from the result of `mailings.matchFields` or
// `mailings.checkErrors` (null when it failed); none for any other command.
std::optional<Dialog> Dialog::report(std::string_view command_id, const Json& result) {
    if (command_id == "mailings.matchFields") {
        MatchFieldsForm f;
        f.fields = strings_of(result, "fields");
        // Copied whatever its type: the drawing code tests for an object before it looks up a
        // part.
        if (result.is_object())
            if (const auto it = result.find("address"); it != result.end()) f.address = *it;
        return Dialog(std::move(f));
    }
    if (command_id == "mailings.checkErrors") {
        CheckErrorsForm f;
        f.unknown = strings_of(result, "unknownFields");
        // The count is taken only from a whole number of at least 0; -1, 2.5 or "3" leave it at 0.
        // The unsigned test comes before the signed read, so a value too large for int64_t is not
        // turned into a negative one first.
        if (result.is_object())
            if (const auto it = result.find("records");
                it != result.end() && it->is_number_integer() && (it->is_number_unsigned() || it->get<int64_t>() >= 0))
                f.records = it->get<std::size_t>();
        return Dialog(std::move(f));
    }
    // Tells the caller that this command has no report dialog.
    return std::nullopt;
}

// ---- applying ----

std::optional<Json> rule_params(const MergeRuleForm& f) {
    // Only the field name is trimmed, since spaces in the other texts may be meant: field " City "
    // with value " Rome " sends "City" and " Rome ".
    const std::string field = trimmed(f.field);
    if (field.empty()) return std::nullopt;
    if (f.rule == "SKIPIF") return Json{{"rule", "SKIPIF"}, {"field", field}, {"value", f.value}};
    return Json{{"rule", "IF"}, {"field", field}, {"value", f.value}, {"then", f.then}, {"else", f.els}};
}

// Decides without drawing or running anything, which lets it be tested apart from the interface.
// For example " PAGE " gives "insert.field" with {"instr": "PAGE"}, or "fields.setCode" with
// {"code": "PAGE"} when editing.
std::optional<std::pair<std::string, Json>> detail::field_code_command(const FieldCodeForm& f) {
    const std::string code = trimmed(f.code);
    if (code.empty()) return std::nullopt;
    if (f.edit) return std::pair<std::string, Json>{"fields.setCode", Json{{"code", code}}};
    return std::pair<std::string, Json>{"insert.field", Json{{"instr", code}}};
}

// ---- drawing ----

bool draw(dialogs::DialogContext& ctx, SelectTableForm& f) {
    // As in the other draw functions here, the result tells whether the dialog is finished: true
    // closes it, after Cancel as well as after success, and false keeps it for the next frame.
    ImGui::TextUnformatted(i18n::t("Choose the sheet that holds the recipients.").c_str());
    widgets::space(4);
    bool accept = false;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float line = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
    // One line per sheet, at least one so that an empty list still has a body, plus 12 for the
    // padding of 6 above and below. With a line of 20 and a spacing of 4, three sheets take 60 +
    // 12 + 4 = 76; twelve would take 256, so the box stops at 220 and scrolls.
    const float height = std::min(
        220.0f, line * static_cast<float>(std::max<std::size_t>(f.sheets.size(), 1)) + 12 + style.ItemSpacing.y);
    // Must be set before BeginChild, which reads the padding as the child starts. The 12 added to
    // the width and the height of the box relies on this value of 6.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    if (ImGui::BeginChild("select_table", ImVec2(300 + 12, height), true)) {
        for (std::size_t i = 0; i < f.sheets.size(); ++i) {
            // The index keeps two sheets with the same name apart; ImGui would otherwise derive
            // the same id from equal labels.
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(f.sheets[i].c_str(), f.selected == i, ImGuiSelectableFlags_AllowDoubleClick,
                                    ImVec2(300, 0))) {
                // A double-click chooses the row and then counts as OK. The loading waits until
                // the whole dialog is drawn, so the header check box is read in its current state.
                f.selected = i;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) accept = true;
            }
            mark_item("sheets." + std::to_string(i));
            ImGui::PopID();
        }
    }
    // ImGui requires EndChild even when BeginChild returned false, so it stands outside the
    // condition.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    widgets::check(i18n::t("First row of data contains column headers").c_str(), &f.headers);
    message_line(f.message);
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    // Cancel is looked at before any accepting action, so it wins if both arrive in one frame.
    if (cancel) return true;
    if (!ok && !accept) return false;
    // Works on a copy: after a failed load the waiting request is unchanged and another sheet can
    // be tried from it.
    Json args = f.pending;
    // Adding members by name is only valid on an object; a request of another type is passed on as
    // it is.
    if (args.is_object()) {
        // The request counts sheets from 1, so the first row, with index 0, is sent as sheet 1.
        args["sheet"] = f.selected + 1;
        args["headers"] = f.headers;
    }
    auto loaded = ctx.services.load_recipients(args);
    if (!loaded) {
        // The dialog stays open with the reason, so the user can pick another sheet or cancel.
        f.message = loaded.error().message();
        return false;
    }
    return true;
}

bool draw(dialogs::DialogContext& ctx, MergeFieldForm& f) {
    if (!f.fields.empty()) {
        ImGui::TextUnformatted(i18n::t("Fields:").c_str());
        const float line = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
        // No minimum of one row is needed here, because the list is drawn only when it has fields.
        const float height =
            std::min(220.0f, line * static_cast<float>(f.fields.size()) + 2 * ImGui::GetStyle().WindowPadding.y);
        if (ImGui::BeginChild("merge_fields", ImVec2(340, height), true)) {
            for (std::size_t i = 0; i < f.fields.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                // The highlight compares texts, not positions, so a name typed in the box below
                // also highlights its row when it matches exactly.
                if (widgets::selectable(f.fields[i].c_str(), f.fields[i] == f.field)) f.field = f.fields[i];
                mark_item("fields." + f.fields[i]);
                ImGui::PopID();
            }
        }
        ImGui::EndChild();
    } else {
        small_line(i18n::t("Select recipients first to choose from their fields."), false);
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Field:").c_str());
    ImGui::SameLine();
    // Bound to the same text the list sets: a click above fills this box, and a name that is not
    // in the list can still be typed.
    text_field("##merge_field", f.field, 240);
    mark_item("field");
    const auto [ok, cancel] = buttons(ctx, i18n::t("Insert"));
    if (cancel) return true;
    const std::string field = trimmed(f.field);
    // OK with a blank name does nothing and leaves the dialog open.
    if (!ok || field.empty()) return false;
    // The dialog closes whatever the command answered: the command entry tells a refusal.
    (void)ctx.run("mailings.insertField", Json{{"field", field}});
    return true;
}

bool draw(dialogs::DialogContext& ctx, FieldCodeForm& f) {
    ImGui::TextUnformatted(i18n::t("Field codes:").c_str());
    // Not while another control is held down: taking the keyboard from it would lose its click
    // (Cancel could not be clicked while the code is empty).
    if (f.code.empty() && !ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
    text_field("##field_code", f.code, 320);
    mark_item("code");
    // Fixed examples, not translated.
    small_line("PAGE \u00B7 NUMPAGES \u00B7 DATE \\@ \"MMMM d, yyyy\" \u00B7 AUTHOR \u00B7 TITLE \u00B7 SEQ Figure",
               false);
    small_line(f.message, false);
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (!ok) return false;
    const auto command = field_code_command(f);
    // A blank code keeps the dialog open without running a command.
    if (!command) return false;
    if (auto done = ctx.run(command->first, command->second); !done) {
        // The typed code stays in the form beside the message, so it can be corrected and sent
        // again.
        f.message = done.error().message();
        return false;
    }
    return true;
}

bool draw(dialogs::DialogContext& ctx, FindRecipientForm& f) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Find:").c_str());
    ImGui::SameLine();
    text_field("##find_recipient", f.text);
    mark_item("text");
    small_line(f.message, false);
    const auto [ok, cancel] = buttons(ctx, i18n::t("Find"));
    if (cancel) return true;
    const std::string text = trimmed(f.text);
    if (!ok || text.empty()) return false;
    // Unlike the merge field dialog, this one closes only when the command succeeds; a failure is
    // shown under the box and the text can be changed.
    if (auto found = ctx.run("mailings.findRecipient", Json{{"text", text}}); !found) {
        f.message = found.error().message();
        return false;
    }
    return true;
}

bool draw(dialogs::DialogContext& ctx, MergeRuleForm& f) {
    const bool skip = f.rule == "SKIPIF";
    ImGui::TextUnformatted(i18n::t(skip ? "Leave a recipient out of the merge when a field has this value."
                                        : "Insert one text or another, depending on a field's value.")
                               .c_str());
    widgets::space(4);
    if (begin_grid("merge_rule")) {
        row_label("Field:");
        // Without known fields the name is typed; with them it can only be picked from the list.
        // Both ways write the same member, and both controls carry the same mark.
        if (f.fields.empty()) {
            text_field("##merge_rule_field", f.field, 200);
            mark_item("field");
        } else {
            ImGui::SetNextItemWidth(200);
            // The answer is kept so that the mark below follows the combo itself, before the rows
            // of an open list are drawn.
            const bool listing = widgets::combo_begin("##merge_rule_field", f.field.c_str());
            mark_item("field");
            if (listing) {
                for (std::size_t i = 0; i < f.fields.size(); ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    if (widgets::selectable(f.fields[i].c_str(), f.fields[i] == f.field)) f.field = f.fields[i];
                    mark_item("field." + f.fields[i]);
                    ImGui::PopID();
                }
                // Called only when combo_begin returned true, unlike EndChild, which is always
                // due.
                widgets::combo_end();
            }
        }
        row_label("Equals:");
        text_field("##merge_rule_value", f.value, 200);
        mark_item("value");
        // A skip rule has no texts to insert, and rule_params leaves them out for it as well.
        if (!skip) {
            row_label("Then insert:");
            text_field("##merge_rule_then", f.then, 200);
            mark_item("then");
            row_label("Otherwise insert:");
            text_field("##merge_rule_else", f.els, 200);
            mark_item("else");
        }
        end_grid();
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (!ok) return false;
    const auto params = rule_params(f);
    // No arguments means a blank field name: the dialog stays open until one is given or it is
    // cancelled.
    if (!params) return false;
    // The dialog closes whatever the command answered: the command entry tells a refusal.
    (void)ctx.run("mailings.rules", *params);
    return true;
}

bool draw(dialogs::DialogContext& ctx, MatchFieldsForm& f) {
    if (!f.fields.empty()) {
        ImGui::TextUnformatted(
            i18n::t("The recipient-list field that fills each part of an address block and greeting line.").c_str());
        widgets::space(4);
    }
    // Every part is listed, with field names or without: a part nothing fills reads "(not matched)".
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(12, 3));
    if (ImGui::BeginTable("match_fields", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
        for (const auto& [key, label] : kAddressParts) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(i18n::t(label).c_str());
            ImGui::TableSetColumnIndex(1);
            // Stays null when the answer has no address object or lacks this part. A part present
            // with a value that is not a string counts as unmatched too: with {"city": "Town",
            // "state": null}, City shows Town and State shows "(not matched)".
            const Json* value = nullptr;
            if (f.address.is_object())
                if (const auto it = f.address.find(key); it != f.address.end()) value = &*it;
            if (value && value->is_string())
                dialog_fields::strong_text(value->get_ref<const std::string&>());
            else
                ImGui::TextDisabled("%s", i18n::t("(not matched)").c_str());
            mark_item(std::string("part.") + key);
        }
        // EndTable is due only when BeginTable returned true, while the style pushed before the
        // table is popped in either case.
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    if (f.fields.empty()) {
        small_line(i18n::t("Select recipients first to match their fields."), false);
        mark_item("note");
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("Close"));
    // Nothing is applied here, so both buttons simply close the dialog.
    return ok || cancel;
}

bool draw(dialogs::DialogContext& ctx, CheckErrorsForm& f) {
    if (!f.unknown.empty()) {
        ImGui::TextUnformatted(i18n::t("These merge fields aren't in the recipient list:").c_str());
        // As tall as the names, however many there are.
        const float line = ImGui::GetTextLineHeightWithSpacing();
        // Each line includes its spacing, so three names at 20 take 60 and the list needs no
        // scrolling of its own.
        const float height = line * static_cast<float>(f.unknown.size());
        if (ImGui::BeginChild("check_errors", ImVec2(0, height), false)) {
            // Pushed and popped inside the condition, so the colour stack stays balanced when the
            // child is not drawn.
            ImGui::PushStyleColor(ImGuiCol_Text, theme::Tokens::get().red.packed());
            for (std::size_t i = 0; i < f.unknown.size(); ++i) {
                ImGui::TextUnformatted(("\u2022 " + f.unknown[i]).c_str());
                // Marked by position rather than by name, so repeated names still get separate
                // marks.
                mark_item("unknown." + std::to_string(i));
            }
            ImGui::PopStyleColor();
        }
        ImGui::EndChild();
    } else {
        ImGui::TextUnformatted(i18n::t("No errors found: every merge field is in the recipient list.").c_str());
    }
    widgets::space(4);
    // The text goes through "%s" because TextDisabled takes a format string; a percent sign in a
    // translation is then shown as it is.
    ImGui::TextDisabled("%s",
                        i18n::fmt(i18n::t("Recipients: {count}"), {{"count", std::to_string(f.records)}}).c_str());
    const auto [ok, cancel] = buttons(ctx, i18n::t("Close"));
    return ok || cancel;
}

}  // namespace quirewell::interface::dialogs
