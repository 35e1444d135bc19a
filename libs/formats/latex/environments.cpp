// The LaTeX reader's environments: lists, quotations, alignment, blocks and floats, theorem-like
// blocks, the abstract, the bibliography, and tables cut into rows and cells from their body.
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "formats/latex/reader.hpp"

namespace quirewell::formats::latex {

namespace {

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Decodes UTF-8 into one element per character, so that a position in the column spec is a whole
// character. The limit counts characters, not bytes, and whatever lies past it is dropped
// silently.
std::u32string to_u32(std::string_view s, std::size_t max_chars) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size() && out.size() < max_chars;) {
        const auto d = base::utf8::decode(s, i);
        out += d.cp;
        i += d.len;
    }
    return out;
}

std::string from_u32(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) base::utf8::append(out, c);
    return out;
}

// An unsigned count with an optional leading "+"; nothing when it does not read.
std::optional<std::uint64_t> unsigned_count(std::string_view s) {
    s = base::trim_white_space(s);
    if (s.starts_with('+')) s.remove_prefix(1);
    std::uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars is content with a leading number, so the end pointer is compared as well: "3x"
    // gives nothing instead of 3. "+" alone, "+-3" and a value too large for 64 bits give nothing
    // too.
    if (s.empty() || r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Decodes the first character and upper-cases it through ICU, so a multi-byte letter is handled
// whole. The result may be longer than the input, because one letter can have an upper case of
// several.
std::string upper_first(std::string_view name) {
    if (name.empty()) return {};
    const auto d = base::utf8::decode(name, 0);
    icu::UnicodeString first = icu::UnicodeString::fromUTF8(std::string(name.substr(0, d.len)));
    first.toUpper();
    std::string out;
    first.toUTF8String(out);
    return out + std::string(name.substr(d.len));
}

}  // namespace

// Pairs brackets in one pass with a stack: the result has one entry per character, and the entry
// at an opening bracket holds the index of its closing one. For "{a{b}" entry 2 holds 4 and entry
// 0 stays empty, as that brace is never closed. A closing bracket with nothing open is ignored.
// Callers must test an entry before they use it. The math writer pairs parentheses with it.
std::vector<std::optional<std::size_t>> closers(std::u32string_view chars, char32_t open, char32_t close) {
    std::vector<std::optional<std::size_t>> out(chars.size());
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == open) {
            stack.push_back(i);
        } else if (chars[i] == close && !stack.empty()) {
            out[stack.back()] = i;
            stack.pop_back();
        }
    }
    return out;
}

// Tells whether a token at a cell's edge can be thrown away: blank text, or a rule or header mark
// that takes part in no cell's content. Text is tested as a whole token, so "a " is kept with its
// blank.
bool trim_cell(const Tok& t) {
    if (t.kind == Tok::Text) return base::trim_white_space(t.text).empty();
    return t.kind == Tok::Cmd && one_of(t.text, {"hline", "toprule", "midrule", "bottomrule", "endhead", "endfoot",
                                                 "endfirsthead", "endlastfoot", "noalign"});
}

