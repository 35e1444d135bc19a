/*
 * Decides by command id, arguments and protection mode whether a command may change a protected
 * document. `check_before` runs down from the exemptions through the formatting limit to the mode,
 * and answers with a refusal, with true when the editable regions must be compared afterwards, or
 * with false when no such comparison is needed. Where every change must be tracked, the id alone
 * can't settle it, so `check_tracked` compares the documents before and after the command, and
 * `refuse_untracked` serves commands that bypass tracking with some arguments.
 */
#include "engine/cmd/protect/check.hpp"

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/protect/protect_internal.hpp"
#include "engine/cmd/protect/regions.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::protect {

namespace {
// Appended to the command's id, as in "review.accept: only tracked changes…".
constexpr std::string_view kOnlyTracked = ": only tracked changes are allowed in this document";
bool tracks_every_change(const doc::Settings& settings) {
    return settings.protection && *settings.protection == "trackedChanges";
}
// What change tracking can't record: settling tracked changes, moving paragraphs, and the
// commands that rebuild generated content (lists of citations, figures, authorities, the index)
// or make a new document from the mailing.
bool bypasses_tracking(std::string_view id) {
    // Compared whole, not as prefixes, so a new command of this kind needs its own entry.
    // Switching tracking is judged in `check_before`, because it depends on the argument.
    static constexpr std::string_view kIds[] = {"review.accept",
                                                "review.reject",
                                                "review.acceptAll",
                                                "review.rejectAll",
                                                "para.moveUp",
                                                "para.moveDown",
                                                "references.citationStyle",
                                                "references.bibliography",
                                                "references.tableOfFigures",
                                                "references.updateFigures",
                                                "references.tableOfAuthorities",
                                                "references.updateAuthorities",
                                                "references.index",
                                                "references.updateIndex",
                                                "mailings.envelopes",
                                                "mailings.labels"};
    for (std::string_view k : kIds)
        if (id == k) return true;
    return false;
}
// The style a style command names: its "style" text, or the quick styles' own.
std::optional<std::string_view> named_style(std::string_view id, const nlohmann::json& args) {
    // Without a usable "style" text the result is none, and `limits_formatting` then refuses both
    // ids by their prefix.
    if (id == "para.style" || id == "format.charStyle") {
        if (!args.is_object()) return std::nullopt;
        auto it = args.find("style");
        if (it == args.end() || !it->is_string()) return std::nullopt;
        // The view points into `args`, which must outlive it.
        return std::string_view(it->get_ref<const std::string&>());
    }
    if (id == "para.normal") return "Normal";
    if (id == "para.heading1") return "Heading1";
    if (id == "para.heading2") return "Heading2";
    if (id == "para.heading3") return "Heading3";
    return std::nullopt;
}
}  // namespace

namespace detail {

// Commands that protection never stops: Restrict Editing itself, the file commands, undo and redo.
bool always_allowed(std::string_view id) {
    return id == "review.restrict" || id.starts_with("file.") || id == "edit.undo" || id == "edit.redo";
}

}  // namespace detail
namespace detail {

// The comment commands, which a comments-only document allows.
bool comment_command(std::string_view id) {
    // The search is case-sensitive. The reply command is named apart because its id lacks the
    // word.
    return (id.starts_with("review.") && id.find("Comment") != std::string_view::npos) || id == "review.reply";
}

}  // namespace detail
// Works by prefix, so a new "format." or "para." command is limited unless excepted here. That
// takes in "para.moveUp" and "para.moveDown" too.
bool limits_formatting(std::string_view id) {
    if (id.starts_with("format."))
        return id != "format.state" && id != "format.changeCase" && id != "format.fontDialog";
    if (id.starts_with("para.")) return id != "para.dialog" && id != "para.sort";
    return id.starts_with("styles.create") || id.starts_with("styles.modify") || id.starts_with("styles.update") ||
           id.starts_with("styles.delete");
}

