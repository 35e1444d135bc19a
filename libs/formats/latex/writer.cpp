// The LaTeX writer: a preamble whose packages follow what the body uses, hyperref metadata, a
// title block, sections, lists, quotations, verbatim code, tables with spans and shading, and
// inline emphasis, colour, sizes, links and equations.
#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/text/link.hpp"
#include "formats/hub/flow.hpp"
#include "formats/latex/latex.hpp"
#include "formats/latex/reader.hpp"

namespace quirewell::formats::latex {
namespace {

using model::FBlock;
using model::Para;
using model::ParaKind;

// Cells of tables nested this deep are written by table() as escaped plain text instead of by a
// new Writer, which bounds the recursion of table() into blocks() and back.
constexpr unsigned kMaxTableDepth = 8;
// In points. A table without usable widths of its own shares it evenly: three columns get 115
// each.
constexpr float kTextWidth = 345;
constexpr std::string_view kWebPage = "https://github.com/velmarrow/quirewell";

// Rounds to two decimals and drops the fraction of a whole value, so 12.0 gives "12" and 345 / 7
// gives "49.29". std::to_chars ignores the locale, so the decimal mark stays a point, as TeX
// expects. The value must be finite: casting infinity to an integer is undefined, and callers test
// for it first.
std::string number(float v) {
    const float r = std::round(v * 100.0f) / 100.0f;
    if (r == std::trunc(r)) return fmt::format("{}", static_cast<long long>(r));
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, r);
    return std::string(buf, res.ptr);
}

std::string trim(std::string_view s) { return std::string(base::trim_white_space(s)); }

// Trailing white space cut by characters: a last byte 0xA0 or 0x85 ends a letter such as "à" or
// "Å" in UTF-8, not a space.
std::string rtrim(std::string s) {
    s.resize(base::trim_white_space_end(s).size());
    return s;
}

// Pads each channel to two digits, because the HTML colour model of xcolor takes exactly six: 0,
// 128, 255 gives "0080FF".
std::string hex(const model::Rgb& c) { return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty pattern matches at every position and the loop would
// not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
    return s;
}

// TeX folds a run of spaces into one. As U+00A0 each space reaches escape_text separately and
// comes out as "~", so the spacing of code survives.
std::string with_nbsp(std::string_view s) { return replace_all(std::string(s), " ", "\xC2\xA0"); }

// The column argument of a tabular of these column widths (points): a paragraph column of
// each width less its padding, ruled on the right.
std::string column_spec(const std::vector<float>& widths) {
    // Widths of 115 and 20 give "p{103pt}|p{12pt}|": the second would be 8 and is raised to the
    // minimum of 12. The rule at the left edge of the table is not included; table() writes it.
    std::string columns;
    for (float w : widths) columns += "p{" + number(std::max(w - 12, 12.0f)) + "pt}|";
    return columns;
}

// One line of a verbatim block: its control characters dropped, its tabs kept.
std::string verbatim_line(std::string_view line) {
    std::string clean;
    for (std::size_t k = 0; k < line.size();) {
        auto d = base::utf8::decode(line, k);
        // At least one byte is taken, so the loop moves on even if the decoder reports a length of
        // zero.
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        if (!((d.cp < 0x20 && d.cp != '\t') || (d.cp >= 0x7F && d.cp <= 0x9F))) clean.append(line.substr(k, len));
        k += len;
    }
    return clean;
}

// The lines of code paragraphs inside a table cell, each in typewriter type with its spaces kept.
std::vector<std::string> cell_code_lines(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    // The spaces are changed before escaping, since it is escape_text that turns U+00A0 into "~".
    for (const auto& t : texts) out.push_back("\\texttt{" + escape_text(with_nbsp(t)) + "}");
    return out;
}

// The document information entries of the hyperref setup, for the metadata that is not blank.
std::vector<std::string> hypersetup_entries(const model::Meta& meta) {
    std::vector<std::string> entries;
    // The pairs point into `meta`, so nothing is copied until a value proves not blank. Their
    // order is the order of the entries in the output.
    const std::pair<const char*, const std::string*> metas[] = {{"pdftitle", &meta.title},
                                                                {"pdfauthor", &meta.author},
                                                                {"pdfsubject", &meta.subject},
                                                                {"pdfkeywords", &meta.keywords}};
    for (const auto& [key, value] : metas) {
        const std::string v(base::trim_white_space(*value));
        // The braces keep a comma or an equals sign in the value from being read as the start of
        // another hyperref option.
        if (!v.empty()) entries.push_back(std::string(key) + "={" + escape_text(v) + "}");
    }
    return entries;
}

// A stored span of 0 counts as one column, and 63 is the most columns a cell can take, the same
// cap table() puts on its column count.
std::uint32_t span(std::uint32_t s) { return s == 0 ? 1 : std::min<std::uint32_t>(s, 63); }

// Builds the body in `out` and notes on the way which packages it needs. The flags are complete
// only once blocks() has returned, so export_ writes the preamble from them afterwards. Each table
// cell gets a Writer of its own with `in_cell` set: its `out` becomes the content of the cell, and
// absorb() carries its flags up to the parent.
struct Writer {
    // Index, in the top-level block list, of the paragraph that went into \title. blocks() writes
    // \maketitle in its place, so the title is not printed twice.
    std::optional<std::size_t> title_at;
    std::string out;
    // The number of tables around this writer, compared with kMaxTableDepth before a cell is
    // opened.
    unsigned depth = 0;
    bool uses_ulem = false, uses_xcolor = false, uses_multirow = false, uses_math = false;
    // Selects the forms that work inside a tabular cell: \par instead of a blank line, bold text
    // instead of a section, inline instead of display math, and no page breaks.
    bool in_cell = false;

