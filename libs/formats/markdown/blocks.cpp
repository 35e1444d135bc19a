// The Markdown reader's block structure: lines, headings, breaks, code, quotes, lists, pipe
// tables and paragraphs; the text of each goes to the inline reader.
#include <algorithm>

#include "base/white_space.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/markdown/markdown.hpp"

namespace quirewell::formats::markdown {
namespace {

using model::FBlock;
using model::Para;
using model::ParaKind;

// Limits how deep lists and quotes may nest, and with it the recursion. At this depth the lines
// inside are joined into one paragraph and their block structure is not read.
constexpr unsigned kMaxDepth = 32;
// Caps the level given to nested list items. Content nested deeper is still read, but its items
// share this level.
constexpr std::uint8_t kMaxLevel = 8;

using Lines = std::vector<std::string>;

// Counts spaces only. It relies on expand_tabs having turned the tabs at the start of each line
// into spaces.
std::size_t indent_of(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

bool blank(std::string_view line) { return base::trim_white_space(line).empty(); }
std::string_view trim_start(std::string_view s) { return base::trim_white_space_start(s); }
std::string_view trim_end(std::string_view s) { return base::trim_white_space_end(s); }

// Takes three or more of one mark with any spaces or tabs between: "- - -" is a break, "--" and
// "-*-" are not. Such a line can also look like a list item, so callers test for a break before
// they look for a list marker.
bool is_thematic_break(std::string_view t) {
    char c = 0;
    int count = 0;
    for (char x : t) {
        if (x == ' ' || x == '\t') continue;
        if (x != '*' && x != '-' && x != '_') return false;
        if (c && x != c) return false;
        c = x;
        ++count;
    }
    return count >= 3;
}

// The line goes in as it is, without the inline reader, so marks such as "*" stay visible in code.
Para code_para(std::string_view line) {
    Para p;
    p.kind = ParaKind::Code;
    p.push_text(line, {});
    return p;
}

// The paragraphs of an indented code block, one for each of its lines, appended to `out`.
void code_block_paras(Lines lines, std::vector<FBlock>& out) {
    for (const auto& line : lines) out.emplace_back(code_para(line));
}

// The cells of one row of a pipe table: each holds a paragraph of its text, aligned as its column.
std::vector<model::Cell> pipe_row_cells(const std::vector<std::string>& texts,
                                        const std::vector<std::optional<doc::props::Align>>& align, bool header,
                                        unsigned depth) {
    std::vector<model::Cell> row;
    for (std::size_t c = 0; c < texts.size() && c < align.size(); ++c) {
        model::Cell cell;
        Para p;
        p.inlines = parse_inlines(texts[c], {}, depth);
        p.align = align[c];
        cell.blocks.emplace_back(std::move(p));
        cell.header = header;
        row.push_back(std::move(cell));
    }
    return row;
}

Para text_para(std::string_view text, ParaKind kind) {
    Para p;
    p.kind = kind;
    p.push_text(text, {});
    return p;
}

// Ends the open paragraph and does nothing when there is none. A branch that starts another block
// calls this before adding to `out`; otherwise the earlier text would land after the new block.
void flush_para(Lines& pending, std::vector<FBlock>& out, unsigned depth) {
    if (pending.empty()) return;
    Para p;
    std::string text = join_lines(pending);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    p.inlines = parse_inlines(text, {}, depth);
    out.emplace_back(std::move(p));
    pending.clear();
}

std::string joined_with_spaces(const Lines& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ' ';
        out += lines[i];
    }
    return out;
}

// Reads the second line of a pipe table. An empty result means the line is not such a row; an
// empty entry inside the result means a column without an alignment of its own. "|:-:|--:|---|"
// gives centre, right and none.
std::optional<std::vector<std::optional<doc::props::Align>>> alignment_row(std::string_view line) {
    if (line.find('-') == std::string_view::npos) return std::nullopt;
    std::vector<std::optional<doc::props::Align>> out;
    for (const std::string& cell : split_row(line)) {
        std::string_view c = base::trim_white_space(cell);
        const bool left = !c.empty() && c.front() == ':';
        const bool right = !c.empty() && c.back() == ':';
        std::string_view core = c;
        while (!core.empty() && core.front() == ':') core.remove_prefix(1);
        while (!core.empty() && core.back() == ':') core.remove_suffix(1);
        // Apart from the colons at its ends, a cell must be dashes and nothing else. One bad cell,
        // even an empty one, rejects the row and with it the table.
        if (core.empty() || core.find_first_not_of('-') != std::string_view::npos) return std::nullopt;
        if (right)
            out.push_back(left ? doc::props::Align::center : doc::props::Align::right);
        else
            out.push_back(std::nullopt);
    }
    return out;
}

// Declared ahead because parse_list and parse_blocks call each other. `depth` counts the quotes
// and lists around the lines, `level` is the level for list items found among them.
std::vector<FBlock> parse_blocks(const Lines& lines, unsigned depth, std::uint8_t level);

// Reads the items of one list from `first` on and returns the index of the first line it did not
// use. That line must start with a list marker and must not be a thematic break, which
// parse_blocks has checked: the first item is then taken, so the caller moves forward.
std::size_t parse_list(const Lines& lines, std::size_t first, unsigned depth, std::uint8_t level,
                       std::vector<FBlock>& out) {
    const auto head = *list_marker(trim_start(lines[first]));
    const model::ListMark fields{head.ordered, level};
    std::size_t i = first;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (indent_of(line) > 3) break;
        const std::string_view t = trim_start(line);
        // A thematic break such as "* * *" ends the list rather than starting an item: taken as an
        // item it would read as nested lists of empty items, where the block loop reads the same
        // line as a rule everywhere else.
        if (is_thematic_break(t)) break;
        const auto m = list_marker(t);
        // Another mark ends the list, so "* b" after "- a" starts a new one. The caller sees the
        // line again and opens it.
        if (!m || m->delim != head.delim || m->ordered != head.ordered) break;
        const std::string_view r = t.substr(m->end);
        // The spaces after the marker decide where the content begins. "-   foo" has three, so its
        // content starts at column 4. With five or more, only one belongs to the marker and the
        // rest are kept, which makes the item start with an indented code block.
        std::size_t s = 0;
        while (s < r.size() && r[s] == ' ') ++s;
        const bool r_blank = blank(r);
        Lines content;
        if (r_blank)
            content.emplace_back();
        else if (s >= 5)
            content.emplace_back(r.substr(1));
        else
            content.emplace_back(r.substr(s));
        // The indent a later line needs to belong to this item: 3 for "1. a", which is two for the
        // marker and one for the space.
        const std::size_t w = indent_of(line) + m->end + ((r_blank || s >= 5) ? 1 : s);
        ++i;
        while (i < lines.size()) {
            const std::string& l = lines[i];
            // Blank lines are taken before it is known whether the item goes on. Those left at the
            // end are dropped below, and a marker after them still continues the same list.
            if (blank(l)) {
                content.emplace_back();
                ++i;
                continue;
            }
            if (indent_of(l) >= w) {
                content.emplace_back(l.substr(w));
                ++i;
                continue;
            }
            // A line with too little indent can only carry on the paragraph above it. It ends the
            // item after a blank line, or if it starts a block or has a list marker.
            if (blank(content.back()) || interrupts(l) || list_marker(trim_start(l))) break;
            content.emplace_back(trim_start(l));
            ++i;
        }
        while (content.size() > 1 && content.back().empty()) content.pop_back();

        std::vector<FBlock> blocks;
        // The lines, now without the item's indent, are read as a document of their own. The level
        // is raised as an int and capped before it is narrowed again.
        if (depth < kMaxDepth)
            blocks = parse_blocks(content, depth + 1, static_cast<std::uint8_t>(std::min<int>(level + 1, kMaxLevel)));
        else
            blocks.emplace_back(text_para(joined_with_spaces(content), ParaKind::Normal));

        // An item without content still gets a paragraph, so its marker is not lost.
        if (blocks.empty()) {
            Para p;
            p.list = fields;
            out.emplace_back(std::move(p));
        }
        // Merges the blocks of the item into the flat output. The first paragraph takes the mark
        // of this list, while tables and items of nested lists pass through as they are.
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            FBlock& b = blocks[k];
            Para* p = b.para();
            if (!p) {
                out.push_back(std::move(b));
                continue;
            }
            if (p->list) {
                // The item opens straight with a nested list, as in "- - a". An empty paragraph
                // stands for the outer item, followed by "a" one level down.
                if (k == 0) {
                    Para empty;
                    empty.list = fields;
                    out.emplace_back(std::move(empty));
                }
                out.push_back(std::move(b));
                continue;
            }
            // A further paragraph joins the item above after a line break; with a mark of its own
            // it would count as another item. This works only while the last block written is an
            // item of this level.
            if (k > 0 && !out.empty() && out.back().para() && out.back().para()->list &&
                out.back().para()->list->level == level) {
                out.back().para()->join_after_break(std::move(*p));
                continue;
            }
            // Reached by the first paragraph of the item, and by a later one that has a table or a
            // nested list before it.
            p->list = fields;
            out.push_back(std::move(b));
        }
    }
    return i;
}

