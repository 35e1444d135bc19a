/*
 * Draws a caption dialog as three pages over one CaptionForm: the caption itself, its numbering
 * and a new label. Each frame a page function draws its controls straight onto the form and
 * returns the Page to show next, so what one page changes the others see at once.
 * CaptionForm::read fills the form from the settings and the selection, and OK on the caption page
 * sends CaptionForm::params to the `references.caption` command. The small field, grid and
 * drop-down helpers, the search for a field in the body and the leader choices stand apart from
 * the form.
 */
#include "interface/dialogs/refs_caption.hpp"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/refs_pieces.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/text_filters.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_refs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The drop-down's caption: the translated label of the first option whose value is `value`;
// empty when none is.
std::string choice_caption(std::string_view value, Choices choices);
}  // namespace detail
using detail::choice_caption;

using Json = nlohmann::json;

namespace {

// The order here is the order at the top of the label list. delete_label falls back to "Figure",
// so that entry has to stay among these.
constexpr std::array<const char*, 3> kBuiltinLabels{"Equation", "Figure", "Table"};

// In this table and the two below, the first string is the value kept in the form and sent to the
// command, and the second is the English label, translated when shown.
constexpr std::pair<const char*, const char*> kPositions[] = {{"below", "Below the item"}, {"above", "Above the item"}};
// The values differ by case alone ("roman" gives i, "ROMAN" gives I), so they must be compared
// exactly. CaptionForm::preview spells out a sample for four of them and lets ARABIC fall to its
// default "1"; a new format needs a branch there too.
constexpr std::pair<const char*, const char*> kFormats[] = {{"ARABIC", "1, 2, 3, \xE2\x80\xA6"},
                                                            {"alphabetic", "a, b, c, \xE2\x80\xA6"},
                                                            {"ALPHABETIC", "A, B, C, \xE2\x80\xA6"},
                                                            {"roman", "i, ii, iii, \xE2\x80\xA6"},
                                                            {"ROMAN", "I, II, III, \xE2\x80\xA6"}};
// The dashes are written as UTF-8 bytes. The space after each last byte in the labels ends the hex
// escape; a hex digit in its place would be read as part of it.
constexpr std::pair<const char*, const char*> kSeparators[] = {{"-", "- (hyphen)"},
                                                               {".", ". (period)"},
                                                               {":", ": (colon)"},
                                                               {"\xE2\x80\x94", "\xE2\x80\x94 (em dash)"},
                                                               {"\xE2\x80\x93", "\xE2\x80\x93 (en dash)"}};

// The page's OK and Cancel, with Enter and Escape: (confirmed, cancelled).
std::pair<bool, bool> caption_buttons(dialogs::DialogContext& ctx) {
    return dialogs_insert::buttons(ctx, "OK", "Cancel", true);
}

}  // namespace

void heading(std::string_view english) { dialog_fields::section_heading(english); }

// Edits a std::string through a fixed buffer, which is filled afresh from the text on every call.
// Returns whether the text was changed in this frame.
bool line_field(const char* id, std::string& text, float width, const char* hint) {
    std::array<char, 1024> buffer{};
    // At most 1023 bytes are copied; the buffer starts zeroed, so the last byte stays as the
    // terminator.
    std::copy_n(text.data(), std::min(text.size(), buffer.size() - 1), buffer.data());
    ImGui::SetNextItemWidth(width);
    const bool changed = hint ? widgets::text_field_hint(id, i18n::t(hint).c_str(), buffer.data(), buffer.size())
                              : widgets::text_field(id, buffer.data(), buffer.size());
    // Written back only on a change, so a text nobody edits is left exactly as it was.
    if (changed) text.assign(buffer.data());
    return changed;
}

// Starts a table row, puts the label in column 0 and leaves the cursor in column 1, so the next
// control drawn becomes the row's value. Call it only while a grid is open, between begin_grid
// returning true and end_grid.
void grid_label(const char* english) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t(english).c_str());
    ImGui::TableSetColumnIndex(1);
}

std::string detail::choice_caption(std::string_view value, Choices choices) {
    const char* shown = "";
    for (const auto& [v, label] : choices)
        if (value == v) {
            shown = label;
            break;
        }
    // An empty caption is returned directly and is not looked up as a translation.
    return *shown ? i18n::t(shown) : std::string();
}