    // Without this, a colour used only inside a cell would leave xcolor out of the preamble, and
    // LaTeX would stop at an undefined command.
    void absorb(const Writer& child) {
        uses_ulem |= child.uses_ulem;
        uses_xcolor |= child.uses_xcolor;
        uses_multirow |= child.uses_multirow;
        uses_math |= child.uses_math;
    }

    // Each text is escaped once and then wrapped from the inside out, so the commands added around
    // it are not escaped themselves. Bold italic "a_b" becomes \textit{\textbf{a\_b}}; colour,
    // size and link go around that in turn.
    std::string inlines(const std::vector<model::Inline>& inlines) {
        std::string o;
        for (const auto& in : inlines) {
            if (const auto* t = std::get_if<model::Text>(&in)) {
                const auto& f = t->fmt;
                std::string s = escape_text(f.code ? with_nbsp(t->text) : t->text);
                // Empty text would leave commands with empty arguments, and could load a package
                // for nothing.
                if (s.empty()) continue;
                if (f.code) s = "\\texttt{" + s + "}";
                // Text marked both superscript and subscript is written as superscript.
                if (f.superscript)
                    s = "\\textsuperscript{" + s + "}";
                else if (f.subscript)
                    s = "\\textsubscript{" + s + "}";
                if (f.bold) s = "\\textbf{" + s + "}";
                if (f.italic) s = "\\textit{" + s + "}";
                if (f.underline) {
                    s = "\\uline{" + s + "}";
                    uses_ulem = true;
                }
                if (f.strike) {
                    s = "\\sout{" + s + "}";
                    uses_ulem = true;
                }
                // Black is taken as the default text colour, so it adds no command and does not
                // pull in xcolor.
                if (f.color && !(f.color->r == 0 && f.color->g == 0 && f.color->b == 0)) {
                    s = "\\textcolor[HTML]{" + hex(*f.color) + "}{" + s + "}";
                    uses_xcolor = true;
                }
                // The second argument is the line spacing, 1.2 times the size: 10 gives
                // \fontsize{10}{12}. The outer braces end the change with the text. A size that is
                // not finite or lies outside 1 to 1638 is ignored, and the text keeps the size
                // around it.
                if (f.size && std::isfinite(*f.size) && *f.size >= 1 && *f.size <= 1638)
                    s = "{\\fontsize{" + number(*f.size) + "}{" + number(*f.size * 1.2f) + "}\\selectfont " + s + "}";
                if (f.link && !f.link->empty()) {
                    // A link starting with "#" leads to the \hypertarget that a bookmark writes
                    // below. Both names go through escape_url, so they still match after escaping.
                    // Any other link that is_safe_href refuses leaves its text without a link.
                    if (f.link->front() == '#')
                        s = "\\hyperlink{" + escape_url(std::string_view(*f.link).substr(1)) + "}{" + s + "}";
                    else if (doc::link::is_safe_href(*f.link))
                        s = "\\href{" + escape_url(*f.link) + "}{" + s + "}";
                }
                o += s;
            } else if (const auto* img = std::get_if<model::Img>(&in)) {
                // The picture itself is not written. Its alternative text stands in for it, or
                // "[Picture]" when that is blank.
                const std::string alt = trim(img->alt);
                o += alt.empty() ? "\\textit{[Picture]}" : "\\textit{[" + escape_text("Picture: " + alt) + "]}";
            } else if (const auto* b = std::get_if<model::Bookmark>(&in)) {
                // An end edge writes nothing, because a second \hypertarget with the same name
                // would define the destination twice.
                if (b->edge != model::Bookmark::Edge::end) o += "\\hypertarget{" + escape_url(b->name) + "}{}";
            } else if (const auto* n = std::get_if<model::Note>(&in)) {
                // Endnotes too: plain LaTeX has only footnotes. Left out, the note's text would be
                // lost from the file.
                std::string body;
                // The paragraphs of the note are joined by an explicit \par instead of a blank
                // line, since table() removes blank lines from the content of a cell. Paragraphs
                // with no text are left out, so no doubled breaks arise.
                for (const auto& np : n->paras) {
                    const std::string t = trim(this->inlines(np.inlines));
                    if (t.empty()) continue;
                    if (!body.empty()) body += "\\par ";
                    body += t;
                }
                o += "\\footnote{" + body + "}";
            } else if (const auto* e = std::get_if<model::Equation>(&in)) {
                uses_math = true;
                const std::string m = linear_to_latex_at(e->linear, 0);
                o += e->display && !in_cell ? "\n\\[ " + m + " \\]\n" : "$" + m + "$";
            }
        }
        return o;
    }

