#include "interface/dialogs/review_compare.hpp"
#include "interface/dialogs/review_compare_internal.hpp"

#include <cstdint>
#include <utility>

#include <imgui.h>

#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/file_view/file_dialogs.hpp"
#include "interface/host.hpp"
#include "interface/services.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_review {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The number of changes a comparison reports: its "changes" when that is a whole number of at
// least 0, else 0.
std::uint64_t compared_changes(const nlohmann::json& result);
}  // namespace detail
using detail::compared_changes;

using Json = nlohmann::json;

const std::array<CompareSetting, kCompareSettings> kCompareSettingTable{{
    {"moves", "Moves"},
    {"comments", "Comments"},
    {"formatting", "Formatting"},
    {"caseChanges", "Case changes"},
    {"whiteSpace", "White space"},
    {"tables", "Tables"},
    {"headersFooters", "Headers and footers"},
    {"footnotes", "Footnotes and endnotes"},
    {"textBoxes", "Text boxes"},
    {"fields", "Fields"},
}};

namespace {

constexpr float kComparePathWidth = 170;
constexpr float kCompareAuthorWidth = 120;
constexpr float kCompareNoteWidth = 420;

struct CompareShowIn {
    const char* value;
    const char* label;
};
constexpr CompareShowIn kCompareShowIn[] = {
    {"original", "Original document"}, {"revised", "Revised document"}, {"new", "New document"}};

void compare_note(const char* english) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kCompareNoteWidth);
    ImGui::TextWrapped("%s", i18n::t(english).c_str());
    ImGui::PopTextWrapPos();
}

// A path field (with its hint while empty, when given) and its Browse… button in one row; true
// when Browse was clicked.
bool compare_path_row(const char* id, std::string& path, bool can_pick, const char* hint = nullptr) {
    ImGui::BeginDisabled(!can_pick);
    ImGui::SetNextItemWidth(kComparePathWidth);
    const std::string shown_hint = hint ? i18n::t(hint) : std::string();
    (void)widgets::line_field((std::string("##") + id).c_str(), path, 0, hint ? shown_hint.c_str() : nullptr);
    dialogs::mark_item(std::string("compare.") + id, can_pick);
    ImGui::SameLine();
    const bool browse = widgets::button((i18n::t("Browse\xE2\x80\xA6") + "##" + id).c_str());
    dialogs::mark_item(std::string("compare.") + id + "Browse", can_pick);
    ImGui::EndDisabled();
    return browse && can_pick;
}

}  // namespace

FamilyGrid::FamilyGrid(const char* id, float x, float y) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(x / 2, y / 2));
    open_ = ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit);
}

FamilyGrid::~FamilyGrid() {
    if (open_) ImGui::EndTable();
    ImGui::PopStyleVar();
}

std::pair<bool, bool> buttons(dialogs::DialogContext& ctx, bool enabled) {
    return dialogs::button_pair(ctx, "OK", "Cancel", enabled);
}

void heading(std::string_view english) {
    widgets::space(2);
    dialog_fields::section_heading(english);
}

void error(const std::string& message) { dialogs::message_line(message); }

