/*
 * Merges the main document with the records of s.merge, and moves the preview from record to
 * record. finish copies the body for a record and has merge_blocks replace the merge fields in the
 * copy, paragraph by paragraph through merge_paragraph, then appends it to the output document.
 * One cursor runs through the whole copy, so a NEXT in one paragraph or table cell moves the later
 * ones to the next record, and the following copy starts after the last record used. Headers and
 * footers with merge fields are either copied for the record, with sections of their own, or
 * merged once for the whole output.
 */
#include "engine/cmd/mailings/merge.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/mailings/fields.hpp"
#include "engine/cmd/mailings/fields_internal.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/protect/protect_internal.hpp"
#include "engine/cmd/unsaved.hpp"
#include "engine/io/save.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::mailings {

namespace {

// Bounds the recursion into tables nested in cells. Deeper content is kept, but its fields are
// neither looked for nor merged.
constexpr std::size_t kMaxMergeDepth = 32;
// Counts top-level blocks of the merged body. finish compares after adding a record, so a record
// is taken whole and the loop then ends.
constexpr std::size_t kMaxOutputBlocks = 200000;

// A field counts as soon as placeholder has an answer, even an empty one, so a header that holds
// just a NEXT is found as well.
bool has_merge_fields(const doc::Blocks& blocks, std::size_t depth) {
    if (depth > kMaxMergeDepth) return false;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects) {
                if (const auto* f = o.as<doc::para::obj::Field>(); f && placeholder(f->instr)) return true;
                if (const auto* f = o.as<doc::para::obj::FieldStart>(); f && placeholder(f->instr)) return true;
            }
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    if (has_merge_fields(cell.blocks, depth + 1)) return true;
        }
    }
    return false;
}

// Replaces the paragraph's merge fields, last first; false on a SKIPIF that holds. A field
// written as start and end markers is replaced from its start to its end when both lie in the
// paragraph: the merge fields of other programs' files are held so, and left as markers they
// would merge nothing.
bool merge_paragraph(const Session& s, doc::para::Paragraph& p, std::size_t& cursor, std::size_t end) {
    // The count is one past the last index and so stands for "no record" when passed to act.
    const std::size_t count = s.merge.records.size();
    const auto offsets = p.object_offsets();
    struct Replacement {
        std::size_t from, to;
        std::string text;
    };
    std::vector<Replacement> replacements;
    for (std::size_t i = 0; i < p.objects.size() && i < offsets.size(); ++i) {
        std::string_view instr;
        // An object takes up three units of the paragraph's text, so a field at offset 10 covers
        // 10 to 13. With markers the range runs to the end of the closing one: start at 10 and end
        // at 40 give 10 to 43.
        std::size_t to = offsets[i] + 3;
        std::size_t skip_to = i;
        if (const auto* f = p.objects[i].as<doc::para::obj::Field>()) {
            instr = f->instr;
        } else if (const auto* fs = p.objects[i].as<doc::para::obj::FieldStart>()) {
            if (!placeholder(fs->instr)) continue;
            // Nested fields raise the depth, so the end found is the one that belongs to this
            // start and not that of an inner field.
            std::size_t depth = 0, j = i + 1;
            for (; j < p.objects.size() && j < offsets.size(); ++j) {
                if (p.objects[j].is<doc::para::obj::FieldStart>()) ++depth;
                if (p.objects[j].is<doc::para::obj::FieldEnd>()) {
                    if (depth == 0) break;
                    --depth;
                }
            }
            // The end lies outside this paragraph, so the marker stays as it is.
            if (j >= p.objects.size() || j >= offsets.size()) continue;
            instr = fs->instr;
            to = offsets[j] + 3;
            skip_to = j;
        } else {
            continue;
        }
        // The chosen range may end before the list does. With 10 records and an end of 5, a NEXT
        // on the last one brings the cursor to 5; passing 10 then gives empty cells instead of a
        // record the user left out.
        const MergeAction a = act(s, instr, cursor < end ? cursor : count);
        if (!a) continue;
        // Nothing in this paragraph has been replaced yet, but paragraphs before it may have been,
        // so the caller must drop the whole copy.
        if (std::holds_alternative<MergeSkip>(*a)) return false;
        if (std::holds_alternative<MergeNext>(*a)) {
            cursor = std::min(end, cursor + 1);
            replacements.push_back({offsets[i], to, std::string()});
        } else {
            replacements.push_back({offsets[i], to, std::get<MergeText>(*a).text});
        }
        // Objects inside a replaced start-to-end range are passed over. Handled on their own, they
        // would give ranges that overlap this one.
        i = skip_to;
    }
    // Going from the last field to the first keeps the remaining offsets right: a replacement at
    // 20 does not move a field at 5.
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        const std::size_t off = it->from;
        (void)p.delete_(off, it->to);
        if (it->text.empty()) continue;
        const doc::props::CharProps props = off < p.text.size() ? p.props_at(off + 1) : *p.mark;
        (void)p.insert_text(off, it->text, props);
    }
    return true;
}

