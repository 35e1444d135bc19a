// The Markdown writer: headings, paragraphs, quotes, fenced code, lists, pipe tables and rules,
// with inline emphasis, code, links, pictures and anchors; what Markdown cannot carry is left out.
#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/link.hpp"
#include "formats/hub/flow.hpp"
#include "formats/markdown/markdown.hpp"

#include <unicode/uchar.h>

namespace quirewell::formats::markdown {
namespace {

using model::FBlock;
using model::Fmt;
using model::Para;
using model::ParaKind;

// True for what Markdown reads as a horizontal rule: three or more of one of the characters *, -
// or _, with only spaces and tabs between. "- - -" counts three and passes; "--" is too short and
// "--*" mixes two characters.
bool thematic(std::string_view t) {
    char c = 0;
    int n = 0;
    for (char x : t) {
        if (x == ' ' || x == '\t') continue;
        if (x != '*' && x != '-' && x != '_') return false;
        if (c && x != c) return false;
        c = x;
        ++n;
    }
    return n >= 3;
}

// The search goes on after the text just put in, so `to` may contain `from`, as when "|" becomes
// "\|". `from` must not be empty: an empty one matches everywhere and the loop would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
    return s;
}

// Copies the kept characters byte for byte, so "Figure 2 (a)" gives "Figure2a". Quotes, spaces and
// angle brackets are dropped, which keeps the name inside the quoted attribute it is written into.
std::string anchor_id(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        auto d = base::utf8::decode(name, i);
        // At least one byte is passed over, so the loop goes on even where decoding gives a length
        // of zero.
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        const auto c = static_cast<UChar32>(d.cp);
        const auto t = u_charType(c);
        // Letters and decimal digits of any script; other numbers (superscripts, fractions,
        // Roman numerals) and marks are not part of an id.
        const bool keep =
            u_isalpha(c) || t == U_DECIMAL_DIGIT_NUMBER || d.cp == '-' || d.cp == '.' || d.cp == ':' || d.cp == '_';
        if (keep) out.append(name.substr(i, len));
        i += len;
    }
    return out;
}

// One stretch of output in a single format. Where `ready` is set it is finished Markdown, written
// as it is, and `text` and `fmt` are not looked at.
struct Piece {
    std::string text;
    Fmt fmt;
    std::optional<std::string> ready;
};

// The inline marks the writer opens, in the order they open; each closes with its own delimiter
// and is wanted where its flag of the format is on.
enum class Mark : std::uint8_t { strong, emphasis, strikethrough };
struct MarkForm {
    Mark mark;
    std::string_view delimiter;
    bool Fmt::*flag;
};
// The rows must stand in the order of the enumerators, since `delimiter` uses a mark's value as
// its index here.
constexpr MarkForm kMarks[] = {
    {Mark::strong, "**", &Fmt::bold}, {Mark::emphasis, "*", &Fmt::italic}, {Mark::strikethrough, "~~", &Fmt::strike}};

std::string_view delimiter(Mark m) { return kMarks[static_cast<std::size_t>(m)].delimiter; }

// The marks a text of this format is written inside, in the order they open.
std::vector<Mark> wanted_marks(const Fmt& f) {
    std::vector<Mark> out;
    for (const MarkForm& m : kMarks)
        if (f.*m.flag) out.push_back(m.mark);
    return out;
}

}  // namespace