std::expected<bool, CmdError> check_before(const Session& s, std::string_view id, const nlohmann::json& args) {
    const doc::Settings& settings = s.doc.settings;
    // Without a protection mode the formatting limit has no effect either, even when
    // `protectFormatting` is set.
    if (!settings.protection) return false;
    if (detail::always_allowed(id)) return false;
    auto refuse = [&](std::string_view why) {
        return std::unexpected(CmdError::not_available(std::string(id) + std::string(why)));
    };
    // The presence of either key is enough, whatever its value. This stands before the modes, so a
    // user with an editable region is refused as well.
    if (id == "developer.properties" && args.is_object() && (args.contains("lockEdit") || args.contains("lockDelete")))
        return refuse(": stop protection before changing a content control's locks");
    // An added limit, not a mode: a command that passes here must still pass the mode below.
    if (settings.protectFormatting) {
        const std::optional<std::string_view> style = named_style(id, args);
        if (style) {
            // The id must match exactly, the name ignoring ASCII case. A style the document
            // doesn't have matches no locked one and passes.
            for (const auto& st : s.doc.styles.styles)
                if (st.locked && (st.id == *style || base::ascii_iequal(st.name, *style)))
                    return refuse(": the style " + nlohmann::json(std::string(*style)).dump() +
                                  " is locked in this document");
        } else if (limits_formatting(id)) {
            return refuse(": formatting is limited to the document's styles");
        }
    }
    const std::string& mode = *settings.protection;
    // Editable regions let a command run; Session::run compares what lies outside them after it.
    if (mode == "readOnly") {
        if (has_own_region(s.doc, s.author)) return true;
        return refuse(": the document is protected (read only)");
    }
    if (mode == "forms") {
        // Any control that can be filled in lets the command run; the author plays no part in this
        // mode.
        if (s.doc.fillable_controls() > 0) return true;
        return refuse(": the document is protected (read only)");
    }
    if (mode == "comments") {
        // Answered before the regions are looked at, so a comment may also stand outside them.
        if (detail::comment_command(id)) return false;
        if (has_own_region(s.doc, s.author)) return true;
        return refuse(": only comments are allowed in this document");
    }
    if (tracks_every_change(settings)) {
        // Every change stays a tracked change: none is settled, and tracking stays on.
        const bool switches_on = args.is_object() && args.contains("value") && args["value"] == true;
        // Switching needs an explicit true: a missing "value" or the text "true" is refused like
        // false.
        if (bypasses_tracking(id) || (id == "review.trackChanges" && !switches_on)) return refuse(kOnlyTracked);
    }
    // Also the answer for a mode none of the branches above knows.
    return false;
}

std::expected<void, CmdError> refuse_untracked(const Session& s, std::string_view id) {
    if (!tracks_every_change(s.doc.settings)) return {};
    return std::unexpected(CmdError::not_available(std::string(id) + std::string(kOnlyTracked)));
}

namespace {
// The document with every tracked change rejected. The scratch session starts on a blank
// document, so that it passes over the whole of `d` only to reject.
doc::Document rejected(const doc::Document& d) {
    Session scratch{doc::Document::from_text(""), Registry{}};
    scratch.doc = d;
    // Cleared in the copy, so the rejection works on a document without protection; `d` keeps its
    // own.
    scratch.doc.settings.protection.reset();
    (void)review::resolve_all(scratch, false);
    return std::move(scratch.doc);
}
}  // namespace

std::expected<void, CmdError> check_tracked(const CommandSpec& command, const doc::Document& before,
                                            const doc::Document& after) {
    // Judged by the settings from before the command, so a command can't escape the check by
    // changing them. These tests come first because the comparison copies both documents.
    if (!tracks_every_change(before.settings) || detail::always_allowed(command.id) ||
        detail::comment_command(command.id))
        return {};
    // A tracked insertion vanishes from both sides and they agree; text inserted untracked
    // survives the rejection in `after` and makes them differ.
    if (rejected(before) == rejected(after)) return {};
    return std::unexpected(CmdError::not_available(std::string(command.id) + std::string(kOnlyTracked)));
}

// Filters its own copy of the list, keeping the order of the ranges that remain.
std::vector<doc::PermRange> user_ranges(std::vector<doc::PermRange> ranges, std::string_view author) {
    std::erase_if(ranges, [&](const doc::PermRange& r) { return !applies_to(r.group, r.editor, author); });
    return ranges;
}

}  // namespace quirewell::engine::cmd::protect