// Collects paragraph lines in `pending` until another block or a blank line ends them. The order
// of the tests matters: the heading underline comes before the thematic break, so "---" below text
// makes a heading, and the break comes before the list marker. Each branch either moves `i` on or
// hands over to a loop that does.
std::vector<FBlock> parse_blocks(const Lines& lines, unsigned depth, std::uint8_t level) {
    std::vector<FBlock> out;
    Lines pending;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (blank(line)) {
            flush_para(pending, out, depth);
            ++i;
            continue;
        }
        const std::size_t ind = indent_of(line);
        if (ind >= 4) {
            // An indented line cannot interrupt a paragraph; it only starts code when no paragraph
            // is open.
            if (!pending.empty()) {
                pending.push_back(line);
                ++i;
                continue;
            }
            // An indented code block.
            Lines code;
            while (i < lines.size()) {
                const std::string& l = lines[i];
                // Blank lines inside the code are kept as empty lines; those at the end are
                // removed after the loop.
                if (blank(l)) {
                    code.emplace_back();
                } else if (indent_of(l) >= 4) {
                    code.emplace_back(l.substr(4));
                } else {
                    break;
                }
                ++i;
            }
            while (!code.empty() && code.back().empty()) code.pop_back();
            code_block_paras(std::move(code), out);
            continue;
        }
        const std::string_view t = trim_start(line);
        if (!pending.empty()) {
            // A line of only "=" or only "-", of any length, turns the whole open paragraph into a
            // heading of level 1 or 2.
            const std::string_view u = trim_end(t);
            if (!u.empty() && (u.find_first_not_of('=') == std::string_view::npos ||
                               u.find_first_not_of('-') == std::string_view::npos)) {
                Para h;
                h.kind = ParaKind::Heading;
                h.level = u.front() == '=' ? 1 : 2;
                std::string text = join_lines(pending);
                while (!text.empty() && text.back() == '\n') text.pop_back();
                h.inlines = parse_inlines(text, {}, depth);
                out.emplace_back(std::move(h));
                pending.clear();
                ++i;
                continue;
            }
        }
        if (auto h = atx_heading(t)) {
            flush_para(pending, out, depth);
            Para p;
            p.kind = ParaKind::Heading;
            p.level = static_cast<std::uint8_t>(h->first);
            p.inlines = parse_inlines(h->second, {}, depth);
            out.emplace_back(std::move(p));
            ++i;
            continue;
        }
        if (is_thematic_break(t)) {
            flush_para(pending, out, depth);
            Para p;
            p.kind = ParaKind::Rule;
            out.emplace_back(std::move(p));
            ++i;
            continue;
        }
        if (auto f = fence(t)) {
            flush_para(pending, out, depth);
            const std::size_t n = ind;
            ++i;
            // Without a closing fence the code runs to the end of the given lines, which inside a
            // quote or an item is the end of that container.
            while (i < lines.size()) {
                const std::string& l = lines[i];
                if (indent_of(l) <= 3) {
                    const std::string_view lt = trim_start(l);
                    std::size_t run = 0;
                    while (run < lt.size() && lt[run] == f->first) ++run;
                    // The closing fence needs the same character, at least as many of them as the
                    // opening one, and nothing after them. A shorter run stays part of the code.
                    if (run >= f->second && blank(lt.substr(run))) {
                        ++i;
                        break;
                    }
                }
                // Removes at most the indent of the opening fence: with a fence indented by two, a
                // line indented by five keeps three spaces.
                std::size_t cut = 0;
                while (cut < n && cut < l.size() && l[cut] == ' ') ++cut;
                out.emplace_back(code_para(blank(l) ? std::string_view() : std::string_view(l).substr(cut)));
                ++i;
            }
            continue;
        }
        if (t.starts_with('>')) {
            flush_para(pending, out, depth);
            Lines content;
            while (i < lines.size()) {
                const std::string& l = lines[i];
                const std::string_view lt = trim_start(l);
                if (indent_of(l) <= 3 && lt.starts_with('>')) {
                    std::string_view c = lt.substr(1);
                    // One space after ">" belongs to the marker; any more count as indent of the
                    // content.
                    if (c.starts_with(' ')) c.remove_prefix(1);
                    content.emplace_back(c);
                } else if (!blank(l) && !interrupts(l) && !content.empty() && !blank(content.back())) {
                    // A line without ">" carries on the quoted paragraph, provided the line above
                    // is not blank and this one starts no block.
                    content.push_back(l);
                } else {
                    break;
                }
                ++i;
            }
            if (depth < kMaxDepth) {
                for (auto& b : parse_blocks(content, depth + 1, level)) {
                    // Plain paragraphs take the Quote kind, while headings, rules and code inside
                    // the quote keep their own. The list level is passed on unchanged, as a quote
                    // does not deepen a list.
                    if (auto* p = b.para(); p && p->kind == ParaKind::Normal) p->kind = ParaKind::Quote;
                    out.push_back(std::move(b));
                }
            } else {
                out.emplace_back(text_para(joined_with_spaces(content), ParaKind::Quote));
            }
            continue;
        }
        if (pending.empty() && t.find('|') != std::string_view::npos && i + 1 < lines.size()) {
            auto align = alignment_row(lines[i + 1]);
            auto header = split_row(t);
            // Both lines must have the same number of cells. If not, the line goes on to the tests
            // below and may become a list item or paragraph text.
            if (align && header.size() == align->size()) {
                model::FTable table;
                auto row_of = [&](std::vector<std::string> cells, bool is_header) {
                    // Rows are fitted to the header: under three header cells, "a | b" gets an
                    // empty third cell and a fourth cell would be cut.
                    cells.resize(header.size());
                    table.rows.push_back(pipe_row_cells(cells, *align, is_header, depth));
                };
                row_of(header, true);
                i += 2;
                while (i < lines.size() && !blank(lines[i]) && lines[i].find('|') != std::string::npos &&
                       !interrupts(lines[i])) {
                    row_of(split_row(lines[i]), false);
                    ++i;
                }
                out.emplace_back(std::move(table));
                continue;
            }
        }
        if (auto m = list_marker(t)) {
            // Within a paragraph, a numbered marker opens a list only when it starts at 1, so a
            // wrapped line beginning "1986. " stays text. An empty item does not interrupt either.
            // interrupts() applies the same rule, and the two must agree.
            const bool may_interrupt = (!m->ordered || m->start == 1) && !blank(t.substr(m->end));
            if (pending.empty() || may_interrupt) {
                flush_para(pending, out, depth);
                i = parse_list(lines, i, depth, level, out);
                continue;
            }
        }
        pending.push_back(line);
        ++i;
    }
    flush_para(pending, out, depth);
    return out;
}

}  // namespace

