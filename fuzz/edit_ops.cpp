// Editing operations: a small document built from the input, then a sequence of copies,
// deletions, insertions, splits, formatting, restyling, note conversion and table grid edits.
// After every step the model's invariants must hold: runs cover each paragraph's text exactly,
// one object per U+FFFC, stories and cells never empty nor ending with a table, control
// boundaries still paired when they were before, the caret result a valid position, and a copy
// of the document taken before the step unchanged by it. Copies, deletions and pastes are also
// checked against the story flattened into one string: a paste inserts the fragment's content
// at the position with the caret at its end, a deletion within one block list removes exactly
// its range, and a copy within one holds exactly the content between its positions; the
// paragraph properties, marks and section breaks land where they belong, pasted shapes show
// boxes of their own, and the clipboard's fragment is never changed by a later edit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "doc/control/ranges.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"
#include "doc/text/chars.hpp"
#include "doc/text/chars_internal.hpp"

namespace fuzz_edit_ops {

namespace doc = quirewell::doc;
namespace para = quirewell::doc::para;
using doc::Block;
using doc::Blocks;
using doc::Document;
using doc::Path;
using doc::Pos;
using doc::SharedBlock;
using doc::StoryRef;

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

#define CHECK(cond)               \
    do {                          \
        if (!(cond)) fail(#cond); \
    } while (0)

class Input {
public:
    Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool done() const { return i_ >= n_; }
    uint8_t byte() { return i_ < n_ ? p_[i_++] : 0; }
    // A number below k (0 when k is 0).
    size_t below(size_t k) { return k ? byte() % k : 0; }
    bool chance(int in) { return below(static_cast<size_t>(in)) == 0; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
};

constexpr uint32_t kTextBox = 1, kFootnote = 2, kHeader = 3;

doc::props::CharProps char_props(Input& in) {
    doc::props::CharProps c;
    switch (in.below(4)) {
    case 1:
        c.bold = true;
        break;
    case 2:
        c.style = "Emphasis";
        break;
    case 3:
        c.link = "https://example.org/";
        break;
    default:
        break;
    }
    return c;
}

para::InlineObject object(Input& in) {
    switch (in.below(7)) {
    case 0:
    case 1: {
        para::obj::ControlStart cs;
        cs.control.emplace(doc::control::ControlKind::richText);
        return cs;
    }
    case 2:
    case 3:
        return para::obj::ControlEnd{};
    case 4: {
        para::obj::NoteRef n;
        n.id = kFootnote;
        return n;
    }
    case 5: {
        para::obj::Shape s;
        s.story = in.chance(4) ? 99 : kTextBox;
        return s;
    }
    default:
        return para::obj::Field{"PAGE", "7", false, false, ""};
    }
}

std::string text_piece(Input& in) {
    static const char* const pieces[] = {"ab",
                                         "word",
                                         " ",
                                         ".",
                                         "\xC3\xA9",
                                         "e\xCC\x81",
                                         "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                                         "\xE0\xA4\x95\xE0\xA4\xBF",
                                         "\xEF\xBF\xBC",
                                         "x y",
                                         "!?"};
    return pieces[in.below(std::size(pieces))];
}

para::Paragraph paragraph(Input& in) {
    para::Paragraph p;
    const size_t n = in.below(6);
    for (size_t i = 0; i < n; ++i) {
        if (in.chance(3)) {
            auto o = object(in);
            (void)p.insert_object(p.text.size(), std::move(o), char_props(in));
        } else {
            const std::string t = text_piece(in);
            (void)p.insert_text(p.text.size(), t, char_props(in));
        }
    }
    if (in.chance(4)) p.props.mut().style = in.chance(2) ? "Heading1" : "Emphasis";
    if (in.chance(5)) p.section.emplace();
    if (in.chance(4)) p.mark = char_props(in);
    return p;
}

Blocks block_list(Input& in, int depth);

SharedBlock table(Input& in, int depth) {
    const size_t rows = 1 + in.below(3);
    doc::table::Table t(rows, 1 + in.below(3), 200);
    for (auto& row : t.rows) {
        for (auto& cell : row.cells) {
            cell.blocks = block_list(in, depth + 1);
            cell.props.mut().span = static_cast<uint32_t>(in.below(3));
        }
        if (in.chance(3)) row.cells.pop_back();
    }
    if (in.chance(3)) t.controls.open.push_back(doc::control::ContentControl(doc::control::ControlKind::text));
    if (in.chance(3)) t.controls.close = 1;
    return SharedBlock(Block(std::move(t)));
}

// A list of one to four blocks ending with a paragraph.
Blocks block_list(Input& in, int depth) {
    Blocks blocks;
    const size_t n = 1 + in.below(depth == 0 ? 5 : 2);
    for (size_t i = 0; i < n; ++i) {
        if (depth < 2 && in.chance(4))
            blocks.push_back(table(in, depth));
        else
            blocks.push_back(doc::para_block(paragraph(in)));
    }
    if (blocks.back()->is_table()) blocks.push_back(doc::para_block(paragraph(in)));
    return blocks;
}

std::vector<StoryRef> stories(const Document& d) {
    std::vector<StoryRef> v{StoryRef::Body()};
    for (const auto& [id, _] : d.parts) v.push_back(StoryRef::Part(id));
    return v;
}

bool balanced(const Blocks& blocks) {
    doc::control::MarkOrphans marks;
    doc::control::WrapOrphans wraps;
    doc::control::orphans(blocks, Path{}, 0, marks, wraps);
    return marks.empty() && wraps.empty();
}

bool balanced(const Document& d) {
    for (const auto& [id, part] : d.parts)
        if (!balanced(part.blocks)) return false;
    return balanced(d.body);
}

void check_para(const para::Paragraph& p) {
    CHECK(quirewell::base::utf8::valid(p.text));
    CHECK(doc::chars::count_objects(p.text) == p.objects.size());
    size_t at = 0;
    for (size_t i = 0; i < p.runs.size(); ++i) {
        CHECK(p.runs[i].len > 0);
        at += p.runs[i].len;
        CHECK(at <= p.text.size());
        CHECK(p.is_boundary(at));
        if (i > 0) CHECK(!(p.runs[i].props == p.runs[i - 1].props));
    }
    CHECK(at == p.text.size());
}

// Every paragraph is sound; every list of a story or cell is non-empty and ends with a paragraph.
void check_list(const Blocks& blocks, bool shaped) {
    if (shaped) CHECK(!blocks.empty() && blocks.back()->is_para());
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            check_para(*p);
            continue;
        }
        for (const auto& row : b->table()->rows)
            for (const auto& cell : row.cells) check_list(cell.blocks, shaped);
    }
}

void check_document(const Document& d) {
    check_list(d.body, true);
    for (const auto& [id, part] : d.parts) check_list(part.blocks, true);
}

void check_pos(const Document& d, const Pos& p) {
    const auto* q = d.para(p.story, p.path);
    CHECK(q != nullptr);
    CHECK(p.off <= q->text.size());
    CHECK(q->is_boundary(static_cast<size_t>(p.off)));
}

// The stories of a document: shared with it (a snapshot) or owned outright.
struct Stories {
    Blocks body;
    std::map<uint32_t, doc::Part> parts;
    bool operator==(const Stories&) const = default;
};

Stories snapshot_of(const Document& d) { return {d.body, d.parts}; }

Stories deep_copy(const Document& d) {
    Stories c = snapshot_of(d);
    auto own = [](Blocks& blocks) {
        for (auto& b : blocks) doc::edit::each_para_mut(doc::unshare(b), [](para::Paragraph&) {});
    };
    own(c.body);
    for (auto& [id, part] : c.parts) own(part.blocks);
    return c;
}

// A fragment that shares no block with anything.
doc::edit::Fragment owned(const doc::edit::Fragment& f) {
    doc::edit::Fragment c = f;
    for (auto& b : c.blocks) doc::edit::each_para_mut(b, [](para::Paragraph&) {});
    for (auto& [id, part] : c.parts)
        for (auto& b : part.blocks) doc::edit::each_para_mut(doc::unshare(b), [](para::Paragraph&) {});
    return c;
}

// Whether the position names a paragraph and a character boundary in it.
bool is_valid(const Document& d, const Pos& p) {
    const auto* q = d.para(p.story, p.path);
    return q && p.off <= q->text.size() && q->is_boundary(static_cast<size_t>(p.off));
}

Pos position(const Document& d, Input& in) {
    const auto all = stories(d);
    const StoryRef story = in.chance(4) ? all[in.below(all.size())] : StoryRef::Body();
    const auto paths = d.para_paths(story);
    if (paths.empty()) return Pos{story, Path{0}, 0};
    const Path& path = paths[in.below(paths.size())];
    const auto& text = d.para(story, path)->text;
    if (in.chance(10)) return Pos{story, path, in.below(text.size() + 2)};
    std::vector<size_t> stops;
    for (size_t i = 0; i <= text.size(); ++i)
        if (quirewell::base::utf8::is_boundary(text, i)) stops.push_back(i);
    return Pos{story, path, stops[in.below(stops.size())]};
}

doc::table::Table* top_table(Document& d, Input& in) {
    std::vector<size_t> tables;
    for (size_t i = 0; i < d.body.size(); ++i)
        if (d.body[i]->is_table()) tables.push_back(i);
    if (tables.empty()) return nullptr;
    return doc::unshare(d.body[tables[in.below(tables.size())]]).table();
}

void table_op(doc::table::Table& t, Input& in) {
    auto n = [&](size_t k) { return in.below(k + 2); };  // indices past the end now and then
    const size_t rows = t.rows.size(), cols = t.grid.size();
    const size_t op = in.below(8);
    // Four numbers, read in a fixed order whatever the argument order of the call.
    const size_t r0 = n(rows), r1 = n(rows), c0 = n(cols), c1 = n(cols), k = in.below(6);
    switch (op) {
    case 0:
        t.insert_row(r0, r1);
        break;
    case 1:
        t.insert_col(c0);
        break;
    case 2:
        t.delete_col(c0);
        break;
    case 3:
        t.split_cell(r0, c0 % 4, k);
        break;
    case 4:
        t.merge_right(r0, c0 % 3, c1 % 4);
        break;
    case 5:
        t.merge(r0, r1, c0, c1);
        break;
    case 6:
        (void)t.cell_at_grid(r0, c0);
        break;
    default:
        (void)t.grid_col(r0, c0 % 4);
        break;
    }
}

void boundary_queries(const Document& d, Input& in) {
    const Pos p = position(d, in);
    const auto* q = d.para(p.story, p.path);
    if (!q) return;
    const size_t off = static_cast<size_t>(p.off), len = q->text.size();
    auto valid = [&](size_t o) { return o <= len && q->is_boundary(o); };
    const size_t next = q->next_boundary(off), prev = q->prev_boundary(off);
    CHECK(valid(next) && valid(prev));
    CHECK(next >= std::min(off, len) && prev <= off);
    CHECK(valid(q->backspace_from(off)) && valid(q->zuva_start(off)) && valid(q->zuva_end(off)));
    const auto w = q->zuva_at(off), s = q->sentence_at(off);
    CHECK(valid(w.start) && valid(w.end) && w.start <= w.end);
    CHECK(valid(s.start) && valid(s.end) && s.start <= s.end);
}

// A story as one string: each paragraph's text followed by kParaEnd, each table between
// kTableOpen and kTableClose with its rows and cells marked, together with the offset at which
// each paragraph's text starts. Text edits are then checked as edits of this string.
constexpr char kParaEnd = '\x01', kTableOpen = '\x02', kTableClose = '\x03', kRow = '\x04', kCell = '\x05';

struct Flat {
    std::string s;
    std::map<Path, size_t> at;
    // For each byte of `s`: the character formatting of paragraph text (none for the marks), and
    // for the first byte of an object character the object's kind (else -1).
    std::vector<std::optional<doc::props::CharProps>> props;
    std::vector<int> kinds;
};

void add_mark(Flat& out, char c) {
    out.s += c;
    out.props.emplace_back();
    out.kinds.push_back(-1);
}

void flatten(const Block& b, Path& path, Flat& out, int depth) {
    CHECK(depth <= 64);
    if (const auto* p = b.para()) {
        out.at.emplace(path, out.s.size());
        const size_t start = out.s.size();
        out.s += p->text;
        for (const auto& r : p->runs)
            for (size_t i = 0; i < r.len; ++i) out.props.emplace_back(*r.props);
        out.kinds.resize(out.s.size(), -1);
        size_t k = 0;
        for (size_t i = 0; i + 3 <= p->text.size(); ++i)
            if (p->text.compare(i, 3, "\xEF\xBF\xBC") == 0 && k < p->objects.size())
                out.kinds[start + i] = static_cast<int>(p->objects[k++].kind());
        add_mark(out, kParaEnd);
        return;
    }
    const auto& t = *b.table();
    add_mark(out, kTableOpen);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        add_mark(out, kRow);
        for (size_t c = 0; c < t.rows[r].cells.size(); ++c) {
            add_mark(out, kCell);
            const auto& cell = t.rows[r].cells[c].blocks;
            for (size_t i = 0; i < cell.size(); ++i) {
                path.ix.push_back(static_cast<uint32_t>(r));
                path.ix.push_back(static_cast<uint32_t>(c));
                path.ix.push_back(static_cast<uint32_t>(i));
                flatten(*cell[i], path, out, depth + 1);
                path.ix.resize(path.ix.size() - 3);
            }
        }
    }
    add_mark(out, kTableClose);
}

