#include "engine/cmd/tools/compare.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/text/chars.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/cmd/format/revisions.hpp"
#include "engine/cmd/tools/compare_align.hpp"
#include "engine/cmd/tools/compare_align_internal.hpp"
#include "engine/cmd/unsaved.hpp"
#include "engine/io/io.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::tools {

namespace {

// Paragraphs longer than this (in characters) are compared by words even at character level.
constexpr std::size_t kCharacterLimit = 2000;

// The members that are accepted and not acted on, in the order the answer lists them.
constexpr std::array<const char*, 6> kNotHonoured = {"moves",     "comments",  "headersFooters",
                                                     "footnotes", "textBoxes", "fields"};

std::expected<doc::Document, CmdError> open_for_compare(std::string_view path) {
    auto opened = io::open_path(std::string(path));
    if (!opened) return std::unexpected(CmdError::plain(opened.error().message()));
    return std::move(*opened);
}

struct Marking {
    std::uint32_t ins = 0;
    std::uint32_t del = 0;
};

// The words (or characters) of a paragraph as byte ranges of its text, in the way `tokens`
// cuts plain text, with every inline object a token of its own.
struct Span {
    std::size_t start = 0, end = 0;
};
std::vector<Span> token_spans(const doc::para::Paragraph& p, bool characters) {
    std::vector<Span> out;
    const std::string& t = p.text;
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size();) {
        if (doc::chars::object_at(t, i)) {
            if (i > start) out.push_back({start, i});
            out.push_back({i, i + doc::chars::kObjectLen});
            i += doc::chars::kObjectLen;
            start = i;
            continue;
        }
        const auto d = base::utf8::decode(t, i);
        i += std::max<std::size_t>(d.len, 1);
        if (characters || d.cp == U' ') {
            out.push_back({start, i});
            start = i;
        }
    }
    if (start < t.size()) out.push_back({start, t.size()});
    return out;
}

// A token's comparison key: its text as the options compare it, or for an object its kind and
// the text it carries, so that an equation that changed is a change and a note reference is
// the same reference in both versions.
std::string span_key(const doc::para::Paragraph& p, Span span, const CompareOptions& options) {
    const std::string_view text = std::string_view(p.text).substr(span.start, span.end - span.start);
    if (span.end - span.start != doc::chars::kObjectLen || !doc::chars::object_at(p.text, span.start))
        return options.key(text);
    std::string key("\0object ", 8);
    const std::vector<std::size_t> at = p.object_offsets();
    const auto k = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), span.start) - at.begin());
    if (k < p.objects.size()) {
        key += std::to_string(p.objects[k].v.index());
        key += '\0';
        key += options.key(p.objects[k].plain_text());
    }
    return key;
}

// The bytes [start, end) of the paragraph with their runs and objects, without a section break.
doc::para::Paragraph slice(const doc::para::Paragraph& p, std::size_t start, std::size_t end) {
    doc::para::Paragraph head = p;
    if (end < head.text.size()) (void)head.split_off(end);
    auto tail = head.split_off(start);
    doc::para::Paragraph out = tail ? std::move(*tail) : doc::para::Paragraph();
    out.section.reset();
    return out;
}

