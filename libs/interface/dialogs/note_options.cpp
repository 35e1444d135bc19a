/*
 * Draws and runs the dialog that places and numbers footnotes and endnotes, converts notes between
 * the kinds and inserts a note. Opening it reads both kinds' options from the session into a
 * NoteForm, whose two-element arrays hold footnotes at index 0 and endnotes at index 1. Each
 * frame, note_options draws the widgets directly over that form and settles on a single action.
 * Only after drawing does note_outcome run that action and say whether the dialog closes. Form
 * edits reach the document only there, through NoteForm::params, so Cancel by itself writes
 * nothing.
 */
#include "interface/dialogs/note_options.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_notes {

using namespace dialogs;

// Steps the tests reach as well (declared again in them).
namespace detail {
// What the buttons of a frame asked for.
enum class NoteAction { none, convert, apply, insert, cancel };
// Runs what a frame asked for; true when the dialog closes. `convert_to` is the convert menu's
// pick for `NoteAction::convert`.
bool note_outcome(dialogs::DialogContext& ctx, const NoteForm& form, NoteAction action,
                  std::string_view convert_to = {});
}  // namespace detail
using detail::note_outcome;
using detail::NoteAction;

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t kMaxMark = 10;  // characters of a custom mark

// In these lists the first string is the value kept in the form and sent to the command, and the
// second is the label the user sees. Changing a label is harmless to the commands; changing a
// value is not.
const Items kFootnotePlaces{{"pageBottom", "Bottom of Page"}, {"beneathText", "Below text"}};
const Items kEndnotePlaces{{"sectEnd", "End of section"}, {"docEnd", "End of document"}};
// Shown as written, in every language.
const Items kNoteFormats{{"decimal", "1, 2, 3, \u2026"},
                         {"lowerLetter", "a, b, c, \u2026"},
                         {"upperLetter", "A, B, C, \u2026"},
                         {"lowerRoman", "i, ii, iii, \u2026"},
                         {"upperRoman", "I, II, III, \u2026"}};
// The first string is sent as the "to" argument of references.convertNotes and also ends the
// item's mark, as in "convert.swap".
const Items kConversions{{"endnote", "Footnotes to endnotes"},
                         {"footnote", "Endnotes to footnotes"},
                         {"swap", "Swap footnotes and endnotes"}};

// The kinds' defaults: footnotes first.
constexpr const char* kDefaultPos[] = {"pageBottom", "docEnd"};
// Both default tables are indexed like the form's arrays, so with an empty answer footnotes count
// in decimal and endnotes in lowerRoman.
constexpr const char* kDefaultFmt[] = {"decimal", "lowerRoman"};

// Gives the member only when `kind` is an object that holds a string under `name`. A missing, null
// or non-string member gives the fallback, while an unfamiliar or empty string is returned
// unchanged.
std::string note_text(const Json& kind, const char* name, const char* fallback) {
    const auto it = kind.is_object() ? kind.find(name) : kind.end();
    return kind.is_object() && it != kind.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// Brings whatever number the command gave into 1 to 32767. For instance 0, -3 and 2.5 all give 1,
// 3.0 gives 3 and 40000 gives 32767.
uint32_t note_start(const Json& kind) {
    if (!kind.is_object()) return 1;
    const auto it = kind.find("numStart");
    if (it == kind.end() || !it->is_number()) return 1;
    double n = 0;
    // The unsigned case is tested first because the JSON library also counts unsigned numbers as
    // integers; a very large one read as int64_t would come out negative.
    if (it->is_number_unsigned())
        n = static_cast<double>(it->get<uint64_t>());
    else if (it->is_number_integer())
        n = static_cast<double>(it->get<int64_t>());
    else
        n = it->get<double>();
    if (!std::isfinite(n) || n < 0 || n != std::floor(n)) return 1;
    // The upper limit is applied while the number is still a double, since casting one too large
    // for uint32_t is undefined.
    return n == 0 ? 1 : static_cast<uint32_t>(std::min(n, 32767.0));
}

// Stops the custom mark at ten characters.
int note_mark_limit(ImGuiInputTextCallbackData* d) {
    // Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) are passed over, so a
    // two-byte letter counts once. At the first byte of the eleventh character the rest of the
    // text is deleted, which cuts between characters and never inside one. With eleven ASCII
    // letters the loop stops at i = 10 and removes one byte.
    std::size_t chars = 0;
    for (int i = 0; i < d->BufTextLen; ++i)
        if ((static_cast<unsigned char>(d->Buf[i]) & 0xC0) != 0x80 && ++chars > kMaxMark) {
            d->DeleteChars(i, d->BufTextLen - i);
            break;
        }
    return 0;
}

// The English text is the translation key. The alignment call lowers the text to the baseline of
// the framed control in the next column.
void note_label(const char* english) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t(english).c_str());
}

}  // namespace