// Works in two passes: the inlines are first cut into pieces, then the pieces are written while a
// stack of open marks and at most one open link are carried from one to the next. Bold "a"
// followed by bold italic "b" gives "**a*b***": the bold stays open and only the italic is added.
std::string inlines_md_impl(const std::vector<model::Inline>& source, bool in_table) {
    std::vector<model::Inline> storage;
    const auto& inlines = model::equations_as_text(source, storage);
    std::vector<Piece> pieces;
    for (const auto& in : inlines) {
        if (const auto* t = std::get_if<model::Text>(&in)) {
            // White space at the edges is moved outside the marks, because a delimiter next to a
            // space on its inner side does not open or close emphasis. Bold " x " becomes the
            // pieces " ", "x" and " ", written " **x** ". Code is left whole, its spaces being
            // part of it.
            if ((t->fmt.bold || t->fmt.italic || t->fmt.strike) && !t->fmt.code) {
                const std::string_view s = t->text;
                const std::size_t a = s.find_first_not_of(" \t\n");
                // Nothing but white space: marks around it would show as plain asterisks or
                // tildes, so they are dropped.
                if (a == std::string_view::npos) {
                    Fmt plain = t->fmt;
                    plain.bold = plain.italic = plain.strike = false;
                    pieces.push_back({std::string(s), plain, std::nullopt});
                    continue;
                }
                const std::size_t b = s.find_last_not_of(" \t\n") + 1;
                Fmt plain = t->fmt;
                // Only the three marks are cleared. A link in the format stays, so it runs on over
                // the spaces and the text between them.
                plain.bold = plain.italic = plain.strike = false;
                if (a > 0) pieces.push_back({std::string(s.substr(0, a)), plain, std::nullopt});
                pieces.push_back({std::string(s.substr(a, b - a)), t->fmt, std::nullopt});
                if (b < s.size()) pieces.push_back({std::string(s.substr(b)), plain, std::nullopt});
            } else {
                pieces.push_back({t->text, t->fmt, std::nullopt});
            }
        } else if (const auto* img = std::get_if<model::Img>(&in)) {
            pieces.push_back({{}, {}, "![" + escape(img->alt) + "](image." + img->format + ")"});
        } else if (const auto* g = std::get_if<model::Graphic>(&in)) {
            pieces.push_back({{}, {}, "![" + escape(g->alt) + "]()"});
        } else if (const auto* bm = std::get_if<model::Bookmark>(&in)) {
            // A bookmark's end writes nothing: the anchor marks a place, not a range.
            if (bm->edge != model::Bookmark::Edge::end)
                pieces.push_back({{}, {}, "<a id=\"" + anchor_id(bm->name) + "\"></a>"});
        }
    }
    std::string out;
    std::vector<Mark> open;  // outermost first
    std::optional<std::string> link;
    auto close_marks = [&](std::size_t keep) {
        while (open.size() > keep) {
            out += delimiter(open.back());
            open.pop_back();
        }
    };
    auto close_link = [&] {
        if (link) out += "](" + link_target(*link) + ")";
        link.reset();
    };
    for (const auto& p : pieces) {
        std::optional<std::string> want_link;
        // A target that `is_safe_href` turns down is dropped, and its text is written without a
        // link.
        if (!p.ready && p.fmt.link && doc::link::is_safe_href(*p.fmt.link)) want_link = p.fmt.link;
        // Marks are opened inside the link's brackets, so they have to close before it does. A
        // ready piece closes both, and so stands outside any link; neighbouring pieces with an
        // equal target share one link.
        if (p.ready || want_link != link) {
            close_marks(0);
            close_link();
        }
        if (p.ready) {
            out += *p.ready;
            continue;
        }
        if (want_link && !link) {
            out += '[';
            link = want_link;
        }
        // Marks nest, so only the unbroken run of wanted marks from the outermost inward can stay
        // open. With bold and then italic open and only italic wanted, `keep` is 0: both close and
        // the italic opens again below.
        std::size_t keep = 0;
        const std::vector<Mark> wanted = wanted_marks(p.fmt);
        const auto is_wanted = [&](Mark m) { return std::find(wanted.begin(), wanted.end(), m) != wanted.end(); };
        while (keep < open.size() && is_wanted(open[keep])) ++keep;
        close_marks(keep);
        for (const Mark m : wanted)
            if (std::find(open.begin(), open.end(), m) == open.end()) {
                out += delimiter(m);
                open.push_back(m);
            }
        if (p.fmt.code) {
            // Backslash escapes have no effect in a code span, so the text goes in raw. The pipe
            // in a table is the exception: it would end the cell, and table syntax takes the
            // backslash off even inside code.
            out += code_span(in_table ? replace_all(p.text, "|", "\\|") : p.text);
        } else {
            // Escaping comes first: done after the line breaks, it would double the backslash that
            // makes each a hard break.
            std::string e = escape(p.text);
            e = replace_all(std::move(e), "\n", "\\\n");
            e = replace_all(std::move(e), "\t", "    ");
            out += e;
        }
    }
    close_marks(0);
    close_link();
    return out;
}