    // The stack must not be empty. The list is popped before the indent is worked out, so \end
    // lines up with its \begin: with two lists open, the inner \end gets two spaces. Only the
    // outermost list is followed by a blank line, and not inside a cell.
    void close_list(std::vector<ListKind>& stack) {
        const ListKind kind = stack.back();
        stack.pop_back();
        out += std::string(2 * stack.size(), ' ') +
               (kind == ListKind::Numbered ? "\\end{enumerate}\n" : "\\end{itemize}\n");
        if (stack.empty() && !in_cell) out += '\n';
    }

    // Settles the column count and widths first, then writes each row, with the cells' contents
    // made by nested writers. Every cell is wrapped in a fixed order, \multirow inside \cellcolor
    // inside \multicolumn, as \multicolumn must come first in a cell.
    void table(const model::FTable& t) {
        // The widest row decides, counting spans: cells spanning 2, 1 and 0 make four columns.
        // Starting at 1 keeps the division below valid for a table without rows or cells.
        std::size_t n = 1;
        for (const auto& row : t.rows) {
            std::size_t sum = 0;
            for (const auto& c : row) sum += span(c.col_span);
            n = std::max(n, std::min<std::size_t>(sum, 63));
        }
        std::vector<float> widths(n, kTextWidth / static_cast<float>(n));
        // The table's own widths count only when there is one for each column and all are finite
        // and above 1. Otherwise the even shares stand.
        if (t.widths.size() == n &&
            std::all_of(t.widths.begin(), t.widths.end(), [](float w) { return std::isfinite(w) && w > 1; })) {
            widths = t.widths;
            float sum = 0;
            for (float w : widths) sum += w;
            // Only a table that is too wide is scaled: 300 and 390 add up to 690, so both are
            // halved to 150 and 195. A narrower table keeps its widths.
            if (sum > kTextWidth)
                for (float& w : widths) w *= kTextWidth / sum;
        }
        out += "\\noindent\\begin{tabular}{|" + column_spec(widths) + "}\n\\hline\n";
        for (const auto& row : t.rows) {
            std::vector<std::string> contents;
            // The grid column where the next cell starts; it moves on by the columns each cell
            // takes, not by one.
            std::size_t k = 0;
            for (const auto& cell : row) {
                // The span is cut to the columns left in the row but stays at least 1: in a table
                // of four columns, a cell at column 3 that spans 3 takes 1. The test of n > k
                // keeps the unsigned subtraction from wrapping.
                const std::size_t e =
                    std::min<std::size_t>(std::max<std::size_t>(n > k ? n - k : 0, 1), span(cell.col_span));
                std::string content;
                // A covered cell has no content but still takes its place in the row, so the cells
                // after it stay in their columns.
                if (!cell.covered) {
                    if (depth < kMaxTableDepth) {
                        Writer w;
                        w.depth = depth + 1;
                        w.in_cell = true;
                        w.blocks(cell.blocks);
                        absorb(w);
                        content = w.out;
                    } else {
                        content = escape_text(cell.text());
                    }
                    // The end of the cell ends its last paragraph, so a \par left at the end by
                    // blocks() is not needed.
                    content = trim(content);
                    while (content.ends_with("\\par")) content = rtrim(content.substr(0, content.size() - 4));
                    std::string joined;
                    std::size_t at = 0;
                    for (;;) {
                        const std::size_t nl = content.find('\n', at);
                        const std::string line =
                            content.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
                        // TeX reads a blank line as the end of a paragraph. Inside a cell the
                        // paragraphs are already ended by \par, so blank lines are dropped.
                        if (!base::is_blank(line)) {
                            if (!joined.empty()) joined += '\n';
                            joined += line;
                        }
                        if (nl == std::string::npos) break;
                        at = nl + 1;
                    }
                    content = joined;
                    if (cell.row_span >= 2) {
                        uses_multirow = true;
                        // The "=" gives the text the width of its column, so long text wraps
                        // there.
                        content = "\\multirow{" + std::to_string(std::min<std::uint32_t>(cell.row_span, 1000)) +
                                  "}{=}{" + content + "}";
                    }
                }
                if (cell.shading) {
                    uses_xcolor = true;
                    content = "\\cellcolor[HTML]{" + hex(*cell.shading) + "}" + content;
                }
                if (e >= 2) {
                    float w = 60;
                    if (k == n) {
                        w = 12;
                    } else if (k < n) {
                        w = 0;
                        // Adds up the columns the cell covers and takes off the padding once: two
                        // columns of 115 give 218.
                        for (std::size_t c = k; c < std::min(k + e, n); ++c) w += widths[c];
                        w = std::max(w - 12, 12.0f);
                    }
                    // \multicolumn replaces the column's own specification, rules included. The
                    // left edge of the table belongs to the first column, so a cell starting there
                    // brings its own "|"; later cells rely on the rule to the right of their
                    // neighbour.
                    content = "\\multicolumn{" + std::to_string(e) + "}{" + (k == 0 ? "|" : "") + "p{" + number(w) +
                              "pt}|}{" + content + "}";
                }
                contents.push_back(std::move(content));
                k += e;
            }
            // A row without cells would otherwise be written as a bare row end and show as an
            // empty row.
            if (contents.empty()) continue;
            std::string line;
            for (std::size_t i = 0; i < contents.size(); ++i) {
                if (i) line += " & ";
                line += contents[i];
            }
            out += line + " \\\\\n\\hline\n";
        }
        out += "\\end{tabular}\n";
        out += in_cell ? "\\par\n" : "\n";
    }

