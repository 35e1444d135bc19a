/*
 * Interprets field instructions and writes them back, joins and trims the text of paragraphs and
 * cells, fills in the cells that row spans cover, pairs bookmark edges and numbers list items. The
 * field helpers keep no state, and `heading_level` and `shows_number` first ask `field_kind`
 * whether the instruction is a style reference at all. The table and bookmark passes change the
 * flow in place, finding cells and inlines by position, so the order in which they insert and
 * erase matters. `ListRun` and `ListCounter` carry their numbers from one item to the next and
 * have to be given the items in document order.
 */
#include "formats/hub/model.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/num_format.hpp"
#include "doc/text/symbol_fonts.hpp"

namespace quirewell::formats::model {

// The comparisons are defaulted here because records such as Note, CommentMark and Cell hold
// vectors of Para or FBlock, which are still incomplete where those records are declared.
bool Fmt::operator==(const Fmt&) const = default;
bool Para::operator==(const Para&) const = default;
bool Note::operator==(const Note&) const = default;
bool CommentMark::operator==(const CommentMark&) const = default;
bool Cell::operator==(const Cell&) const = default;
bool FTable::operator==(const FTable&) const = default;
bool FBlock::operator==(const FBlock&) const = default;
bool Flow::operator==(const Flow&) const = default;
bool FStyle::operator==(const FStyle&) const = default;

// Pictures, bookmarks, graphics, notes and comments add nothing, and a phonetic guide gives only
// its base text. Text in a symbol font comes out as stored; `shown_text` maps it.
std::string Para::text() const {
    std::string out;
    for (const Inline& in : inlines) {
        if (const auto* t = std::get_if<Text>(&in))
            out += t->text;
        else if (const auto* e = std::get_if<Equation>(&in))
            out += e->linear;
        else if (const auto* r = std::get_if<Ruby>(&in))
            out += r->guide.base;
    }
    return out;
}

// Differs from `text` only for runs whose font has a symbol table: their characters are mapped to
// what the font draws, while the stored inlines stay as they are.
std::string Para::shown_text() const {
    std::string out;
    for (const Inline& in : inlines) {
        if (const auto* t = std::get_if<Text>(&in)) {
            if (t->fmt.font && doc::symbol_fonts::table(*t->fmt.font))
                out += doc::symbol_fonts::map_text(*t->fmt.font, t->text);
            else
                out += t->text;
        } else if (const auto* e = std::get_if<Equation>(&in)) {
            out += e->linear;
        } else if (const auto* r = std::get_if<Ruby>(&in)) {
            out += r->guide.base;
        }
    }
    return out;
}

bool is_contents_instr(std::string_view instr) {
    const std::string_view t = base::trim_white_space(instr);
    if (t.size() < 3 || !base::ascii_iequal(t.substr(0, 3), "TOC")) return false;
    // The word has to end after three letters, so "TOC \o" and "TOC\o" pass and "TOCX" does not.
    if (t.size() > 3 && t[3] != ' ' && t[3] != '\\') return false;
    return t.find("\\c") == std::string_view::npos && t.find("\\C") == std::string_view::npos;
}

FieldKind field_kind(std::string_view instr) {
    std::size_t i = 0;
    while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
    // A backslash ends the word as a blank does, so "page\* roman" still gives "PAGE" once the
    // letters are raised.
    std::size_t j = i;
    while (j < instr.size() && instr[j] != ' ' && instr[j] != '\t' && instr[j] != '\\') ++j;
    std::string word(instr.substr(i, j - i));
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (word == "PAGE") return FieldKind::page;
    if (word == "NUMPAGES") return FieldKind::pages;
    if (word == "SECTIONPAGES") return FieldKind::section_pages;
    if (word == "DATE") return FieldKind::date;
    if (word == "STYLEREF") return FieldKind::chapter;
    return FieldKind::none;
}

// No `\@` switch, or one with nothing after it, gives nullopt, while an empty pair of quotes gives
// an empty picture.
std::optional<std::string> date_picture(std::string_view instr) {
    const std::size_t at = instr.find("\\@");
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + 2;
    while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
    if (i < instr.size() && instr[i] == '"') {
        // Quoted: to the closing quote; a backslash keeps the character after it in the picture.
        std::string out;
        for (++i; i < instr.size() && instr[i] != '"'; ++i) {
            // Copies the backslash and steps onto the character after it, which is then added
            // without being tested. An escaped quote therefore does not end the picture, and both
            // of its characters are kept. Without a closing quote the picture runs to the end of
            // the instruction.
            if (instr[i] == '\\' && i + 1 < instr.size()) out += instr[i++];
            out += instr[i];
        }
        return out;
    }
    std::size_t j = i;
    while (j < instr.size() && instr[j] != ' ' && instr[j] != '\t') ++j;
    if (j == i) return std::nullopt;
    return std::string(instr.substr(i, j - i));
}

std::uint8_t heading_level(std::string_view instr) {
    std::size_t i = 0;
    while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
    // This check has to come before the fixed step of 8 below: it proves that the eight letters of
    // STYLEREF stand at `i`, since `field_kind` skips the same leading blanks.
    if (field_kind(instr) != FieldKind::chapter) return 0;
    i += 8;  // the word itself
    while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
    std::string arg;
    if (i < instr.size() && instr[i] == '"') {
        // A quote that is never closed takes the rest of the instruction as the name.
        const std::size_t close = instr.find('"', i + 1);
        arg =
            std::string(instr.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    } else {
        std::size_t j = i;
        while (j < instr.size() && instr[j] != ' ' && instr[j] != '\t' && instr[j] != '\\') ++j;
        arg = std::string(instr.substr(i, j - i));
    }
    // Blanks go and capitals are lowered, so "Heading 1" becomes "heading1", then "1", and gives
    // level 1; a bare `1` gets there directly. "Heading 10" leaves two digits and gives 0, as any
    // other style name does.
    std::string lower;
    for (char c : arg)
        if (c != ' ') lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.starts_with("heading")) lower.erase(0, 7);
    if (lower.size() == 1 && lower[0] >= '1' && lower[0] <= '9') return static_cast<std::uint8_t>(lower[0] - '0');
    return 0;
}

bool shows_number(std::string_view instr) {
    if (field_kind(instr) != FieldKind::chapter) return false;
    bool quoted = false;
    // Stops one short of the end because a switch needs the character after its backslash.
    for (std::size_t i = 0; i + 1 < instr.size(); ++i) {
        if (instr[i] == '"') quoted = !quoted;
        if (instr[i] != '\\') continue;
        // Inside quotes a backslash and its character are passed over together, so an escaped
        // quote does not flip `quoted` and a `\n` within a style name is not taken for a switch.
        if (quoted) {
            ++i;  // an escaped character of a quoted name
            continue;
        }
        // Setting bit 0x20 lowers an ASCII letter, so `\N` counts as `\n`. The letter must also
        // stand alone: a longer word after the backslash is not one of these switches.
        const char c = static_cast<char>(instr[i + 1] | 0x20);
        const bool alone = i + 2 == instr.size() || instr[i + 2] == ' ' || instr[i + 2] == '\t';
        if (alone && (c == 'n' || c == 'r' || c == 'w')) return true;
    }
    return false;
}

FieldNum field_num(std::string_view instr) {
    // The word after each `\*`; the first that names a number form counts.
    for (std::size_t at = instr.find("\\*"); at != std::string_view::npos; at = instr.find("\\*", at + 2)) {
        // Words that name no number form are passed over: `PAGE \* MERGEFORMAT \* roman` gives
        // lower_roman from its second switch. Case decides between the forms, as "roman" and
        // "ROMAN" are different ones.
        std::size_t i = at + 2;
        while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < instr.size() && instr[j] != ' ' && instr[j] != '\t' && instr[j] != '\\') ++j;
        const std::string_view w = instr.substr(i, j - i);
        if (w == "Arabic" || w == "arabic") return FieldNum::decimal;
        if (w == "roman") return FieldNum::lower_roman;
        if (w == "ROMAN" || w == "Roman") return FieldNum::upper_roman;
        if (w == "alphabetic") return FieldNum::lower_letter;
        if (w == "ALPHABETIC" || w == "Alphabetic") return FieldNum::upper_letter;
    }
    return FieldNum::none;
}