// Reads a record number as the user counts it, from one; zero is let through and left to the
// caller. A missing, non-numeric, negative or non-finite value gives none, and a fraction is cut
// off, so 2.7 gives 2.
std::optional<std::size_t> record_number(const Json& args, const char* key) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(key);
    if (it == args.end() || !it->is_number()) return std::nullopt;
    const double d = it->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    if (d < 0) return std::nullopt;
    // Converting a double too large for the integer type is undefined, so huge values become a
    // large number that still leaves room for arithmetic.
    return d >= 1e18 ? std::numeric_limits<std::size_t>::max() / 2 : static_cast<std::size_t>(d);
}

// Points the section's header and footer references at the record's copies.
void redirect(doc::section::SectionProps& sect, const std::map<std::uint32_t, std::uint32_t>& copies) {
    // A reference to a part that was not copied, because it holds no merge fields, is left alone
    // and stays shared between the records.
    for (auto* set : {&sect.headers, &sect.footers})
        for (auto* ref : {&set->default_, &set->first, &set->even})
            if (*ref)
                if (auto it = copies.find(**ref); it != copies.end()) *ref = it->second;
}

}  // namespace

// Moves one record back or forward by the sign of delta and turns the preview on. At either end it
// stays put: with 5 records and the last one current, a step forward reports record 5 of 5. An
// empty list reports record 1 of 1.
Json step(Session& s, int delta) {
    const std::size_t n = s.merge.records.size();
    std::size_t cur = s.merge.current;
    if (delta < 0)
        cur = cur > 0 ? cur - 1 : 0;
    else
        cur = cur + 1;
    if (n == 0)
        cur = 0;
    else
        cur = std::min(cur, n - 1);
    s.merge.current = cur;
    s.merge.preview = true;
    refresh(s);
    return Json{{"record", cur + 1}, {"of", n == 0 ? std::size_t{1} : n}};
}

// Goes through the blocks in document order, table cells row by row, with the cursor shared
// between them. False means that a SKIPIF held; the blocks are then merged in part and must be
// thrown away.
bool merge_blocks(const Session& s, doc::Blocks& blocks, std::size_t& cursor, std::size_t end, std::size_t depth) {
    if (depth > kMaxMergeDepth) return true;
    for (auto& shared : blocks) {
        // The list may still share its blocks with the main document, so a block is made this
        // list's own before it is written to.
        doc::Block& b = doc::unshare(shared);
        if (auto* p = b.para()) {
            if (!merge_paragraph(s, *p, cursor, end)) return false;
        } else if (auto* t = b.table()) {
            for (auto& row : t->rows)
                for (auto& cell : row.cells)
                    if (!merge_blocks(s, cell.blocks, cursor, end, depth + 1)) return false;
        }
    }
    return true;
}