// Walks a column specification and returns the number of columns with their widths. The widths are
// given for every column or not at all: "p{2cm}p{3cm}" gives 2 and two widths, while "lp{2cm}"
// gives 2 and an empty list, because "l" has no width. The repeat form "*{n}{...}" recurses into
// its inner specification.
std::pair<std::size_t, std::vector<float>> spec_widths_at(std::u32string_view spec, unsigned depth) {
    const auto match = closers(spec, U'{', U'}');
    std::size_t count = 0;
    std::vector<float> widths;
    bool complete = true;
    // Adds without wrapping round. Repeats multiply at each level of nesting, so a short
    // specification could otherwise overflow the count and come out small.
    const auto add = [&](std::size_t n) {
        count =
            n > std::numeric_limits<std::size_t>::max() - count ? std::numeric_limits<std::size_t>::max() : count + n;
    };
    // True only for a brace that has a partner. The bound is tested first, which lets callers ask
    // about i + 1 at the end of the specification and then dereference the match.
    const auto braced_at = [&](std::size_t i) { return i < spec.size() && spec[i] == U'{' && match[i]; };
    for (std::size_t i = 0; i < spec.size(); ++i) {
        const char32_t c = spec[i];
        // These marks make no column of their own. Their group is jumped over, or the letters in
        // "@{cl}" would be counted as two columns.
        if (c == U'!' || c == U'<' || c == U'>' || c == U'@') {
            if (braced_at(i + 1)) i = *match[i + 1];
        } else if ((c == U'p' || c == U'm' || c == U'b') && braced_at(i + 1)) {
            const std::size_t end = *match[i + 1];
            if (auto w = length_pt(from_u32(spec.substr(i + 2, end - i - 2)))) {
                // At most 63 widths are stored. With more columns the sizes differ at the end and
                // the list is cleared, so a shortened list is never returned.
                if (widths.size() < 63) widths.push_back(*w + 12);
            } else {
                complete = false;
            }
            add(1);
            // Continues from the closing brace; the loop's own increment then steps past it.
            i = end;
        } else if (std::u32string_view(U"lcrXSCLRJpmb").find(c) != std::u32string_view::npos) {
            // "p", "m" and "b" arrive here when no closed group follows them. They still count as
            // columns, but without a width the whole list becomes unusable.
            add(1);
            complete = false;
        } else if (c == U'*' && braced_at(i + 1) && braced_at(*match[i + 1] + 1)) {
            const std::size_t count_end = *match[i + 1];
            const std::size_t inner_end = *match[count_end + 1];
            // Past 32 levels the repeat is skipped whole and adds no columns, which bounds the
            // recursion.
            if (depth >= 32) {
                complete = false;
                i = inner_end;
                continue;
            }
            const auto n = unsigned_count(from_u32(spec.substr(i + 2, count_end - i - 2)));
            // An unreadable count repeats once, and a large one is held at 64: "*{100}{c}" adds 64
            // columns. Zero is allowed and adds none, which is why the division below tests it
            // first.
            const std::size_t times = std::min<std::uint64_t>(n ? *n : 1, 64);
            const auto inner = spec_widths_at(spec.substr(count_end + 2, inner_end - count_end - 2), depth + 1);
            // count x columns, held at the largest count like every other addition.
            add(times != 0 && inner.first > std::numeric_limits<std::size_t>::max() / times
                    ? std::numeric_limits<std::size_t>::max()
                    : inner.first * times);
            // The inner widths can be repeated only when there is one for each inner column.
            // "*{2}{p{3cm}}" has one of each, so the same width goes in twice.
            if (inner.second.size() == inner.first) {
                for (std::size_t k = 0; k < times; ++k)
                    for (float w : inner.second)
                        if (widths.size() < 63) widths.push_back(w);
            } else {
                complete = false;
            }
            i = inner_end;
        }
    }
    // The last check of the rule that widths match columns one to one. It also catches lists that
    // stopped at 63.
    if (!complete || widths.size() != count) widths.clear();
    return {count, std::move(widths)};
}