namespace {

// "PAGE", "NUMPAGES", "SECTIONPAGES", "DATE", "STYLEREF"; empty for none
std::string_view field_word(FieldKind k) {
    switch (k) {
    case FieldKind::page:
        return "PAGE";
    case FieldKind::pages:
        return "NUMPAGES";
    case FieldKind::section_pages:
        return "SECTIONPAGES";
    case FieldKind::date:
        return "DATE";
    case FieldKind::chapter:
        return "STYLEREF";
    case FieldKind::check_box:
        return "FORMCHECKBOX";
    case FieldKind::none:
        break;
    }
    return {};
}

// The switch's word: "Arabic", "roman", "ROMAN", "alphabetic", "ALPHABETIC"; empty for none.
std::string_view field_num_word(FieldNum n) {
    // Each word here is one that `field_num` reads back as the same value; changing a spelling on
    // one side only would lose the number form when an instruction is written and read again.
    switch (n) {
    case FieldNum::decimal:
        return "Arabic";
    case FieldNum::lower_roman:
        return "roman";
    case FieldNum::upper_roman:
        return "ROMAN";
    case FieldNum::lower_letter:
        return "alphabetic";
    case FieldNum::upper_letter:
        return "ALPHABETIC";
    case FieldNum::none:
        break;
    }
    return {};
}

}  // namespace

