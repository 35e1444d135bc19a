#include "formats/hub/dispatch.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "formats/html/html.hpp"
#include "formats/html/reader.hpp"
#include "formats/hub/comments.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/model.hpp"
#include "formats/latex/latex.hpp"
#include "formats/markdown/markdown.hpp"
#include "formats/odt/odt.hpp"
#include "formats/rtf/common.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/text/txt.hpp"

namespace quirewell::formats {

namespace {

// The extension without leading full stops, ASCII letters lowered; empty when nothing is left.
std::string normalize_ext(std::string_view ext) {
    while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    return base::ascii_lower(ext);
}

// A document read whole that passes a limit of the reading budget is refused: laying it out
// would take more memory than a document may.
std::expected<doc::Document, std::string> within_budget(std::expected<doc::Document, std::string> r) {
    if (!r) return r;
    if (std::string over = doc::budget::over_budget(*r); !over.empty()) return std::unexpected(std::move(over));
    r->ensure_nonempty();
    return r;
}

}  // namespace

Imported import(std::string_view ext, std::string_view bytes, doc::Losses* losses) {
    const std::string e = normalize_ext(ext);
    std::expected<doc::Document, std::string> r;
    if (e == "txt" || e == "text") {
        std::string over;
        r = txt::import(bytes, &over);
        if (!over.empty()) r = std::unexpected(std::move(over));
    } else if (e == "rtf") {
        r = rtf::import(bytes, losses);
    } else if (e == "htm" || e == "html" || e == "xhtml") {
        r = html::read(html::decode(bytes), losses);
    } else if (e == "odt") {
        r = odt::import(bytes, losses);
    } else if (e == "md" || e == "markdown") {
        r = markdown::read_on(txt::decode(bytes), markdown::default_page(), losses);
    } else if (e == "tex" || e == "ltx" || e == "latex") {
        r = latex::import(bytes, losses);
    } else {
        return std::nullopt;
    }
    return within_budget(std::move(r));
}

Imported import_on(std::string_view ext, std::string_view bytes, const doc::section::SectionProps& page,
                   doc::Losses* losses) {
    const std::string e = normalize_ext(ext);
    if (e == "txt" || e == "text") {
        std::string over;
        doc::Document d = txt::import(bytes, &over);
        if (!over.empty()) return std::unexpected(std::move(over));
        d.lastSection = page;
        return within_budget(std::move(d));
    }
    if (e == "md" || e == "markdown") return within_budget(markdown::read_on(txt::decode(bytes), page, losses));
    if (e == "htm" || e == "html" || e == "xhtml")
        return within_budget(html::read_on(html::decode(bytes), nullptr, page, losses));
    return import(e, bytes, losses);
}

Exported export_(std::string_view ext, const doc::Document& d) {
    const std::string e = normalize_ext(ext);
    if (e == "txt" || e == "text") return txt::export_(d);
    if (e == "rtf") return rtf::export_(d);
    if (e == "md" || e == "markdown") return markdown::export_(d);
    if (e == "html" || e == "htm" || e == "xhtml") return html::export_(d);
    if (e == "tex" || e == "ltx" || e == "latex") return latex::export_(d);
    if (e == "odt") return odt::export_(d);
    return std::nullopt;
}

bool can_export(std::string_view ext) {
    const std::string e = normalize_ext(ext);
    static constexpr std::string_view kWritten[] = {"txt", "text",  "rtf", "md",  "markdown", "html",
                                                    "htm", "xhtml", "tex", "ltx", "latex",    "odt"};
    return std::find(std::begin(kWritten), std::end(kWritten), e) != std::end(kWritten);
}

Exported export_with(std::string_view ext, const doc::Document& d, bool with_comments) {
    Exported r = export_(ext, d);
    if (!r || !with_comments || !*r) return r;
    return comments::append(normalize_ext(ext), d, std::move(**r));
}

namespace {

// Each picture shown in a block list, tables and their cells included.
template <class F>
void each_picture(const doc::Blocks& blocks, unsigned depth, const F& f) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects)
                if (const auto* img = o.as<doc::para::obj::Image>(); img && !img->float_.hidden) f(*img);
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) each_picture(cell.blocks, depth + 1, f);
        }
    }
}