Flat flatten(const Blocks& blocks) {
    Flat out;
    Path path;
    for (size_t i = 0; i < blocks.size(); ++i) {
        path.ix.assign(1, static_cast<uint32_t>(i));
        flatten(*blocks[i], path, out, 0);
    }
    return out;
}

// What a paste of the blocks adds to the flattened story at the insertion offset: a lone
// paragraph adds its text; otherwise the content goes in whole, the target's paragraph end
// coming after it (the last paragraph's own end is not added) and, when the first block is a
// table, also before it.
Flat pasted(const std::vector<Block>& blocks) {
    Flat x;
    if (blocks.empty()) return x;
    Path path;
    for (const auto& b : blocks) flatten(b, path, x, 0);
    if (blocks.back().is_para()) {
        x.s.pop_back();
        x.props.pop_back();
        x.kinds.pop_back();
    }
    if (blocks.front().is_table()) {
        x.s.insert(x.s.begin(), kParaEnd);
        x.props.insert(x.props.begin(), std::nullopt);
        x.kinds.insert(x.kinds.begin(), -1);
    }
    return x;
}

size_t flat_offset(const Flat& f, const Pos& p) {
    auto it = f.at.find(p.path.empty() ? Path{0} : p.path);
    CHECK(it != f.at.end());
    return it->second + static_cast<size_t>(p.off);
}

