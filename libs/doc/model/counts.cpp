/*
 * Counts the words of texts, stories and whole documents, and finds or repairs what paired objects
 * mark in the text. A word count goes from the stories reached to their blocks and on into table
 * cells, with one set of list counters carried in reading order through a story, because list
 * labels count as words too. A memo, when given, supplies the counts of blocks met in the previous
 * count. An object takes three bytes of text, which is why offsets here step by three.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "base/ascii.hpp"
#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"
#include "doc/model/fields.hpp"
#include "doc/model/placed_objects.hpp"
#include "doc/model/word_count_memo.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/chars.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::doc {

// Blocks are matched by address, in order, against the previous count. With A, B, C counted last
// and A, X, C now, A moves `next_` to 1, X is not found and is counted without moving it, and C is
// found at 2, passing over B. When the next known block lies eight or more entries on, it is
// counted afresh; only time is lost.
std::size_t WordCountMemo::text_words(const SharedBlock& block, const para::Paragraph& para) {
    // A paragraph inserted stops the walk until the ones after it; removed ones are looked past.
    constexpr std::size_t kLookAhead = 8;
    const Block* key = &block.get();
    for (std::size_t i = next_; i < last_.size() && i < next_ + kLookAhead; ++i) {
        if (&last_[i].block.get() != key) continue;
        next_ = i + 1;
        ++reused_;
        // The entry is emptied here, which is harmless because `next_` already stands past it.
        current_.push_back(std::move(last_[i]));
        return current_.back().words;
    }
    current_.push_back(Entry{block, count_words(para.plain_text())});
    return current_.back().words;
}

// Belongs after the last story of a count: it makes that count's entries the ones to match next
// and starts again at the first. Without it `next_` would stay at the end and nothing would be
// found.
void WordCountMemo::end_count() {
    last_ = std::move(current_);
    current_.clear();
    current_.reserve(last_.size());
    next_ = 0;
}

namespace {

// What an ASCII character is to the count: white space (or not), alphanumeric (or not).
struct AsciiClass {
    std::array<std::uint8_t, 128> of{};
    static constexpr std::uint8_t kSpace = 1, kAlnum = 2;
    AsciiClass() {
        for (char32_t c = 0; c < 128; ++c)
            of[c] = (base::is_white_space(c) ? kSpace : 0) | (chars::is_alphanumeric(c) ? kAlnum : 0);
    }
};

}  // namespace

// A word is a piece between white space or objects that holds at least one alphanumeric character.
// In "a - b" the dash adds nothing, so the result is 2.
std::size_t count_words(std::string_view text) {
    static const AsciiClass ascii;
    std::size_t words = 0;
    bool in_word = false;  // the current piece holds an alphanumeric character
    for (std::size_t i = 0; i < text.size();) {
        // ASCII, most text, is classed by a table; the rest is decoded.
        if (const auto b = static_cast<unsigned char>(text[i]); b < 0x80) {
            const std::uint8_t k = ascii.of[b];
            if (k & AsciiClass::kSpace) {
                if (in_word) ++words;
                in_word = false;
            } else if (k & AsciiClass::kAlnum) {
                in_word = true;
            }
            ++i;
            continue;
        }
        auto d = base::utf8::decode(text, i);
        i += d.len;
        // U+FFFC, the character standing for an object, parts words as a space does.
        if (base::is_white_space(d.cp) || d.cp == 0xFFFC) {
            if (in_word) ++words;
            in_word = false;
        } else if (!in_word && chars::is_alphanumeric(d.cp)) {
            in_word = true;
        }
    }
    // The last piece has no space after it to count it.
    return in_word ? words + 1 : words;
}

namespace {

// The list a paragraph's style gives it, by its properties record: paragraphs share records, so
// the style is resolved once a count for each record met (the entries hold their records). Resolved
// afresh for every paragraph, a count of 100,000 paragraphs took 9.5 ms instead of 4.8 (bench_doc,
// BM_WordCountAfterAnEdit/0).
using StyleLists =
    std::unordered_map<const props::ParaProps*, std::pair<Cow<props::ParaProps>, std::optional<props::NumRef>>>;

// `counters` is shared by all the levels of nesting, so numbering runs on through table cells.
// Sums saturate instead of wrapping round.
std::size_t count_blocks(const Blocks& blocks, const numbering::Numbering& nb, const styles::StyleSheet& sheet,
                         numbering::Counters& counters, std::size_t depth, WordCountMemo* memo, StyleLists& lists) {
    if (depth > limits::kTableDepth) return 0;
    std::size_t n = 0;
    for (const auto& b : blocks) {
        if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    n = base::sat_add(n, count_blocks(cell.blocks, nb, sheet, counters, depth + 1, memo, lists));
            continue;
        }
        const auto& p = *b->para();
        std::optional<props::NumRef> num = p.props->numbering;
        // The paragraph's own list comes before its style's. A list number of 0 of its own is
        // still a value, so it keeps the style's list from being looked up and gives no label.
        if (!num) {
            auto it = lists.find(&*p.props);
            // The entry holds the record as well as its list, so the address used as key cannot
            // pass to another record during the count.
            if (it == lists.end())
                it = lists.emplace(&*p.props, std::pair(p.props, sheet.resolve_para_in(p.props).numbering)).first;
            num = it->second.second;
        }
        if (num && num->num != 0) {
            // The label is asked for before its format is looked at, so bullets go through the
            // counters too, though their text is not counted. A label "1." adds one word.
            if (auto label = counters.next_label(nb, num->num, num->level)) {
                auto f = label->level.format;
                if (f != NumFormat::bullet && f != NumFormat::none) n = base::sat_add(n, count_words(label->text));
            }
        }
        n = base::sat_add(n, memo ? memo->text_words(b, p) : count_words(p.plain_text()));
    }
    return n;
}

}  // namespace

std::size_t story_zuva_count_of(const Blocks& blocks, const numbering::Numbering& nb, const styles::StyleSheet& sheet,
                                numbering::Counters& counters, std::size_t depth, WordCountMemo* memo) {
    StyleLists lists;
    return count_blocks(blocks, nb, sheet, counters, depth, memo, lists);
}

// Each story starts with fresh counters. The memo's count is not ended here, since one count may
// take in several stories.
std::size_t Document::story_zuva_count(StoryRef story, WordCountMemo* memo) const {
    const Blocks* blocks = story_blocks(story);
    if (!blocks) return 0;
    numbering::Counters counters;
    return story_zuva_count_of(*blocks, numbering, styles, counters, 0, memo);
}

std::vector<StoryRef> Document::counted_stories() const {
    // The walk starts at the body and follows note references and text boxes, so a note that
    // nothing reached refers to is not counted.
    return reachable({StoryRef::Body()}, [](const para::InlineObject& o) {
        PartRefs refs;
        if (const auto* n = o.as<para::obj::NoteRef>()) {
            refs.push_back({n->id, {PartKind::footnote, PartKind::endnote}});
        } else {
            for (auto id : o.text_boxes()) refs.push_back({id, {PartKind::textBox}});
        }
        return refs;
    });
}

std::size_t Document::zuva_count_including_notes(WordCountMemo* memo) const {
    std::size_t n = 0;
    for (auto s : counted_stories()) n = base::sat_add(n, story_zuva_count(s, memo));
    return n;
}

std::vector<fields::FieldRange> Document::field_ranges(StoryRef story) const {
    const Blocks* blocks = story_blocks(story);
    if (!blocks) return {};
    return fields::scan_story(story, *blocks).ranges;
}

// Moves over field ends standing directly one after another: with ends at 5 and 8, a position at 5
// becomes 11. A position in no paragraph comes back unchanged.
Pos Document::past_field_ends(const Pos& pos) const {
    const auto* p = para(pos.story, pos.path);
    if (!p) return pos;
    Pos r = pos;
    while (r.off <= p->text.size()) {
        const auto* o = p->object_at(static_cast<std::size_t>(r.off));
        if (!o || !o->is<para::obj::FieldEnd>()) break;
        r.off += 3;
    }
    return r;
}

bool Document::has_unbalanced_field_ranges() const {
    for (auto s : control_stories())
        if (!fields::scan_story(s, *story_blocks(s)).stray.empty()) return true;
    return false;
}

// Returns how many stray objects were in fact deleted.
std::size_t Document::balance_field_ranges() {
    std::size_t n = 0;
    for (auto s : control_stories()) {
        auto stray = fields::scan_story(s, *story_blocks(s)).stray;
        std::sort(stray.begin(), stray.end());
        // Deleted from the last to the first, so the offsets still to come stay true: with strays
        // at 4 and 10, deleting 4 first would move the other to 7.
        for (auto it = stray.rbegin(); it != stray.rend(); ++it) {
            auto list = container_mut(s, it->first);
            if (!list || it->first.last() >= (*list)->size()) continue;
            // The block may be shared, so it is unshared before its text is changed.
            auto* p = unshare((**list)[it->first.last()]).para();
            if (p && p->delete_(it->second, it->second + 3)) ++n;
        }
    }
    return n;
}

std::vector<std::pair<std::string, Pos>> Document::bookmarks(const Blocks& blocks) const {
    std::vector<Path> paths;
    Path prefix;
    walk(blocks, prefix, paths, 0);
    std::vector<std::pair<std::string, Pos>> out;
    for (const auto& path : paths) {
        // Resolve within the given list.
        const Blocks* list = &blocks;
        const para::Paragraph* p = nullptr;
        // A path is block, row and cell for each table entered, then the paragraph's index: 2, 0,
        // 1, 3 is paragraph 3 in row 0, cell 1 of the table at block 2.
        for (std::size_t i = 0; i + 1 < path.size(); i += 3)
            list = &(*list)[path.ix[i]]->table()->rows[path.ix[i + 1]].cells[path.ix[i + 2]].blocks;
        p = (*list)[path.last()]->para();
        // The positions name the body as their story whichever list was given.
        for (const auto& [off, o] : placed_objects(*p))
            if (const auto* b = o->as<para::obj::BookmarkStart>())
                out.emplace_back(b->name, Pos{StoryRef::Body(), path, off});
    }
    return out;
}

bool PermRange::everyone() const { return group.size() == 8 && base::ascii_iequal(group, "everyone"); }

// Ranges come in the order of their starts and never cross stories, as `open` is made anew for
// each.
std::vector<PermRange> Document::perm_ranges() const {
    std::vector<PermRange> out;
    for (auto story : control_stories()) {
        std::vector<std::size_t> open;  // indices into out
        for (const auto& path : para_paths(story)) {
            const auto* p = para(story, path);
            for (const auto& [off, o] : placed_objects(*p)) {
                if (const auto* s = o->as<para::obj::PermStart>()) {
                    // The range lies between its two objects: it begins after the start's three
                    // bytes and ends at the offset of the end object.
                    Pos at{story, path, off + 3};
                    out.push_back({s->id, s->group, s->editor, at, at});
                    open.push_back(out.size() - 1);
                } else if (const auto* e = o->as<para::obj::PermEnd>()) {
                    // An end closes the latest open start of its id, so ranges may overlap: after
                    // starts 1 and 2, an end 1 closes the first and leaves 2 open. An end without
                    // a start is ignored.
                    for (auto it = open.rbegin(); it != open.rend(); ++it) {
                        if (out[*it].id != e->id) continue;
                        out[*it].end = Pos{story, path, off};
                        // `base()` points one element past a reverse iterator's own, hence the
                        // `next`. The erase invalidates `it`, so the loop must stop here.
                        open.erase(std::next(it).base());
                        break;
                    }
                }
            }
        }
        // Starts left open reach to the end of the story.
        if (!open.empty()) {
            Pos end = end_of(story);
            for (auto i : open) out[i].end = end;
        }
    }
    return out;
}

}  // namespace quirewell::doc