std::string field_instr(FieldKind k, FieldNum n) {
    std::string out(field_word(k));
    // A kind without a word gives an empty string even when a number form is set, so a switch
    // never stands alone.
    if (n != FieldNum::none && !out.empty()) out += " \\* " + std::string(field_num_word(n));
    return out;
}

// Text in the same formatting as the last inline is added to it, so neighbouring equal runs stay
// one. The comparison covers the whole Fmt, its link, field and revision marks included. Empty
// text is dropped and leaves no empty run.
void Para::push_text(std::string_view text, const Fmt& fmt) {
    if (text.empty()) return;
    if (!inlines.empty())
        if (auto* t = std::get_if<Text>(&inlines.back()); t && t->fmt == fmt) {
            t->text += text;
            return;
        }
    inlines.emplace_back(Text{std::string(text), fmt});
}

namespace {

bool holds(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

}  // namespace

// Only the inlines of `next` are taken; its spacing, list mark and other properties are left
// behind. The break is unformatted text, so plain "a" and plain "b" end up as the single run
// "a\nb". Text goes through `push_text` to allow that merging, and other inlines are moved as they
// are.
void Para::join_after_break(Para&& next) {
    push_text("\n", {});
    for (auto& in : next.inlines) {
        if (auto* t = std::get_if<Text>(&in))
            push_text(t->text, t->fmt);
        else
            inlines.push_back(std::move(in));
    }
}

// Trims whole code points of the two sets from the two ends. Runs left empty are removed and the
// trimming goes on into the next one, until a character outside the set or an inline that is not
// text stops it. A paragraph of nothing but such characters ends with no inlines.
void Para::trim_with(std::u32string_view start, std::u32string_view end) {
    while (!inlines.empty()) {
        auto* t = std::get_if<Text>(&inlines.front());
        if (!t) break;
        std::size_t i = 0;
        while (i < t->text.size()) {
            const auto d = base::utf8::decode(t->text, i);
            if (!holds(start, d.cp)) break;
            i += d.len;
        }
        t->text.erase(0, i);
        if (!t->text.empty()) break;
        inlines.erase(inlines.begin());
    }
    while (!inlines.empty()) {
        auto* t = std::get_if<Text>(&inlines.back());
        if (!t) break;
        // UTF-8 is decoded forwards, so the whole run is scanned and `cut` remembers where the
        // last character to keep ends: for "ab" and two trimmed blanks it stays at 2.
        std::size_t cut = 0;
        for (std::size_t i = 0; i < t->text.size();) {
            const auto d = base::utf8::decode(t->text, i);
            i += d.len;
            if (!holds(end, d.cp)) cut = i;
        }
        t->text.resize(cut);
        if (!t->text.empty()) break;
        inlines.pop_back();
    }
}

// Blocks are parted by line breaks, but a nested table is flattened to one line, its cells parted
// by blanks across rows too: rows "a b" and "c d" give "a b c d".
std::string Cell::text() const {
    std::string out;
    bool first = true;
    for (const FBlock& b : blocks) {
        if (!first) out += '\n';
        first = false;
        if (const Para* p = b.para()) {
            out += p->text();
        } else if (const FTable* t = b.table()) {
            bool first_cell = true;
            for (const auto& row : t->rows)
                for (const Cell& c : row) {
                    if (!first_cell) out += ' ';
                    first_cell = false;
                    out += c.text();
                }
        }
    }
    return out;
}

// Gives each row below a row-spanning cell a covered placeholder at the same column. With A
// spanning two rows beside B, and C alone below, the second row becomes placeholder, C. Rows go
// top down, so placeholders already put into a row count towards the columns of its own cells. To
// be run once on rows without placeholders, since a second run would insert them again.
void FTable::insert_covered() {
    std::size_t inserted = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::uint32_t pos = 0;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Cell cell = rows[r][c];  // the row may grow below when r is reached again
            const std::uint32_t span = clamped_span(cell.col_span);
            // A row span of 0 counts as 1, and at most 1000 rows are followed.
            const std::uint32_t row_span = std::min<std::uint32_t>(cell.row_span == 0 ? 1 : cell.row_span, 1000);
            if (row_span >= 2 && !cell.covered) {
                for (std::uint32_t k = 1; k < row_span; ++k) {
                    // Bounds the work for the whole table; once it is used up the remaining spans
                    // get no placeholders. Attempts on full rows count too.
                    if (++inserted > 131072) return;
                    const std::size_t target = r + k;
                    if (target >= rows.size()) break;
                    auto& row = rows[target];
                    // A row that already has 64 cells takes no placeholder, but the rows below it
                    // are still tried.
                    if (row.size() >= 64) continue;
                    // Looks for the first cell starting at or after column `pos`. A row too short
                    // to reach it gets the placeholder at its end, and a wide cell reaching across
                    // `pos` keeps its place before it.
                    std::size_t at = row.size();
                    std::uint32_t start = 0;
                    for (std::size_t i = 0; i < row.size(); ++i) {
                        if (start >= pos) {
                            at = i;
                            break;
                        }
                        start += clamped_span(row[i].col_span);
                    }
                    Cell placeholder;
                    // The placeholder is as wide as the cell above, which keeps the later columns
                    // of its row in line.
                    placeholder.col_span = span;
                    placeholder.covered = true;
                    row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::move(placeholder));
                }
            }
            pos += span;
        }
    }
}

