/*
 * Draws the options page anew each frame: a list of panes on the left and the controls of the
 * chosen pane on the right. `page` settles the pane from `ctx.ui.optionsPane` and calls one pane
 * function, which builds its rows from the small helpers at the top. Many controls edit a local
 * copy and send the change as a command through `ctx.run`; some write straight to `ctx.ui` or
 * `ctx.session`. The proofing pane's two drafts and its list of found dictionaries outlive the
 * frame in the toolkit's memory. A `mark_item` call belongs right after the control it names.
 */
#include "interface/file_view/options_window.hpp"
#include "interface/file_view/options_window_internal.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/speech/read_aloud.hpp"
#include "interface/a11y/access.hpp"
#include "interface/arrivals.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/language_names.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/file_view/backstage.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/state.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "proof/dictionaries.hpp"

namespace quirewell::interface::options {

using detail::dictionary_candidate;
using detail::found_dictionaries;
using detail::FoundDictionaries;

namespace {

using engine::Json;

// `id` is what `ctx.ui.optionsPane` stores and also serves as the row's button id and script mark;
// `label` is the English text handed to `i18n::t` when drawn.
struct Pane {
    const char* id;
    const char* label;
};
// The order here is the order of the rows on the page. A new entry also needs its own branch at
// the end of `page`, or choosing it draws the General pane.
constexpr Pane kPanes[] = {{"general", "General"},   {"display", "Display"},   {"proofing", "Proofing"},
                           {"save", "Save"},         {"language", "Language"}, {"accessibility", "Accessibility"},
                           {"advanced", "Advanced"}, {"agents", "Agents"}};

// `title` is the English text and is translated here, so callers pass it untranslated.
void section(const char* title) {
    widgets::space(6);
    fonts::push(fonts::Family::semibold, 15.0f);
    ImGui::TextUnformatted(i18n::t(title).c_str());
    fonts::pop();
    widgets::space(2);
}

void gap() { widgets::space(8); }

// Takes text that is already translated. It is printed through "%s" because the text itself may
// hold percent signs, as the "100%" in the interface size note does.
void note(const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}
// String literals pick this overload, which translates first; a `std::string` goes to the other
// one and is shown as it is.
void note(const char* text) { note(i18n::t(text)); }

// Runs a command; its refusal goes to the status line.
void run_or_report(file_view::FileViewContext& ctx, std::string_view id, Json args) {
    // The arguments are passed on as they are, and only the refusal is handled: on success nothing
    // is written to the status line.
    if (auto r = ctx.run(id, args); !r) ctx.status(r.error().message());
}

// A preference switch bound to one member of the `file.options` arguments.
void flag(file_view::FileViewContext& ctx, const char* label, const char* key, bool value) {
    // The widget flips a copy, and only the command changes the preference. After a refusal the
    // next frame starts from the caller's value again, so the box falls back to what is in force.
    // The key after "##" is part of the widget's id but is not shown.
    bool v = value;
    if (widgets::check((i18n::t(label) + "##" + key).c_str(), &v)) run_or_report(ctx, "file.options", Json{{key, v}});
}

// A check box that runs `command` with {"value": new state}; a refusal is ignored.
void command_box(file_view::FileViewContext& ctx, const char* label, const char* command, bool value,
                 const char* tip = nullptr) {
    // As in `flag`, the box works on a copy. The click is remembered in `changed` so that the
    // hover test can follow the box directly: ImGui answers it for the last item drawn.
    bool v = value;
    bool changed = widgets::check(i18n::t(label).c_str(), &v);
    if (tip && ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t(tip).c_str());
    if (changed) (void)ctx.run(command, Json{{"value", v}});
}

// A labelled combo box 220 points wide; returns whether it is open.
bool combo(const char* label, const char* id, const std::string& preview, bool wrap = false, float width = 220) {
    // Lowers the label to the baseline of text inside a framed widget, so that label and box line
    // up. It has to come before the text.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t(label).c_str());
    ImGui::SameLine();
    // A wrapping row puts a box that does not fit beside its label under it.
    if (wrap && ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
    // Applies to the next widget only, so it must stay directly before the box.
    ImGui::SetNextItemWidth(width);
    // A caller draws entries and calls `widgets::combo_end` only when this is true; ending a box
    // that is not open would unbalance ImGui's window stack.
    const bool open = widgets::combo_begin((std::string("##") + id).c_str(), preview.c_str());
    // Scripts find the box by its id, and its entries (marked as they are drawn) as "id/entry".
    if (!open) dialogs::mark_item(id);
    return open;
}

// An entry of an open combo box, marked for scripts as "combo/key".
bool combo_entry(const char* combo_id, std::string_view key, const std::string& label, bool selected) {
    // The click is kept in a variable because the mark has to be set in every frame the entry is
    // drawn, clicked or not.
    const bool clicked = widgets::selectable(label.c_str(), selected);
    dialogs::mark_item(std::string(combo_id) + "/" + std::string(key), true);
    return clicked;
}

// Keeps a field's text to `N` characters: the characters an edit brings beyond them (those
// before the cursor) are dropped again, so a character typed into a full field is refused
// wherever the cursor stands.
template <int N>
int at_most(ImGuiInputTextCallbackData* data) {
    // In UTF-8 the bytes after a character's first one have the form 10xxxxxx, so a byte that does
    // not match starts a character. For "é", stored as C3 A9, C3 counts and A9 does not, which
    // makes one character.
    auto lead = [&](int at) { return (static_cast<unsigned char>(data->Buf[at]) & 0xC0) != 0x80; };
    int chars = 0;
    for (int k = 0; k < data->BufTextLen; ++k) chars += lead(k) ? 1 : 0;
    // ImGui's cursor is a byte offset. What an edit has just put in ends at the cursor, so the
    // bytes to drop are taken backwards from there.
    int start = std::min(data->CursorPos, data->BufTextLen);
    const int end = start;
    // Steps back byte by byte and counts a character only on reaching its first byte, so no
    // character is cut in half. With N = 9, ten characters and the cursor after the fourth, excess
    // is 1 and the fourth character goes. The test on `start` ends the walk at the beginning of
    // the text.
    for (int excess = chars - N; excess > 0 && start > 0;)
        if (lead(--start)) --excess;
    // `DeleteChars` takes a byte position and a byte count. It also moves the cursor back and
    // marks the buffer as changed, so neither needs doing here.
    if (chars > N) data->DeleteChars(start, end - start);
    return 0;
}

// Gives the English text for `i18n::t`, not a finished label. Light is the default branch, so a
// value other than dark or system is named Light too.
std::string_view theme_label(Appearance a) {
    switch (a) {
    case Appearance::dark:
        return "Dark";
    case Appearance::system:
        return "Use system setting";
    default:
        return "Light";
    }
}

// The theme row: the label and a combo box of the three appearances.
void theme_picker(file_view::FileViewContext& ctx) {
    // The box shows the theme in force, and the loop goes on after a click so that the list is
    // drawn whole in that frame too. Choosing the current theme runs the command again.
    if (combo("Interface theme:", "interface_theme", i18n::t(theme_label(ctx.ui.theme)))) {
        for (Appearance a : {Appearance::system, Appearance::light, Appearance::dark})
            if (combo_entry("interface_theme", appearance_code(a), i18n::t(theme_label(a)), ctx.ui.theme == a))
                (void)ctx.run("ui.theme", Json{{"value", appearance_code(a)}});
        widgets::combo_end();
    }
}

// The size row: the label and a combo box of the automatic size and the offered percentages.
void interface_size_picker(file_view::FileViewContext& ctx) {
    // Turns the scale into whole percent: 1.25 gives 125. The clamp comes before the cast because
    // converting a double that does not fit into an int is undefined.
    const int native = static_cast<int>(std::clamp(std::round(ctx.native_scale * 100.0), 0.0, 65535.0));
    const std::string auto_label = i18n::fmt(i18n::t("Auto ({percent}%)"), {{"percent", std::to_string(native)}});
    // An empty `percent` stands for the automatic size, so the box reads for example "Auto
    // (125%)"; a fixed size reads "150%".
    const std::string size_text = ctx.ui.uiScale.percent ? std::to_string(*ctx.ui.uiScale.percent) + "%" : auto_label;
    if (combo("Interface size:", "interface_size", size_text)) {
        if (combo_entry("interface_size", "auto", auto_label, !ctx.ui.uiScale.percent))
            (void)ctx.run("ui.interfaceSize", Json{{"value", "auto"}});
        // A stored percentage outside this list, say 110, still shows in the closed box as "110%",
        // but no entry is drawn as selected. The cast matches the 16-bit type the setting holds.
        for (int p : {75, 80, 85, 90, 95, 100, 125, 150, 175, 200, 250, 300})
            if (combo_entry("interface_size", std::to_string(p), std::to_string(p) + "%",
                            ctx.ui.uiScale.percent == std::optional<std::uint16_t>(static_cast<std::uint16_t>(p))))
                (void)ctx.run("ui.interfaceSize", Json{{"percent", p}});
        widgets::combo_end();
    }
}

// Two kinds of switch meet in this pane. Those given the address of a `ctx.ui` member write it
// directly, with no command and no refusal; those made with `command_box` change only through
// their command.
void general(file_view::FileViewContext& ctx) {
    section("Interface");
    theme_picker(ctx);
    interface_size_picker(ctx);
    note(
        "Makes the ribbon, menus and dialogs larger or smaller. Auto follows your system's display scaling; 100% is "
        "one screen pixel per point. Document zoom is separate.");
    widgets::check(i18n::t("Show the mini toolbar when text is selected").c_str(), &ctx.ui.miniToolbar);
    dialogs::mark_item("miniToolbar");
    command_box(ctx, "Dark page (white text on black)", "view.darkMode", ctx.session.view.darkMode,
                "Show documents with their colours inverted, like View \u203A Switch Modes. Saving, printing and PDFs "
                "are unchanged.");
    dialogs::mark_item("darkPage");
    widgets::check(i18n::t("Show the community button in the title bar").c_str(), &ctx.ui.showDiscord);
    dialogs::mark_item("showDiscord");
    // The button is offered only where `ctx.default_app` is set; otherwise a note describes the
    // steps by hand.
    if (ctx.default_app) {
        if (widgets::button(i18n::t("Make Velmarrow Dore the default for Dore documents\u2026").c_str()))
            (void)ctx.make_default_app();
        if (ImGui::IsItemHovered())
            widgets::tooltip(
                "%s",
                i18n::t("Opens .docx, .doc, .rtf and .odt files and Dore templates with Velmarrow Dore from now on.")
                    .c_str());
        dialogs::mark_item("defaultApp");
    } else {
        // Not the Finder and File › Get Info steps of a Mac: this desktop has neither, and those
        // instructions would send the user looking for things that are not there.
        note(
            "To open Dore documents with Velmarrow Dore by default: choose Velmarrow Dore under Open With in your file "
            "manager's Properties of a document, then set it as the default.");
    }
    gap();
    section("Start-up");
    command_box(ctx, "Show the Start screen when Velmarrow Dore starts", "ui.startScreen", ctx.ui.startScreen,
                "On: Velmarrow Dore opens on File \u203A Home, with a blank document, the templates and your recent "
                "documents. Off: it opens a blank document.");
    dialogs::mark_item("startScreen");
    gap();
    section("Personalize");
    // Cells padded by half the gaps: 8 points between the columns, 6 between the rows.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
    // The padding is popped whether or not the table opens, which keeps the style stack balanced.
    // `EndTable`, in contrast, may be called only after `BeginTable` returned true, so it sits
    // inside the block.
    const bool user_grid = ImGui::BeginTable("options_user", 2, ImGuiTableFlags_SizingFixedFit);
    ImGui::PopStyleVar();
    if (user_grid) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("User name:").c_str());
        ImGui::TableNextColumn();
        // The field grows with the name: a long one is edited whole.
        std::string name = ctx.session.author;
        // The field edits a copy of the name, and the session's author is replaced only when the
        // field reports a change. No command is involved.
        ImGui::SetNextItemWidth(260);
        if (widgets::line_field("##user_name", name)) ctx.session.author = std::move(name);
        dialogs::mark_item("userName");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Initials:").c_str());
        ImGui::TableNextColumn();
        // Room for nine characters of four bytes each and the terminator, 9 × 4 + 1 = 37 bytes.
        // `at_most<9>` enforces the limit in characters, since the buffer alone would let through
        // far more ASCII letters.
        char initials[40];
        std::snprintf(initials, sizeof initials, "%s", ctx.session.initials.c_str());
        ImGui::SetNextItemWidth(80);
        // Shown greyed in the field while it is empty, so the user sees what `user_initials` gives
        // at that moment.
        std::string hint = ctx.session.user_initials();
        // There is no Enter flag here, so the command runs after each edit of the text and the
        // initials are stored as they are typed.
        if (widgets::text_field_hint("##initials", hint.c_str(), initials, sizeof initials,
                                     ImGuiInputTextFlags_CallbackEdit, at_most<9>))
            run_or_report(ctx, "file.options", Json{{"initials", std::string(initials)}});
        dialogs::mark_item("initials");
        ImGui::EndTable();
    }
    note("New comments and tracked changes are recorded under this name and these initials.");
}

// The numerals row: the label and a combo box of the four numeral modes.
void numeral_picker(file_view::FileViewContext& ctx) {
    // One table serves both the closed box and the list, so the two cannot disagree about a mode's
    // label. Values sent to the command come from `numeral_mode_name`, not from these labels.
    static constexpr std::pair<const char*, engine::NumeralMode> kNumerals[] = {
        {"Arabic", engine::NumeralMode::arabic},
        {"Hindi", engine::NumeralMode::hindi},
        {"Context", engine::NumeralMode::context},
        {"System", engine::NumeralMode::system}};
    const auto current = ctx.session.view.numeral;
    // The label shown if the mode in force matches no row of the table.
    const char* current_label = "Arabic";
    for (const auto& [label, mode] : kNumerals)
        if (mode == current) current_label = label;
    if (combo("Numerals:", "numerals", i18n::t(current_label))) {
        // The test against `current` stands after the entry's call, so the current mode is still
        // drawn and marked; clicking it just runs nothing.
        for (const auto& [label, mode] : kNumerals)
            if (combo_entry("numerals", engine::numeral_mode_name(mode), i18n::t(label), mode == current) &&
                mode != current)
                (void)ctx.run("view.numeral", Json{{"value", std::string(engine::numeral_mode_name(mode))}});
        widgets::combo_end();
    }
}

// The boxes for single marks set members of a preference, while "Show all formatting marks" is a
// view switch with a command of its own. Neither changes the other here.
void display(file_view::FileViewContext& ctx) {
    section("Formatting marks");
    note("These marks show even when Show/Hide \u00B6 is off.");
    const auto& marks = ctx.session.prefs.marks;
    struct MarkBox {
        const char* label;
        const char* member;  // of the `marks` preference
        const char* item;    // what scripts find the box by
        bool value;
    };
    // The values are copied into the array before any box is drawn, so a command run by one box
    // does not alter what the later boxes show in the same frame.
    const MarkBox boxes[] = {{"Tab characters", "tabs", "markTabs", marks.tabs},
                             {"Spaces", "spaces", "markSpaces", marks.spaces},
                             {"Paragraph marks", "paragraphs", "markParagraphs", marks.paragraphs},
                             {"Hidden text", "hidden", "markHidden", marks.hidden}};
    for (const MarkBox& b : boxes) {
        bool v = b.value;
        // Only the box that changed is sent, nested under "marks": switching on the first one
        // sends {"marks": {"tabs": true}}.
        if (widgets::check(i18n::t(b.label).c_str(), &v))
            run_or_report(ctx, "file.options", Json{{"marks", Json{{b.member, v}}}});
        dialogs::mark_item(b.item);
    }
    command_box(ctx, "Show all formatting marks", "view.marks", ctx.session.view.marks);
    dialogs::mark_item("showAllMarks");
    gap();
    section("Page display");
    command_box(ctx, "Show rulers", "view.ruler", ctx.session.view.ruler);
    dialogs::mark_item("showRulers");
    numeral_picker(ctx);
    gap();
    section("Printing");
    widgets::check(i18n::t("Print the page color").c_str(), &ctx.ui.printBackgrounds);
    dialogs::mark_item("printBackgrounds");
    widgets::check(i18n::t("Update fields before printing").c_str(), &ctx.ui.updateFieldsBeforePrint);
    dialogs::mark_item("updateFieldsBeforePrint");
}

// The custom dictionary's add row: the word being typed and its Add button.
void custom_dictionary(file_view::FileViewContext& ctx) {
    // The word being typed, kept between frames in the toolkit's memory under its id.
    const ImGuiID word_key = memory::id("options_dictionary_new");
    // Holds 64 characters of four bytes and the terminator, 257 of the 260 bytes. `at_most<64>`
    // keeps the count in characters.
    char word[65 * 4] = {};
    if (const std::optional<std::string> kept = memory::get<std::string>(word_key))
        std::snprintf(word, sizeof word, "%s", kept->c_str());
    ImGui::SetNextItemWidth(220);
    // With the Enter flag this is true only in the frame in which Enter is pressed, not on each
    // edit. The text is still written to `word` as it is typed.
    bool entered =
        widgets::text_field_hint("##options_dictionary_new", i18n::t("New word").c_str(), word, 65 * 4,
                                 ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit, at_most<64>);
    // The trimmed word, or nothing when it cannot be added: " colour " gives "colour", while "New
    // York" and an empty field give nothing and grey the button.
    const std::optional<std::string> typed = dictionary_candidate(word);
    const bool valid = typed.has_value();
    const std::string candidate = typed.value_or("");
    ImGui::SameLine();
    ImGui::BeginDisabled(!valid);
    bool add = widgets::button(i18n::t("Add").c_str());
    ImGui::EndDisabled();
    // `valid` is tested again because greying the button does not stop Enter in the field. The
    // word is cleared only if the command succeeds; after a refusal it stays for the user to
    // correct.
    if ((add || entered) && valid)
        if (ctx.run("file.options", Json{{"addWords", Json::array({candidate})}})) word[0] = 0;
    // Stored last, after a possible clear, so that the next frame starts with an empty field once
    // a word has been added.
    memory::set(word_key, std::string(word));
}

// The dictionaries folder's row: the folder being edited (`folder`, the draft) against the
// preference in force (`current`), with its Apply and Clear buttons.
void dictionaries(file_view::FileViewContext& ctx, const std::string& current, std::string& folder) {
    // Drawn by `proofing`, which loads the draft beforehand and stores it afterwards. All changes
    // to `folder` here therefore last beyond the frame.
    ImGui::SetNextItemWidth(320);
    const std::string hint = i18n::t("Not set: the system's usual places");
    bool apply_enter = widgets::line_field("##options_dictionaries_folder", folder,
                                           ImGuiInputTextFlags_EnterReturnsTrue, hint.c_str());
    // The trimmed draft is what gets compared and sent, while the field keeps the text as typed.
    // Blanks added after the folder in force thus leave Apply greyed.
    const std::string draft(base::trim_white_space(folder));
    ImGui::SameLine();
    ImGui::BeginDisabled(draft == current);
    bool apply = widgets::button(i18n::t("Apply").c_str());
    ImGui::EndDisabled();
    // Repeats the condition that greys the button, as Enter reaches this point without it.
    if ((apply || apply_enter) && draft != current) {
        // An empty draft is sent as "auto", the same value the Clear button sends, which takes the
        // folder setting back to unset.
        auto r = ctx.run("file.options", Json{{"dictionariesFolder", draft.empty() ? "auto" : draft}});
        // After success the field is filled from the session, so it shows the preference as stored
        // and not the text as typed. After a refusal the draft is left alone and the reason goes
        // to the status line.
        if (r)
            folder = ctx.session.prefs.dictionariesFolder.value_or("");
        else
            ctx.status(r.error().message());
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(current.empty());
    // The command runs only on a click, since `&&` stops at the button otherwise, and the draft is
    // emptied only if the command succeeded.
    if (widgets::button(i18n::t("Clear").c_str()) && ctx.run("file.options", Json{{"dictionariesFolder", "auto"}}))
        folder.clear();
    ImGui::EndDisabled();
}

void proofing(file_view::FileViewContext& ctx) {
    // A copy, not a reference: commands run by the switches change the session's preferences while
    // the pane is being drawn, and the rest of the frame keeps to the values it began with.
    const engine::session::Prefs prefs = ctx.session.prefs;
    section("Spelling");
    flag(ctx, "Ignore words in capitals", "ignoreUppercase", prefs.ignoreUppercase);
    flag(ctx, "Ignore words with numbers", "ignoreNumbers", prefs.ignoreNumbers);
    flag(ctx, "Ignore web and file addresses", "ignoreInternet", prefs.ignoreInternet);
    gap();
    section("As you type");
    flag(ctx, "Check spelling as you type", "checkSpelling", ctx.session.view.proofing);
    // Read after the switch above: turning spelling off greys the grammar switch in that frame.
    const bool checking = ctx.session.view.proofing;
    ImGui::BeginDisabled(!checking);
    flag(ctx, "Mark grammar errors as you type", "markGrammar", prefs.markGrammar);
    ImGui::EndDisabled();
    gap();
    section("Custom dictionary");
    // The list is held here by value, so removing a word inside the loop below does not disturb
    // the iteration. The removed word disappears from the list in the next frame.
    const std::vector<std::string> words = proof::user_dictionary();
    if (words.empty()) note("No words yet. Add to Dictionary on a misspelled word puts it here.");
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 180));
    // The height follows the words, 24 points each plus 2, up to 180: three words take 74 points,
    // while eight would need 194, so the box stops at 180 and scrolls.
    if (ImGui::BeginChild("options_dictionary",
                          ImVec2(0, std::min(180.0f, 24.0f * static_cast<float>(words.size()) + 2)))) {
        for (const auto& w : words) {
            // All the Remove buttons carry the same text, so the word is put on the id stack to
            // tell them apart. Without it a click could not be matched to its row.
            ImGui::PushID(w.c_str());
            // The word in its cell, 220 × 20 and wider for a longer word, left-aligned and centred
            // in the height.
            const ImVec2 cell = ImGui::GetCursorScreenPos();
            const float cell_width = std::max(220.0f, ImGui::CalcTextSize(w.c_str()).x);
            // `RenderTextClipped` only paints and takes up no room in the layout. The dummy item
            // reserves the cell, which lets `SameLine` set the button to its right.
            ImGui::Dummy(ImVec2(cell_width, 20));
            ImGui::RenderTextClipped(cell, ImVec2(cell.x + cell_width, cell.y + 20), w.c_str(), nullptr, nullptr,
                                     ImVec2(0, 0.5f));
            ImGui::SameLine();
            if (widgets::small_button(i18n::t("Remove").c_str()))
                run_or_report(ctx, "file.options", Json{{"removeWords", Json::array({w})}});
            ImGui::PopID();
        }
    }
    // ImGui wants this call whatever `BeginChild` returned, so it stands outside the block, unlike
    // `EndTable` and `combo_end`.
    ImGui::EndChild();
    custom_dictionary(ctx);
    gap();
    section("Dictionaries");
    // The folder being edited, kept like the word, from the preference in force when none is
    // kept yet; as long as the path typed, so a deep folder's path is never cut short.
    const ImGuiID folder_key = memory::id("options_dictionaries_folder");
    // An unset preference becomes an empty string, which is also how `dictionaries` recognises
    // that there is nothing to clear.
    const std::string current = prefs.dictionariesFolder.value_or("");
    // A kept draft takes precedence over the preference, so half-typed text survives from frame to
    // frame. The preference fills the field only when no draft is kept.
    std::string folder = current;
    if (const std::optional<std::string> kept = memory::get<std::string>(folder_key)) folder = *kept;
    ImGui::TextUnformatted(i18n::t("Dictionaries folder:").c_str());
    dictionaries(ctx, current, folder);
    // Runs after the row, so what Apply or Clear did to the draft is kept along with ordinary
    // typing.
    memory::set(folder_key, folder);
    note("Hunspell .aff and .dic files here (pl_PL, pt_BR, it_IT, hr_HR, tr_TR) are used before the system's.");
    const FoundDictionaries found = found_dictionaries();
    // A line without a file means that no dictionary was found for that language. The language
    // comes as English text and is translated here, at drawing time.
    for (const auto& [language, file] : found.lines)
        ImGui::TextUnformatted(
            (file ? i18n::fmt(i18n::t("{language}: {file}"), {{"language", i18n::t(language)}, {"file", *file}})
                  : i18n::fmt(i18n::t("{language}: no dictionary found"), {{"language", i18n::t(language)}}))
                .c_str());
}

