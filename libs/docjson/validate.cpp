// Mends what a read document refers to without having it, so that no consumer indexes past a
// list: revision indices and part ids. A paragraph's objects stand as read: nothing matches object
// characters and objects up (a character beyond the last object has none; objects beyond the last
// character are reached through no character). Its runs stand as read in a native document, which
// opening rebuilds afterwards; a snapshot's are rebuilt where they do not cover the text.
#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/docjson_internal.hpp"
#include "docjson/limits.hpp"

namespace quirewell::docjson {

namespace {

struct Mender {
    const doc::Document* doc;  // none for a lone property set, which names no parts
    std::size_t revisions;
    bool rebuild_runs = false;  // a snapshot's paragraphs whose runs do not cover their text
    std::size_t mended = 0;

    bool has_part(std::uint32_t id) const { return doc && doc->parts.count(id) != 0; }

    template <class T>
    void rev(std::optional<T>& r) {
        if (r && *r >= revisions) {
            r.reset();
            ++mended;
        }
    }
    template <class P>
    void change(doc::Box<P>& c) {
        if (c && c->rev >= revisions) {
            c.reset();
            ++mended;
        }
    }

    void chars(doc::props::CharProps& p) {
        rev(p.ins);
        rev(p.del);
        change(p.fmt_change);
    }
    void paras(doc::props::ParaProps& p) {
        change(p.fmtChange);
        change(p.numChange);
    }
    void header_set(doc::section::HeaderSet& h) {
        for (auto* id : {&h.default_, &h.first, &h.even}) {
            if (*id && !has_part(**id)) {
                id->reset();
                ++mended;
            }
        }
    }
    void section(doc::section::SectionProps& s) {
        header_set(s.headers);
        header_set(s.footers);
        change(s.fmtChange);
    }
    void object(doc::para::InlineObject& o, int depth) {
        if (auto* s = o.as<doc::para::obj::Shape>()) {
            if (s->story && !has_part(*s->story)) {
                s->story.reset();
                ++mended;
            }
        } else if (auto* g = o.as<doc::para::obj::Group>()) {
            if (depth < limits::kMendGroupDepth)
                for (auto& child : g->children) object(child.obj, depth + 1);
        } else if (auto* r = o.as<doc::para::obj::Ruby>()) {
            if (r->props) chars(*r->props);
        }
    }

    // Runs that do not lie end to end over the whole text, each ending on a character boundary,
    // are rebuilt as opening a document rebuilds them: what no run covers would be neither shown
    // nor saved.
    void runs(doc::para::Paragraph& p) {
        const std::size_t n = p.text.size();
        std::size_t end = 0;
        for (const auto& r : p.runs) {
            if (r.len > n - end || !base::utf8::is_boundary(p.text, end + r.len)) {
                end = n + 1;  // past the text, or inside a character
                break;
            }
            end += r.len;
        }
        if (end == n) return;
        p.normalize();
        ++mended;
    }

    void paragraph(doc::para::Paragraph& p) {
        if (rebuild_runs) runs(p);
        for (auto& r : p.runs) chars(r.props.mut());
        chars(p.mark.mut());
        paras(p.props.mut());
        if (p.section) section(*p.section);
        for (auto& o : p.objects) object(o, 0);
    }

    void block(doc::Block& b, int depth) {
        if (auto* p = b.para()) {
            paragraph(*p);
        } else if (auto* t = b.table()) {
            if (t->props->fmtChange) change(t->props.mut().fmtChange);
            for (auto& row : t->rows) {
                if (row.props->fmtChange) change(row.props.mut().fmtChange);
                for (auto& cell : row.cells) {
                    if (cell.props->fmtChange) change(cell.props.mut().fmtChange);
                    if (depth < limits::kMendTableDepth) blocks(cell.blocks, depth + 1);
                }
            }
        }
    }

    // A block only this list holds is mended in place; one it shares with another document (a
    // copy read back against the document written) is mended in a copy, which takes its place
    // only when something was mended, so that blocks needing nothing stay shared.
    void blocks(doc::Blocks& list, int depth) {
        const doc::Blocks& seen = list;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].unique()) {
                block(doc::unshare(list[i]), depth);
                continue;
            }
            doc::Block copy = *seen[i];
            Mender probe{doc, revisions, rebuild_runs};
            probe.block(copy, depth);
            if (probe.mended == 0) continue;
            mended += probe.mended;
            list[i] = doc::SharedBlock(std::move(copy));
        }
    }
};

}  // namespace

namespace {

std::size_t mend(doc::Document& doc, bool rebuild_runs) {
    Mender m{&doc, doc.revisions.size(), rebuild_runs};
    m.blocks(doc.body, 0);
    for (auto& [id, part] : doc.parts) m.blocks(part.blocks, 0);
    for (auto* seps : {&doc.footnoteSeparators, &doc.endnoteSeparators})
        for (auto* story : {&seps->separator, &seps->continuationSeparator, &seps->continuationNotice})
            if (*story) m.blocks(**story, 0);
    m.section(doc.lastSection);
    // The style list is changed (copied first when shared) only for a style that needs mending.
    const doc::styles::StyleList& styles = doc.styles.styles;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        Mender probe{&doc, m.revisions, false};
        doc::props::CharProps chr = styles[i].chr;
        doc::props::ParaProps para = styles[i].para;
        probe.chars(chr);
        probe.paras(para);
        if (probe.mended == 0) continue;
        doc::styles::Style& style = doc.styles.styles.mut()[i];
        style.chr = std::move(chr);
        style.para = std::move(para);
        m.mended += probe.mended;
    }
    return m.mended;
}

}  // namespace

std::size_t drop_dangling(doc::Document& doc) { return mend(doc, false); }

std::size_t mend_snapshot(doc::Document& doc) { return mend(doc, true); }

std::size_t drop_dangling(doc::props::CharProps& props, std::size_t revisions) {
    Mender m{nullptr, revisions};
    m.chars(props);
    return m.mended;
}

std::size_t drop_dangling(doc::props::ParaProps& props, std::size_t revisions) {
    Mender m{nullptr, revisions};
    m.paras(props);
    return m.mended;
}

}  // namespace quirewell::docjson
