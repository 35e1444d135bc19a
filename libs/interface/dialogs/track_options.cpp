/*
 * Lets the user edit the review markup options held in the session's preferences. TrackForm::read
 * goes through the JSON description from tracking_json, track_options binds the widgets directly
 * to the form's members, and OK sends the whole form through params as review.trackingOptions. The
 * choices travel as text, and the same strings serve as widget values, command arguments and parts
 * of the script marks. An empty colour text in the form means the automatic colour; params
 * replaces it with a word. The preferences are left alone until OK.
 */
#include "interface/dialogs/track_options.hpp"

#include <imgui.h>

#include "doc/props/color.hpp"
#include "engine/cmd/review/tracking.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_lists {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The caption `choice` shows for a value: the first option with that value, else empty.
std::string_view caption_of(std::string_view value, std::span<const Option> options);
}  // namespace detail
using detail::caption_of;

namespace {

using Json = nlohmann::json;

// The first text is the value stored, sent and used in marks; the second is the caption, which
// goes through i18n. Changing a caption is a matter of display, while changing a value also
// changes the command arguments and the script marks.
constexpr Option kInsertMarks[] = {{"underline", "Underline"},
                                   {"doubleUnderline", "Double Underline"},
                                   {"bold", "Bold"},
                                   {"italic", "Italic"},
                                   {"strikethrough", "Strikethrough"},
                                   {"colorOnly", "Color only"},
                                   {"none", "None"}};
// Shares some values with the insertion list but not all, so a value has to be looked up in the
// list of its own member: "bold" has no caption here.
constexpr Option kDeleteMarks[] = {{"strikethrough", "Strikethrough"},
                                   {"doubleStrikethrough", "Double Strikethrough"},
                                   {"hidden", "Hidden"},
                                   {"caret", "^"},
                                   {"hash", "#"},
                                   {"underline", "Underline"},
                                   {"colorOnly", "Color only"}};
// "none" is a choice of its own here. An empty text matches no row and leaves the combo box blank.
constexpr Option kChangedLines[] = {
    {"outside", "Outside border"}, {"left", "Left border"}, {"right", "Right border"}, {"none", "None"}};

// A missing or non-boolean member counts as on: an empty object gives true, and so does a 0, while
// an explicit false gives false.
bool flag(const Json& o, const char* name) {
    const auto it = o.find(name);
    return it == o.end() || !it->is_boolean() || it->get<bool>();
}

// A missing member and one of another type both give the empty text, so a malformed description
// does not throw here.
std::string text(const Json& o, const char* name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Parsing and writing back gives the colour in the one form that hex() produces. A text that is no
// colour becomes empty, which stands for the automatic colour in the form.
std::string color(const Json& o, const char* name) {
    const auto rgb = doc::props::Rgb::parse(text(o, name));
    return rgb ? rgb->hex() : std::string();
}

// A combo box 150 points wide over (value, caption) options bound to a text value, marked for
// scripts as `key`, and its open list's rows as `key` "." value.
void choice(const char* id, std::string& value, std::span<const Option> options, const std::string& key) {
    ImGui::SetNextItemWidth(150);
    // A value outside the options shows an empty preview and is kept as it is until the user picks
    // a row.
    const std::string_view shown = caption_of(value, options);
    const std::string preview = shown.empty() ? std::string() : i18n::t(shown);
    if (widgets::combo_begin(id, preview.c_str())) {
        for (const Option& o : options) {
            // Writes straight into the form's member. The preview was built before the list, so
            // the closed box shows the new caption from the next frame on.
            if (widgets::selectable(i18n::t(o.second).c_str(), value == o.first)) value = o.first;
            dialogs::mark_item(key + "." + std::string(o.first));
        }
        // Belongs inside the condition: the end call pairs with a begin that returned true.
        widgets::combo_end();
    }
    dialogs::mark_item(key);
}

// Radio buttons are marked as "track." member "." value, check boxes as "track." member.
void radio(const char* label, std::string& value, std::string_view option, const char* member) {
    // The buttons of a group share one string, which is what makes them exclude each other. A
    // value that matches none of them leaves the whole group unselected until a click.
    if (widgets::radio(i18n::t(label).c_str(), value == option)) value = option;
    dialogs::mark_item(std::string("track.") + member + "." + std::string(option));
}

// The label is translated while the member name is not, so the script mark stays the same in every
// language.
void check(const char* label, bool& value, const char* member) {
    widgets::check(i18n::t(label).c_str(), &value);
    dialogs::mark_item(std::string("track.") + member);
}

// The form from a description of the markup options.
TrackForm read_description(const Json& o) {
    TrackForm f;
    // A description that is no object leaves the form at its declared defaults, not at the
    // fallbacks of flag and text.
    if (!o.is_object()) return f;
    f.comments = flag(o, "comments");
    f.ink = flag(o, "ink");
    f.insertionsDeletions = flag(o, "insertionsDeletions");
    f.formatting = flag(o, "formatting");
    f.balloons = text(o, "balloons");
    f.commentDisplay = text(o, "commentDisplay");
    f.insertMark = text(o, "insertMark");
    f.insertColor = color(o, "insertColor");
    f.deleteMark = text(o, "deleteMark");
    f.deleteColor = color(o, "deleteColor");
    f.changedLines = text(o, "changedLines");
    f.changedLinesColor = color(o, "changedLinesColor");
    f.trackFormatting = flag(o, "trackFormatting");
    return f;
}

}  // namespace

// Sends the complete set and not a difference from the start. An empty insertion or deletion
// colour goes out as "byAuthor" and an empty changed-lines colour as "auto"; a chosen colour goes
// out as its text.
Json TrackForm::params() const {
    return Json{{"comments", comments},
                {"ink", ink},
                {"insertionsDeletions", insertionsDeletions},
                {"formatting", formatting},
                {"balloons", balloons},
                {"commentDisplay", commentDisplay},
                {"insertMark", insertMark},
                {"insertColor", insertColor.empty() ? "byAuthor" : insertColor},
                {"deleteMark", deleteMark},
                {"deleteColor", deleteColor.empty() ? "byAuthor" : deleteColor},
                {"changedLines", changedLines},
                {"changedLinesColor", changedLinesColor.empty() ? "auto" : changedLinesColor},
                {"trackFormatting", trackFormatting}};
}

// ordered_json keeps the order of these assignments, where the plain json type sorts by key, so
// moving a line changes the output. Colours are written as the form holds them: an automatic one
// is an empty text here, not the word that params sends.
nlohmann::ordered_json TrackForm::to_json() const {
    nlohmann::ordered_json o;
    o["comments"] = comments;
    o["ink"] = ink;
    o["insertionsDeletions"] = insertionsDeletions;
    o["formatting"] = formatting;
    o["balloons"] = balloons;
    o["commentDisplay"] = commentDisplay;
    o["insertMark"] = insertMark;
    o["insertColor"] = insertColor;
    o["deleteMark"] = deleteMark;
    o["deleteColor"] = deleteColor;
    o["changedLines"] = changedLines;
    o["changedLinesColor"] = changedLinesColor;
    o["trackFormatting"] = trackFormatting;
    return o;
}

// "caret" in the deletion list gives "^", and "bold" gives an empty view there. The result refers
// to the option's own text, so it must not outlive the options passed in.
std::string_view detail::caption_of(std::string_view value, std::span<const Option> options) {
    for (const Option& o : options)
        if (o.first == value) return o.second;
    return {};
}

// Depends on the keys of the description and not on the preference fields. A key renamed on one
// side alone would raise no error: a flag would read as on and a text as empty.
TrackForm TrackForm::read(const engine::Session& session) {
    return read_description(engine::cmd::review::tracking_json(session.prefs.markup));
}

bool track_options(dialogs::DialogContext& ctx, TrackForm& form) {
    // Copied once per frame and handed to the colour control of each row below.
    const std::vector<doc::props::Rgb> theme_colors = ctx.session.doc.settings.themeColors;

    dialog_fields::section_heading("Show");
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8, 2));
    if (ImGui::BeginTable("tco_show", 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        check("Comments", form.comments, "comments");
        ImGui::TableSetColumnIndex(1);
        check("Ink", form.ink, "ink");
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        check("Insertions and Deletions", form.insertionsDeletions, "insertionsDeletions");
        ImGui::TableSetColumnIndex(1);
        check("Formatting", form.formatting, "formatting");
        // ImGui allows EndTable only after a BeginTable that returned true, whereas the style
        // variable was pushed regardless and is popped outside the condition.
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();

    dialog_fields::section_heading("Balloons");
    // The texts after the member are the values stored in form.balloons and sent by params, so
    // they have to match what the command and the description use.
    radio("Show revisions in balloons", form.balloons, "revisions", "balloons");
    radio("Show all revisions inline", form.balloons, "inline", "balloons");
    radio("Show only comments and formatting in balloons", form.balloons, "commentsAndFormatting", "balloons");

    dialog_fields::section_heading("Comments");
    radio("In the margin", form.commentDisplay, "margin", "commentDisplay");
    radio("Only for the selected text", form.commentDisplay, "selected", "commentDisplay");

    dialog_fields::section_heading("Advanced");
    // Cells padded by half the gaps: 10 points between columns, 6 between rows.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 3));
    if (ImGui::BeginTable("tco_advanced", 3, ImGuiTableFlags_SizingFixedFit)) {
        // The mark and colour members are references into the form, so the widgets of a row write
        // to it directly. The rows are rebuilt each frame and do not live beyond it.
        struct Row {
            const char* label;
            const char* id;
            const char* mark_member;
            const char* colour_member;
            std::string& mark;
            std::span<const Option> options;
            std::string& colour;
            const char* automatic;
            std::optional<colors::Rgb> fixed;  // what a text naming no colour shows, else the stripes
        };
        // The first two rows pass no fixed colour because theirs depends on the author; changed
        // lines have one definite grey to show for Automatic.
        const Row rows[] = {
            {"Insertions:", "##tco_ins", "insertMark", "insertColor", form.insertMark, kInsertMarks, form.insertColor,
             "By author", std::nullopt},
            {"Deletions:", "##tco_del", "deleteMark", "deleteColor", form.deleteMark, kDeleteMarks, form.deleteColor,
             "By author", std::nullopt},
            {"Changed lines:", "##tco_bar", "changedLines", "changedLinesColor", form.changedLines, kChangedLines,
             form.changedLinesColor, "Automatic", colors::Rgb{0x50, 0x50, 0x50}},
        };
        for (const Row& r : rows) {
            // The colour control is given no id of its own, so this scope is what tells the
            // controls of the rows apart.
            ImGui::PushID(r.id);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // Moves the label down to the text line of the framed combo box beside it.
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(i18n::t(r.label).c_str());
            ImGui::TableSetColumnIndex(1);
            // For the insertions row the box is marked "track.insertMark" and its bold entry
            // "track.insertMark.bold".
            choice(r.id, r.mark, r.options, std::string("track.") + r.mark_member);
            ImGui::TableSetColumnIndex(2);
            (void)color(ctx, r.colour, r.automatic, theme_colors, r.fixed);
            dialogs::mark_item(std::string("track.") + r.colour_member);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    widgets::space(4);
    check("Track formatting", form.trackFormatting, "trackFormatting");

    const auto [ok, cancel] = dialogs::buttons(ctx, i18n::t("OK"));
    if (ok) {
        // Runs even when nothing was edited. A refusal goes to the status line and the dialog
        // closes all the same, so the edited values are not kept for a second try.
        if (auto r = ctx.run("review.trackingOptions", form.params()); !r) ctx.status(r.error().message());
        return true;
    }
    return cancel;
}

}  // namespace quirewell::interface::dialogs_lists