void save(file_view::FileViewContext& ctx) {
    section("Save documents");
    // Where the platform writes no files at all, AutoSave cannot be had: the box is off and says
    // why; any other reason it waits for leaves the switch to the user, as file.autosave does.
    const auto block = arrivals::autosave_block(ctx.session.path, ctx.user_saved_path, static_cast<bool>(ctx.download));
    // `block` may be empty, meaning that AutoSave waits for nothing. Only the browser kind turns
    // the box off; the other kinds leave it usable.
    const bool impossible = block && block->kind == arrivals::AutoSaveBlock::Kind::browser;
    // When AutoSave is impossible the box shows as off, whatever the session's own switch says.
    // That switch is left as it was.
    bool on = ctx.session.autosave && !impossible;
    ImGui::BeginDisabled(impossible);
    if (widgets::check(i18n::t("AutoSave documents you have saved in Velmarrow Dore").c_str(), &on) && !impossible) {
        // Set directly on the session, without a command, and a repaint is requested if there is a
        // host to ask.
        ctx.session.autosave = on;
        if (ctx.host) ctx.host->request_repaint();
    }
    dialogs::mark_item("autosave", !impossible);
    ImGui::EndDisabled();
    // ImGui reports a disabled item as not hovered unless this flag is given, and the disabled box
    // is just the one that needs the explanation. `impossible` implies that `block` holds a value,
    // so reading its reason is valid.
    if (impossible && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        widgets::tooltip("%s", block->reason().c_str());
    note("AutoSave writes your changes to the file a moment after you stop typing.");
    gap();
    section("Privacy for this document");
    const auto& settings = ctx.session.doc.settings;
    // Copies for the two boxes to flip. Each box sends only its own member, so the other option is
    // not part of the request.
    bool name = settings.removePersonalInfo, dates = settings.removeDateTime;
    if (widgets::check(i18n::t("Remove my name from comments, changes and file properties when saving").c_str(), &name))
        run_or_report(ctx, "file.privacyOptions", Json{{"removePersonalInfo", name}});
    dialogs::mark_item("removePersonalInfo");
    if (widgets::check(i18n::t("Leave out the date and time of comments and tracked changes when saving").c_str(),
                       &dates))
        run_or_report(ctx, "file.privacyOptions", Json{{"removeDateTime", dates}});
    dialogs::mark_item("removeDateTime");
    note("The document you are editing keeps the names and dates; only the saved file leaves them out.");
}

// The language row: the label and a combo box of the automatic entry and every interface
// language by its own name.
void language_picker(file_view::FileViewContext& ctx) {
    const i18n::LangInfo& system = *i18n::system_lang::SYSTEM;
    // Names the language that Automatic currently leads to, in that language, for example
    // "Automatic (Deutsch)" inside the translated pattern.
    const std::string auto_label = i18n::fmt(i18n::t("Automatic ({language})"), {{"language", system.native_name}});
    std::string current = auto_label;
    // A stored code that `from_code` does not recognise is shown under the system language's name,
    // and then no entry in the list is selected unless its code equals the stored one.
    if (ctx.ui.language != "auto") {
        const std::optional<i18n::Lang> l = i18n::Lang::from_code(ctx.ui.language);
        current = std::string(l ? (*l)->native_name : system.native_name);
    }
    if (combo("Interface language:", "interface_language", current, true)) {
        if (combo_entry("interface_language", "auto", auto_label, ctx.ui.language == "auto"))
            (void)ctx.run("ui.language", Json{{"value", "auto"}});
        // The part after "##" is not displayed; the code there gives each entry an id that does
        // not rest on its name alone. Scripts find the entry by the code as well.
        for (const auto& l : i18n::LANGUAGES)
            if (combo_entry("interface_language", l.code, std::string(l.native_name) + "##" + std::string(l.code),
                            ctx.ui.language == l.code))
                (void)ctx.run("ui.language", Json{{"value", l.code}});
        widgets::combo_end();
    }
}

void language(file_view::FileViewContext& ctx) {
    // The language names below include Chinese and Japanese ones.
    ctx.cjk_wanted = true;
    section("Interface language");
    language_picker(ctx);
    note("Automatic follows your system's language. Menus and commands change; your documents don't.");
    gap();
    section("Proofing language");
    note("Spelling and grammar are checked in English (United States).");
}

// Like `theme_label`, this returns English text for translation; the system setting is the default
// branch.
std::string_view animations_label(Animations a) {
    switch (a) {
    case Animations::on:
        return "On";
    case Animations::off:
        return "Off";
    default:
        return "Use system setting";
    }
}

// The animations row: the label and a combo box of the three settings.
void animations_picker(file_view::FileViewContext& ctx) {
    if (combo("Animation effects:", "animation_effects", i18n::t(animations_label(ctx.ui.animations)), true)) {
        for (Animations a : {Animations::system, Animations::on, Animations::off})
            if (combo_entry("animation_effects", animations_code(a), i18n::t(animations_label(a)),
                            ctx.ui.animations == a))
                (void)ctx.run("ui.animations", Json{{"value", animations_code(a)}});
        widgets::combo_end();
    }
}

void accessibility(file_view::FileViewContext& ctx) {
    section("Visual effects");
    animations_picker(ctx);
    note("Smooth scrolling and zooming, and menus and buttons that fade in. Off shows every change at once.");
    // The extra note matters only while the choice is left to the system. `system_animations` has
    // three states: empty when the system reports nothing, otherwise on or off. The mark goes to
    // whichever of the three notes was drawn.
    if (ctx.ui.animations == Animations::system) {
        if (!ctx.system_animations)
            note("Your system doesn't report an animation setting, so animation effects stay on.");
        else if (*ctx.system_animations)
            note("Your system has animation effects turned on.");
        else
            note("Your system has animation effects turned off.");
        dialogs::mark_item("systemAnimationsNote");
    }
    gap();
    section("Read Aloud");
    ImGui::AlignTextToFramePadding();
    const std::string speed = i18n::t("Speed");
    ImGui::TextUnformatted(speed.c_str());
    ImGui::SameLine();
    // The player's own values: a script or the player's controls may have changed them since
    // the settings last took them.
    const auto& player = ctx.session.read_aloud;
    // Falls back to the saved setting while there is no player yet.
    float rate = player ? player->rate() : ctx.ui.readAloudRate;
    ImGui::SetNextItemWidth(220);
    const bool slid = widgets::slider("##speed", &rate, 0.5f, 3.0f, "%.2f\u00D7", 0, speed);
    dialogs::mark_item("readAloudSpeed");
    // The slider's result was stored first so that `mark_item` could follow the slider directly,
    // before the command runs.
    if (slid) {
        // Snaps to steps of 0.05: 1.234 is 24.68 steps, rounds to 25 and becomes 1.25. The clamp
        // comes last because multiplying back in floating point can land just outside the slider's
        // range.
        rate = std::clamp(std::round(rate / 0.05f) * 0.05f, 0.5f, 3.0f);
        (void)ctx.run("readAloud.speed", Json{{"value", rate}});
    }
    bool skip = player ? player->skip_citations : ctx.ui.readAloudSkipCitations;
    const bool toggled = widgets::check(i18n::t("Skip citations & bibliography").c_str(), &skip);
    dialogs::mark_item("skipCitations");
    if (toggled) (void)ctx.run("readAloud.skipCitations", Json{{"value", skip}});
}

void advanced(file_view::FileViewContext& ctx) {
    // A copy for the same reason as in `proofing`; the unit and region lists below mark their
    // selected entry from it even after a click in the same frame.
    const engine::session::Prefs prefs = ctx.session.prefs;
    section("Editing");
    flag(ctx, "Typing replaces selected text", "typingReplacesSelection", prefs.typingReplacesSelection);
    flag(ctx, "Use the Insert key to switch overtype on and off", "insertKeyOvertype", prefs.insertKeyOvertype);
    flag(ctx, "Overtype (typing replaces the characters after the caret)", "overtype", prefs.overtype);
    command_box(ctx, "Show alignment guides when moving pictures and shapes", "ui.alignmentGuides",
                ctx.ui.alignmentGuides,
                "Moved objects snap to the page's edges and centre, the margins and other objects. Hold Alt to move "
                "freely.");
    gap();
    section("Display");
    // Cells padded by half the gaps: 8 points between the columns, 6 between the rows.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
    const bool display_grid = ImGui::BeginTable("options_display", 2, ImGuiTableFlags_SizingFixedFit);
    ImGui::PopStyleVar();
    if (display_grid) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Recent documents to show:").c_str());
        ImGui::TableNextColumn();
        // The 64-bit count is cut to 50 before the cast, so a huge stored value cannot overflow
        // the int. It is only written back when the user moves the control.
        int recent = static_cast<int>(std::min<uint64_t>(ctx.ui.recentCount, 50));
        ImGui::SetNextItemWidth(80);
        // The range passed to `DragInt` limits dragging, but a number typed into the control can
        // go past it, hence the clamp: 200 becomes 50 and -5 becomes 0. At a speed of 0.2, five
        // pixels of dragging change the count by one.
        if (ImGui::DragInt("##recent", &recent, 0.2f, 0, 50))
            ctx.ui.recentCount = static_cast<uint64_t>(std::clamp(recent, 0, 50));
        dialogs::mark_item("recentCount");
        // Indexed by the unit's value and walked in step with `geom::Unit::keywords`. The labels
        // must keep the order of the keywords, and there must be one for each, or the loop below
        // reads past the end.
        static constexpr const char* kUnitLabels[] = {"Inches", "Centimeters", "Millimeters", "Points", "Picas"};
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Measurement units:").c_str());
        ImGui::TableNextColumn();
        const auto units = prefs.measurementUnits;
        // With no unit chosen, the box also names the one in use, for example "Automatic
        // (Inches)". A chosen unit shows its label alone.
        std::string unit_text =
            units ? i18n::t(kUnitLabels[units->value])
                  : i18n::t("Automatic") + " (" + i18n::t(kUnitLabels[ctx.session.units().value]) + ")";
        ImGui::SetNextItemWidth(200);
        const bool units_open = widgets::combo_begin("##options_units", unit_text.c_str());
        dialogs::mark_item("options_units");
        if (units_open) {
            if (widgets::selectable(i18n::t("Automatic").c_str(), !units))
                run_or_report(ctx, "file.options", Json{{"units", "auto"}});
            for (size_t i = 0; i < geom::Unit::keywords.size(); ++i)
                if (widgets::selectable(i18n::t(kUnitLabels[i]).c_str(), units && units->value == i))
                    run_or_report(ctx, "file.options", Json{{"units", std::string(geom::Unit::keywords[i])}});
            widgets::combo_end();
        }
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Region:").c_str());
        ImGui::TableNextColumn();
        const auto& start = ctx.session.default_region;
        // Joins language and territory with a hyphen, "en" and "US" to "en-US". Without a
        // territory the language stands alone, with no trailing hyphen.
        std::string start_tag = start.language + (start.territory.empty() ? "" : "-" + start.territory);
        std::string auto_region = i18n::fmt(i18n::t("Automatic ({region})"), {{"region", start_tag}});
        ImGui::SetNextItemWidth(200);
        const bool region_open =
            widgets::combo_begin("##options_region", prefs.region ? prefs.region->c_str() : auto_region.c_str());
        dialogs::mark_item("options_region");
        if (region_open) {
            if (widgets::selectable(auto_region.c_str(), !prefs.region))
                run_or_report(ctx, "file.options", Json{{"region", "auto"}});
            // Tags are shown untranslated and sent exactly as written. A stored region that is not
            // listed still appears in the closed box, with no entry selected.
            for (const char* tag : {"en-US", "en-CA", "en-GB", "en-AU", "en-IN", "es-MX", "es-ES", "pt-BR", "fr-FR",
                                    "de-DE", "it-IT", "pl-PL", "ru-RU", "ja-JP", "zh-CN", "ko-KR"})
                if (widgets::selectable(tag, prefs.region == std::optional<std::string>(tag)))
                    run_or_report(ctx, "file.options", Json{{"region", tag}});
            widgets::combo_end();
        }
        ImGui::EndTable();
    }
    command_box(ctx, "Show KeyTips (Alt or F10)", "ui.keytips", ctx.ui.keytipsEnabled);
    gap();
    section("Animation");
    command_box(ctx, "Animate the caret (it glides and fades)", "ui.caretAnimation", ctx.ui.caretAnimation,
                "On: the caret glides to its new place when you type or use the arrow keys, and its blink fades. Off: "
                "it jumps and blinks on and off.");
    gap();
    section("Customize");
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Keyboard shortcuts:").c_str());
    ImGui::SameLine();
    // The two Customize buttons have the same text, so "##keys" and "##ribbon" keep their ids
    // apart.
    if (widgets::button((i18n::t("Customize\u2026") + "##keys").c_str()))
        (void)ctx.run("tools.customizeKeyboard", Json::object());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Ribbon and Quick Access Toolbar:").c_str());
    ImGui::SameLine();
    if (widgets::button((i18n::t("Customize\u2026") + "##ribbon").c_str()))
        (void)ctx.run("tools.customizeRibbon", Json::object());
}

