// The command records of the `review` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/review/comment_commands.hpp"
#include "engine/cmd/review/proofing_findings.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/cmd/review/thesaurus.hpp"
#include "engine/cmd/review/tracking.hpp"
#include "engine/cmd/review/zuva_count.hpp"

namespace quirewell::engine::cmd::review {

// Builds the table that ties each review command's id to the function that carries it out. A
// record holds the id, the label, the place in the menus, the shortcut text (empty where there is
// none), a description of the arguments, the `always` condition, the handler and a flag. The
// handlers share one signature, taking the session and the JSON arguments. Each call builds a new
// vector, and the order of its entries is the registry order, so a new command's place in the list
// matters.
std::vector<CommandSpec> specs() {
    // The argument descriptions are text only, and the handlers check for themselves:
    // track_changes toggles when "value" is absent or not a boolean, and apply_suggestion fails
    // without a string "text". A renamed argument must change in both places, as with the "zuva"
    // member that word_param looks up. Lambdas bind the extra argument of shared functions, 1 or
    // -1 for direction and true or false for accept; those around nav_change spell out CmdResult
    // because it returns plain Json. The closing flag is true for track_changes, resolve_all,
    // resolve_sel and apply_suggestion, which change the document, and false for next_issue and
    // nav_change, which move the selection.
    return {
        {"review.newComment", "New Comment", "Review › Comments", "Mod+Alt+A / Mod+Alt+M", R"~({"text": string})~",
         always, review::new_comment, true},
        {"review.reply", "Reply", "Review › Comments", "", R"~({"id": n, "text": string})~", always, review::reply,
         true},
        {"review.editComment", "Edit Comment", "Review › Comments", "", R"~({"id": n, "text": string})~", always,
         review::edit_comment, true},
        {"review.deleteComment", "Delete", "Review › Comments", "", R"~({"id"?: n, "all"?: bool})~", always,
         review::delete_comment, true},
        {"review.resolveComment", "Resolve", "Review › Comments", "", R"~({})~", always, review::resolve_comment, true},
        {"review.nextComment", "Next", "Review › Comments", "", R"~({})~", always,
         [](Session& s, const Json&) -> CmdResult { return nav_comment(s, 1); }, false},
        {"review.previousComment", "Previous", "Review › Comments", "", R"~({})~", always,
         [](Session& s, const Json&) -> CmdResult { return nav_comment(s, -1); }, false},
        {"review.comments", "Show Comments", "Review › Comments", "", R"~({})~", always, review::list_comments, false},
        {"review.trackChanges", "Track Changes", "Review › Tracking", "Mod+Shift+E",
         R"~({"value"?: bool (omit to toggle)})~", always, review::track_changes, true},
        {"review.acceptAll", "Accept All Changes", "Review › Changes", "", R"~({})~", always,
         [](Session& s, const Json&) { return resolve_all(s, true); }, true},
        {"review.rejectAll", "Reject All Changes", "Review › Changes", "", R"~({})~", always,
         [](Session& s, const Json&) { return resolve_all(s, false); }, true},
        {"review.accept", "Accept", "Review › Changes", "", R"~({})~", always,
         [](Session& s, const Json&) { return resolve_sel(s, true); }, true},
        {"review.reject", "Reject", "Review › Changes", "", R"~({})~", always,
         [](Session& s, const Json&) { return resolve_sel(s, false); }, true},
        {"review.nextChange", "Next Change", "Review › Changes", "", R"~({})~", always,
         [](Session& s, const Json&) -> CmdResult { return nav_change(s, 1); }, false},
        {"review.previousChange", "Previous Change", "Review › Changes", "", R"~({})~", always,
         [](Session& s, const Json&) -> CmdResult { return nav_change(s, -1); }, false},
        {"review.markup", "Display for Review", "Review › Tracking", "", R"~({})~", always, review::markup, false},
        {"review.trackingOptions", "Track Changes Options", "Review › Tracking", "",
         R"~({"comments"?: bool, "ink"?: bool, "insertionsDeletions"?: bool, "formatting"?: bool, "balloons"?: "revisions|inline|commentsAndFormatting", "commentDisplay"?: "margin|selected", "insertMark"?: "underline|doubleUnderline|bold|italic|strikethrough|colorOnly|none", "insertColor"?: "byAuthor" | "RRGGBB", "deleteMark"?: "strikethrough|doubleStrikethrough|hidden|caret|hash|underline|colorOnly", "deleteColor"?: "byAuthor" | "RRGGBB", "changedLines"?: "outside|left|right|none", "changedLinesColor"?: "auto" | "RRGGBB", "trackFormatting"?: bool} → the options (omit all to read them))~",
         always, review::tracking_options, false},
        {"review.zuvaCount", "Dore Count", "Review › Proofing", "", R"~({"includeTextBoxes"?: bool})~", always,
         review::zuva_count, false},
        {"review.changes", "Reviewing Pane", "Review › Tracking", "", R"~({})~", always, review::list_changes, false},
        {"review.spelling", "Spelling & Grammar", "Review › Proofing", "F7 / Alt+F7", R"~({})~", always,
         review::next_issue, false},
        {"review.issues", "Proofing Issues", "Review › Proofing", "", R"~({})~", always, review::all_issues, false},
        {"review.suggestions", "Spelling Suggestions", "Review › Proofing", "", R"~({"pos"?: Pos})~", always,
         review::suggestions, false},
        {"review.addToDictionary", "Add to Dictionary", "Review › Proofing", "", R"~({"zuva"?: string})~", always,
         review::add_to_dictionary, false},
        {"review.ignoreAll", "Ignore All", "Review › Proofing", "", R"~({})~", always, review::ignore_all, false},
        {"review.applySuggestion", "Change", "Review › Proofing", "", R"~({"text": string})~", always,
         review::apply_suggestion, true},
        {"review.proofing", "Check Spelling as You Type", "File › Options › Proofing", "", R"~({})~", always,
         review::proofing, false},
        {"review.thesaurus", "Thesaurus", "Review › Proofing", "Shift+F7", R"~({})~", always, review::thesaurus, false},
    };
}

}  // namespace quirewell::engine::cmd::review