CmdResult finish(Session& s, const Json& args) {
    const std::optional<std::string> path = args.is_object() && args.contains("path") && args["path"].is_string()
                                                ? std::optional<std::string>(args["path"].get<std::string>())
                                                : std::nullopt;
    // Without a path the merged document takes the place of the main document.
    if (!path) {
        // A merged document in place of this one is no change that tracking could record.
        QW_TRY(protect::refuse_untracked(s, "mailings.finish"));
        QW_TRY(may_replace_document(s, args));
    }

    const std::size_t count = s.merge.records.size();
    std::size_t first = 0;
    // Turns the user's inclusive range from one into a half-open range from zero: from 2 to 4
    // gives first 1 and end 4, the indexes 1, 2 and 3. A range that starts past its end merges no
    // record.
    if (auto n = record_number(args, "from")) first = *n > 0 ? *n - 1 : 0;
    std::size_t end = count;
    if (auto n = record_number(args, "to")) end = std::min(*n, count);
    const bool directory = s.merge.kind == "directory";

    std::vector<std::uint32_t> hf_parts;
    for (const std::uint32_t id : header_footer_ids(s.doc))
        if (has_merge_fields(s.doc.parts.at(id).blocks, 0)) hf_parts.push_back(id);
    // A header or footer belongs to a section, so showing the record's values there takes a
    // section for that record. A directory lets its records run on without breaks and therefore
    // shares them.
    const bool sections = !hf_parts.empty() && !directory;

    // Copying the whole document carries over its settings, header and footer parts and last
    // section; the body alone is rebuilt.
    doc::Document out = s.doc;
    out.body.clear();
    // New parts are numbered from one above the highest id in use. The counter has 64 bits so that
    // it cannot wrap before the limit check below.
    std::uint64_t next_id = s.doc.parts.empty() ? 1 : std::uint64_t{s.doc.parts.rbegin()->first} + 1;

    std::size_t merged = 0;
    std::optional<std::size_t> first_merged;  // the record the shared headers and footers show
    std::optional<doc::section::SectionProps> pending_close;
    for (std::size_t r = first; r < end;) {
        doc::Blocks blocks = s.doc.body;
        std::size_t cursor = r;
        const bool keep = merge_blocks(s, blocks, cursor, end, 0);
        const std::size_t record = r;
        // Steps past the records that NEXT fields have used up: a copy that starts at record 0 and
        // holds two NEXTs leaves the cursor at 2, so the next copy starts at 3. It stands before
        // the skip test, so a skipped record moves on as well.
        r = cursor + 1;
        if (!keep) continue;
        if (sections) {
            std::map<std::uint32_t, std::uint32_t> copies;
            for (const std::uint32_t id : hf_parts) {
                if (next_id >= 4294967295ULL)
                    return std::unexpected(CmdError::plain("too many headers and footers to merge"));
                doc::Part copy = s.doc.parts.at(id);
                // Each header or footer starts from the copy's first record with a cursor of its
                // own, so a NEXT in it does not use up records of the body.
                std::size_t own = record;
                merge_blocks(s, copy.blocks, own, end, 0);
                const auto new_id = static_cast<std::uint32_t>(next_id++);
                out.parts[new_id] = std::move(copy);
                copies[id] = new_id;
            }
            // The first section of the copy is made to start on a new page, so that records stay
            // apart even where the main document has a continuous section.
            bool first_break = true;
            for (auto& shared : blocks) {
                const auto* look = shared->para();
                if (!look || !look->section) continue;
                auto* p = doc::unshare(shared).para();
                redirect(*p->section, copies);
                if (first_break) p->section->start = doc::section::SectionStart::nextPage;
                first_break = false;
            }
            doc::section::SectionProps close = s.doc.lastSection;
            redirect(close, copies);
            // No paragraph of the body carried a section, so the closing section is also the
            // record's first one.
            if (first_break) close.start = doc::section::SectionStart::nextPage;
            // A section's properties sit on the paragraph that ends it, while those of the final
            // section sit on the document. A record's closing section is therefore held back until
            // another record follows, and is then put on the last paragraph so far. This must come
            // before the new blocks are appended.
            if (pending_close) {
                // After a table there is no paragraph to carry the section, so an empty one is
                // added.
                if (out.body.empty() || !out.body.back()->para()) out.body.push_back(doc::para_block({}));
                doc::unshare(out.body.back()).para()->section = std::move(*pending_close);
            }
            pending_close = std::move(close);
        } else if (!directory && merged > 0 && !out.body.empty()) {
            // Without sections of their own, records are parted by a form feed at the end of the
            // previous record's last paragraph, in the formatting of its last run, or of its
            // paragraph mark when it has no runs.
            if (auto* p = doc::unshare(out.body.back()).para()) {
                const doc::props::CharProps props = p->runs.empty() ? *p->mark : *p->runs.back().props;
                (void)p->insert_text(p->text.size(), "\f", props);
            }
        }
        for (auto& b : blocks) out.body.push_back(std::move(b));
        if (!first_merged) first_merged = record;
        ++merged;
        if (out.body.size() > kMaxOutputBlocks) break;
    }
    if (sections && merged > 0) {
        // The sections now refer to the record copies, so the original parts are taken out.
        // pending_close has a value here because each merged record sets it when sections is true.
        for (const std::uint32_t id : hf_parts) out.parts.erase(id);
        out.lastSection = std::move(*pending_close);
    } else {
        // Shared headers and footers show the first record that was kept: if a SKIPIF drops record
        // 0, they show record 1.
        const std::size_t record = first_merged.value_or(first);
        for (const std::uint32_t id : hf_parts) {
            std::size_t own = record;
            merge_blocks(s, out.parts.at(id).blocks, own, end, 0);
        }
    }
    // Without a merged record the body is still empty here.
    out.ensure_nonempty();
    // What the merge makes opens again: a merged document past a limit of the reading budget is
    // neither saved, nor opened, nor put in place of this one, and the limit is named as opening
    // it would name it.
    if (std::string over = doc::budget::over_budget(out); !over.empty())
        return std::unexpected(CmdError::plain("the document would be " + over));

    if (path) {
        if (auto saved = io::save_path_with(*path, out, std::nullopt, {}); !saved)
            return std::unexpected(CmdError::plain(saved.error().message()));
        // The merged document went to a file, so the session keeps the main document and its
        // preview as they were.
        return Json{{"records", merged}, {"path", *path}};
    }
    s.set_document(std::move(out));
    // The path belonged to the main document; kept, it would tie the merged one to that file.
    s.path.reset();
    s.dirty = true;
    s.merge.preview = false;
    return Json{{"records", merged}};
}

}  // namespace quirewell::engine::cmd::mailings