void choice(const char* id, std::string& value, Choices choices) {
    std::string_view mark(id);
    // Script marks are the id without its leading '#': "##cap_pos" gives "cap_pos", and its
    // options become "cap_pos.below" and "cap_pos.above". The std::min covers an id of nothing but
    // '#', where the search returns npos.
    mark.remove_prefix(std::min(mark.find_first_not_of('#'), mark.size()));
    ImGui::SetNextItemWidth(150);
    // A value no option has shows an empty caption (it stays as it is until a pick).
    if (widgets::combo_begin(id, choice_caption(value, choices).c_str())) {
        for (const auto& [v, label] : choices) {
            if (widgets::selectable(i18n::t(label).c_str(), value == v)) value = v;
            dialogs::mark_item(std::string(mark) + "." + v);
        }
        widgets::combo_end();
    }
}

// True means the dialog is finished, by either button. A command that fails still finishes it: its
// message goes to the status line and the form is not kept open.
bool confirm_row(dialogs::DialogContext& ctx, std::string_view command, const Json& args) {
    const auto [ok, cancel] = caption_buttons(ctx);
    if (ok)
        if (auto r = ctx.run(command, args); !r) ctx.status(std::string(r.error().message()));
    return ok || cancel;
}

// Returns the first match in document order, or nothing. Only paragraphs directly in the body's
// block list are searched; blocks of another kind are skipped without looking inside. The name has
// to match the parsed code exactly.
std::optional<engine::cmd::references::FieldCode> body_field(const doc::Document& document, std::string_view name) {
    using engine::cmd::references::FieldCode;
    const doc::Blocks* blocks = document.story_blocks(doc::StoryRef::Body());
    if (!blocks) return std::nullopt;
    for (const auto& b : *blocks) {
        const doc::para::Paragraph* p = b->para();
        if (!p) continue;
        for (const auto& [off, o] : doc::para::placed_objects(*p)) {
            // Only simple fields count; a field held as a start and an end is passed over.
            const auto* f = o->as<doc::para::obj::Field>();
            if (!f) continue;
            FieldCode code = FieldCode::parse(f->instr);
            if (code.name != name) continue;
            // A contents field with \c is a table of figures.
            if (name == "TOC" && engine::cmd::references::has_switch(code, 'c')) continue;
            return code;
        }
    }
    return std::nullopt;
}

const std::array<std::pair<const char*, const char*>, 4> kLeaderChoices{
    {{"none", "(none)"}, {"dot", "........"}, {"hyphen", "--------"}, {"underscore", "________"}}};

// "none" and any unknown name both give '\0', which callers must take as no leader.
char leader_char(std::string_view leader) {
    return leader == "dot" ? '.' : leader == "hyphen" ? '-' : leader == "underscore" ? '_' : '\0';
}

namespace {

// The built-in labels, which are never stored and never deleted.
bool builtin_label(std::string_view label) {
    return std::find(kBuiltinLabels.begin(), kBuiltinLabels.end(), label) != kBuiltinLabels.end();
}

// The choices of "Chapters begin at:": (level, "Heading n") for the levels 1 to 9.
std::vector<std::pair<std::uint8_t, std::string>> chapter_level_choices() {
    std::vector<std::pair<std::uint8_t, std::string>> out;
    // The std::uint8_t is promoted to int by std::to_string, so level 1 reads "Heading 1" and not
    // a control character.
    for (std::uint8_t n = 1; n <= 9; ++n)
        out.emplace_back(n, i18n::fmt(i18n::t("Heading {n}"), {{"n", std::to_string(n)}}));
    return out;
}

}  // namespace

CaptionForm CaptionForm::read(const dialogs::DialogContext& ctx) {
    CaptionForm f;
    // Built-in labels come first, then the stored ones in their stored order, with duplicates
    // dropped.
    f.labels.assign(kBuiltinLabels.begin(), kBuiltinLabels.end());
    for (const std::string& l : ctx.ui.captionLabels)
        if (std::find(f.labels.begin(), f.labels.end(), l) == f.labels.end()) f.labels.push_back(l);
    const doc::Pos& focus = ctx.session.selection.focus;
    // With the focus in the body, on a path of at least four indexes whose top block is a table,
    // "Table" is preselected. Otherwise the form keeps its default label.
    if (focus.story.is_body() && focus.path.size() >= 4) {
        const doc::Block* top = ctx.session.doc.block(focus.story, doc::Path::top(focus.path.ix[0]));
        if (top && top->is_table()) f.label = "Table";
    }
    return f;
}

