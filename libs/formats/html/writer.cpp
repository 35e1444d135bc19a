// The HTML writer: a fixed head and style sheet, blocks as elements, formatting as inline
// styles, pictures as data URIs, equations as MathML with their linear text kept.
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "doc/model/document.hpp"
#include "doc/text/link.hpp"
#include "formats/html/html.hpp"
#include "formats/html/mathml.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"
#include "formats/hub/flow.hpp"

namespace quirewell::formats::html {
namespace {

using model::FBlock;
using model::Para;
using model::ParaKind;

// Tables nested at this depth or deeper are left out with all they hold, which bounds the
// recursion between table_html and blocks_html. Top-level blocks are at depth 0, so eight tables
// inside one another are written and a ninth is dropped.
constexpr unsigned kMaxTableDepth = 8;

std::string hex(const model::Rgb& c) { return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

// Two decimals with the tail trimmed: 12.00 becomes 12, 10.50 becomes 10.5. The loop over zeros
// stops at the point, so 100.00 gives 100 and keeps its own zeros.
std::string size_text(float size) {
    std::string s = fmt::format("{:.2f}", size);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Gives one CSS declaration without a semicolon, or an empty string that `joined` skips. Left and
// the other values under default write nothing, the same as no alignment at all.
std::string align_part(std::optional<doc::props::Align> a) {
    using A = doc::props::Align;
    if (!a) return {};
    switch (*a) {
    case A::center:
        return "text-align:center";
    case A::right:
        return "text-align:right";
    case A::justify:
    case A::distribute:
        return "text-align:justify";
    default:
        return {};
    }
}

// Puts semicolons between the non-empty parts, so callers may push a part that came out empty and
// get no stray separator.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ';';
        out += p;
    }
    return out;
}

// Writes the run of list paragraphs that starts at `i` and leaves `i` on the first block that is
// not a list item, or past the end. Levels 0, 1, 0 give an item, a list inside that still open
// item, then the inner list closed and a second outer item.
void list_run(const std::vector<FBlock>& blocks, std::size_t& i, std::string& out, Notes* notes) {
    // One open list element. `item_open` tells that its latest li has no end tag yet: the end is
    // held back so that a deeper list can go inside the item.
    struct Open {
        bool ordered;
        bool item_open;
    };
    std::vector<Open> stack;
    // One ListRun lives through the whole run and is asked about each item in document order, so
    // it must not be made afresh inside the loop.
    model::ListRun run;
    auto pop = [&] {
        if (stack.back().item_open) out += "</li>";
        out += stack.back().ordered ? "</ol>" : "</ul>";
        stack.pop_back();
    };
    for (; i < blocks.size(); ++i) {
        const Para* p = blocks[i].para();
        if (!p || !p->list) break;
        // The number of lists that must be open for this item: level 0 needs one, and a level of 8
        // or more needs nine.
        const std::size_t need = std::min<std::size_t>(p->list->level, 8) + 1;
        const bool ordered = p->list->ordered;
        const bool restarts = run.breaks(*p->list);
        while (stack.size() > need) pop();
        // At the right depth the list is still closed when it changes between bulleted and
        // numbered or when its numbering restarts; the loop below then opens a new one in its
        // place.
        if (stack.size() == need && (stack.back().ordered != ordered || restarts)) pop();
        while (stack.size() < need) {
            // A list may stand only inside an item, so a skipped level gets an empty item to hold
            // the next one. Going from level 0 to level 2 opens the middle list, an empty li in
            // it, then the inner list.
            if (!stack.empty() && !stack.back().item_open) {
                out += "<li>";
                stack.back().item_open = true;
            }
            // The number belongs to the innermost list, the one that takes this item; lists opened
            // on the way to it start plainly. A start of 0 or 1 needs no attribute.
            const std::uint32_t start = stack.size() + 1 == need ? p->list->number : 0;
            out += !ordered ? "<ul>" : start > 1 ? fmt::format("<ol start=\"{}\">", start) : "<ol>";
            stack.push_back({ordered, false});
        }
        // A list just opened has no earlier item, so there is an end tag to write only from its
        // second item on.
        if (stack.back().item_open) out += "</li>\n";
        stack.back().item_open = true;
        out += "<li" + para_attrs(p->page_break_before, p->align) + ">" + inlines_html(p->inlines, notes);
    }
    while (!stack.empty()) pop();
    out += '\n';
}

// Writes one table, calling back into blocks_html for cells that hold more than a plain paragraph.
// `depth` is the depth of the table itself, and the cell's blocks go one deeper.
void table_html(const model::FTable& t, std::string& out, unsigned depth, Notes* notes) {
    out += "<table style=\"border-collapse:collapse\">\n";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const auto& row = t.rows[r];
        out += "<tr>";
        for (const auto& cell : row) {
            // A covered position is taken up by the span of another cell. Writing a cell for it
            // would push the rest of the row to the right.
            if (cell.covered) continue;
            const std::string tag = cell.header ? "th" : "td";
            std::string attrs;
            if (cell.col_span > 1) attrs += fmt::format(" colspan=\"{}\"", cell.col_span);
            if (cell.row_span > 1) attrs += fmt::format(" rowspan=\"{}\"", cell.row_span);
            // A cell of one normal paragraph, not a list item and without a page break, is written
            // without a p element. Its alignment then goes to the cell's own style, while a page
            // break would have no place there.
            const Para* simple = nullptr;
            if (cell.blocks.size() == 1)
                if (const Para* p = cell.blocks[0].para();
                    p && p->kind == ParaKind::Normal && !p->list && !p->page_break_before)
                    simple = p;
            std::vector<std::string> parts;
            if (!t.borderless) parts.emplace_back("border:1px solid #999");
            parts.emplace_back("padding:4px 6px");
            parts.emplace_back("vertical-align:top");
            if (cell.shading) parts.push_back("background-color:#" + hex(*cell.shading));
            if (simple) parts.push_back(align_part(simple->align));
            // A heading cell is shown at the weight of its text: browsers, and the reader here, make
            // th bold, which the first row of a table whose style makes it bold is already.
            if (cell.header && !(r == 0 && t.first_row_bold)) parts.emplace_back("font-weight:normal");
            out += "<" + tag + attrs + " style=\"" + joined(parts) + "\">";
            if (simple) {
                out += inlines_html(simple->inlines, notes);
            } else {
                out += '\n';
                blocks_html(cell.blocks, out, depth + 1, notes);
            }
            out += "</" + tag + ">";
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

}  // namespace

// Escapes text for element content and for attributes in double quotes; a single quote passes
// unchanged, so the result must not go between single quotes. The input is walked once, so the
// ampersands it adds are not escaped again. Bytes of multi-byte UTF-8 characters match no case and
// are copied as they are.
std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // These two control characters are dropped from the output.
        case '\x0C':
        case '\x0E':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The result is empty or begins with a space, so it can follow a tag name directly.
std::string para_attrs(bool page_break_before, std::optional<doc::props::Align> align) {
    std::vector<std::string> parts{align_part(align)};
    // Both the current property and its older name are written, for readers that know just one of
    // them.
    if (page_break_before) parts.emplace_back("break-before:page;page-break-before:always");
    const std::string style = joined(parts);
    return style.empty() ? std::string() : " style=\"" + style + "\"";
}

namespace {

// A note's reference mark, its number from 1 among the notes met so far; the note joins them.
std::string note_mark(const model::Note& n, Notes* notes) {
    // Without a list to collect into, the note is left out altogether, mark and text.
    if (!notes) return {};
    const std::string k = std::to_string(notes->size() + 1);
    // An endnote's item is named apart from a footnote's, so that a reader tells them apart.
    const std::string id = (n.endnote ? "en" : "fn") + k;
    std::string body;
    for (const auto& p : n.paras) body += "<p>" + inlines_html(p.inlines, notes) + "</p>";
    notes->push_back("<li id=\"" + id + "\" role=\"doc-endnote\">" + body + "</li>");
    return "<a href=\"#" + id + "\" class=\"" + (n.endnote ? "endnote-ref" : "footnote-ref") + "\" id=\"" +
           (n.endnote ? "enref" : "fnref") + k + "\" role=\"doc-noteref\"><sup>" + k + "</sup></a>";
}

// The notes' list, after the last block.
void notes_html(const Notes& notes, std::string& out) {
    if (notes.empty()) return;
    out += "<section class=\"footnotes\" role=\"doc-endnotes\">\n<hr>\n<ol>\n";
    for (const auto& n : notes) out += n + "\n";
    out += "</ol>\n</section>\n";
}

}  // namespace

// Turns a paragraph's inlines into markup and adds the notes it meets to `notes`. For text the
// start tags go out at once and the end tags are stacked in `closing`, to be written in reverse so
// that the elements nest properly.
std::string inlines_html(const std::vector<model::Inline>& inlines, Notes* notes) {
    std::string out;
    for (const auto& in : inlines) {
        if (const auto* t = std::get_if<model::Text>(&in)) {
            const auto& f = t->fmt;
            std::vector<std::string> closing;
            // A link that is empty or that is_safe_href turns down loses its anchor, but its text
            // is still written with the rest of its formatting.
            if (f.link && !f.link->empty() && doc::link::is_safe_href(*f.link)) {
                out += "<a href=\"" + esc(*f.link) + "\">";
                closing.emplace_back("</a>");
            }
            auto tag = [&](bool on, std::string_view name) {
                if (!on) return;
                out += "<" + std::string(name) + ">";
                closing.push_back("</" + std::string(name) + ">");
            };
            tag(f.bold, "strong");
            tag(f.italic, "em");
            tag(f.underline, "u");
            tag(f.strike, "s");
            // Superscript wins when both are set, so the text never gets both elements.
            if (f.superscript)
                tag(true, "sup");
            else
                tag(f.subscript, "sub");
            tag(f.code, "code");
            std::vector<std::string> parts;
            if (f.color) parts.push_back("color:#" + hex(*f.color));
            if (f.background) parts.push_back("background-color:#" + hex(*f.background));
            if (f.size) parts.push_back("font-size:" + size_text(*f.size) + "pt");
            // The name stands between single quotes in the style, so single quotes inside it are
            // removed; one left in would end the name early.
            if (f.font) {
                std::string name;
                for (char c : *f.font)
                    if (c != '\'') name += c;
                parts.push_back("font-family:'" + esc(name) + "'");
            }
            if (!parts.empty()) {
                out += "<span style=\"" + joined(parts) + "\">";
                closing.emplace_back("</span>");
            }
            // Browsers collapse runs of spaces, so the ones after the first become non-breaking:
            // two spaces give a plain one and a non-breaking one. A line break sets the flag too,
            // because a plain space at the start of a line would vanish.
            bool space = false;
            for (char c : t->text) {
                if (c == '\t') {
                    // A tab would collapse to a space in normal flow, so it is wrapped in a span
                    // that preserves it.
                    out += "<span style=\"white-space:pre\">\t</span>";
                    space = false;
                } else if (c == '\n') {
                    out += "<br>";
                    space = true;
                } else if (c == ' ') {
                    out += space ? "&nbsp;" : " ";
                    space = true;
                } else {
                    out += esc(std::string_view(&c, 1));
                    space = false;
                }
            }
            for (auto it = closing.rbegin(); it != closing.rend(); ++it) out += *it;
        } else if (const auto* g = std::get_if<model::Img>(&in)) {
            // Points to CSS pixels at 96 to the inch: 72 pt gives 96.
            const auto px = [](float pt) { return static_cast<long long>(std::lround(pt / 0.75f)); };
            // HTML crops nothing: the picture goes as the pixels its crop leaves.
            const model::Img pic = model::readable_picture(model::crop_applied(*g));
            // The type and the bytes come from the converted picture, while the size and the
            // alternative text come from the inline, so cropping and conversion leave the shown
            // size alone.
            out += "<img src=\"data:" + std::string(model::mime_of(pic.format)) + ";base64," +
                   model::base64_encode(*pic.data) + "\" alt=\"" + esc(g->alt) + "\" width=\"" +
                   std::to_string(px(g->width)) + "\" height=\"" + std::to_string(px(g->height)) + "\">";
        } else if (const auto* n = std::get_if<model::Note>(&in)) {
            out += note_mark(*n, notes);
        } else if (const auto* b = std::get_if<model::Bookmark>(&in)) {
            // The end of a bookmark's text writes nothing: a second anchor of the same id would
            // read back as a second bookmark.
            if (b->edge != model::Bookmark::Edge::end) out += "<a id=\"" + esc(b->name) + "\"></a>";
        } else if (const auto* a = std::get_if<model::Graphic>(&in)) {
            // A graphic has no picture data to give here, so its alternative text stands in an
            // image without a source.
            out += "<img alt=\"" + esc(a->alt) + "\">";
        } else if (const auto* e = std::get_if<model::Equation>(&in)) {
            out += mathml::linear_to_mathml(e->linear, e->display);
        }
    }
    return out;
}

std::string para_html(const Para& p, Notes* notes) {
    const std::string inl = inlines_html(p.inlines, notes);
    const std::string attrs = para_attrs(p.page_break_before, p.align);
    switch (p.kind) {
    case ParaKind::Heading: {
        // HTML has h1 to h6: level 0 is written as h1 and level 9 as h6.
        const int n = p.level == 0 ? 1 : std::min<int>(p.level, 6);
        return fmt::format("<h{}{}>{}</h{}>", n, attrs, inl, n);
    }
    case ParaKind::Title:
        return "<h1" + attrs + ">" + inl + "</h1>";
    case ParaKind::Rule:
        return "<hr>";
    default:
        // An empty paragraph would collapse to no height in a browser; a non-breaking space keeps
        // its line.
        return "<p" + attrs + ">" + (inl.empty() ? std::string("&nbsp;") : inl) + "</p>";
    }
}

// Walks the blocks and appends their markup to `out`. Runs of list items, quotes or code lines are
// taken together, since they share one enclosing element. Every branch must move `i` forward, as
// the loop header does not.
void blocks_html(const std::vector<FBlock>& blocks, std::string& out, unsigned depth, Notes* notes) {
    for (std::size_t i = 0; i < blocks.size();) {
        if (const auto* t = blocks[i].table()) {
            // A table past the depth limit is skipped with its content, yet `i` still moves on.
            if (depth < kMaxTableDepth) table_html(*t, out, depth, notes);
            ++i;
            continue;
        }
        // A block that is not a table is taken to be a paragraph, so the pointer is not tested.
        const Para& p = *blocks[i].para();
        // The list test comes before those on the kind, so a list item that is also a quote or
        // code goes to list_run.
        if (p.list) {
            list_run(blocks, i, out, notes);
            continue;
        }
        // Tells whether block `j` exists and continues a run of `kind`; tables and list items end
        // a run. It holds for the current block at once, so the two loops below advance at least
        // one step.
        auto same_run = [&](std::size_t j, ParaKind kind) {
            const Para* q = j < blocks.size() ? blocks[j].para() : nullptr;
            return q && q->kind == kind && !q->list;
        };
        if (p.kind == ParaKind::Quote) {
            out += "<blockquote>\n";
            for (; same_run(i, ParaKind::Quote); ++i) {
                // The copy is made a normal paragraph, since the enclosing blockquote already says
                // that it is a quote.
                Para copy = *blocks[i].para();
                copy.kind = ParaKind::Normal;
                out += para_html(copy, notes) + "\n";
            }
            out += "</blockquote>\n";
            continue;
        }
        if (p.kind == ParaKind::Code) {
            out += "<pre><code>";
            for (bool first = true; same_run(i, ParaKind::Code); ++i, first = false) {
                // The lines of a run share one pre element, with newlines between them and none
                // after the last. The plain text is taken, so character formatting in code is not
                // written.
                if (!first) out += '\n';
                out += esc(blocks[i].para()->text());
            }
            out += "</code></pre>\n";
            continue;
        }
        out += para_html(p, notes) + "\n";
        ++i;
    }
}

// Builds the whole page. The order matters at the end: blocks_html fills `notes` while it writes
// the body, so the notes' list can be written only after it.
std::string export_flow(const model::Flow& flow, std::string_view lang) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + esc(lang) + "\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"generator\" content=\"Velmarrow Dore\">\n";
    out += "<title>" + esc(flow.meta.title) + "</title>\n";
    const std::pair<const char*, const std::string*> metas[] = {{"author", &flow.meta.author},
                                                                {"description", &flow.meta.description},
                                                                {"keywords", &flow.meta.keywords},
                                                                {"subject", &flow.meta.subject}};
    // A property with no value gets no meta element, whereas the title element is written even
    // when empty.
    for (const auto& [name, value] : metas)
        if (!value->empty()) out += "<meta name=\"" + std::string(name) + "\" content=\"" + esc(*value) + "\">\n";
    out +=
        "<style>\n"
        "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;max-width:48em;"
        "margin:2em auto;padding:0 1em}\n"
        "table{border-collapse:collapse;margin:0.5em 0}\n"
        "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
        "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
        "</style>\n</head>\n<body>\n";
    Notes notes;
    blocks_html(flow.blocks, out, 0, &notes);
    notes_html(notes, out);
    out += "</body>\n</html>\n";
    return out;
}

// The page's language is that of the document's default character style, or English when none is
// set.
std::string export_(const doc::Document& d) {
    const auto& lang = d.styles.defaultChr.lang;
    return export_flow(model::flow_of(d, false), lang ? std::string_view(*lang) : std::string_view("en"));
}

// The same body markup without head, style sheet or body element, so the look then depends on the
// inline styles. The charset declaration stays in front, to have the bytes read as UTF-8.
std::string export_fragment(const doc::Document& d) {
    std::string out = "<meta charset=\"utf-8\">";
    Notes notes;
    blocks_html(model::flow_of(d, false).blocks, out, 0, &notes);
    notes_html(notes, out);
    return out;
}

}  // namespace quirewell::formats::html