std::optional<Json> CompareForm::params() const {
    const std::string revised_path(base::trim_white_space(revised));
    const std::string original_path(base::trim_white_space(original));
    if (revised_path.empty() || (!originalCurrent && original_path.empty())) return std::nullopt;
    Json args{{"path", revised_path},
              {"author", std::string(base::trim_white_space(author))},
              {"level", characterLevel ? "character" : "zuva"},
              {"showIn", showIn}};
    if (!originalCurrent) args["original"] = original_path;
    for (std::size_t i = 0; i < kCompareSettings; ++i) args[std::string(kCompareSettingTable[i].key)] = settings[i];
    return args;
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json compare_json(const CompareForm& f) {
    return Json{{"combine", f.combine},   {"originalCurrent", f.originalCurrent},
                {"original", f.original}, {"revised", f.revised},
                {"author", f.author},     {"more", f.more},
                {"settings", f.settings}, {"characterLevel", f.characterLevel},
                {"showIn", f.showIn},     {"message", f.message}};
}

// A picked file into the form's original (which then stops being this document) or revised slot.
static void take_pick(CompareForm& f, bool revised, std::string path) {
    if (revised) {
        f.revised = std::move(path);
        return;
    }
    f.original = std::move(path);
    f.originalCurrent = false;
}

Json compare_file_picked(dialogs::DialogContext& ctx, bool revised, const std::string& path) {
    auto* review = ctx.dialog ? ctx.dialog->get<dialogs::ReviewDialog>() : nullptr;
    if (auto* form = review ? std::get_if<CompareForm>(&review->form) : nullptr) {
        take_pick(*form, revised, path);
        if (ctx.host) ctx.host->request_repaint();
    }
    // The reply names the path rather than saying only that one was picked: a picker that
    // answers at once does so while the dialog is being drawn, out of reach here, and the dialog
    // takes the path from the reply (a bare true would lose the user's pick).
    return Json{{"picked", path}};
}

std::uint64_t detail::compared_changes(const Json& result) {
    const auto it = result.is_object() ? result.find("changes") : result.end();
    if (it == result.end() || !it->is_number_integer()) return 0;
    return it->is_number_unsigned() || it->get<std::int64_t>() >= 0 ? it->get<std::uint64_t>() : 0;
}

namespace {

// The original document's cell: its heading, "This document", and the other file's row; true
// when its Browse… was clicked.
bool compare_original_cell(CompareForm& f, bool can_pick) {
    heading("Original document");
    if (dialogs::radio("This document", f.originalCurrent)) f.originalCurrent = true;
    dialogs::mark_item("compare.thisDocument");
    // The other file's radio button has no label of its own: the path field beside it
    // shows "Another file" while empty. A screen reader still hears it by that name, since
    // an unnamed choice could not be told from the others.
    const std::string another = i18n::t("Another file");
    if (ImGui::RadioButton("##compare_another", !f.originalCurrent)) f.originalCurrent = false;
    a11y::note_item({.role = a11y::Role::radio_button, .name = another, .checked = !f.originalCurrent});
    dialogs::mark_item("compare.anotherFile");
    ImGui::SameLine();
    // A typed path leaves the radio buttons as they are: the radio button beside it (or
    // Browse…) makes it the original.
    return compare_path_row("original", f.original, can_pick, "Another file");
}

// The revised document's cell: its heading, its path row and the author row; true when its
// Browse… was clicked.
bool compare_revised_cell(CompareForm& f, bool can_pick) {
    heading("Revised document");
    const bool browse = compare_path_row("revised", f.revised, can_pick);
    (void)dialog_fields::labelled_field("Label changes with:", "##compare_author", f.author, kCompareAuthorWidth);
    dialogs::mark_item("compare.author");
    return browse;
}

void compare_level_cell(CompareForm& f) {
    heading("Show changes at:");
    if (dialogs::radio("Dore level", !f.characterLevel)) f.characterLevel = false;
    dialogs::mark_item("compare.zuvaLevel");
    if (dialogs::radio("Character level", f.characterLevel)) f.characterLevel = true;
    dialogs::mark_item("compare.characterLevel");
}

void compare_show_in_cell(CompareForm& f) {
    heading("Show changes in:");
    for (const CompareShowIn& s : kCompareShowIn) {
        if (dialogs::radio(s.label, f.showIn == s.value)) f.showIn = s.value;
        dialogs::mark_item(std::string("compare.showIn.") + s.value);
    }
}

}  // namespace

bool compare_ui(dialogs::DialogContext& ctx, CompareForm& f) {
    const bool can_pick = ctx.platform_hooks.file_dialog || ctx.platform_hooks.pick_open;
    if (!can_pick) compare_note("Comparing with another file needs the desktop app.");
    std::optional<bool> browse;  // the slot a Browse… asks a file for: true for the revised one
    {
        FamilyGrid grid("compare_files", 16, 4);
        if (grid.open()) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            if (compare_original_cell(f, can_pick)) browse = false;
            ImGui::TableSetColumnIndex(1);
            if (compare_revised_cell(f, can_pick)) browse = true;
        }
    }
    widgets::space(4);  // the form's body leaves 4 points above "More >>"
    if (widgets::button(i18n::t(f.more ? "<< Less" : "More >>").c_str())) f.more = !f.more;
    dialogs::mark_item("compare.more");
    if (f.more) {
        heading("Comparison settings");
        {
            FamilyGrid grid("compare_settings", 16, 2);
            if (grid.open()) {
                for (std::size_t i = 0; i < kCompareSettings; ++i) {
                    if (i % 2 == 0) ImGui::TableNextRow();
                    ImGui::TableSetColumnIndex(static_cast<int>(i % 2));
                    dialogs::check(kCompareSettingTable[i].label, f.settings[i]);
                    dialogs::mark_item(std::string("compare.") + std::string(kCompareSettingTable[i].key));
                }
            }
        }
        compare_note(
            "Formatting, case changes, white space and tables are compared; the other settings are kept for later.");
        FamilyGrid grid("compare_show", 24, 2);
        if (grid.open()) {
            // One row of two columns, each its heading and its radio buttons one under the other.
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            compare_level_cell(f);
            ImGui::TableSetColumnIndex(1);
            compare_show_in_cell(f);
        }
    }
    if (browse) {
        const file_dialogs::Asked asked =
            ctx.services.ask_file(file_dialogs::Open{"document"}, file_dialogs::after::CompareFile{*browse});
        // A dialog that answered at once finds no open compare dialog to fill: this one is drawn.
        const auto* done = std::get_if<file_dialogs::asked::Done>(&asked);
        if (done && done->result && done->result->is_object()) {
            const auto it = done->result->find("picked");
            if (it != done->result->end() && it->is_string()) take_pick(f, *browse, it->get<std::string>());
        }
    }
    error(f.message);
    const std::optional<Json> args = f.params();
    const auto [ok, cancel] = buttons(ctx, args.has_value());
    if (cancel) return true;
    if (!ok || !args) return false;
    auto r = ctx.run(f.combine ? "review.combine" : "review.compare", *args);
    if (!r) {
        f.message = r.error().message();
        return false;
    }
    // Unsaved changes are asked about first: the comparison runs once they are answered, so a
    // count now ("Compared: 0 changes") would report a comparison that has not run.
    if (r->is_object() && r->contains("pending")) return true;
    const std::uint64_t changes = compared_changes(*r);
    // One change reads "Compared: 1 change": "1 changes" would be plainly wrong English.
    ctx.status(i18n::fmt(i18n::plural("Compared: {changes} change", "Compared: {changes} changes", changes),
                         {{"changes", std::to_string(changes)}}));
    return true;
}

}  // namespace quirewell::interface::dialogs_review
