/*
 * Answers file and document commands straight from the session, without touching a file:
 * preferences and privacy settings are read or set in place, while print and close only append to
 * `ui_requests` and reply at once. Replacing the text takes one of two routes, through
 * `insert_text` while changes are tracked and by swapping the body otherwise; both end with the
 * caret at the body's start.
 */
#include "engine/cmd/file/handlers.hpp"

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "engine/cmd/format/state.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine::cmd::file {
ExportOptions export_options(const Session& s, const Json& args) {
    ExportOptions o;
    o.markup = p::bool_(args, "markup").value_or(s.prefs.printMarkup);
    o.comments = o.markup && s.prefs.markup.comments;
    // Any other spelling, or no format at all, compares unequal and gives false without an error.
    o.wordml2003 = p::str(args, "format") == std::optional<std::string_view>("wordml2003");
    return o;
}

CmdResult print_markup(Session& s, const Json& args) {
    // Without "value" the call toggles: a stored true becomes false.
    bool value = p::bool_(args, "value").value_or(!s.prefs.printMarkup);
    s.prefs.printMarkup = value;
    return Json{{"value", value}};
}

CmdResult print(Session& s, const Json&) {
    s.ui_requests.push_back(Json{{"open", "print"}});
    return sel_result(s);
}

CmdResult close(Session& s, const Json&) {
    s.ui_requests.push_back(Json{{"close", true}});
    return sel_result(s);
}

CmdResult privacy_options(Session& s, const Json& args) {
    auto personal = p::bool_(args, "removePersonalInfo");
    auto dates = p::bool_(args, "removeDateTime");
    if (!personal && !dates)
        return std::unexpected(
            CmdError::bad_params("give removePersonalInfo or removeDateTime (file.privacy reads them)"));
    // A switch that was not given keeps its value, and the reply still reports both.
    if (personal) s.doc.settings.removePersonalInfo = *personal;
    if (dates) s.doc.settings.removeDateTime = *dates;
    return privacy(s, args);
}

CmdResult privacy(Session& s, const Json&) {
    return Json{{"removePersonalInfo", s.doc.settings.removePersonalInfo},
                {"removeDateTime", s.doc.settings.removeDateTime}};
}

CmdResult document_text(Session& s, const Json& args) {
    return Json{{"text", s.doc.story_text(story_param(s, args), false)}};
}

CmdResult document_selection(Session& s, const Json&) {
    Json format = format::state(s);
    Json out = sel_result(s);
    out["text"] = s.selected_text();
    out["format"] = std::move(format);
    return out;
}

CmdResult document_set_text(Session& s, const Json& args) {
    auto text = QW_TRY(p::req_str(args, "text"));
    if (s.doc.settings.trackChanges) {
        // The old text is marked deleted and the new one inserted, one paragraph a line: replaced
        // untracked while changes are tracked, the old text would go without a trace of the change.
        std::string typed;
        // The loop ends only after the piece behind the last line feed is added, even an empty
        // one: "a\r\nb\n" becomes "a\rb\r".
        for (std::size_t start = 0;;) {
            const std::size_t nl = text.find('\n', start);
            std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
            while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            typed += line;
            if (nl == std::string_view::npos) break;
            typed += '\r';
            start = nl + 1;
        }
        // The insertion works on the session's selection, so the whole body must be selected
        // before it.
        s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
        QW_TRY(insert_text(s, typed, false));
        s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Body()));
        return sel_result(s);
    }
    doc::Document fresh = doc::Document::from_text(text);
    // Only the body is taken from the new document; the session's styles, settings and other
    // stories stay.
    s.doc.body = std::move(fresh.body);
    s.doc.ensure_nonempty();
    // The old selection may point into blocks that are gone, so it is replaced once the new body
    // is in place.
    s.selection = Selection::caret(s.doc.start_of(doc::StoryRef::Body()));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::file