namespace {

// A table row is one line of text, so paragraphs and hard breaks are parted by break tags. A
// covered cell gives an empty string but still takes its column.
std::string cell_text(const model::Cell& cell) {
    if (cell.covered) return {};
    std::vector<std::string> parts;
    for (const auto& b : cell.blocks) {
        if (const auto* p = b.para()) {
            parts.push_back(replace_all(inlines_md_impl(p->inlines, true), "\\\n", "<br>"));
        } else if (const auto* t = b.table()) {
            // Pipe tables cannot nest: an inner table is flattened to the texts of its cells,
            // parted by spaces.
            std::string s;
            bool first = true;
            for (const auto& row : t->rows)
                for (const auto& c : row) {
                    if (!first) s += ' ';
                    first = false;
                    s += c.text();
                }
            parts.push_back(escape(s));
        }
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += "<br>";
        out += parts[i];
    }
    // Newlines can still be here, from code spans or an inner table's cells, and one would cut the
    // row in two.
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

}  // namespace

// Appends nothing for a table without rows. The widest row, its spans counted, sets the number of
// columns, and shorter rows are filled up with empty cells.
void table_md(const model::FTable& t, std::vector<std::string>& lines) {
    if (t.rows.empty()) return;
    std::size_t cols = 1;
    for (const auto& row : t.rows) {
        std::size_t n = 0;
        for (const auto& c : row) n += model::clamped_span(c.col_span);
        cols = std::max(cols, n);
    }
    auto cells_of = [&](const std::vector<model::Cell>& row) {
        std::vector<std::string> out;
        for (const auto& c : row) {
            out.push_back(cell_text(c));
            // Markdown has no column spans: a cell over three columns gives its text and two empty
            // cells. The count must use `clamped_span` just as the measuring loop does, or the
            // resize could cut cells off.
            for (std::uint32_t k = 1; k < model::clamped_span(c.col_span); ++k) out.emplace_back();
        }
        out.resize(cols);
        return out;
    };
    auto line_of = [](const std::vector<std::string>& cells) {
        std::string s = "| ";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) s += " | ";
            s += cells[i];
        }
        return s + " |";
    };
    lines.push_back(line_of(cells_of(t.rows[0])));
    std::vector<std::string> align;
    for (const auto& c : t.rows[0]) {
        // A column takes the alignment of the first paragraph in its header cell; the later rows
        // have no say. Columns that a header cell spans beyond its first get the plain form, so a
        // right-aligned cell over two columns gives "---:" and "---".
        std::optional<doc::props::Align> a;
        for (const auto& b : c.blocks)
            if (const auto* p = b.para()) {
                a = p->align;
                break;
            }
        align.push_back(a == doc::props::Align::right ? "---:" : a == doc::props::Align::center ? ":---:" : "---");
        for (std::uint32_t k = 1; k < model::clamped_span(c.col_span); ++k) align.emplace_back("---");
    }
    align.resize(cols, "---");
    lines.push_back(line_of(align));
    for (std::size_t r = 1; r < t.rows.size(); ++r) lines.push_back(line_of(cells_of(t.rows[r])));
}

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