// How many story slots of the document's objects name each part id, every story counted.
std::map<uint32_t, size_t> box_references(const Document& d) {
    std::map<uint32_t, size_t> n;
    auto count = [&](const Blocks& blocks) {
        for (const auto& b : blocks)
            doc::edit::each_para(*b, [&](const para::Paragraph& p) {
                for (const auto& o : p.objects)
                    for (auto id : o.text_boxes()) ++n[id];
            });
    };
    count(d.body);
    for (const auto& [id, part] : d.parts) count(part.blocks);
    return n;
}

size_t size_of(const Document& d) {
    size_t n = 0;
    for (auto s : stories(d)) n += d.para_paths(s).size();
    return n;
}

// Whether any content control begins or ends in the blocks (markers or table wrappers).
bool has_controls(const Blocks& blocks) {
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects)
                if (o.is<para::obj::ControlStart>() || o.is<para::obj::ControlEnd>()) return true;
            continue;
        }
        const auto& t = *b->table();
        if (!t.controls.is_empty()) return true;
        for (const auto& row : t.rows) {
            if (!row.controls.is_empty()) return true;
            for (const auto& cell : row.cells)
                if (!cell.controls.is_empty() || has_controls(cell.blocks)) return true;
        }
    }
    return false;
}

// A copy within one block list holds exactly the story's content between the positions (the
// last paragraph's end not included); a copy across lists holds the paragraphs on the way, none
// with a section break. Stories with content controls are left out: copying drops the
// boundaries whose partners stay outside.
void check_copy(const Document& d, const Pos& a, const Pos& b, const doc::edit::Fragment& f) {
    const auto [s, e] = doc::edit::order(a, b);
    if (!(s.story == e.story)) {
        CHECK(f.blocks.empty());
        return;
    }
    const Blocks& story = *d.story_blocks(s.story);
    const bool same_list =
        s.path.size() == e.path.size() && std::equal(s.path.ix.begin(), s.path.ix.end() - 1, e.path.ix.begin());
    if (!same_list) {
        CHECK(f.blocks.size() == d.paths_between(s, e).size());
        for (const auto& blk : f.blocks) CHECK(blk.is_para() && !blk.para()->section);
        return;
    }
    CHECK(!f.blocks.empty() && f.blocks.front().is_para() && f.blocks.back().is_para());
    if (has_controls(story)) return;
    const Flat all = flatten(story);
    const size_t from = flat_offset(all, s), to = flat_offset(all, e);
    Flat x;
    Path path;
    for (const auto& blk : f.blocks) flatten(blk, path, x, 0);
    x.s.pop_back();
    x.props.pop_back();
    CHECK(x.s == all.s.substr(from, to - from));
    CHECK(std::equal(x.props.begin(), x.props.end(), all.props.begin() + static_cast<std::ptrdiff_t>(from)));
    const auto& last = *f.blocks.back().para();
    const auto& end = *d.para(e.story, e.path);
    if (e.off < end.text.size())
        CHECK(!last.section);
    else
        CHECK(last.section == end.section);
}