// Picks the handling by name once the opening has been read. Most branches set the paragraph
// state, let run(stop) read the body and then put the old state back; tables read their tokens
// themselves. Restoring the saved values, not defaults, lets a quotation inside centred text
// return to centred text.
void Parser::environment(std::string_view name) {
    // Paired with the decrement at the end, so a new branch must fall through to it and not return
    // early. table() compares this value with its nesting limit and hands it on to the parsers of
    // its cells.
    ++depth;
    const model::Fmt saved_fmt = fmt;
    const auto saved_kind = para_kind;
    const auto saved_align = para_align;
    const std::string stop(name);

    if (one_of(name, {"itemize", "description", "compactitem", "list", "enumerate", "inparaenum", "compactenum"})) {
        opt_arg();
        // "list" has two required arguments, the label and the spacing settings; they are consumed
        // so that they do not show up as text.
        if (name == "list") {
            arg_tokens();
            arg_tokens();
        }
        // Text from before the list is flushed before the new level is pushed. The second flush
        // likewise comes before the pop, so the last item is finished while its level is still on
        // the stack.
        flush();
        list_stack.push_back(one_of(name, {"enumerate", "inparaenum", "compactenum"}) ? ListKind::Numbered
                                                                                      : ListKind::Bullet);
        run(stop);
        flush();
        // Popping an empty vector is undefined, so the level is tested first.
        if (!list_stack.empty()) list_stack.pop_back();
    } else if (one_of(name, {"quote", "quotation", "verse", "abstract"})) {
        flush();
        // The title is kept as a paragraph of its own before the kind turns to Quote, so it is
        // centred and bold but not part of the quotation.
        if (name == "abstract") {
            model::Para head;
            head.align = doc::props::Align::center;
            model::Fmt bold;
            bold.bold = true;
            head.push_text("Abstract", bold);
            keep(std::move(head));
        }
        para_kind = model::ParaKind::Quote;
        run(stop);
        flush();
        // Restored after the flush; the other way round the last paragraph of the body would lose
        // the quotation kind.
        para_kind = saved_kind;
        para_align = saved_align;
    } else if (one_of(name, {"center", "centering", "flushleft", "flushright"})) {
        flush();
        para_align = name == "flushleft"    ? doc::props::Align::left
                     : name == "flushright" ? doc::props::Align::right
                                            : doc::props::Align::center;
        run(stop);
        flush();
        para_kind = saved_kind;
        para_align = saved_align;
    } else if (one_of(name, {"tabular", "tabular*", "tabularx", "tabulary", "array", "longtable", "longtable*", "tblr",
                             "longtblr"})) {
        table(name);
    } else if (one_of(name, {"figure",     "figure*",      "table",    "table*",    "titlepage",   "small",
                             "large",      "footnotesize", "minipage", "subfigure", "multicols",   "multicols*",
                             "wrapfigure", "theorem",      "lemma",    "corollary", "proposition", "definition",
                             "remark",     "example",      "proof"})) {
        opt_arg();
        // These take one required argument, such as the width of a minipage or the number of
        // columns; wrapfigure takes two.
        if (one_of(name, {"minipage", "subfigure", "multicols", "multicols*"})) arg_tokens();
        if (name == "wrapfigure") {
            arg_tokens();
            arg_tokens();
        }
        flush();
        if (one_of(name,
                   {"theorem", "lemma", "corollary", "proposition", "definition", "remark", "example", "proof"})) {
            model::Fmt label;
            (name == "proof" ? label.italic : label.bold) = true;
            // The label goes into the paragraph just emptied by the flush, so the body's first
            // words follow it on the same line: a bold "Lemma. " or an italic "Proof. ".
            para.push_text(upper_first(name) + ". ", label);
        }
        if (auto size = size_of(name)) fmt.size = *size;
        run(stop);
        flush();
        fmt = saved_fmt;
        para_kind = saved_kind;
        para_align = saved_align;
    } else if (name == "thebibliography") {
        // The argument is the widest label, a measure for typesetting, and is not shown.
        arg_tokens();
        flush();
        model::Para head;
        head.kind = model::ParaKind::Heading;
        // One level below the current shift, held at 255 so that the cast to eight bits cannot
        // wrap to a small level.
        head.level = static_cast<std::uint8_t>(std::min(heading_shift + 1, 255u));
        head.push_text("References", model::Fmt{});
        keep(std::move(head));
        run(stop);
        flush();
    } else if (name == "document") {
        run(stop);
    } else {
        // An environment with no rule of its own is transparent: the body joins the surrounding
        // text, with no flush here to break the paragraph.
        opt_arg();
        run(stop);
        fmt = saved_fmt;
        para_kind = saved_kind;
        para_align = saved_align;
    }
    --depth;
}