namespace {

// The bookmark inlines of one story in reading order; the stories nested in it (notes,
// comments) are gathered to be settled on their own.
struct BookmarkWalk {
    // A bookmark is kept as its list and index. The lists must not change between gathering and
    // the end of `settle`, or the indexes would point at other inlines.
    struct At {
        std::vector<Inline>* inlines;
        std::size_t index;
    };
    std::vector<At> marks;
    std::vector<std::vector<Para>*> nested;
    unsigned depth = 0;  // of the stories this one is nested in

    void para(Para& p) {
        for (std::size_t i = 0; i < p.inlines.size(); ++i) {
            Inline& in = p.inlines[i];
            if (std::holds_alternative<Bookmark>(in))
                marks.push_back({&p.inlines, i});
            else if (auto* n = std::get_if<Note>(&in))
                nested.push_back(&n->paras);
            else if (auto* c = std::get_if<CommentMark>(&in))
                nested.push_back(&c->paras);
        }
    }
    // Tables nested 64 deep or more are not entered, so bookmarks in them keep the edges they
    // have.
    void blocks(std::vector<FBlock>& list, unsigned depth) {
        for (FBlock& b : list) {
            if (Para* p = b.para())
                para(*p);
            else if (FTable* t = b.table(); t && depth < 64)
                for (auto& row : t->rows)
                    for (Cell& c : row) blocks(c.blocks, depth + 1);
        }
    }
    void settle() {
        // The names are views into the bookmarks themselves, which holds because nothing is erased
        // until all pairing is done.
        std::vector<std::pair<std::string_view, std::size_t>> open;  // name, its start in `marks`
        std::vector<std::size_t> dropped;
        for (std::size_t k = 0; k < marks.size(); ++k) {
            auto& b = std::get<Bookmark>((*marks[k].inlines)[marks[k].index]);
            if (b.edge == Bookmark::Edge::start) {
                open.emplace_back(b.name, k);
            } else if (b.edge == Bookmark::Edge::end) {
                // Searches back from the latest start, so of two open starts with one name the
                // nearer is closed. Matching by name rather than taking the last one opened lets
                // ranges overlap: start a, start b, end a, end b pairs both.
                auto it = std::find_if(open.rbegin(), open.rend(), [&](const auto& o) { return o.first == b.name; });
                if (it == open.rend())
                    dropped.push_back(k);
                else
                    open.erase(std::next(it).base());
            }
        }
        // What is still open has no end in this story and becomes a point; its name and place
        // stay.
        for (const auto& o : open) {
            const At& at = marks[o.second];
            std::get<Bookmark>((*at.inlines)[at.index]).edge = Bookmark::Edge::point;
        }
        // The nested stories are settled while the places gathered into this one's inlines still hold:
        // taking an end out moves the note or comment after it in its paragraph.
        if (depth < 8)
            for (auto* paras : nested) {
                // A walk of its own for each note or comment keeps a start in the body from
                // pairing with an end inside a note. Stories nested deeper than the limit are left
                // unsettled.
                BookmarkWalk inner;
                inner.depth = depth + 1;
                for (Para& p : *paras) inner.para(p);
                inner.settle();
            }
        // Later inlines first, so that the places gathered stay right.
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
            marks[*it].inlines->erase(marks[*it].inlines->begin() + static_cast<std::ptrdiff_t>(marks[*it].index));
    }
};

}  // namespace