// The pictures shown in a block list.
std::size_t pictures(const doc::Blocks& blocks) {
    std::size_t n = 0;
    each_picture(blocks, 0, [&](const doc::para::obj::Image&) { ++n; });
    return n;
}

// The drawing graphics shown in a block list, tables and their cells included, counted by kind
// (chart, diagram, ink), the ink strokes drawn here (freeform shapes) among the ink, and the
// other shapes and the groups, a group once whatever it holds. No writer here keeps one: RTF and
// OpenDocument write nothing in its place, the others at most a graphic's alternative text (and
// none a shape's text box, which goes by its own kind as well).
struct Drawn {
    std::array<std::size_t, doc::keyword_count<doc::graphic::GraphicKind>()> graphics{};
    std::size_t shapes = 0;
};
void drawn(const doc::Blocks& blocks, Drawn& n, unsigned depth) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects) {
                if (const auto* g = o.as<doc::para::obj::Graphic>(); g && !g->float_.hidden) {
                    if (const auto k = static_cast<std::size_t>(g->graphic->kind); k < n.graphics.size())
                        ++n.graphics[k];
                } else if (const auto* sh = o.as<doc::para::obj::Shape>(); sh && !sh->float_.hidden) {
                    if (sh->freeform && (*sh->freeform)->ink.has_value())
                        ++n.graphics[static_cast<std::size_t>(doc::graphic::GraphicKind::ink)];
                    else
                        ++n.shapes;
                } else if (const auto* gr = o.as<doc::para::obj::Group>(); gr && !gr->float_.hidden) {
                    ++n.shapes;
                }
            }
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) drawn(cell.blocks, n, depth + 1);
        }
    }
}

// Whether the RTF writer keeps the pictures' bytes, by media name, each tried once; a picture
// whose bytes the document lacks is written by no writer (they give its alternative text).
struct RtfKept {
    const doc::Document& d;
    std::map<std::string, bool, std::less<>> known;
    bool operator()(const doc::para::obj::Image& img) {
        if (auto k = known.find(img.media); k != known.end()) return k->second;
        const auto m = d.media.find(img.media);
        return known[img.media] = m == d.media.end() || rtf::keeps_picture(*m->second);
    }
};

// The citation and bibliography fields of a block list, tables and their cells included, by the
// instruction's leading word (any case); none of these writers keeps a field of either.
// So are the fields that number captions and equations (SEQ) and the cross-references to
// bookmarks, captions, headings and notes (REF, PAGEREF, NOTEREF): their text stays, the fields
// that would update it do not.
struct CitingFields {
    std::size_t citations = 0;
    std::size_t bibliographies = 0;
    std::size_t sequences = 0;
    std::size_t cross_references = 0;
    std::size_t merge_fields = 0;
};
void citing_fields(const doc::Blocks& blocks, CitingFields& n, unsigned depth) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects) {
                std::string_view instr;
                if (const auto* f = o.as<doc::para::obj::Field>())
                    instr = f->instr;
                else if (const auto* s = o.as<doc::para::obj::FieldStart>())
                    instr = s->instr;
                else
                    continue;
                instr = base::trim_white_space(instr);
                const auto end = std::find_if_not(instr.begin(), instr.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                });
                const std::string word = base::ascii_lower(std::string_view(instr.begin(), end));
                n.citations += word == "citation";
                n.bibliographies += word == "bibliography";
                n.sequences += word == "seq";
                n.cross_references += word == "ref" || word == "pageref" || word == "noteref";
                // A form letter's fields: what a merge fills in and the rules that pick the records.
                n.merge_fields += word == "mergefield" || word == "addressblock" || word == "greetingline" ||
                                  word == "next" || word == "nextif" || word == "skipif" || word == "mergerec" ||
                                  word == "mergeseq";
            }
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) citing_fields(cell.blocks, n, depth + 1);
        }
    }
}