// The revised paragraph's wording with the original's removed words in place before the ones
// that replace them: removed words keep the original's formatting, added and common words the
// revised one's, with the objects of each (equations, note references, pictures) where they
// stand. Where common words are formatted differently, the difference is a tracked formatting
// change. Building the paragraph from plain text in one run's formatting would lose the
// equations, note references and pictures of both versions and every other word's formatting.
doc::para::Paragraph merged_paragraph(const doc::para::Paragraph& original, const doc::para::Paragraph& revised,
                                      const CompareOptions& options, Marking marks, doc::Document& d,
                                      std::string_view author, std::string_view date) {
    const bool characters = options.character_level &&
                            base::utf8::count_chars(original.plain_text()) <= kCharacterLimit &&
                            base::utf8::count_chars(revised.plain_text()) <= kCharacterLimit;
    const std::vector<Span> old_spans = token_spans(original, characters), new_spans = token_spans(revised, characters);
    std::vector<std::string> old_keys, new_keys;
    old_keys.reserve(old_spans.size());
    new_keys.reserve(new_spans.size());
    for (const Span& t : old_spans) old_keys.push_back(span_key(original, t, options));
    for (const Span& t : new_spans) new_keys.push_back(span_key(revised, t, options));

    doc::para::Paragraph out;
    out.props = revised.props;
    out.mark = revised.mark;
    out.mark.mut().ins.reset();
    out.mark.mut().del.reset();
    out.mark.mut().fmt_change = {};
    const std::vector<Op> ops = lcs_ops(old_keys, new_keys);
    std::size_t i = 0, j = 0;
    for (std::size_t k = 0; k < ops.size();) {
        const Op op = ops[k];
        std::size_t n = 0;
        while (k < ops.size() && ops[k] == op) ++k, ++n;
        if (op == Op::Delete) {
            doc::para::Paragraph gone = slice(original, old_spans[i].start, old_spans[i + n - 1].end);
            (void)gone.format(0, gone.text.size(), [&](doc::props::CharProps& c) { c.del = marks.del; });
            out.append(std::move(gone));
            i += n;
            continue;
        }
        doc::para::Paragraph taken = slice(revised, new_spans[j].start, new_spans[j + n - 1].end);
        if (op == Op::Insert) {
            (void)taken.format(0, taken.text.size(), [&](doc::props::CharProps& c) { c.ins = marks.ins; });
        } else if (options.formatting) {
            doc::para::Paragraph before = slice(original, old_spans[i].start, old_spans[i + n - 1].end);
            if (before.text == taken.text) {
                before.props = taken.props;
                before.mark = taken.mark;
                fmt_revisions::compare_formatting(before, taken, d.revisions, author, date);
            }
        }
        out.append(std::move(taken));
        j += n;
        if (op == Op::Same) i += n;
    }
    out.touch();
    return out;
}

// A paragraph mark marked inserted or deleted goes by joining its paragraph to the next one,
// which a table or the end of the body doesn't allow: accepting or rejecting would leave an
// empty paragraph there. So a run of whole paragraphs before a table or at the end hands its
// marks back by one, to the paragraph before it, and the run's last mark stays unmarked.
void marks_before_tables_and_end(doc::Blocks& body, std::vector<bool>& whole) {
    whole.resize(body.size(), false);
    for (std::size_t last = 0; last < body.size(); ++last) {
        if (!whole[last] || (last + 1 < body.size() && body[last + 1]->is_para())) continue;
        std::size_t first = last;
        while (first > 0 && whole[first - 1]) --first;
        if (first == 0 || !body[first - 1]->is_para()) continue;
        for (std::size_t k = first; k <= last; ++k) {
            const doc::props::CharProps& mark = *body[k]->para()->mark;
            const auto ins = mark.ins, del = mark.del;
            doc::para::Paragraph& previous = *doc::unshare(body[k - 1]).para();
            previous.touch();
            auto& before = previous.mark.mut();
            if (k == first) {
                if (ins) before.ins = ins;
                if (del) before.del = del;
            } else {
                before.ins = ins;
                before.del = del;
            }
        }
        doc::para::Paragraph& end = *doc::unshare(body[last]).para();
        end.touch();
        auto& end_mark = end.mark.mut();
        end_mark.ins.reset();
        end_mark.del.reset();
    }
}

}  // namespace

