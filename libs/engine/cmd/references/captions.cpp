/*
 * Inserts a numbered caption above or below the top-level block that holds the selection's focus.
 * The paragraph is built in full before the document is touched: label, optional chapter field and
 * separator, sequence field, then text. Once it is inserted the sequence fields are updated, and
 * the caret goes to the end of the caption.
 */
#include "engine/cmd/references/captions.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/references/numbers.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/cmd/references/update.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::references {

namespace {

std::string caption_string(const Json& args, const char* name, std::string fallback) {
    if (!args.is_object()) return fallback;
    auto it = args.find(name);
    return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The label as shown: quotes, backslashes and control characters dropped, at most 40
// characters, trimmed; "Figure" when nothing is left.
std::string caption_label(std::string_view raw) {
    // Quotes and backslashes have a meaning of their own in a field instruction, and the label
    // becomes part of one.
    std::string kept;
    std::size_t chars = 0;
    // The limit counts the code points kept, not bytes, and dropped ones don't use it up. Trimming
    // comes afterwards, so the result can be shorter.
    for (std::size_t i = 0; i < raw.size() && chars < 40;) {
        const auto d = base::utf8::decode(raw, i);
        const bool control = d.cp <= 0x1F || (d.cp >= 0x7F && d.cp <= 0x9F);
        if (!control && d.cp != '"' && d.cp != '\\') {
            kept.append(raw.substr(i, d.len));
            ++chars;
        }
        i += d.len;
    }
    const std::string_view trimmed = base::trim_white_space(kept);
    return trimmed.empty() ? std::string("Figure") : std::string(trimmed);
}

// The label with every run of white space made one underscore.
std::string caption_identifier(std::string_view label) {
    std::string out;
    // A SEQ identifier is a single word, so a space would end it early.
    bool gap = false;
    for (std::size_t i = 0; i < label.size();) {
        const auto d = base::utf8::decode(label, i);
        if (base::is_white_space(d.cp)) {
            gap = true;
        } else {
            // The underscore waits for the next visible character, so "My  Table " gives
            // "My_Table" with nothing at either end.
            if (gap && !out.empty()) out += '_';
            gap = false;
            out.append(label.substr(i, d.len));
        }
        i += d.len;
    }
    return out;
}

std::expected<void, CmdError> append_field(doc::para::Paragraph& p, std::string instr) {
    doc::para::obj::Field field;
    field.instr = std::move(instr);
    return doc_ok(p.insert_object(p.text.size(), std::move(field), {}));
}

}  // namespace

CmdResult caption(Session& s, const Json& args) {
    const std::string label = caption_label(caption_string(args, "label", "Figure"));
    const std::string text = caption_string(args, "text", "");
    const bool above = caption_string(args, "position", "below") == "above";
    const std::string format = seq_format(caption_string(args, "format", "ARABIC"));
    std::optional<std::uint64_t> chapter;
    // A heading level from 1 to 9. Any other value leaves the caption without a chapter number.
    if (args.is_object())
        if (auto it = args.find("chapter"); it != args.end())
            if (auto n = json_count(*it); n && *n >= 1 && *n <= 9) chapter = n;
    std::string separator = caption_string(args, "separator", "-");
    if (separator != "-" && separator != "." && separator != ":" && separator != "\u2014" && separator != "\u2013")
        separator = "-";

    doc::para::Paragraph p;
    p.props.mut().style = "Caption";
    // Leaving out the label changes only the visible text. The SEQ field still names it, so the
    // caption counts in the same sequence.
    if (json_flag(args, "excludeLabel") != true) QW_TRY(doc_ok(p.insert_text(0, label + " ", {})));
    std::string seq = "SEQ " + caption_identifier(label) + " \\* " + format;
    // With chapter 2, label "Figure" and format "ARABIC", the fields are `STYLEREF 2 \s` and `SEQ
    // Figure \* ARABIC \s 2`, whose last switch restarts the numbering at each heading of level 2.
    if (chapter) {
        QW_TRY(append_field(p, "STYLEREF " + std::to_string(*chapter) + " \\s"));
        QW_TRY(doc_ok(p.insert_text(p.text.size(), separator, {})));
        seq += " \\s " + std::to_string(*chapter);
    }
    QW_TRY(append_field(p, std::move(seq)));
    if (!text.empty()) QW_TRY(doc_ok(p.insert_text(p.text.size(), ": " + text, {})));
    const doc::StoryRef story = s.selection.focus.story;
    // Only the first path index is used, so a focus inside a cell of the table at block 4 puts the
    // caption at 4 or 5, outside the table.
    const std::uint32_t top = s.selection.focus.path.ix.empty() ? 0 : s.selection.focus.path.ix[0];
    const doc::Path at = doc::Path::top(above ? top : top + 1);
    // With changes tracked the caption is an insertion: else it would be a change the review
    // neither shows nor can reject.
    track_insertion(s, p);
    const doc::Blocks* blocks = s.doc.story_blocks(story);
    // Tested before the insertion: an index equal to the block count means the caption will become
    // the last block.
    if (s.doc.settings.trackChanges && !above && blocks && at.last() == blocks->size())
        if (doc::para::Paragraph* last =
                s.doc.para(story, doc::Path::top(top)) ? *s.doc.para_mut(story, doc::Path::top(top)) : nullptr) {
            // After the last paragraph the new break is that paragraph's mark; the caption takes
            // the old one.
            p.mark.mut().ins = last->mark->ins;
            // Shares the revision of the caption's first run, so the break and the text belong to
            // one insertion.
            last->mark.mut().ins = p.runs.empty() ? new_revision(s, doc::RevisionKind::insert) : p.runs[0].props->ins;
            last->touch();
        }
    QW_TRY(doc_ok(s.doc.insert_block(story, at, doc::Block(std::move(p)))));
    // Must follow the insertion, so that the new field is counted.
    QW_TRY(update_seq(s));
    // Looked up again because `p` was moved from, and the update may have changed the length of
    // the text.
    const doc::para::Paragraph* made = s.doc.para(story, at);
    s.selection = Selection::caret(doc::Pos{story, at, made ? made->text.size() : 0});
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::references