// Reads a whole table, starting just after its opening and leaving the position past its end. It
// slices out the body, cuts it into rows and cells as views of the same tokens, gives each cell a
// parser of its own, and appends one table block.
void Parser::table(std::string_view name) {
    opt_arg();
    // The target width comes before the column specification in these three and is not used.
    if (one_of(name, {"tabular*", "tabularx", "tabulary"})) arg_tokens();
    const std::u32string spec = to_u32(arg_source(), 4096);

    // Finds the matching end by counting nested tables of the same name. If there is none, the
    // body runs to the last token and the position stops there.
    std::size_t end = pos, level = 0;
    for (; end < toks.size(); ++end) {
        const Tok& t = toks[end];
        if (t.kind == Tok::Begin && t.text == name) {
            ++level;
        } else if (t.kind == Tok::End && t.text == name) {
            if (level == 0) break;
            --level;
        }
    }
    const Toks body = toks.subspan(pos, end - pos);
    pos = std::min(end + 1, toks.size());
    // Text before the table must become a block before the table is appended, or the two would
    // change places.
    flush();
    const auto [spec_columns, spec_widths] = spec_widths_at(spec, 0);

    // Rows and cells, split at top-level "&" and "\\".
    std::vector<std::vector<Toks>> rows;
    std::vector<Toks> row;
    std::size_t cell_start = 0, groups = 0, envs = 0, i = 0;
    for (; i < body.size(); ++i) {
        if (rows.size() >= 32767) break;
        const Tok& t = body[i];
        // Separators count only outside groups and inner environments, so the "&" of a nested
        // table stays in its cell. A closer without an opener is ignored and cannot push the
        // counters below zero.
        if (t.kind == Tok::Open) ++groups;
        if (t.kind == Tok::Close && groups > 0) --groups;
        if (t.kind == Tok::Begin) ++envs;
        if (t.kind == Tok::End && envs > 0) --envs;
        if (groups != 0 || envs != 0) continue;
        const bool row_end = t.kind == Tok::Cmd && (t.text == "\\" || t.text == "tabularnewline");
        if (t.kind == Tok::Amp || row_end) {
            row.push_back(body.subspan(cell_start, i - cell_start));
            cell_start = i + 1;
            // A moved-from vector has unspecified contents, so it is cleared before the next row
            // uses it.
            if (row_end) rows.push_back(std::move(row)), row.clear();
        }
    }
    if (i < body.size()) {
        // At the row limit the remaining tokens become one last row with a single cell, so their
        // text is not cut off.
        rows.push_back({body.subspan(i)});
    } else {
        if (cell_start < body.size()) row.push_back(body.subspan(cell_start));
        if (!row.empty()) rows.push_back(std::move(row));
    }

    model::FTable tab;
    // For each column, the number of rows a multirow cell still takes up, the current one
    // included. A span of 2 is stored as 2, drops to 1 after its own row, covers the next row's
    // cell, and reaches 0 after that.
    std::vector<std::uint32_t> spans;
    const auto over = [&] { return budget && budget->over(); };
    for (const auto& cells : rows) {
        if (over()) break;
        std::vector<model::Cell> out;
        std::size_t c = 0;
        for (Toks cell : cells) {
            if (over()) break;
            // Rules at the edges belong to no cell.
            while (!cell.empty()) {
                const Tok& f = cell.front();
                if (trim_cell(f)) {
                    cell = cell.subspan(1);
                } else if (f.kind == Tok::Cmd && one_of(f.text, {"cline", "cmidrule", "addlinespace"})) {
                    cell = cell.subspan(1);
                    while (!cell.empty()) {
                        const Tok& g = cell.front();
                        if (g.kind == Tok::Text) {
                            const std::string_view s = base::trim_white_space(g.text);
                            // Skips the rule's arguments up to the first real text: in
                            // "\cmidrule(lr){1-2} a" the trim in parentheses and the column range
                            // go, and "a" stays.
                            if (!s.empty() && s.front() != '(' && s.front() != '[') break;
                            cell = cell.subspan(1);
                        } else if (g.kind == Tok::Open) {
                            std::size_t k = 0;
                            while (k < cell.size() && cell[k].kind != Tok::Close) ++k;
                            // An unclosed group uses up the rest of the cell; the minimum keeps
                            // the slice in range.
                            cell = cell.subspan(std::min(k + 1, cell.size()));
                        } else {
                            break;
                        }
                    }
                } else {
                    break;
                }
            }
            while (!cell.empty() && trim_cell(cell.back())) cell = cell.first(cell.size() - 1);

            model::Cell mc;
            // A fresh parser, so formatting set in one cell cannot leak into the next or into the
            // text around the table.
            Parser p;
            p.toks = cell;
            p.depth = depth + 1;
            // Peels off leading cell commands one at a time, going on inside their content. For a
            // multirow inside a multicolumn both spans end up on the same cell. Another command
            // ends the loop unread and is left to run().
            while (true) {
                p.skip_blank();
                if (p.pos >= p.toks.size() || p.toks[p.pos].kind != Tok::Cmd) break;
                const std::string_view cmd = p.toks[p.pos].text;
                if (cmd == "cellcolor") {
                    ++p.pos;
                    // The colour model is read in a statement of its own because it comes first in
                    // the source, and the order in which call arguments are evaluated is not
                    // fixed.
                    const auto m = p.opt_arg();
                    mc.shading = parse_color(m, p.arg_raw());
                } else if (cmd == "multirow" || cmd == "multirow*") {
                    ++p.pos;
                    p.opt_arg();
                    const std::string count = p.arg_raw();
                    std::string_view n = base::trim_white_space(count);
                    // A signed decimal number: one sign, "+" or "-", may lead.
                    const bool plus = n.starts_with('+');
                    if (plus) n.remove_prefix(1);
                    std::int64_t v = 0;
                    // from_chars takes a "-" itself but no "+". Once the plus is removed, "+-3"
                    // would read as -3, so that case is turned into an error by hand.
                    const auto r = plus && n.starts_with('-')
                                       ? std::from_chars_result{n.data(), std::errc::invalid_argument}
                                       : std::from_chars(n.data(), n.data() + n.size(), v);
                    const bool ok = !n.empty() && r.ec == std::errc{} && r.ptr == n.data() + n.size() && v != 0;
                    // Only the size of the number is used: "-3" gives 3, "5000" gives 1000, and
                    // "0" or unreadable text gives 1. Negating after the cast to unsigned is
                    // defined even for the lowest 64-bit value.
                    mc.row_span =
                        ok ? static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                 v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v), 1000))
                           : 1;
                    // The argument order is fixed by the multirow package: an optional one, the
                    // width, another optional one, then the content.
                    p.opt_arg();
                    p.arg_tokens();
                    p.opt_arg();
                    const Toks content = p.arg_tokens();
                    p = Parser{};
                    p.toks = content;
                    p.depth = depth + 1;
                } else if (cmd == "multicolumn") {
                    ++p.pos;
                    const auto n = unsigned_count(p.arg_raw());
                    // Zero or an unreadable count becomes 1, so the column position always moves
                    // on; 63 is the upper limit.
                    mc.col_span = n && *n != 0 ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 63)) : 1;
                    p.arg_tokens();
                    const Toks content = p.arg_tokens();
                    p = Parser{};
                    p.toks = content;
                    p.depth = depth + 1;
                } else {
                    break;
                }
            }
            // The place is taken by a multirow cell from an earlier row, so this cell's content is
            // not parsed.
            if (c < spans.size() && spans[c] != 0) {
                mc.covered = true;
            } else if (depth < 32) {
                // Set here and not where the parser is made, because the span commands above
                // replace it with a new one that has no budget.
                p.budget = budget;
                p.run(std::nullopt);
                mc.blocks = p.finish().blocks;
            }
            // A cell without paragraphs is given an empty one in the document: it counts as one.
            if (mc.blocks.empty() && budget && !budget->paragraph(0)) break;
            if (!mc.covered && mc.row_span >= 2) {
                // With column 1, a column span of 2 and a row span of 3, the list grows to three
                // entries and entries 1 and 2 become 3.
                if (spans.size() < c + mc.col_span) spans.resize(c + mc.col_span, 0);
                for (std::size_t k = c; k < c + mc.col_span; ++k) spans[k] = mc.row_span;
            }
            c += mc.col_span;
            out.push_back(std::move(mc));
        }
        // Counts down before the row is kept or dropped, so a dropped row uses up one row of a
        // span too.
        for (auto& s : spans)
            if (s > 0) --s;
        // Drops a row made of one empty cell, such as the one left by a closing \hline after the
        // last row end. An empty row with two or more cells stays.
        const bool keep = out.size() >= 2 || std::any_of(out.begin(), out.end(), [](const model::Cell& x) {
                              return x.covered || !x.blocks.empty();
                          });
        if (keep) tab.rows.push_back(std::move(out));
    }
    if (tab.rows.empty()) return;
    std::size_t columns = 0;
    for (const auto& r : tab.rows) {
        std::size_t sum = 0;
        for (const auto& cell : r) sum += model::clamped_span(cell.col_span);
        columns = std::max(columns, sum);
    }
    // Widths are used only if they agree with the widest row actually built. Two "p" columns above
    // a row of three cells leave the table without widths.
    if (!spec_widths.empty() && spec_widths.size() == columns && std::min<std::size_t>(spec_columns, 63) == columns)
        tab.widths = spec_widths;
    blocks.emplace_back(std::move(tab));
}

}  // namespace quirewell::formats::latex