    // Walks the blocks by index because a run of quote or code paragraphs is written as one
    // environment and uses up several blocks at once. Open lists are kept on a stack that each
    // list item adjusts and any other block empties.
    void blocks(const std::vector<FBlock>& blocks) {
        std::vector<ListKind> lists;  // the open list environments, innermost last
        model::ListRun run;
        auto close_all = [&] {
            while (!lists.empty()) close_list(lists);
        };
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const FBlock& b = blocks[i];
            const Para* p = b.para();
            if (!p || !p->list) close_all();
            if (const auto* t = b.table()) {
                table(*t);
                continue;
            }
            if (p->list) {
                // The number of lists that must be open for this item. LaTeX allows four levels of
                // enumerate, so levels from 3 up share the deepest: level 6 gives 4.
                const std::size_t want = std::min<std::size_t>(p->list->level, 3) + 1;
                const ListKind kind = p->list->ordered ? ListKind::Numbered : ListKind::Bullet;
                model::ListMark mark = *p->list;
                // The run must see the level as written, after the cap, or it would compare depths
                // the output does not have.
                mark.level = static_cast<std::uint8_t>(want - 1);
                if (lists.empty()) run = model::ListRun{};
                const bool restarts = run.breaks(mark);
                while (lists.size() > want) close_list(lists);
                // A list of the right depth is closed as well if it is of the other kind or the
                // numbering starts again; the loop below then opens a fresh one.
                if (lists.size() == want && (lists.back() != kind || restarts)) close_list(lists);
                while (lists.size() < want) {
                    const std::string indent(2 * lists.size(), ' ');
                    out += indent + (kind == ListKind::Numbered ? "\\begin{enumerate}\n" : "\\begin{itemize}\n");
                    lists.push_back(kind);
                    // The counter of the list's depth, set one below the first item's number: without
                    // it a list the document numbers from 5 (or one that starts again, which the
                    // list is closed and opened again for) would be written numbered from 1.
                    static constexpr std::string_view kCounters[] = {"enumi", "enumii", "enumiii", "enumiv"};
                    // Only the innermost list gets the item's number; lists opened on the way to
                    // it keep their default. An item numbered 5 in an outermost list writes
                    // \setcounter{enumi}{4}, since \item adds one before it prints.
                    const std::uint32_t start = lists.size() == want ? p->list->number : 0;
                    if (p->list->ordered && start > 1)
                        out += fmt::format("{}\\setcounter{{{}}}{{{}}}\n", indent, kCounters[want - 1], start - 1);
                }
            }
            if (p->page_break_before && !in_cell) out += "\\clearpage\n\n";
            if (p->list) {
                // escape_text puts braces around a "[" that begins the text, as \item would
                // otherwise take it for an optional label.
                out += std::string(2 * lists.size(), ' ') + "\\item " + trim(inlines(p->inlines)) + "\n";
                continue;
            }
            // Gathers the paragraphs of one kind that follow each other from block i on, stopping
            // at a table or a list item, and leaves i on the last of them for the loop to step
            // past. The current paragraph must have that kind: it is then collected first, and the
            // size less one cannot wrap. The name hides the list run declared above.
            auto run = [&](ParaKind kind) {
                std::vector<const Para*> out_run;
                for (std::size_t j = i; j < blocks.size(); ++j) {
                    const Para* q = blocks[j].para();
                    if (!q || q->list || q->kind != kind) break;
                    out_run.push_back(q);
                }
                i += out_run.size() - 1;
                return out_run;
            };
            if (p->kind == ParaKind::Quote) {
                std::string joined;
                for (const Para* q : run(ParaKind::Quote)) {
                    const std::string s = trim(inlines(q->inlines));
                    if (s.empty()) continue;
                    if (!joined.empty()) joined += in_cell ? "\\par\n" : "\n\n";
                    joined += s;
                }
                out += "\\begin{quote}\n" + joined + "\n\\end{quote}\n\n";
                continue;
            }
            if (p->kind == ParaKind::Code) {
                const auto lines = run(ParaKind::Code);
                if (!in_cell) {
                    // TeX reads no commands inside verbatim, so the text here is not passed
                    // through escape_text.
                    out += "\\begin{verbatim}\n";
                    for (const Para* q : lines) {
                        out += verbatim_line(replace_all(q->text(), "\\end{verbatim}", "\\end {verbatim}")) + "\n";
                    }
                    out += "\\end{verbatim}\n\n";
                } else {
                    // A verbatim environment cannot stand inside the argument of another command,
                    // such as \multirow or \multicolumn, so code in a cell is written as
                    // typewriter text.
                    std::vector<std::string> texts;
                    for (const Para* q : lines) texts.push_back(q->text());
                    std::string joined;
                    for (const auto& line : cell_code_lines(texts)) {
                        if (!joined.empty()) joined += "\\\\\n";
                        joined += line;
                    }
                    out += joined + "\\par\n";
                }
                continue;
            }
            if (p->kind == ParaKind::Rule) {
                out += "\\noindent\\rule{\\linewidth}{0.4pt}\n\n";
                continue;
            }
            if (depth == 0 && title_at == i) {
                out += "\\maketitle\n\n";
                continue;
            }
            const std::string text = trim(inlines(p->inlines));
            if (text.empty()) continue;
            if (p->kind == ParaKind::Heading) {
                if (in_cell) {
                    out += "\\textbf{" + text + "}\\par\n";
                } else {
                    // Levels 0 and 1 both give a section, level 3 a subsubsection, and anything
                    // from 5 up a subparagraph.
                    static constexpr std::string_view kNames[] = {"section",       "section",   "subsection",
                                                                  "subsubsection", "paragraph", "subparagraph"};
                    const std::string_view name = kNames[std::min<std::size_t>(p->level, 5)];
                    // The starred form prints no number. Line breaks written by escape_text become
                    // spaces, so the heading stays on one line of source.
                    out += "\\" + std::string(name) + "*{" + replace_all(text, "\\\\\n", " ") + "}\n\n";
                }
            } else if (p->kind == ParaKind::Title) {
                // Title paragraphs other than the one used for \title are set as large centred
                // text.
                out += "\\begin{center}\n{\\LARGE " + text + "\\par}\n\\end{center}\n\n";
            } else if (p->align == doc::props::Align::center) {
                out += "\\begin{center}\n" + text + "\n\\end{center}\n\n";
            } else if (p->align == doc::props::Align::right) {
                out += "\\begin{flushright}\n" + text + "\n\\end{flushright}\n\n";
            } else {
                out += text + (in_cell ? "\\par\n" : "\n\n");
            }
        }
        // Lists still open at the last block are closed here, so the output of a nested writer is
        // balanced before it goes into its cell.
        close_all();
    }
};

}  // namespace