// Escapes what has a meaning anywhere in a line and drops two control characters. What matters
// only at the start of a line, such as "#" or "1.", is left to `escape_line_start`.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\x0C' || c == '\x0E') continue;
        if (std::string_view("&*<>[\\]_`|~").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Expects text already through `escape`, and guards only the beginning of the whole string.
// Leading white space is dropped, as four spaces of it could make the line a code block.
std::string escape_line_start(std::string_view text) {
    std::string_view t = base::trim_white_space_start(text);
    bool protect = false;
    bool digit = false;
    // A line of equals signs under a paragraph would turn that paragraph into a heading.
    if (t.starts_with('#') || t.starts_with('>') || t.starts_with('=')) protect = true;
    if (t.starts_with("- ") || t.starts_with("+ ") || t == "-" || t == "+") protect = true;
    if (thematic(t)) protect = true;
    std::size_t d = 0;
    while (d < t.size() && t[d] >= '0' && t[d] <= '9') ++d;
    if (d > 0 && d < t.size() && (t[d] == '.' || t[d] == ')') &&
        (d + 1 == t.size() || (d + 1 < t.size() && t[d + 1] == ' '))) {
        protect = true;
        digit = true;
    }
    std::string out(t);
    if (!protect) return out;
    if (digit) {
        // A backslash before a digit is no escape in Markdown, so it goes before the delimiter at
        // `d`: "1. x" becomes "1\. x".
        out.insert(d, "\\");
        return out;
    }
    out.insert(0, "\\");
    return out;
}

// Spaces and parentheses would end or confuse a bare target, so one holding them goes between
// angle brackets: "a b.html" becomes "<a b.html>". Angle brackets of its own and newlines cannot
// stand in that form and are left out.
std::string link_target(std::string_view target) {
    if (target.find_first_of("<>) (") == std::string_view::npos) return std::string(target);
    std::string out = "<";
    for (char c : target)
        if (c != '\n' && c != '<' && c != '>') out += c;
    return out + ">";
}

std::string code_span(std::string_view text) {
    // `front` and `back` below need at least one character.
    if (text.empty()) return "``";
    std::size_t longest = 0, run = 0;
    for (char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // One backtick more than the longest run inside, so that no run in the text can close the
    // span: "a``b" is fenced with three.
    const std::string fence(longest + 1, '`');
    // A reader takes one space off each end when both ends have one and the text is not all
    // spaces. The padding gives it that pair to take, and also keeps a backtick at an edge from
    // joining the fence.
    const bool pad = text.front() == '`' || text.back() == '`' ||
                     (text.front() == ' ' && text.back() == ' ' && !base::is_blank(text));
    const std::string space = pad ? " " : "";
    return fence + space + std::string(text) + space + fence;
}

// Each block appends its lines and then a blank one, and everything is joined at the end. The list
// state is carried from block to block, as the flow holds list items as plain paragraphs with a
// level.
std::string export_(const doc::Document& d) {
    const model::Flow flow = model::flow_of(d, false);
    std::vector<std::string> lines;
    std::uint32_t counters[9] = {};
    bool last_ordered = false;
    bool prev_list = false;
    const auto& blocks = flow.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const FBlock& b = blocks[i];
        const Para* p = b.para();
        const bool is_list = p && p->list;
        if (!is_list) prev_list = false;
        if (const auto* t = b.table()) {
            table_md(*t, lines);
            lines.emplace_back();
            continue;
        }
        // From here on `p` is used unchecked: a block that is no table has to be a paragraph.
        if (p->kind == ParaKind::Code && !p->list) {
            std::vector<std::string> code;
            std::size_t j = i;
            for (; j < blocks.size(); ++j) {
                const Para* q = blocks[j].para();
                if (!q || q->kind != ParaKind::Code || q->list) break;
                code.push_back(q->text());
            }
            // `j` is the first block past the run of code paragraphs, and the loop's own increment
            // moves on to it.
            i = j - 1;
            std::size_t longest = 0;
            for (const auto& l : code) {
                std::size_t run = 0;
                for (char c : l) {
                    run = c == '`' ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            }
            // Three backticks are the least a fence may have; code with a run of four gets five.
            // The length stops at 64.
            const std::string fence(std::clamp<std::size_t>(longest + 1, 3, 64), '`');
            lines.push_back(fence);
            for (auto& l : code) lines.push_back(std::move(l));
            lines.push_back(fence);
            lines.emplace_back();
            continue;
        }
        const std::string text = inlines_md_impl(p->inlines, false);
        if (is_list) {
            const bool ordered = p->list->ordered;
            // Level 8 is the last slot of `counters`; deeper items share it.
            const std::size_t level = std::min<std::size_t>(p->list->level, 8);
            // Items count from 1 under each parent item, afresh after anything that is no list
            // item and where the kind of the top level's items changes.
            if (!prev_list || (level == 0 && ordered != last_ordered))
                std::fill(std::begin(counters), std::end(counters), 0);
            if (level == 0) last_ordered = ordered;
            ++counters[level];
            // A new item ends the lists below the one before it. Ordered items at levels 0, 1, 1,
            // 0, 1 are numbered 1, 1, 2, 2, 1.
            for (std::size_t k = level + 1; k < 9; ++k) counters[k] = 0;
            const std::string marker = ordered ? std::to_string(counters[level]) + "." : "-";
            const std::string indent(4 * level, ' ');
            std::string item;
            if (p->kind == ParaKind::Code) {
                // Taken from the paragraph's plain text, so its inline formats are lost. A code
                // span keeps the item on its marker's line.
                item = code_span(p->text());
            } else {
                // Lines after a hard break are indented to the column of the item's text: at level
                // 1 with the marker "1." that is 2 + 4 + 1 = 7 spaces.
                item = escape_line_start(
                    replace_all(text, "\\\n", "\\\n" + std::string(marker.size() + 4 * level + 1, ' ')));
                // The marker can complete a rule that the item alone does not make: "--" after "-"
                // reads as three dashes, so it is written "- \--".
                if (thematic(marker + " " + item)) item.insert(0, "\\");
            }
            // An item without text leaves just its marker, with no space after it.
            lines.push_back(rtrim(indent + marker + " " + item));
            prev_list = true;
            // Only the last item of a run is followed by a blank line, which keeps the list tight.
            const bool next_list = i + 1 < blocks.size() && blocks[i + 1].para() && blocks[i + 1].para()->list;
            if (!next_list) lines.emplace_back();
            continue;
        }
        switch (p->kind) {
        case ParaKind::Heading:
        case ParaKind::Title: {
            const int level = p->kind == ParaKind::Title ? 1 : std::clamp<int>(p->level, 1, 6);
            // A heading is a single line, so a hard break in it becomes a space.
            lines.push_back(std::string(static_cast<std::size_t>(level), '#') + " " + replace_all(text, "\\\n", " "));
            break;
        }
        case ParaKind::Quote:
            // The line after a hard break needs a quote mark of its own.
            lines.push_back("> " + replace_all(escape_line_start(text), "\\\n", "\\\n> "));
            break;
        case ParaKind::Rule:
            lines.emplace_back("---");
            break;
        default:
            // Skips the blank line below as well, so empty paragraphs leave no trace.
            if (text.empty()) continue;
            lines.push_back(escape_line_start(text));
        }
        // Without this line a rule's dashes right under a paragraph would make that paragraph a
        // heading.
        lines.emplace_back();
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // The output ends in exactly one newline, even for a document with nothing to write.
    return out + "\n";
}

}  // namespace quirewell::formats::markdown