// Handles only the white space at the start of the line, with tab stops every four columns: a
// space and a tab give four spaces, because the tab fills up only the remaining three. Tabs after
// the first other character are kept.
std::string expand_tabs(std::string_view line) {
    if (line.empty() || (line.front() != ' ' && line.front() != '\t') || line.find('\t') == std::string_view::npos)
        return std::string(line);
    std::string out;
    std::size_t col = 0, i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
        const std::size_t n = line[i] == ' ' ? 1 : 4 - col % 4;
        out.append(n, ' ');
        col += n;
    }
    out.append(line.substr(i));
    return out;
}

// Expects the line without its leading spaces. "12) x" gives the mark ")", the start 12 and the
// end 3, the offset just past the marker. A space or the end of the line must follow, so "-x" and
// "1.5" are no markers.
std::optional<ListMarker> list_marker(std::string_view t) {
    ListMarker m;
    if (!t.empty() && (t.front() == '-' || t.front() == '*' || t.front() == '+')) {
        m.delim = t.front();
        m.end = 1;
    } else {
        std::size_t d = 0;
        std::uint64_t v = 0;
        while (d < t.size() && t[d] >= '0' && t[d] <= '9') v = v * 10 + static_cast<std::uint64_t>(t[d++] - '0');
        // More than nine digits are refused, which also discards any value that wrapped while it
        // was being added up.
        if (d == 0 || d > 9 || d >= t.size() || (t[d] != '.' && t[d] != ')')) return std::nullopt;
        m.delim = t[d];
        m.ordered = true;
        m.start = v;
        m.end = d + 1;
    }
    if (m.end < t.size() && t[m.end] != ' ') return std::nullopt;
    return m;
}