NoteForm NoteForm::read(engine::Session& session) {
    // The command's query form is a document-changing command all the same, an edit of its own
    // (an undo step, the redo history gone, the document unsaved): the session is put back as it
    // was, so that a dialog only looked at changes nothing.
    const engine::EditSnapshot before = session.edit_snapshot();
    // The restore follows whether or not the query succeeded, and the snapshot has to be taken
    // before the run for it to undo anything.
    auto answer = session.run("references.noteOptions", Json::object());
    session.restore(before);
    const Json none;
    // A failed query or an answer that is not an object is treated as null, so the loop below
    // needs no error path and every field falls to its default.
    const Json& given = answer && answer->is_object() ? *answer : none;
    NoteForm f;
    for (std::size_t k = 0; k < 2; ++k) {
        const char* name = k == 0 ? "footnote" : "endnote";
        const Json kind = given.is_object() && given.contains(name) ? given[name] : Json();
        f.pos[k] = note_text(kind, "pos", kDefaultPos[k]);
        f.fmt[k] = note_text(kind, "numFmt", kDefaultFmt[k]);
        f.restart[k] = note_text(kind, "numRestart", "continuous");
        f.start[k] = note_start(kind);
    }
    // Only the four arrays come from the document. The kind, the mark and the scope keep the
    // form's initial values: footnotes, no mark, whole document.
    return f;
}

// Sends one kind only, picked by `endnote`. Changes made to the other kind stay in the form and
// are not written, even if the user edited them before switching the radio button.
Json NoteForm::params() const {
    const std::size_t k = endnote ? 1 : 0;
    return Json{{"kind", endnote ? "endnote" : "footnote"},
                {"pos", pos[k]},
                {"numFmt", fmt[k]},
                {"numStart", start[k]},
                {"numRestart", restart[k]},
                {"scope", whole ? "document" : "section"}};
}

// A value that matches no item leaves the face blank but is not altered, so a format name this
// list does not know survives until the user picks another.
void choice(const char* id, std::string& value, const Items& items, bool translate, bool enabled) {
    auto shown = [&](const std::string& label) { return translate ? i18n::t(label) : label; };
    std::string face;
    for (const auto& [v, label] : items)
        if (v == value) face = shown(label);
    // The disabled scope is opened and closed on every call, whatever `enabled` says, which keeps
    // the toolkit's begin and end calls paired.
    ImGui::BeginDisabled(!enabled);
    ImGui::SetNextItemWidth(170);
    if (widgets::combo_begin((std::string("##") + id).c_str(), face.c_str())) {
        for (const auto& [v, label] : items)
            if (widgets::selectable(shown(label).c_str(), v == value)) value = v;
        widgets::combo_end();
    }
    ImGui::EndDisabled();
    mark_item(id, enabled);
}

// Converting reports a refusal in the status line and keeps the dialog open either way. Apply and
// Insert share the first step, writing the options, and Insert then adds the note.
bool detail::note_outcome(dialogs::DialogContext& ctx, const NoteForm& form, NoteAction action,
                          std::string_view convert_to) {
    switch (action) {
    case NoteAction::none:
        return false;
    case NoteAction::cancel:
        return true;
    case NoteAction::convert:
        // The dialog stays, and its form is not read again.
        if (auto r = ctx.run("references.convertNotes", Json{{"to", std::string(convert_to)}}); !r)
            ctx.status(r.error().message());
        return false;
    case NoteAction::apply:
    case NoteAction::insert:
        break;
    }
    // The options go first so that a refusal stops everything: no note is inserted and the form
    // stays open with the user's entries.
    if (auto r = ctx.run("references.noteOptions", form.params()); !r) {
        ctx.status(r.error().message());
        return false;
    }
    if (action == NoteAction::insert) {
        // White space round the mark is trimmed here and not while typing, so the field never
        // changes under the user's cursor. The "mark" member is sent even when nothing is left of
        // it.
        const Json mark{{"mark", std::string(base::trim_white_space(form.mark))}};
        if (auto r = ctx.run(form.endnote ? "references.endnote" : "references.footnote", mark); !r)
            ctx.status(r.error().message());
    }
    return true;
}