Json CaptionForm::params() const {
    Json out{{"label", label},
             {"text", std::string(base::trim_white_space(text))},
             {"position", position},
             {"excludeLabel", excludeLabel},
             {"format", format}};
    // The chapter keys are present only when chapter numbers are on, whatever level and separator
    // the form still holds.
    if (chapter) {
        out["chapter"] = chapterLevel;
        out["separator"] = separator;
    }
    return out;
}

// Builds the sample for the first item of the first chapter. Label "Figure", chapter on, separator
// "-" and format "roman" give "Figure 1-i"; with the label left out it is "1-i". The chapter is
// shown as 1 for every chapterLevel.
std::string CaptionForm::preview() const {
    std::string out = excludeLabel ? std::string() : label + " ";
    if (chapter) out += "1" + separator;
    out += format == "alphabetic"   ? "a"
           : format == "ALPHABETIC" ? "A"
           : format == "roman"      ? "i"
           : format == "ROMAN"      ? "I"
                                    : "1";
    return out;
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json caption_json(const CaptionForm& f) {
    // Unlike params, this gives the text untrimmed and includes chapterLevel and separator even
    // while chapter is off.
    return Json{{"label", f.label},
                {"labels", f.labels},
                {"text", f.text},
                {"position", f.position},
                {"excludeLabel", f.excludeLabel},
                {"format", f.format},
                {"chapter", f.chapter},
                {"chapterLevel", f.chapterLevel},
                {"separator", f.separator},
                {"newLabel", f.newLabel}};
}

namespace {

// A typed new label as it is kept: quotes, backslashes and control characters left out, at most
// 40 characters, trimmed.
std::string label_candidate(std::string_view typed) {
    return std::string(base::trim_white_space(clean_new_label(typed)));
}

// OK of the New Label page: the candidate is offered, selected and (unless built in) stored in
// the settings; an empty candidate changes nothing.
void add_label(dialogs::DialogContext& ctx, CaptionForm& f) {
    const std::string label = label_candidate(f.newLabel);
    if (label.empty()) return;
    // The offered and the stored list are checked separately. Typing "Figure" adds to neither and
    // just selects it, while "figure" counts as a new label, since the comparison is exact.
    if (std::find(f.labels.begin(), f.labels.end(), label) == f.labels.end()) f.labels.push_back(label);
    std::vector<std::string>& stored = ctx.ui.captionLabels;
    if (!builtin_label(label) && std::find(stored.begin(), stored.end(), label) == stored.end())
        stored.push_back(label);
    f.label = label;
}

// "Delete Label": the label goes from the offered and the stored labels; "Figure" is selected.
void delete_label(dialogs::DialogContext& ctx, CaptionForm& f) {
    if (builtin_label(f.label)) return;
    // Both erasures compare with f.label, so it may be reassigned only after them. The settings
    // change at once; a later Cancel of the caption does not bring the label back.
    std::erase(ctx.ui.captionLabels, f.label);
    std::erase(f.labels, f.label);
    f.label = "Figure";
}

}  // namespace

Page caption_ui(dialogs::DialogContext& ctx, CaptionForm& f) {
    ImGui::TextUnformatted(i18n::t("Caption:").c_str());
    // The prefix and the text field, and below the three label buttons: rows that wrap where the
    // dialog is too narrow for them.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(f.preview().c_str());
    widgets::wrap_same_line(220, dialogs::kContentMinWidth);
    line_field("##cap_text", f.text, 220, "Caption text");
    dialogs::mark_item("caption.text");
    widgets::space(6);
    if (dialogs::begin_grid("cap_opts")) {
        grid_label("Label:");
        ImGui::SetNextItemWidth(150);
        // Labels are translated only for display; the form keeps and compares the untranslated
        // text.
        if (widgets::combo_begin("##cap_label", i18n::t(f.label).c_str())) {
            for (const std::string& l : f.labels)
                if (widgets::selectable(i18n::t(l).c_str(), l == f.label)) f.label = l;
            widgets::combo_end();
        }
        dialogs::mark_item("caption.label");
        grid_label("Position:");
        choice("##cap_pos", f.position, kPositions);
        dialogs::mark_item("caption.position");
        dialogs::end_grid();
    }
    widgets::check(i18n::t("Leave the label out of the caption").c_str(), &f.excludeLabel);
    dialogs::mark_item("caption.excludeLabel");
    widgets::space(4);
    Page next = Page::stay;
    if (widgets::button(i18n::t("New Label\xE2\x80\xA6").c_str())) next = Page::newLabel;
    dialogs::mark_item("caption.newLabel");
    // Taken once before the button, because delete_label changes f.label to the built-in "Figure"
    // in mid-frame. The disabled state and the script mark thus agree for the whole frame.
    const bool deletable = !builtin_label(f.label);
    const std::string delete_text = i18n::t("Delete Label"), numbering_text = i18n::t("Numbering\xE2\x80\xA6");
    widgets::wrap_same_line(widgets::button_width(delete_text), dialogs::kContentMinWidth);
    ImGui::BeginDisabled(!deletable);
    if (widgets::button(delete_text.c_str())) delete_label(ctx, f);
    ImGui::EndDisabled();
    dialogs::mark_item("caption.deleteLabel", deletable);
    widgets::wrap_same_line(widgets::button_width(numbering_text), dialogs::kContentMinWidth);
    if (widgets::button(numbering_text.c_str())) next = Page::numbering;
    dialogs::mark_item("caption.numbering");
    // When a page button was pressed, OK and Cancel are not drawn in this frame, so the command
    // cannot run while the page is changing.
    if (next != Page::stay) return next;
    return confirm_row(ctx, "references.caption", f.params()) ? Page::close : Page::stay;
}

Page numbering_ui(dialogs::DialogContext& ctx, CaptionForm& f) {
    if (dialogs::begin_grid("cap_num")) {
        grid_label("Format:");
        choice("##cap_fmt", f.format, kFormats);
        dialogs::mark_item("caption.format");
        dialogs::end_grid();
    }
    widgets::check(i18n::t("Add the chapter number").c_str(), &f.chapter);
    dialogs::mark_item("caption.chapter");
    // Switching chapters off only greys these controls; the level and separator stay in the form
    // and return when it is switched on again.
    ImGui::BeginDisabled(!f.chapter);
    if (dialogs::begin_grid("cap_chap")) {
        grid_label("Chapters begin at:");
        ImGui::SetNextItemWidth(150);
        const auto choices = chapter_level_choices();
        // A level outside the nine offered shows an empty face until one is picked.
        std::string face;
        for (const auto& [level, label] : choices)
            if (level == f.chapterLevel) face = label;
        if (widgets::combo_begin("##cap_level", face.c_str())) {
            for (const auto& [level, label] : choices)
                if (widgets::selectable(label.c_str(), level == f.chapterLevel)) f.chapterLevel = level;
            widgets::combo_end();
        }
        dialogs::mark_item("caption.chapterLevel", f.chapter);
        grid_label("Separator:");
        choice("##cap_sep", f.separator, kSeparators);
        dialogs::mark_item("caption.separator", f.chapter);
        dialogs::end_grid();
    }
    ImGui::EndDisabled();
    widgets::space(4);
    // Drawn after the controls, so the sample already shows a choice made in this frame.
    ImGui::TextUnformatted(i18n::fmt(i18n::t("Example: {sample}"), {{"sample", f.preview()}}).c_str());
    const auto [ok, cancel] = caption_buttons(ctx);
    // OK leads back to the caption page without running a command, as the choices are already in
    // the form. Cancel closes the dialog.
    return ok ? Page::caption : cancel ? Page::close : Page::stay;
}

Page new_label_ui(dialogs::DialogContext& ctx, CaptionForm& f) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Label:").c_str());
    ImGui::SameLine();
    // The focus request applies to the next item, so it has to come just before the field. Asking
    // only as the window appears leaves the user free to move the focus afterwards.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();  // the page opens in a window of its own
    line_field("##new_label", f.newLabel, 260);
    dialogs::mark_item("caption.newLabelText");
    const auto [ok, cancel] = caption_buttons(ctx);
    if (ok) add_label(ctx, f);
    // Both buttons return to the caption page; only OK, even with an unusable label, goes through
    // add_label first.
    return ok || cancel ? Page::caption : Page::stay;
}

}  // namespace quirewell::interface::dialogs_refs