// Goes through the text character by character, remembering two things: whether the current line
// has text yet, and the previous character. Callers add their own commands around the result,
// which must not be escaped a second time.
std::string escape_text(std::string_view text) {
    std::string out;
    bool flag = false;
    char32_t prev = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        const char32_t c = d.cp;
        // Read before the current character is counted, so a "[" that is itself the first text of
        // the line still sees false.
        const bool in_text = flag;
        if (!base::is_white_space(c)) flag = true;
        switch (c) {
        case '\t':
            // The empty braces end the command name; without them a letter that follows would
            // become part of it. The other named commands below do the same.
            out += "\\quad{}";
            break;
        case '\n':
        case 0x0B:
            // LaTeX reports an error for a line break where there is no line to end, so an empty
            // \mbox comes first on a line without text.
            out += in_text ? "\\\\\n" : "\\mbox{}\\\\\n";
            flag = false;
            break;
        case '#':
        case '$':
        case '%':
        case '&':
        case '_':
            out += '\\';
            out += static_cast<char>(c);
            break;
        case '\'':
            // Two apostrophes in a row would be joined into a closing double quote, and two
            // hyphens into a dash. Empty braces between them prevent it: "--" is written as
            // "-{}-".
            out += prev == '\'' ? "{}'" : "'";
            break;
        case '-':
            out += prev == '-' ? "{}-" : "-";
            break;
        case '<':
            out += "\\textless{}";
            break;
        case '>':
            out += "\\textgreater{}";
            break;
        case '\\':
            out += "\\textbackslash{}";
            break;
        case '^':
            out += "\\textasciicircum{}";
            break;
        case '`':
            out += "\\textasciigrave{}";
            break;
        case '|':
            out += "\\textbar{}";
            break;
        case '~':
            out += "\\textasciitilde{}";
            break;
        case '{':
            out += "\\{";
            break;
        case '}':
            out += "\\}";
            break;
        case '[':
            // "[" before any text of the line would read as an optional argument.
            out += in_text ? "[" : "{[}";
            break;
        case 0xA0:
            out += '~';
            break;
        default:
            // Drops the remaining control characters; tab, line feed and vertical tab have been
            // handled above.
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) break;
            out.append(text, i, len);
        }
        prev = c;
        i += len;
    }
    return out;
}