// The tracked changes of a block list as the change list names them one by one: each inserted or
// deleted run and paragraph mark, each formatting change of a paragraph, its mark or its section
// (neighbouring runs formatted under one revision counting once), and a table's, row's and
// cell's formatting changes and inserted or deleted rows. With `unmarked`, only those that RTF
// and OpenDocument do not mark: all but the inserted and deleted text and paragraph marks.
std::size_t tracked_changes(const doc::Blocks& blocks, unsigned depth, bool unmarked = false) {
    std::size_t n = 0;
    if (depth > 64) return n;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            n += p->props->fmtChange.has_value();
            std::optional<std::uint32_t> formatted;  // the revision of the run format change counted last
            for (const auto& run : p->runs) {
                const auto& r = run.props.get();
                n += (r.ins || r.del) && !unmarked;
                if (r.ins || r.del) formatted.reset();
                if (r.fmt_change && formatted != r.fmt_change->rev) {
                    ++n;
                    formatted = r.fmt_change->rev;
                } else if (!r.fmt_change) {
                    formatted.reset();
                }
            }
            n += p->mark->fmt_change.has_value();
            n += (p->mark->ins || p->mark->del) && !unmarked;
            n += p->section && p->section->fmtChange;
        } else if (const auto* t = b->table()) {
            n += t->props->fmtChange.has_value();
            for (const auto& row : t->rows) {
                n += (row.props->ins || row.props->del) && !row.cells.empty();
                n += row.props->fmtChange.has_value();
                for (const auto& cell : row.cells) {
                    n += cell.props->fmtChange.has_value();
                    n += tracked_changes(cell.blocks, depth + 1, unmarked);
                }
            }
        }
    }
    return n;
}

// The notes whose references stand in the blocks, tables and all.
void notes_referred(const doc::Blocks& blocks, std::set<std::uint32_t>& out, unsigned depth) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects)
                if (const auto* n = o.as<doc::para::obj::NoteRef>()) out.insert(n->id);
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) notes_referred(cell.blocks, out, depth + 1);
        }
    }
}

// What a block list holds, tables and all, that only some of the writers keep: its equations,
// the stretches of text shown in small capitals and those shown in capitals (neighbouring runs
// counting once), the tables
// drawn in a style of their own beyond the plain grid, and the tables of contents, by the fields
// that build them.
struct Looks {
    std::size_t equations = 0;
    std::size_t small_caps = 0;
    std::size_t all_caps = 0;
    std::size_t table_styles = 0;
    std::size_t contents = 0;
};

// Each paragraph and each table of a block list, those in the tables' cells included, with the
// number of tables they stand in; nothing below 64 of them.
template <class Para, class Table>
void each_block(const doc::Blocks& blocks, unsigned depth, const Para& on_para, const Table& on_table) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            on_para(*p);
        } else if (const auto* t = b->table()) {
            on_table(*t, depth);
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) each_block(cell.blocks, depth + 1, on_para, on_table);
        }
    }
}

void looks_in(const doc::Document& d, const doc::Blocks& blocks, Looks& n) {
    const auto para = [&](const doc::para::Paragraph& p) {
        for (const auto& o : p.objects) {
            if (o.as<doc::para::obj::Equation>()) {
                ++n.equations;
            } else if (const auto* f = o.as<doc::para::obj::Field>()) {
                n.contents += model::is_contents_instr(f->instr);
            } else if (const auto* s = o.as<doc::para::obj::FieldStart>()) {
                n.contents += model::is_contents_instr(s->instr);
            }
        }
        bool in_small = false, in_all = false;
        for (const auto& run : p.runs) {
            const auto& own = run.props.get();
            if (run.len == 0 || own.hidden.value_or(false)) continue;
            const auto look = d.styles.resolve_char_in(p.props->style, nullptr, own);
            const bool small = look.smallCaps && !look.caps;
            n.small_caps += small && !in_small;
            in_small = small;
            n.all_caps += look.caps && !in_all;
            in_all = look.caps;
        }
    };
    each_block(blocks, 0, para, [&](const doc::table::Table& t, unsigned) {
        const std::string style = t.props->style.value_or("");
        n.table_styles +=
            !style.empty() && style != "TableNormal" && style != "TableGrid" && d.styles.table_style(style).has_value();
    });
}

