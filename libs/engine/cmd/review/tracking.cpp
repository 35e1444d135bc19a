/*
 * Reports and changes the options for showing tracked changes, and switches markup and proofing in
 * the session's view. Options travel as JSON, with enum values written as keyword names; the
 * helpers that read them back leave a setting alone when its argument is absent or of the wrong
 * JSON type. Changes are gathered on a copy of the preferences and stored together once all have
 * been read, so a rejected value alters nothing.
 */
#include "engine/cmd/review/tracking.hpp"

#include <string>

#include "base/try.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine::cmd::review {

namespace {

using Json = nlohmann::json;
using namespace layout::display;

// Uses the enum's numeric value as an index into its keyword table, unchecked, so enumerators must
// run from 0 in the order of the names.
template <class E>
std::string_view name_of(E value) {
    return doc::Keywords<E>::names[static_cast<std::size_t>(value)];
}

// The reverse of `name_of`: the position of the matching name becomes the enum value. The match is
// exact, case included.
template <class E>
std::optional<E> named(std::string_view text) {
    const auto& names = doc::Keywords<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

// An empty colour means the automatic one and is written as the keyword `automatic`.
Json color_text(const std::optional<doc::props::Rgb>& c, const char* automatic) {
    return c ? Json(c->hex()) : Json(automatic);
}

void take_bool(const Json& args, const char* name, bool& out) {
    const auto it = args.find(name);
    if (it != args.end() && it->is_boolean()) out = it->get<bool>();
}

// A missing or non-string argument is skipped silently, but a string that names no value fails
// with the caller's `error`. `out` is written only on success.
template <class E>
std::expected<void, CmdError> take_name(const Json& args, const char* name, E& out, const std::string& error) {
    const auto it = args.find(name);
    if (it == args.end() || !it->is_string()) return {};
    const auto v = named<E>(it->get_ref<const std::string&>());
    if (!v) return std::unexpected(CmdError::bad_params(error));
    out = *v;
    return {};
}

// Reads what `color_text` writes for an empty colour: the `automatic` keyword clears `out`. Any
// other string must parse as a colour, or the call fails with a message naming the argument and
// `out` keeps its value.
std::expected<void, CmdError> take_color(const Json& args, const char* name, const char* automatic,
                                         std::optional<doc::props::Rgb>& out) {
    const auto it = args.find(name);
    if (it == args.end() || !it->is_string()) return {};
    const std::string& text = it->get_ref<const std::string&>();
    if (text == automatic) {
        out.reset();
        return {};
    }
    const auto c = doc::props::Rgb::parse(text);
    if (!c)
        return std::unexpected(CmdError::bad_params(std::string("`") + name + "`: \"" + automatic + "\" or RRGGBB"));
    out = *c;
    return {};
}

}  // namespace

// The colour keywords here must match those `tracking_options` passes to `take_color`, or a
// reported automatic colour would be refused when sent back.
Json tracking_json(const MarkupOptions& m) {
    return Json{{"comments", m.comments},
                {"ink", m.ink},
                {"insertionsDeletions", m.insertionsDeletions},
                {"formatting", m.formatting},
                {"balloons", name_of(m.balloons)},
                {"commentDisplay", name_of(m.commentDisplay)},
                {"insertMark", name_of(m.insertMark)},
                {"insertColor", color_text(m.insertColor, "byAuthor")},
                {"deleteMark", name_of(m.deleteMark)},
                {"deleteColor", color_text(m.deleteColor, "byAuthor")},
                {"changedLines", name_of(m.changedLines)},
                {"changedLinesColor", color_text(m.changedLinesColor, "auto")},
                {"trackFormatting", m.trackFormatting}};
}

CmdResult tracking_options(Session& s, const Json& args) {
    // Works on a copy because a later argument can still fail: with a valid "balloons" and an
    // unknown "insertMark", neither is stored.
    MarkupOptions m = s.prefs.markup;
    if (args.is_object()) {
        take_bool(args, "comments", m.comments);
        take_bool(args, "ink", m.ink);
        take_bool(args, "insertionsDeletions", m.insertionsDeletions);
        take_bool(args, "formatting", m.formatting);
        take_bool(args, "trackFormatting", m.trackFormatting);
        QW_TRY(take_name(args, "balloons", m.balloons, "`balloons`: revisions|inline|commentsAndFormatting"));
        QW_TRY(take_name(args, "commentDisplay", m.commentDisplay, "`commentDisplay`: margin|selected"));
        QW_TRY(take_name(args, "insertMark", m.insertMark, "unknown `insertMark`"));
        QW_TRY(take_name(args, "deleteMark", m.deleteMark, "unknown `deleteMark`"));
        QW_TRY(take_name(args, "changedLines", m.changedLines, "unknown `changedLines`"));
        QW_TRY(take_color(args, "insertColor", "byAuthor", m.insertColor));
        QW_TRY(take_color(args, "deleteColor", "byAuthor", m.deleteColor));
        QW_TRY(take_color(args, "changedLinesColor", "auto", m.changedLinesColor));
    }
    // Laying out again is skipped when the arguments change nothing, so a call without arguments
    // merely reports the current options.
    if (!(m == s.prefs.markup)) {
        s.prefs.markup = m;
        s.relayout();
    }
    return tracking_json(s.prefs.markup);
}

// A string sets the state: "noMarkup" and "original" hide the markup, any other string shows it.
// Without a string value the state flips; `find` gives `end()` for arguments that are not an
// object, so those flip it too.
CmdResult markup(Session& s, const Json& args) {
    const auto it = args.find("value");
    bool& shown = s.view.showMarkup;
    if (it != args.end() && it->is_string())
        shown = *it != "noMarkup" && *it != "original";
    else
        shown = !shown;
    s.relayout();
    return Json{{"showMarkup", shown}};
}

// Sets the state from a boolean "value" and flips it otherwise. Unlike `markup`, it does not ask
// for a new layout.
CmdResult proofing(Session& s, const Json& args) {
    const auto it = args.find("value");
    bool& on = s.view.proofing;
    on = it != args.end() && it->is_boolean() ? it->get<bool>() : !on;
    return Json{{"value", on}};
}

}  // namespace quirewell::engine::cmd::review