// Serves \href, \hyperlink and \hypertarget, where the special characters take a backslash and not
// the named commands of escape_text. Control characters are dropped, and so is a "^" right after
// another, because TeX reads "^^" as the start of a character code: "a^^b" becomes "a^b".
std::string escape_url(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        const char32_t c = d.cp;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        } else if (c == '#' || c == '%' || c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '^' && !out.empty() && out.back() == '^') {
        } else {
            out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

// Writes the body before the preamble, though the preamble comes first in the file, since the
// packages depend on what the body used. The title is the first title paragraph with content;
// later ones stay in the body.
std::string export_(const doc::Document& d) {
    const model::Flow flow = model::flow_of(d, false);
    Writer w;
    std::optional<std::string> title;
    for (std::size_t i = 0; i < flow.blocks.size(); ++i) {
        const Para* p = flow.blocks[i].para();
        if (!p || p->kind != ParaKind::Title) continue;
        // Anything that is not text, such as a picture or an equation, counts as content; text
        // counts only if it is not empty.
        const bool has = std::any_of(p->inlines.begin(), p->inlines.end(), [](const model::Inline& in) {
            const auto* t = std::get_if<model::Text>(&in);
            return !t || !t->text.empty();
        });
        if (!has) continue;
        // Made by the same writer as the body, so a colour or an underline used only in the title
        // still loads its package.
        title = w.inlines(p->inlines);
        w.title_at = i;
        break;
    }
    w.blocks(flow.blocks);
    std::string o = "% Written by Velmarrow Dore (" + std::string(kWebPage) + ").\n\\documentclass{article}\n";
    o += "\\usepackage[T1]{fontenc}\n";
    // The normalem option keeps \emph italic, which ulem would otherwise change to underlining.
    if (w.uses_ulem) o += "\\usepackage[normalem]{ulem}\n";
    // The table option is what provides \cellcolor for shaded cells.
    if (w.uses_xcolor) o += "\\usepackage[table]{xcolor}\n";
    if (w.uses_multirow) o += "\\usepackage{multirow}\n";
    if (w.uses_math) o += "\\usepackage{amsmath}\n\\usepackage{amssymb}\n";
    // Loaded after the other packages because hyperref redefines commands of theirs.
    o += "\\usepackage{hyperref}\n";
    const std::vector<std::string> entries = hypersetup_entries(flow.meta);
    if (!entries.empty()) {
        o += "\\hypersetup{";
        for (std::size_t i = 0; i < entries.size(); ++i) o += (i ? ", " : "") + entries[i];
        o += "}\n";
    }
    // An empty \date keeps \maketitle from printing the current day.
    if (title) o += "\\title{" + *title + "}\n\\author{}\n\\date{}\n";
    o += "\n\\begin{document}\n\n" + rtrim(w.out) + "\n\n\\end{document}\n";
    return o;
}

}  // namespace quirewell::formats::latex
