/*
 * Lists the places a cross-reference can point to, or inserts a field pointing at one of them.
 * cross_ref gathers targets through ref_targets and, when one is asked for, works out the shown
 * text, deletes the selection, finds the target again and has ref_bookmark mark its paragraph. The
 * text must be worked out before the deletion, and the target sought again after it, since
 * deleting can move or remove paragraphs. Named bookmarks are referred to directly and need no
 * hidden one.
 */
#include "engine/cmd/references/cross_ref.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/citations/format.hpp"
#include "engine/cmd/insert/tracking.hpp"
#include "engine/cmd/references/numbers.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/cmd/references/update.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::citations {

namespace obj = doc::para::obj;

namespace {

using Target = std::pair<std::string, doc::Pos>;

std::string ref_string(const Json& args, const char* name, std::string fallback) {
    if (!args.is_object()) return fallback;
    auto it = args.find(name);
    return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The label a caption target of the kind begins with, or empty for headings and bookmarks.
std::string_view caption_label(std::string_view kind) {
    return kind == "figure" ? "Figure" : kind == "table" ? "Table" : kind == "equation" ? "Equation" : "";
}

// The first target whose text begins with `wanted`.
const Target* find_target(const std::vector<Target>& targets, std::string_view wanted) {
    // An empty `wanted` is a prefix of every text and so gives the first target.
    for (const Target& t : targets)
        if (std::string_view(t.first).starts_with(wanted)) return &t;
    return nullptr;
}

// `Figure 2: Sales` gives `Figure 2`; without a colon the whole text is kept, as find returns npos
// and substr then takes everything.
std::string before_colon(std::string_view text) {
    return std::string(base::trim_white_space(text.substr(0, text.find(':'))));
}

// The hidden bookmark around the target paragraph: the one starting it when it ends where this
// show needs it, else a new one. Keeps `at` on the same text when it lies in that paragraph.
std::expected<std::string, CmdError> ref_bookmark(Session& s, const doc::Path& path, bool number, doc::Pos& at) {
    const doc::para::Paragraph* p = s.doc.para(doc::StoryRef::Body(), path);
    if (!p) return std::unexpected(CmdError::bad_params("cross-reference target is gone"));
    // The bookmark starts at the first character the heading shows, after any break: one at the
    // paragraph's very start would stand before a leading page break, and a page reference to it
    // would show the page before the heading's own.
    const std::size_t shown = references::heading_start(*p), begin = references::hidden_bookmark_offset(*p);
    const auto placed = doc::para::placed_objects(*p);
    for (const auto& first : placed) {
        // The break relies on objects coming in order of offset; a bookmark starting later would
        // miss the beginning of the heading.
        if (first.offset > shown) break;
        const auto* start = first.object->as<obj::BookmarkStart>();
        if (!start || !start->name.starts_with("_Ref")) continue;
        for (const auto& o : placed) {
            const auto* end = o.object->as<obj::BookmarkEnd>();
            if (!end || end->name != start->name) continue;
            // An object takes three bytes in the text, so this is the offset just past the
            // bookmark's end. For a number the next character has to be the colon, as in `Figure
            // 2: Sales`; otherwise the bookmark has to reach the paragraph's end.
            const std::size_t after = o.offset + 3;
            if (number ? after < p->text.size() && p->text[after] == ':' : after == p->text.size()) return start->name;
        }
    }
    std::vector<std::string> names;
    for (auto& [name, pos] : s.doc.bookmarks(s.doc.body)) names.push_back(std::move(name));
    const std::string name = references::hidden_name("_Ref", references::next_hidden_number(names, "_Ref"));
    const std::size_t colon = p->text.find(':');
    const std::size_t end = number && colon != std::string::npos ? colon : p->text.size();
    // The end goes in first: putting the start in before it would shift the text and make `end`
    // three bytes too small.
    QW_TRY(references::doc_ok(
        s.doc.insert_object(doc::Pos{doc::StoryRef::Body(), path, end}, obj::BookmarkEnd{name}, {})));
    QW_TRY(references::doc_ok(
        s.doc.insert_object(doc::Pos{doc::StoryRef::Body(), path, begin}, obj::BookmarkStart{name}, {})));
    // `at` was taken before the two insertions, so it moves by three bytes for each one placed
    // ahead of it. With begin 0 and end 8, offset 8 becomes 14, 5 becomes 8 and 0 stays in front
    // of the bookmark.
    if (at.story == doc::StoryRef::Body() && at.path == path) {
        if (at.off >= end)
            at.off += 6;
        else if (at.off > begin)
            at.off += 3;
    }
    return name;
}

}  // namespace

std::vector<Target> ref_targets(const Session& s, std::string_view kind) {
    std::vector<Target> out;
    const doc::Document& d = s.doc;
    if (kind == "bookmark") {
        for (auto& [name, pos] : d.bookmarks(d.body)) out.emplace_back(std::move(name), pos);
        return out;
    }
    const std::string_view label = caption_label(kind);
    for (const doc::Path& path : d.para_paths(doc::StoryRef::Body())) {
        const doc::para::Paragraph* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        const doc::Pos at{doc::StoryRef::Body(), path, references::heading_start(*p)};
        if (!label.empty()) {
            if (p->props->style != "Caption") continue;
            std::string text = p->plain_text();
            if (std::string_view(text).starts_with(label)) out.emplace_back(std::move(text), at);
        } else if (d.styles.resolve_para_in(*p->props).outlineLevel) {
            // A heading is any paragraph whose resolved properties carry an outline level,
            // whatever its style is called; blank ones are left out.
            const std::string text = p->plain_text();
            const std::string_view trimmed = base::trim_white_space(text);
            if (!trimmed.empty()) out.emplace_back(std::string(trimmed), at);
        }
    }
    return out;
}

CmdResult cross_ref(Session& s, const Json& args) {
    const std::string kind = ref_string(args, "to", "heading");
    std::vector<Target> targets = ref_targets(s, kind);
    const bool has_target = args.is_object() && args.contains("target") && args["target"].is_string();
    // Without a string `target` the call only lists the texts and leaves the document as it is.
    if (!has_target) {
        Json texts = Json::array();
        for (const Target& t : targets) texts.push_back(t.first);
        return texts;
    }
    const std::string wanted = args["target"].get<std::string>();
    const auto missing = [&] { return std::unexpected(CmdError::bad_params("no " + kind + " `" + wanted + "`")); };
    const Target* target = find_target(targets, wanted);
    if (!target) return missing();

    const std::string show = ref_string(args, "show", "text");
    std::string shown;
    if (show == "page") {
        shown = std::to_string(page_of(s, references::shown_from(s.doc, target->second)));
    } else if (show == "number") {
        shown = before_colon(target->first);
    } else if (show == "aboveBelow") {
        // Compared with the focus before the selection is deleted; a target exactly at the focus
        // counts as below.
        shown = target->second < s.selection.focus ? "above" : "below";
    } else {
        shown = kind == "bookmark" ? references::bookmark_text(s.doc, target->first).value_or("") : target->first;
    }

    // Read while the selection still stands, since delete_selection is about to change the text
    // there.
    const doc::props::CharProps props = insert::tracked(s, s.typing_props_at());
    doc::Pos at = QW_TRY(delete_selection(s));
    std::string name;
    if (kind == "bookmark") {
        name = target->first;
    } else {
        // Replacing the list also leaves the old `target` pointer dangling, so both are renewed
        // together. The search fails when the deletion took the target's text away.
        targets = ref_targets(s, kind);
        target = find_target(targets, wanted);
        if (!target) return missing();
        name = QW_TRY(ref_bookmark(s, target->second.path, show == "number", at));
    }
    obj::Field field;
    field.instr = (show == "page" ? "PAGEREF " : "REF ") + name + " \\h";
    field.result = shown;
    const doc::Pos after = QW_TRY(references::doc_ok(s.doc.insert_object(at, std::move(field), props)));
    s.selection = Selection::caret(after);
    return Json{{"inserted", shown}};
}

}  // namespace quirewell::engine::cmd::citations