bool note_options(dialogs::DialogContext& ctx, NoteForm& f) {
    // Widgets only record what was asked. The commands run at the end of the function, when every
    // grid and popup of the frame has been closed.
    NoteAction action = NoteAction::none;
    std::string convert_to;

    dialog_fields::section_heading("Location");
    if (begin_grid("notes_location")) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        if (widgets::radio(i18n::t("Footnotes").c_str(), !f.endnote)) f.endnote = false;
        mark_item("footnotes");
        ImGui::TableSetColumnIndex(1);
        // Both placement lists are drawn, and the one of the unselected kind is disabled. A click
        // on the Footnotes radio just above already enables this list in the same frame.
        choice("notes_fpos", f.pos[0], kFootnotePlaces, true, !f.endnote);
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        if (widgets::radio(i18n::t("Endnotes").c_str(), f.endnote)) f.endnote = true;
        mark_item("endnotes");
        ImGui::TableSetColumnIndex(1);
        choice("notes_epos", f.pos[1], kEndnotePlaces, true, f.endnote);
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(1);
        // The popup is opened and begun inside the same grid because the toolkit derives a popup's
        // identity from the current ID stack; moving one of the two calls out would stop them
        // matching.
        if (widgets::button((i18n::t("Convert") + "\u2026").c_str())) ImGui::OpenPopup("notes_convert");
        mark_item("convert");
        if (ImGui::BeginPopup("notes_convert")) {
            for (const auto& [value, label] : kConversions) {
                const bool picked = plain_button(i18n::t(label));
                mark_item("convert." + value);
                if (picked) {
                    action = NoteAction::convert;
                    convert_to = value;
                    ImGui::CloseCurrentPopup();
                }
            }
            ImGui::EndPopup();
        }
        end_grid();
    }
    // The kind may have changed above: the format rows show the kind chosen now.
    const std::size_t shown = f.endnote ? 1 : 0;

    dialog_fields::section_heading("Format");
    if (begin_grid("notes_format")) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        note_label("Number format");
        ImGui::TableSetColumnIndex(1);
        choice("notes_fmt", f.fmt[shown], kNoteFormats, false);

        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        note_label("Custom mark:");
        ImGui::TableSetColumnIndex(1);
        // Ten characters of at most four UTF-8 bytes, plus the terminator, make 41 bytes. The
        // array starts zeroed and the copy takes at most 40, so the text is terminated although
        // copy() adds no terminator.
        char mark[kMaxMark * 4 + 1] = {};
        f.mark.copy(mark, sizeof mark - 1);
        ImGui::SetNextItemWidth(60);
        if (widgets::text_field("##notes_mark", mark, sizeof mark, ImGuiInputTextFlags_CallbackEdit, note_mark_limit))
            f.mark = mark;
        mark_item("mark");

        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        note_label("Start at:");
        ImGui::TableSetColumnIndex(1);
        // The same limits as note_start applies when reading, so a number read from the document
        // is already within the field's range.
        count_field("##notes_start", f.start[shown], 1, 32767, 170);
        mark_item("start");

        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        note_label("Numbering");
        ImGui::TableSetColumnIndex(1);
        // Rebuilt each frame because restarting on each page is offered for footnotes only. Each
        // kind has its own restart entry, so picking it for footnotes does not carry over to
        // endnotes.
        Items restarts{{"continuous", "Continuous numbering"}, {"eachSect", "Restart Each Section"}};
        if (!f.endnote) restarts.emplace_back("eachPage", "Restart Each Page");
        choice("notes_restart", f.restart[shown], restarts, true);

        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        note_label("Apply to:");
        ImGui::TableSetColumnIndex(1);
        // The drop-down works on strings, so the flag is turned into one and back again each
        // frame. Without a pick the round trip leaves `whole` as it was.
        std::string scope = f.whole ? "document" : "section";
        choice("notes_scope", scope, {{"document", "Whole document"}, {"section", "This section"}}, true);
        f.whole = scope == "document";
        end_grid();
    }

    widgets::space(8);
    {
        RightToLeft row;
        // The button stands before the key test because || stops at the first true operand; the
        // other way round, the button would not be drawn in the frame the key is pressed. The
        // insert button below follows the same order.
        const bool cancel = row.button(i18n::t("Cancel")) || escape_pressed();
        mark_item("cancel");
        const bool apply = row.button(i18n::t("Apply"));
        mark_item("apply");
        const bool insert = row.primary(i18n::t(f.endnote ? "Insert Endnote" : "Insert Footnote")) || enter_pressed();
        mark_item("insert");
        // Cancel only closes: with Apply or Insert in the same frame the options are written (and
        // the note inserted) all the same, and a refusal keeps the dialog open.
        if ((insert || apply) && action == NoteAction::none)
            action = insert ? NoteAction::insert : NoteAction::apply;
        else if (cancel)
            action = NoteAction::cancel;
    }
    return note_outcome(ctx, f, action, convert_to);
}

}  // namespace quirewell::interface::dialogs_notes

namespace quirewell::interface::dialogs {

// The whole form with both kinds' arrays, footnotes first, unlike params(), which gives the
// command's arguments for one kind.
Json json(const dialogs_notes::NoteForm& f) {
    return Json{{"endnote", f.endnote}, {"pos", f.pos},   {"fmt", f.fmt},    {"start", f.start},
                {"restart", f.restart}, {"mark", f.mark}, {"whole", f.whole}};
}

std::optional<Dialog> open_note_options(dialogs::DialogContext& ctx, const OpenContext&) {
    return Dialog(dialogs_notes::NoteForm::read(ctx.session));
}

bool draw(dialogs::DialogContext& ctx, dialogs_notes::NoteForm& f) { return dialogs_notes::note_options(ctx, f); }

}  // namespace quirewell::interface::dialogs
