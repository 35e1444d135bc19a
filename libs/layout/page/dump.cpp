/*
 * Writes a laid-out document as indented text, one record to a line. The page loop emits a page
 * record, then hands the header, footer and page items in that order to one recursive routine that
 * appends to a shared string. A paragraph piece carries only a story, a path and a line range, so
 * its text is read back from the document, which must be the one that was laid out.
 */
#include "layout/page/dump.hpp"

#include "doc/model/block.hpp"
#include "layout/para/dump.hpp"

namespace quirewell::layout {
namespace {

using para::dump_num;

std::string rect(const Rect& r) {
    return dump_num(r.x) + "," + dump_num(r.y) + " " + dump_num(r.w) + "x" + dump_num(r.h);
}

std::string story(doc::StoryRef s) { return s.body ? "body" : "part" + std::to_string(s.id); }

// The item's type picks its record. Only a clip nests: its own items follow its line, two spaces
// deeper.
void items(const doc::Document& d, const std::vector<Placed>& list, bool lines, const std::string& indent,
           std::string& out) {
    for (const auto& it : list) {
        out += indent;
        if (const auto* l = it.get<placed::Lines>()) {
            out += "lines " + story(l->story) + " " + l->path.text() + " [" + std::to_string(l->l0) + "," +
                   std::to_string(l->l1) + ") at " + dump_num(l->x) + "," + dump_num(l->y);
            if (l->turn != TextDirection::horizontal) out += l->turn == TextDirection::down ? " down" : " up";
            out += "\n";
            if (!lines) continue;
            // A part the document does not hold is not looked up; `p` stays null and the lines
            // print their positions with empty text.
            const doc::para::Paragraph* p =
                l->story.is_body() || d.parts.count(l->story.id) ? d.para(l->story, l->path) : nullptr;
            const auto& pl = *l->para;
            for (std::size_t k = l->l0; k < l->l1 && k < pl.lines.size(); ++k) {
                const auto& ln = pl.lines[k];
                std::string text;
                // The offsets are tested first because `substr` throws on a start past the end,
                // and a stop before the start would wrap to a huge length.
                if (p && ln.start <= ln.stop && ln.stop <= p->text.size())
                    text = p->text.substr(ln.start, ln.stop - ln.start);
                // Breaks inside the text become spaces, so that each line of a piece stays one
                // line of output.
                for (auto& c : text)
                    if (c == '\n' || c == '\r' || c == '\f') c = ' ';
                // Line tops count from the paragraph's start, the piece may not: with `l->y` 100
                // and tops 40 and 54, a piece starting at the first prints y=100 and y=114.
                out += indent + "  y=" + dump_num(l->y + ln.top - pl.lines[l->l0].top) + " h=" + dump_num(ln.height) +
                       " \"" + text + "\"\n";
            }
        } else if (const auto* f = it.get<placed::Fill>()) {
            out += "fill " + rect(f->rect) + "\n";
        } else if (const auto* r = it.get<placed::Rule>()) {
            out += "rule " + dump_num(r->x0) + "," + dump_num(r->y0) + " " + dump_num(r->x1) + "," + dump_num(r->y1) +
                   "\n";
        } else if (const auto* im = it.get<placed::Image>()) {
            out += "image " + rect(im->rect) + " " + *im->media + "\n";
        } else if (const auto* sh = it.get<placed::Shape>()) {
            out += "shape " + rect(sh->rect) + "\n";
        } else if (const auto* g = it.get<placed::Graphic>()) {
            out += "graphic " + rect(g->rect) + "\n";
        } else if (const auto* c = it.get<placed::Clip>()) {
            out += "clip " + rect(c->rect) + "\n";
            items(d, c->items, lines, indent + "  ", out);
        } else if (const auto* c = it.get<placed::Cell>()) {
            out += "cell " + c->table.text() + " r" + std::to_string(c->row) + " c" + std::to_string(c->cell) + " " +
                   rect(c->rect) + (c->covered ? " covered" : "") + "\n";
        } else if (const auto* o = it.get<placed::Object>()) {
            out += "object " + rect(o->rect) + (o->text_box ? " box" + std::to_string(*o->text_box) : "") + "\n";
        }
    }
}

}  // namespace

std::string dump(const doc::Document& d, const DocLayout& laid, bool lines) {
    std::string out;
    for (std::size_t i = 0; i < laid.pages.size(); ++i) {
        const Page& p = laid.pages[i];
        // The index counts from 0 in layout order; the number is the one the page itself carries,
        // and the two may differ.
        out += "page " + std::to_string(i) + " number " + std::to_string(p.number) + " section " +
               std::to_string(p.section) + " size " + dump_num(p.w) + "x" + dump_num(p.h) + " body " + rect(p.body) +
               "\n";
        if (!p.header_items.empty()) {
            out += " header\n";
            items(d, p.header_items, lines, "  ", out);
        }
        if (!p.footer_items.empty()) {
            out += " footer\n";
            items(d, p.footer_items, lines, "  ", out);
        }
        items(d, p.items, lines, " ", out);
    }
    return out;
}

}  // namespace quirewell::layout