std::optional<std::pair<int, std::string>> atx_heading(std::string_view t) {
    std::size_t n = 0;
    while (n < t.size() && t[n] == '#') ++n;
    if (n < 1 || n > 6) return std::nullopt;
    // Without a space or tab after the marks, as in "#tag", the line is ordinary text.
    if (n < t.size() && t[n] != ' ' && t[n] != '\t') return std::nullopt;
    std::string_view text = base::trim_white_space(t.substr(n));
    std::size_t closing = 0;
    while (closing < text.size() && text[text.size() - 1 - closing] == '#') ++closing;
    // Closing marks are cut only after a space: "## a ##" gives "a", while "# C#" keeps its last
    // mark. Text that is empty or all marks gives an empty heading, and testing that first keeps
    // the index in the next test within the text.
    if (closing == text.size()) {
        text = {};
    } else if (closing > 0 && text[text.size() - 1 - closing] == ' ') {
        text = trim_end(text.substr(0, text.size() - closing));
    }
    return std::pair{static_cast<int>(n), std::string(text)};
}

// Returns the fence character and the length of its run, both needed to recognise the closing
// fence.
std::optional<std::pair<char, std::size_t>> fence(std::string_view t) {
    if (t.empty() || (t.front() != '`' && t.front() != '~')) return std::nullopt;
    const char c = t.front();
    std::size_t n = 0;
    while (n < t.size() && t[n] == c) ++n;
    if (n < 3) return std::nullopt;
    // Backticks later on the same line mean inline code, such as "```x```", and not an opening
    // fence.
    if (c == '`' && t.substr(n).find('`') != std::string_view::npos) return std::nullopt;
    return std::pair{c, n};
}