void settle_bookmarks(std::vector<FBlock>& blocks) {
    BookmarkWalk w;
    w.blocks(blocks, 0);
    w.settle();
}

// All paragraphs share one walk, so a bookmark may start in one and end in a later one.
void settle_bookmarks(std::vector<Para>& paras) {
    BookmarkWalk w;
    for (Para& p : paras) w.para(p);
    w.settle();
}

bool ListRun::breaks(const ListMark& m) {
    const std::size_t slot = std::min<std::size_t>(m.level, 8);
    // An item ends the lists below its level, so after 1, a, b, 2 the next "a" starts afresh and
    // is no break.
    for (std::size_t i = slot + 1; i < last.size(); ++i) last[i] = 0;
    // Bullets and unknown numbers are noted as 0, which never breaks and lets any number follow.
    // Thus 1, 2, 5 breaks at 5, but 1, 2, bullet, 1 does not.
    const std::uint32_t n = m.ordered ? m.number : 0;
    const bool out = n != 0 && last[slot] != 0 && n != last[slot] + 1;
    last[slot] = n;
    return out;
}

std::string ListCounter::label(bool is_ordered, std::uint8_t level, std::uint32_t number) {
    const std::size_t slot = std::min<std::size_t>(level, 8);
    // A given number sets the counter, and unnumbered items count on from it: 5 is followed by 6.
    // Without one, an item of the same kind as the last at its level counts on, and a change
    // between bullets and numbers starts again at 1. Either way the counter is at least 1
    // afterwards.
    if (number != 0) {
        ordered[slot] = is_ordered;
        counters[slot] = number;
    } else if (ordered[slot] == is_ordered) {
        if (counters[slot] != UINT32_MAX) ++counters[slot];
    } else {
        ordered[slot] = is_ordered;
        counters[slot] = 1;
    }
    // Deeper levels start over at their next item. Levels from 8 on share the last slot and have
    // none below it.
    if (level <= 7)
        for (std::size_t i = slot + 1; i < 9; ++i) counters[i] = 0;
    const std::uint32_t n = counters[slot];
    if (!is_ordered) {
        static constexpr std::string_view bullets[] = {"\u2022", "\u25E6", "\u25AA"};
        return std::string(bullets[level % 3]);
    }
    switch (level % 3) {
    case 0:
        return std::to_string(n) + ".";
    case 1: {
        // The letter is repeated rather than carried: 26 gives "z.", 27 "aa." and 28 "bb.". The
        // cap of 780 is 26 times 30, so a label has at most 30 letters. Subtracting 1 cannot wrap,
        // as `n` is never 0 here.
        const std::uint32_t m = std::min<std::uint32_t>(n, 780) - 1;
        return std::string(m / 26 + 1, static_cast<char>('a' + m % 26)) + ".";
    }
    default:
        return doc::section::roman(n) + ".";
    }
}

}  // namespace quirewell::formats::model