// The paragraph looks some writers do not keep, in a block list, tables and all: the paragraphs
// shaded in another colour than the page's, those with lines around them that are not drawn as a
// horizontal rule (of those, the ones whose lines are their style's, which the flow does not
// carry) and the tables that stand in a table's cell, with the deepest of them (nested eight
// tables deep or more), whose cells the flow gives as plain paragraphs.
struct ParaLooks {
    std::size_t shaded = 0;
    std::size_t bordered = 0;
    std::size_t styled_borders = 0;
    std::size_t nested_tables = 0;
    std::size_t deepest_tables = 0;
};

void para_looks(const doc::Document& d, const doc::Blocks& blocks, ParaLooks& n) {
    const doc::props::Rgb page = d.settings.pageColor.value_or(doc::props::Rgb{0xFF, 0xFF, 0xFF});
    each_block(
        blocks, 0,
        [&](const doc::para::Paragraph& p) {
            const auto look = d.styles.resolve_para_in(*p.props);
            // A shading of the page's own colour shows nothing.
            n.shaded += look.shading && *look.shading != page;
            if (look.borders && look.borders->any_visible() && model::para_kind(d, p).kind != model::ParaKind::Rule) {
                ++n.bordered;
                n.styled_borders += !(p.props->borders && p.props->borders->any_visible());
            }
        },
        [&](const doc::table::Table&, unsigned depth) {
            n.nested_tables += depth > 0;
            n.deepest_tables += depth >= 8;
        });
}

// The comments whose ranges start in the blocks, tables and all (not in notes).
void comments_started(const doc::Blocks& blocks, std::set<std::uint32_t>& out, unsigned depth) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            for (const auto& o : p->objects)
                if (const auto* s = o.as<doc::para::obj::CommentStart>()) out.insert(s->id);
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) comments_started(cell.blocks, out, depth + 1);
        }
    }
}

}  // namespace