// What a deletion within one block list leaves: the flattened story without the range, the
// merged paragraph with the start's paragraph properties and mark and the end's section break
// when it had one. Stories with content controls are left out: a marker whose partner lies
// outside the range stays.
void check_deletion(const Document& d, const Pos& s, const Pos& e, const Pos& caret, const Flat& before, bool controls,
                    const para::Paragraph& head, const para::Paragraph& end) {
    const bool same_list =
        s.path.size() == e.path.size() && std::equal(s.path.ix.begin(), s.path.ix.end() - 1, e.path.ix.begin());
    if (!same_list || controls) return;
    CHECK(caret == s);
    const size_t from = flat_offset(before, s), to = flat_offset(before, e);
    const Flat after = flatten(*d.story_blocks(s.story));
    std::string want = before.s;
    want.erase(from, to - from);
    CHECK(after.s == want);
    auto props = before.props;
    props.erase(props.begin() + static_cast<std::ptrdiff_t>(from), props.begin() + static_cast<std::ptrdiff_t>(to));
    CHECK(after.props == props);
    const auto& merged = *d.para(s.story, s.path);
    CHECK(merged.props == head.props);
    // A paragraph whose text goes entirely has its mark take the formatting of that text.
    const bool emptied = s.off == 0 && !head.text.empty() && (s.path != e.path || e.off == head.text.size());
    if (!emptied) CHECK(merged.mark == head.mark);
    CHECK(merged.section == (s.path != e.path && end.section ? end.section : head.section));
}