// Tells whether a line would start a block of its own even under an open paragraph. List items,
// quotes and tables use it to decide where they end, so its rules have to match the tests in
// parse_blocks.
bool interrupts(std::string_view line) {
    if (indent_of(line) > 3) return false;
    const std::string_view t = trim_start(line);
    if (atx_heading(t) || is_thematic_break(t) || fence(t) || t.starts_with('>')) return true;
    if (auto m = list_marker(t)) return (!m->ordered || m->start == 1) && !blank(t.substr(m->end));
    return false;
}

// The outer pipes are optional, and the result holds at least one cell, even for an empty line.
std::vector<std::string> split_row(std::string_view line) {
    std::string_view s = base::trim_white_space(line);
    if (s.starts_with('|')) s.remove_prefix(1);
    if (s.ends_with('|')) {
        // An odd number of backslashes before the last pipe escapes it, so it stays as part of the
        // cell; after an even number it is the border of the row.
        std::size_t slashes = 0;
        while (slashes + 1 < s.size() && s[s.size() - 2 - slashes] == '\\') ++slashes;
        if (slashes % 2 == 0) s.remove_suffix(1);
    }
    std::vector<std::string> cells;
    std::string cur;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
            cur += '|';
            ++i;
        } else if (c == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
            // Both backslashes are kept for the inline reader and passed over together, so the
            // second does not escape a pipe after it: "a\\|b" splits into two cells.
            cur += "\\\\";
            ++i;
        } else if (c == '|') {
            cells.emplace_back(base::trim_white_space(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    cells.emplace_back(base::trim_white_space(cur));
    return cells;
}

// Joins the lines of a paragraph, where a line feed in the result stands for a hard break. Two
// spaces or a single backslash at the end of a line make one, and other lines are joined by one
// space: "a  ", "b", "c" gives "a", a line feed, then "b c". The last line has nothing after it to
// break from.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view l = trim_start(lines[i]);
        if (i + 1 == lines.size()) {
            out += trim_end(l);
            break;
        }
        if (l.ends_with("  ")) {
            out += trim_end(l);
            out += '\n';
        } else if (l == "\\") {
            out += '\n';
        } else if (l.ends_with('\\') && !(l.size() >= 2 && l[l.size() - 2] == '\\')) {
            out += l.substr(0, l.size() - 1);
            out += '\n';
        } else {
            out += trim_end(l);
            out += ' ';
        }
    }
    return out;
}