std::vector<NotKept> not_kept(std::string_view ext, const doc::Document& d, bool with_comments) {
    const std::string e = normalize_ext(ext);
    const bool text = e == "txt" || e == "text";
    const bool md = e == "md" || e == "markdown";
    const bool html = e == "html" || e == "htm" || e == "xhtml";
    const bool known = text || md || html || e == "rtf" || e == "tex" || e == "ltx" || e == "latex" || e == "odt";
    if (!known) return {};
    // Every writer here takes the main story: all but plain text and Markdown carry its notes, RTF and
    // OpenDocument the headers and footers its sections show, OpenDocument the comments whose
    // ranges start in it, and plain text, Markdown and HTML append the comments when asked to.
    const bool comments = with_comments && (text || md || html);
    std::set<std::uint32_t> written;
    if (e == "odt") comments_started(d.body, written, 0);
    std::set<std::uint32_t> shown;
    if (e == "rtf" || e == "odt")
        for (const auto& [at, s] : d.sections())
            for (const auto* set : {&s->headers, &s->footers})
                for (const auto& id : {set->default_, set->first, set->even})
                    if (id) shown.insert(*id);
    std::array<std::size_t, doc::keyword_count<doc::LeftOut>()> counts{};
    auto count = [&](doc::LeftOut kind) { ++counts[static_cast<std::size_t>(kind)]; };
    for (const auto& [id, part] : d.parts) {
        std::string words;
        doc::text_of(part.blocks, words, 0, true);
        if (base::is_blank(words) || shown.contains(id)) continue;
        switch (part.kind) {
        case doc::PartKind::header:
            count(doc::LeftOut::header);
            break;
        case doc::PartKind::footer:
            count(doc::LeftOut::footer);
            break;
        case doc::PartKind::footnote:
            if (text || md) count(doc::LeftOut::footnote);
            break;
        case doc::PartKind::endnote:
            if (text || md) count(doc::LeftOut::endnote);
            break;
        case doc::PartKind::comment:
            break;
        case doc::PartKind::textBox:
            count(doc::LeftOut::textBox);
            break;
        }
    }
    // The comments with words in them, replies included, as the appendix lists them.
    if (!comments)
        for (const auto& [id, c] : d.comments)
            if (auto part = d.parts.find(c.part); part != d.parts.end() && !written.contains(id)) {
                std::string words;
                doc::text_of(part->second.blocks, words, 0, true);
                if (!base::is_blank(words)) count(doc::LeftOut::comment);
            }
    // Plain text, Markdown and LaTeX keep no picture data (Markdown names a file it does not
    // write, LaTeX writes the picture's name): the pictures themselves are left out.
    // RTF has a place only for the pictures its writer can give in a form it carries (a picture
    // of no such form is left out, in the body and in the notes, headers and footers it writes
    // too); the other writers keep the bytes as they are. The writers put every picture they
    // keep in line with the text.
    const bool tex = e == "tex" || e == "ltx" || e == "latex";
    auto& dropped = counts[static_cast<std::size_t>(doc::LeftOut::picture)];
    auto& floating = counts[static_cast<std::size_t>(doc::LeftOut::floatingPicture)];
    if (text || md || tex) {
        dropped = pictures(d.body);
    } else {
        const bool rtf = e == "rtf";
        RtfKept rtf_keeps{d, {}};
        each_picture(d.body, 0, [&](const doc::para::obj::Image& img) {
            if (rtf && !rtf_keeps(img))
                ++dropped;
            else
                floating += img.float_.wrap != doc::para::Wrap::inline_;
        });
        if (rtf) {
            std::set<std::uint32_t> stories = shown;
            notes_referred(d.body, stories, 0);
            for (const std::uint32_t id : stories)
                if (auto part = d.parts.find(id); part != d.parts.end())
                    each_picture(part->second.blocks, 0,
                                 [&](const doc::para::obj::Image& img) { dropped += !rtf_keeps(img); });
        }
    }
    // The stories written with the main text: its notes (but in plain text and Markdown), the headers and
    // footers RTF and OpenDocument write and the comments written out.
    std::set<std::uint32_t> carried = shown;
    if (!text && !md) notes_referred(d.body, carried, 0);
    for (const auto& [id, c] : d.comments)
        if (comments || written.contains(id)) carried.insert(c.part);
    // Each story written with the main text, by its blocks.
    const auto each_carried = [&](const auto& f) {
        for (const std::uint32_t id : carried)
            if (auto part = d.parts.find(id); part != d.parts.end()) f(part->second.blocks);
    };
    std::vector<NotKept> out;
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k]) out.push_back({std::string(doc::keyword(static_cast<doc::LeftOut>(k))), counts[k]});
    // The charts, diagrams and ink drawings of the main text and of the stories written with it,
    // by the keyword of their kind, and then their other shapes and groups.
    Drawn lost;
    drawn(d.body, lost, 0);
    each_carried([&](const doc::Blocks& blocks) { drawn(blocks, lost, 0); });
    for (std::size_t k = 0; k < lost.graphics.size(); ++k)
        if (lost.graphics[k])
            out.push_back({std::string(doc::keyword(static_cast<doc::graphic::GraphicKind>(k))), lost.graphics[k]});
    if (lost.shapes) out.push_back({"shape", lost.shapes});
    // Plain text, Markdown, HTML and LaTeX write the main text as accepting every change would
    // leave it; RTF and OpenDocument mark its insertions and deletions.
    if (text || md || html || tex)
        if (std::size_t changes = tracked_changes(d.body, 0) + d.lastSection.fmtChange.has_value())
            out.push_back({"trackedChange", changes});
    // RTF and OpenDocument mark no formatting changes and no inserted or deleted table rows:
    // those are written as the document shows them, as if accepted, in the headers and footers
    // they write too.
    if (e == "rtf" || e == "odt") {
        std::size_t changes = tracked_changes(d.body, 0, true) + d.lastSection.fmtChange.has_value();
        for (const auto& id : shown)
            if (auto part = d.parts.find(id); part != d.parts.end())
                changes += tracked_changes(part->second.blocks, 0, true);
        if (changes) out.push_back({"unmarkedChange", changes});
    }
    // The writers here keep the title, author, subject, keywords, description and creation date
    // where their format has a place for them; RTF alone has one for the category, RTF and
    // OpenDocument for the custom properties (but for a value only the full format holds).
    if (e != "rtf" && !base::is_blank(d.core.category)) out.push_back({"category", 1});
    const std::size_t custom =
        e == "odt" || e == "rtf"
            ? static_cast<std::size_t>(std::count_if(d.customProps.begin(), d.customProps.end(),
                                                     [](const doc::CustomProp& p) { return p.kind == "raw"; }))
            : d.customProps.size();
    if (custom) out.push_back({"customProperty", custom});
    // Nor do they keep the bibliography's sources or the fields that cite them and list them: the
    // shown text stays, but Update Field has nothing left to work on.
    // The same goes for the stories written with the main text.
    CitingFields citing;
    citing_fields(d.body, citing, 0);
    each_carried([&](const doc::Blocks& blocks) { citing_fields(blocks, citing, 0); });
    if (citing.citations) out.push_back({"citation", citing.citations});
    if (citing.bibliographies) out.push_back({"bibliography", citing.bibliographies});
    if (!d.sources.empty()) out.push_back({"source", d.sources.size()});
    if (citing.sequences) out.push_back({"sequence", citing.sequences});
    if (citing.cross_references) out.push_back({"crossReference", citing.cross_references});
    // A form letter saved so shows its field names, or the record previewed, as plain text: it
    // merges no more.
    if (citing.merge_fields) out.push_back({"mergeField", citing.merge_fields});
    // What the writers draw differently or write as text: RTF, Markdown and plain text write an
    // equation as its linear text; the OpenDocument and RTF writers keep a table of contents as
    // one (its index, or its field over the entries in the contents styles), the others write its
    // entries as paragraphs, without the field that updates them and the contents styles; small capitals and capitals are kept by OpenDocument and RTF (the
    // others write the text in the case it was typed in); OpenDocument and RTF write each
    // cell of a styled table with the lines, fill and text formatting its style gives it, while
    // HTML keeps its fills and text formatting and LaTeX only the fills.
    Looks looks;
    looks_in(d, d.body, looks);
    if ((e == "rtf" || md || text) && looks.equations) out.push_back({"equation", looks.equations});
    if (e != "odt" && e != "rtf" && looks.contents) out.push_back({"tableOfContents", looks.contents});
    if ((md || tex || html) && looks.small_caps) out.push_back({"smallCaps", looks.small_caps});
    if ((md || tex || text || html) && looks.all_caps) out.push_back({"allCaps", looks.all_caps});
    if ((tex || html) && looks.table_styles) out.push_back({"tableStyle", looks.table_styles});
    // RTF and HTML write no paragraph's lines but a horizontal rule's, OpenDocument those the
    // paragraph has itself; none of them writes a paragraph's shading. RTF writes a table inside a
    // table's cell as its cells' paragraphs, and every writer a table nested eight tables deep.
    // The same goes for the stories written with the main text.
    if (e == "rtf" || e == "odt" || html) {
        ParaLooks para;
        para_looks(d, d.body, para);
        each_carried([&](const doc::Blocks& blocks) { para_looks(d, blocks, para); });
        if (const std::size_t lines = e == "odt" ? para.styled_borders : para.bordered)
            out.push_back({"paragraphBorder", lines});
        if (para.shaded) out.push_back({"paragraphShading", para.shaded});
        if (const std::size_t nested = e == "rtf" ? para.nested_tables : para.deepest_tables)
            out.push_back({"nestedTable", nested});
    }
    // None of these formats keeps an editing restriction: the file they write can be changed by
    // anyone, whatever the document allows.
    if (editing_restricted(d)) out.push_back({"protection", 1});
    return out;
}

bool editing_restricted(const doc::Document& d) {
    const auto& mode = d.settings.protection;
    return mode && (*mode == "readOnly" || *mode == "comments" || *mode == "trackedChanges" || *mode == "forms" ||
                    d.settings.protectFormatting);
}

}  // namespace quirewell::formats