// Shows text only and changes no setting, which is why the context parameter has no name; it is
// there to match the other panes.
void agents(file_view::FileViewContext&) {
    section("Agents");
    ImGui::TextWrapped("%s",
                       i18n::t("Every command is available to scripts and AI agents: run `quirewell-cli mcp` for an "
                               "MCP server, or start the app with `--control <port>` for the JSON control "
                               "channel.")
                           .c_str());
}

}  // namespace

// Decides what may be added as a word: the text without its outer white space, provided something
// is left and no white space stands inside. It goes through decoded characters and not bytes,
// stepping by each one's length, so a character of several bytes is tested once and as a whole.
std::optional<std::string> detail::dictionary_candidate(std::string_view typed) {
    const std::string_view word = base::trim_white_space(typed);
    if (word.empty()) return std::nullopt;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = base::utf8::decode(word, i);
        if (base::is_white_space(d.cp)) return std::nullopt;
        i += d.len;
    }
    // A copy, because `word` is only a view into the caller's buffer, which `custom_dictionary`
    // may clear straight afterwards.
    return std::string(word);
}

// Returns the English label, still to be translated. An unknown key gives "General", in line with
// `page`, which shows the General pane for one.
std::string_view pane_label(std::string_view key) {
    for (const auto& p : kPanes)
        if (key == p.id) return p.label;
    return "General";
}