CmdResult compare(Session& s, const Json& args) {
    // 1. The revised document.
    doc::Document revised;
    if (auto text = p::str(args, "text")) {
        revised = doc::Document::from_text(*text);
    } else if (auto path = p::str(args, "path")) {
        revised = QW_TRY(open_for_compare(*path));
    } else {
        return std::unexpected(CmdError::bad_params("`path` or `text` of the revised document is required"));
    }

    // 2. Where the result is shown.
    const std::string show_in(p::str(args, "showIn").value_or("original"));
    if (show_in != "original" && show_in != "revised" && show_in != "new")
        return std::unexpected(CmdError::bad_params("`showIn` is \"original\", \"revised\" or \"new\""));

    // 3. The original: a file named by the caller takes the open document's place.
    const auto original_path = p::str(args, "original");
    if (original_path) {
        // Replacing the document drops its undo history, so unsaved edits would be lost unasked.
        QW_TRY(may_replace_document(s, args));
        doc::Document original = QW_TRY(open_for_compare(*original_path));
        s.set_document(std::move(original));
    }

    // 4. The options.
    CompareOptions options;
    const std::string level(p::str(args, "level").value_or(""));
    options.character_level = level == "char" || level == "character";
    options.case_changes = p::bool_(args, "caseChanges").value_or(true);
    options.white_space = p::bool_(args, "whiteSpace").value_or(true);
    options.formatting = p::bool_(args, "formatting").value_or(true);
    Json not_honoured = Json::array();
    for (const char* name : kNotHonoured)
        if (p::member(args, name)) not_honoured.push_back(name);

    // 5. Who and when, and the two revisions every mark of this comparison points at.
    std::string author(base::trim_white_space(p::str(args, "author").value_or("")));
    if (author.empty()) author = s.author;
    const std::string date = now_iso();
    doc::Document& d = s.doc;
    const Marking marks{static_cast<std::uint32_t>(d.revisions.size()),
                        static_cast<std::uint32_t>(d.revisions.size() + 1)};
    d.revisions.push_back({doc::RevisionKind::insert, author, date, std::nullopt});
    d.revisions.push_back({doc::RevisionKind::delete_, author, date, std::nullopt});

    // 6. Block alignment.
    const doc::Blocks& old_blocks = d.body;
    const doc::Blocks& new_blocks = revised.body;
    std::vector<std::string> old_keys, new_keys;
    old_keys.reserve(old_blocks.size());
    new_keys.reserve(new_blocks.size());
    for (const auto& b : old_blocks) old_keys.push_back(detail::block_key(options, *b));
    for (const auto& b : new_blocks) new_keys.push_back(detail::block_key(options, *b));
    const std::vector<Op> ops = lcs_ops(old_keys, new_keys);

    // 7. The new body.
    const auto mark_deleted = [&](doc::props::CharProps& c) { c.del = marks.del; };
    const auto mark_inserted = [&](doc::props::CharProps& c) { c.ins = marks.ins; };
    doc::Blocks body;
    std::vector<bool> whole;  // by block of `body`: a paragraph marked inserted or deleted whole
    std::uint64_t changes = 0;
    std::size_t i = 0, j = 0;
    for (std::size_t k = 0; k < ops.size();) {
        if (ops[k] == Op::Same) {
            const doc::para::Paragraph* o = old_blocks[i]->para();
            const doc::para::Paragraph* r = new_blocks[j]->para();
            if (o && r) {
                doc::para::Paragraph copy = *r;
                if (options.formatting && o->text == r->text) {
                    const std::size_t before = d.revisions.size();
                    fmt_revisions::compare_formatting(*o, copy, d.revisions, author, date);
                    if (d.revisions.size() != before || !(copy == *r)) ++changes;
                }
                body.push_back(doc::para_block(std::move(copy)));
            } else {
                body.push_back(new_blocks[j]);
            }
            ++i, ++j, ++k;
            continue;
        }
        std::size_t dels = 0, inss = 0;
        for (; k < ops.size() && ops[k] != Op::Same; ++k) ++(ops[k] == Op::Delete ? dels : inss);
        const std::size_t pairs = std::max(dels, inss);
        changes += pairs;
        for (std::size_t n = 0; n < pairs; ++n) {
            const doc::Block* o = n < dels ? &*old_blocks[i + n] : nullptr;
            const doc::Block* r = n < inss ? &*new_blocks[j + n] : nullptr;
            if (o && r && o->is_para() && r->is_para()) {
                body.push_back(
                    doc::para_block(merged_paragraph(*o->para(), *r->para(), options, marks, d, author, date)));
                continue;
            }
            if (o) {
                body.push_back(doc::SharedBlock::make(mark_block(*o, mark_deleted, 0)));
                whole.resize(body.size(), false);
                whole.back() = o->is_para();
            }
            if (r) {
                body.push_back(doc::SharedBlock::make(mark_block(*r, mark_inserted, 0)));
                whole.resize(body.size(), false);
                whole.back() = r->is_para();
            }
        }
        i += dels;
        j += inss;
    }

    marks_before_tables_and_end(body, whole);

    // 8.–10. The body in place, the name and the caret.
    d.body = std::move(body);
    d.ensure_nonempty();
    if (show_in != "original" || original_path) {
        s.path.reset();
        s.display_name.reset();
    }
    s.selection = Selection::caret(d.start_of(doc::StoryRef::Body()));
    return Json{{"changes", changes}, {"author", author}, {"notHonoured", std::move(not_honoured)}};
}

}  // namespace quirewell::engine::cmd::tools