// Splits the text into lines and reads them as blocks. With a null `over_budget` the number of
// lines is not limited. Otherwise, once the budget is used up, its message goes there and an empty
// flow comes back, so the caller has to look at the message first.
model::Flow parse(std::string_view text, std::string* over_budget) {
    // A byte order mark left in place would hide a "#" or a list marker at the start of the first
    // line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Lines lines;
    std::size_t at = 0;
    doc::budget::Budget budget;
    for (;;) {
        const std::size_t nl = text.find('\n', at);
        std::string_view l = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (over_budget && !budget.line()) {
            *over_budget = budget.message();
            return {};
        }
        while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(expand_tabs(l));
        // The line feed that ends the last line starts no line of its own, so an unclosed code
        // fence does not end in a line the text never had.
        if (nl == std::string_view::npos || nl + 1 == text.size()) break;
        at = nl + 1;
    }
    model::Flow flow;
    flow.blocks = parse_blocks(lines, 0, 0);
    // Empty or blank text still gives one empty paragraph.
    if (flow.blocks.empty()) flow.blocks.emplace_back(Para{});
    return flow;
}

// Reads without a line budget, so it has no failure to report; read_on is the variant that can
// refuse a text.
doc::Document import_on(std::string_view text, const doc::section::SectionProps& page, doc::Losses* losses) {
    doc::Document d = model::to_doc_in(page, parse(text), losses);
    d.ensure_nonempty();
    return d;
}

std::expected<doc::Document, std::string> read_on(std::string_view text, const doc::section::SectionProps& page,
                                                  doc::Losses* losses) {
    // Stays empty unless the budget ran out, which is the only case reported as an error here.
    std::string over;
    model::Flow flow = parse(text, &over);
    if (!over.empty()) return std::unexpected(std::move(over));
    doc::Document d = model::to_doc_in(page, std::move(flow), losses);
    d.ensure_nonempty();
    return d;
}

doc::section::SectionProps default_page() {
    doc::section::SectionProps page;
    page.pageW = 612;
    page.pageH = 792;
    // Leaves 612 - 2 * 72 = 468 for the text across the page and 792 - 2 * 72 = 648 down it.
    page.marginTop = page.marginBottom = page.marginLeft = page.marginRight = 72;
    page.header = page.footer = 36;
    page.gutter = 0;
    return page;
}

doc::Document import(std::string_view text, doc::Losses* losses) { return import_on(text, default_page(), losses); }

}  // namespace quirewell::formats::markdown