// Called in every frame the proofing pane is drawn, so the result is kept in the toolkit's memory
// and rebuilt only when `DICTIONARY_GENERATION` differs from the number it was built under.
FoundDictionaries detail::found_dictionaries() {
    const ImGuiID key = memory::id("options_dictionaries_found");
    // Read before the dictionaries are listed. If the number changes during the listing, the kept
    // result carries the older one, and the next call builds it again.
    const uint64_t generation = proof::DICTIONARY_GENERATION.load();
    std::optional<FoundDictionaries> kept = memory::get<FoundDictionaries>(key);
    if (!kept || kept->generation != generation) {
        FoundDictionaries found{generation, {}};
        // Paths are sanitized because a file name need not be valid UTF-8, while the text drawn
        // from it should be. A missing path stays empty, which `proofing` shows as no dictionary
        // found.
        for (const auto& [lang, path] : proof::installed_dictionaries())
            found.lines.emplace_back(
                std::string(options::language_name(lang)),
                path ? std::optional<std::string>(base::utf8::sanitize(path->native())) : std::nullopt);
        memory::set(key, found);
        return found;
    }
    // The move is spelled out because `*kept` is not a local variable by name, and returning it
    // plainly would copy the whole list.
    return std::move(*kept);
}

void page(file_view::FileViewContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    // Measured before the heading is drawn, so `max` is the lower right corner of the whole page
    // area. The heading then moves the cursor, which is why `top` is read only after it.
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 max(min.x + avail.x, min.y + avail.y);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    backstage::heading("Options");
    // Only an id found in `kPanes` is accepted; an empty or unknown `optionsPane` leaves
    // "general", so one row is always selected.
    std::string current = "general";
    for (const auto& p : kPanes)
        if (ctx.ui.optionsPane == p.id) current = p.id;
    const float top = ImGui::GetCursorScreenPos().y;
    float y = top;
    for (const auto& pane : kPanes) {
        ImVec2 p(min.x, y);
        const bool selected = current == pane.id;
        // Each row is placed by hand at `y`, which keeps the rows exactly 30 points apart without
        // ImGui's item spacing between them.
        ImGui::SetCursorScreenPos(p);
        const std::string label = i18n::t(pane.label);
        // The invisible button takes the clicks, and the row's look is painted separately.
        // `current` was settled above, so a click changes the setting now and the new pane appears
        // in the next frame.
        if (ImGui::InvisibleButton(pane.id, ImVec2(170, 30))) ctx.ui.optionsPane = pane.id;
        dialogs::mark_item(std::string("pane.") + pane.id);
        // The button draws no text of its own, so its name, role and selected state are given to
        // the accessibility layer here.
        a11y::note_item({.role = a11y::Role::list_item, .name = label, .selected = selected});
        // The background goes into the draw list before the label, which then lies on top of it.
        // Selection wins over hovering.
        if (selected)
            dl->AddRectFilled(p, ImVec2(p.x + 170, p.y + 30), t.accent_soft.packed(), 4);
        else if (ImGui::IsItemHovered())
            dl->AddRectFilled(p, ImVec2(p.x + 170, p.y + 30), t.hover.packed(), 4);
        // Pushed before the label is placed, because the centring below reads the size of the
        // current font: at a size of 14 the text starts 15 - 7 = 8 points below the row's top.
        fonts::push(selected ? fonts::Family::semibold : fonts::Family::proportional, 14.0f);
        dl->AddText(ImVec2(p.x + 12, p.y + 15 - ImGui::GetFontSize() * 0.5f), t.text.packed(), label.c_str());
        fonts::pop();
        y += 30;
    }
    // The rows are 170 wide and the line follows after 12 more points. With its own width of 1 and
    // a gap of 20, the pane's body starts 203 points from the left edge.
    const float divider_x = min.x + 170 + 12;
    dl->AddRectFilled(ImVec2(divider_x, top), ImVec2(divider_x + 1, top + 420), t.border.packed());
    const float body_x = divider_x + 1 + 20;
    // 640 points, or what a narrower window leaves: a 640-point column there runs past the
    // window's edge and cuts off its notes and boxes.
    const float body_w = std::min(640.0f, max.x - body_x);
    ImGui::SetCursorScreenPos(ImVec2(body_x, top));
    // Reaches down to the end of the page area but is never lower than 120 points, so a very short
    // window still leaves a pane that can be scrolled.
    ImGui::BeginChild("##pane", ImVec2(body_w, std::max(120.0f, max.y - top)), false);
    // The position is relative to the child window and leaves 8 points free at its right edge. It
    // belongs to the current window, so it is pushed after `BeginChild` and popped before
    // `EndChild`.
    ImGui::PushTextWrapPos(body_w - 8);
    // The ids must match those in `kPanes` letter for letter. General has no test of its own and
    // takes whatever is left over.
    if (current == "display")
        display(ctx);
    else if (current == "proofing")
        proofing(ctx);
    else if (current == "save")
        save(ctx);
    else if (current == "language")
        language(ctx);
    else if (current == "accessibility")
        accessibility(ctx);
    else if (current == "advanced")
        advanced(ctx);
    else if (current == "agents")
        agents(ctx);
    else
        general(ctx);
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
}

}  // namespace quirewell::interface::options