// How many tables deep the blocks nest.
size_t nesting(const Blocks& blocks) {
    size_t most = 0;
    for (const auto& b : blocks)
        if (const auto* t = b->table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) most = std::max(most, 1 + nesting(cell.blocks));
    return most;
}

// What a paste must leave behind, beyond the invariants of every step: the story's text is its
// text before with the fragment's inserted at the position, the caret at the end of the
// inserted content; the target keeps its paragraph properties, mark and section break on the
// side they belong to; other stories unchanged; every shape of the inserted content shows a box
// of its own, added by this paste.
void check_paste(const Document& d, const Stories& was, const Pos& at, const doc::edit::Fragment& f, const Pos& caret,
                 const Flat& before, const para::Paragraph& target, size_t old_len,
                 const std::map<uint32_t, size_t>& old_refs) {
    // Tables never nest deeper than the walks over a document reach; those of a fragment that
    // would give way to their paragraphs, which the checks of the content below leave out.
    const Blocks& story = *d.story_blocks(at.story);
    const Blocks& was_story = at.story.is_body() ? was.body : was.parts.at(at.story.id).blocks;
    CHECK(nesting(story) <= std::max(nesting(was_story), doc::limits::kTableDepth));
    size_t f_nesting = 0;
    for (const auto& b : f.blocks) f_nesting = std::max(f_nesting, nesting(Blocks{SharedBlock(b)}));
    if (f_nesting + (at.path.size() - 1) / 3 > doc::limits::kTableDepth) return;

    const Flat after = flatten(story);
    const size_t where = flat_offset(before, at);
    const Flat x = pasted(f.blocks);
    std::string want = before.s;
    want.insert(where, x.s);
    CHECK(after.s == want);
    CHECK(caret.story == at.story);
    CHECK(flat_offset(after, caret) == where + x.s.size());
    // Every character keeps its formatting and object, the pasted ones those of the fragment.
    auto kinds = before.kinds;
    kinds.insert(kinds.begin() + static_cast<std::ptrdiff_t>(where), x.kinds.begin(), x.kinds.end());
    CHECK(after.kinds == kinds);
    auto props = before.props;
    props.insert(props.begin() + static_cast<std::ptrdiff_t>(where), x.props.begin(), x.props.end());
    CHECK(after.props == props);

    // Stories other than the target's stay as they were; new parts are boxes for the paste.
    if (!(at.story == StoryRef::Body())) CHECK(d.body == was.body);
    for (const auto& [id, part] : was.parts) {
        CHECK(d.parts.count(id) == 1);
        if (!(at.story == StoryRef::Part(id))) CHECK(d.parts.at(id) == part);
    }
    const auto refs = box_references(d);
    for (const auto& [id, n] : refs)
        if (!d.parts.count(id)) {
            const auto a = old_refs.find(id);
            CHECK(a != old_refs.end() && a->second == n);
        }
    for (const auto& [id, part] : d.parts) {
        if (was.parts.count(id)) {
            const auto a = old_refs.find(id), b = refs.find(id);
            CHECK((a == old_refs.end() ? 0 : a->second) == (b == refs.end() ? 0 : b->second));
            continue;
        }
        CHECK(part.kind == doc::PartKind::textBox);
        CHECK(!part.body.next);
        // Shown by exactly one slot of the pasted content (a shape that named the id before it
        // was taken named a missing part, and still shows what takes that id).
        const auto a = old_refs.find(id), b = refs.find(id);
        CHECK((b == refs.end() ? 0 : b->second) == 1 + (a == old_refs.end() ? 0 : a->second));
    }

    if (f.blocks.empty()) {
        CHECK(caret == at);
        return;
    }
    const Blocks& list = *d.container(at.story, at.path);
    const size_t L = at.path.last();
    if (f.blocks.size() == 1 && f.blocks[0].is_para()) {
        CHECK(list.size() == old_len);
        const auto& t = *list[L]->para();
        CHECK(t.props == target.props && t.mark == target.mark && t.section == target.section);
        return;
    }
    const size_t n = f.blocks.size();
    const bool first_para = f.blocks.front().is_para(), last_para = n > 1 && f.blocks.back().is_para();
    const size_t merged = (first_para ? 1 : 0) + (last_para ? 1 : 0);
    CHECK(list.size() == old_len + 1 + n - merged);
    const auto& head = *list[L]->para();
    const bool plain = *target.props == quirewell::doc::props::ParaProps{};
    CHECK(head.props == (plain && first_para ? f.blocks.front().para()->props : target.props));
    CHECK(head.mark == target.mark);
    CHECK(!head.section);
    // Blocks that go in whole keep their paragraph properties and section breaks.
    const size_t m = L + 1 + n - merged;
    for (size_t i = first_para ? 1 : 0, j = L + 1; i < n - (last_para ? 1 : 0); ++i, ++j) {
        CHECK(j < m);
        if (const auto* p = f.blocks[i].para()) {
            const auto* q = list[j]->para();
            CHECK(q && q->props == p->props && q->section == p->section && q->mark == p->mark);
        } else {
            CHECK(list[j]->is_table());
        }
    }
    const auto& tail = *list[m]->para();
    CHECK(tail.section == target.section);
    if (last_para) {
        const auto& z = *f.blocks.back().para();
        CHECK(tail.props == z.props && tail.mark == z.mark);
    } else {
        CHECK(tail.props == target.props);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Document d;
    d.body = block_list(in, 0);
    d.parts[kTextBox] = doc::Part{doc::PartKind::textBox, block_list(in, 1), {}};
    d.parts[kFootnote] = doc::Part{doc::PartKind::footnote, block_list(in, 1), {}};
    d.parts[kHeader] = doc::Part{doc::PartKind::header, block_list(in, 1), {}};
    if (in.chance(2)) {
        // Start from paired boundaries.
        for (auto s : stories(d)) {
            doc::control::MarkOrphans marks;
            doc::control::WrapOrphans wraps;
            doc::control::orphans(*d.story_blocks(s), Path{}, 0, marks, wraps);
            d.remove_orphans(s, std::move(marks), std::move(wraps));
        }
    }
    check_document(d);
    doc::edit::Fragment clip = doc::edit::Fragment::from_text("one\ntwo");

    for (int step = 0; step < 48 && !in.done() && size_of(d) < 300; ++step) {
        const Stories snapshot = snapshot_of(d);
        const Stories frozen = deep_copy(d);
        const doc::edit::Fragment clip_frozen = owned(clip);
        const bool was_balanced = balanced(d);
        std::optional<std::expected<Pos, doc::DocError>> moved;
        bool inputs_valid = true;
        auto pos = [&]() {
            Pos p = position(d, in);
            inputs_valid = inputs_valid && is_valid(d, p);
            return p;
        };
        bool may_unpair = false;  // the step adds or removes one boundary on purpose
        const size_t op = in.below(15);
        static const bool trace = std::getenv("EDIT_OPS_TRACE") != nullptr;
        if (trace) std::fprintf(stderr, "step %d: operation %zu\n", step, op);
        switch (op) {
        case 0: {
            const Pos a = pos(), b = pos();
            clip = d.copy_range(a, b);
            if (inputs_valid) check_copy(d, a, b, clip);
            for (const auto& b : clip.blocks) {
                if (const auto* p = b.para())
                    check_para(*p);
                else
                    check_list(Blocks{SharedBlock(b)}, false);
            }
            std::vector<Block> again = clip.blocks;
            doc::control::balance_blocks(again);
            CHECK(again == clip.blocks);
            break;
        }
        case 1:
        case 2: {
            const Pos a = pos(), b = pos();
            const auto [s, e] = doc::edit::order(a, b);
            const Blocks* story = d.story_blocks(s.story);
            const Flat before = story && s.story == e.story ? flatten(*story) : Flat{};
            const bool controls = story && has_controls(*story);
            const auto* first = d.para(s.story, s.path);
            const auto* last = d.para(e.story, e.path);
            const std::optional<para::Paragraph> head = first ? std::optional(*first) : std::nullopt;
            const std::optional<para::Paragraph> end = last ? std::optional(*last) : std::nullopt;
            // A whole table that goes with the range takes its wrapper's boundaries along, and
            // their partners outside the range stay without one.
            if (story && s.story == e.story) {
                const size_t from = s.path.empty() ? 0 : s.path.ix[0], to = e.path.empty() ? 0 : e.path.ix[0];
                for (size_t i = from; i <= to && i < story->size(); ++i)
                    if (const auto* t = (*story)[i]->table(); t && !t->controls.is_empty()) may_unpair = true;
            }
            moved = d.delete_range(a, b);
            if (inputs_valid && s.story == e.story) {
                CHECK(moved->has_value());
                check_deletion(d, s, e, **moved, before, controls, *head, *end);
            }
            break;
        }
        case 3: {
            const Pos at = pos();
            if (trace) {
                const auto* q = d.para(at.story, at.path);
                std::fprintf(stderr, "  paste %zu blocks at %s @%llu of \"%s\"\n", clip.blocks.size(),
                             at.path.text().c_str(), static_cast<unsigned long long>(at.off),
                             q ? q->text.c_str() : "(none)");
            }
            const doc::edit::Fragment given = clip;
            const Blocks* story = d.story_blocks(at.story);
            const Flat before = story ? flatten(*story) : Flat{};
            const auto* target = d.para(at.story, at.path);
            const std::optional<para::Paragraph> old = target ? std::optional(*target) : std::nullopt;
            const Blocks* list = d.container(at.story, at.path);
            const size_t old_len = list ? list->size() : 0;
            const auto old_refs = box_references(d);
            // The boxes come in as they were copied: a box copied with a boundary whose partner
            // was not brings that boundary along.
            may_unpair = std::any_of(clip.parts.begin(), clip.parts.end(),
                                     [](const auto& e) { return !balanced(e.second.blocks); });
            moved = d.insert_fragment(at, clip);
            CHECK(clip == given);
            if (!inputs_valid) break;
            CHECK(moved->has_value());
            check_paste(d, snapshot, at, given, **moved, before, *old, old_len, old_refs);
            break;
        }
        case 4:
            moved = d.split_paragraph(pos());
            break;
        case 5: {
            const Pos at = pos();
            const std::string t = text_piece(in);
            moved = d.insert_text(at, t, char_props(in));
            break;
        }
        case 6: {
            const Pos at = pos();
            auto o = object(in);
            may_unpair = o.is<para::obj::ControlStart>() || o.is<para::obj::ControlEnd>();
            const auto props = char_props(in);
            moved = d.insert_object(at, std::move(o), props);
            break;
        }
        case 7: {
            const auto props = char_props(in);
            const Pos a = pos(), b = pos();
            (void)d.format_range(a, b, [&](doc::props::CharProps& c) { c.overlay(props); });
            break;
        }
        case 8: {
            const Pos a = pos(), b = pos();
            (void)d.format_paragraphs(a, b, [](doc::props::ParaProps& p) { p.align = doc::props::Align::center; });
        } break;
        case 9: {
            const char* from = in.chance(2) ? "Emphasis" : "Heading1";
            (void)d.restyle(from, in.chance(2) ? std::optional<std::string_view>("Quote") : std::nullopt);
        } break;
        case 10:
        case 11:
            if (auto* t = top_table(d, in)) {
                table_op(*t, in);
                d.ensure_nonempty();
            }
            break;
        case 12: {
            may_unpair = true;
            const Pos p = pos();
            if (in.chance(2)) {
                Block b = in.chance(2) ? Block(paragraph(in)) : *table(in, 2);
                const Path at = p.path.with_last(p.path.last() + static_cast<uint32_t>(in.below(2)));
                (void)d.insert_block(p.story, at, std::move(b));
            } else {
                (void)d.remove_block(p.story, p.path);
            }
            break;
        }
        case 13: {
            const bool to_end = in.chance(2);
            (void)d.convert_notes(to_end, in.chance(2));
            break;
        }
        default:
            boundary_queries(d, in);
            break;
        }
        if (trace && moved && *moved) {
            const Pos& m = **moved;
            const auto* q = d.para(m.story, m.path);
            std::fprintf(stderr, "  caret %s @%llu in \"%s\"\n", m.path.text().c_str(),
                         static_cast<unsigned long long>(m.off), q ? q->text.c_str() : "(none)");
        }
        // A caret result is a valid position whenever the step's positions were (an empty paste
        // or a collapsed deletion hands its position back as it came).
        if (moved && *moved && inputs_valid) check_pos(d, **moved);
        check_document(d);
        if (was_balanced && !may_unpair) CHECK(balanced(d));
        CHECK(snapshot == frozen);
        // The clipboard's fragment shares blocks with what was pasted from it; no edit reaches it.
        if (op != 0) CHECK(clip == clip_frozen);
    }
    return 0;
}

}  // namespace fuzz_edit_ops
