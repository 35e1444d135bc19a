/*
 * Turns a flow (paragraphs, tables, styles, lists and metadata) into a doc::Document, or into
 * blocks for a part of an existing one. build() prepares the page, numbering and styles, then a
 * FlowBuilder walks the blocks: blocks() calls para() and table(), table() calls blocks() again
 * for its cells, and para() calls note() and comment(), which call para() for their own text.
 * Revisions, list definitions, notes, comments and media go straight into the document on the way,
 * while the finished blocks are returned to the caller. Page and styles must be in place before
 * blocks are built, because column widths and style lookups read them from the document.
 * char_props() and clean_text() narrow run formatting and run text to what the document takes.
 */
#include "formats/hub/to_doc.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/cow_pool.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/styles/numbering.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"

namespace quirewell::formats::model {

namespace props = doc::props;

namespace {

// Tables at depths 0 to 7 are built as tables. One met at depth 8 is dissolved into the blocks of
// its cells.
constexpr unsigned kMaxDepth = 8;

// Holds the state of one conversion: ids already handed out, copied lists, shared property
// records. It keeps a reference to the document, which must outlive it, and its setters and
// add_styles() have to run before blocks(). Nothing else should add numbering to the document
// meanwhile, since the next free ids are looked up once and then counted on.
class FlowBuilder {
public:
    // Seeds the revision index from the document, so that marks by an author and date it already
    // has join the existing entry. For two equal entries try_emplace keeps the first index.
    explicit FlowBuilder(doc::Document& d) : d_(d) {
        for (std::uint32_t i = 0; i < d.revisions.size(); ++i) {
            const auto& r = d.revisions[i];
            // Halves of a move are left out, so a plain insertion or deletion with the same author
            // and date does not become part of that move.
            if (r.move_name) continue;
            revisions_.try_emplace({static_cast<std::uint8_t>(r.kind), RevMark{r.author, r.date, std::nullopt}}, i);
        }
    }

    // The flow's blocks are the builder's to empty once each is built: what they hold is freed
    // as the document grows, so a long flow and its document are not held whole side by side.
    void release_built(std::vector<FBlock>* owned) { owned_ = owned; }
    // The flow's own list definitions, which the items that name them join.
    void keep_lists(const doc::numbering::Numbering* lists) { lists_ = lists; }
    // Tables cut to the column limit go to `losses`; those of the body's top level are
    // numbered when `body` is set.
    void report_to(doc::Losses* losses, bool body) {
        losses_ = losses;
        body_ = body;
    }

    // Builds a run of sibling blocks in order. The result may be shorter than the input (a table
    // without cells gives nothing) or longer (a table past the depth limit gives the blocks of its
    // cells).
    std::vector<doc::SharedBlock> blocks(const std::vector<FBlock>& in, unsigned depth) {
        std::vector<doc::SharedBlock> out;
        // Empties a source block once its result is in `out`. The test is on the identity of the
        // vector, so it holds for the flow's top level and not for the blocks of a cell, which go
        // with their table. References into block k dangle afterwards, so this has to be the last
        // step for that block.
        auto built = [&](std::size_t k) {
            if (&in == owned_) (*owned_)[k].v = Para{};
        };
        for (std::size_t i = 0; i < in.size();) {
            const FBlock& b = in[i];
            if (const FTable* t = b.table()) {
                // Counts from 1 over the top-level tables of the body, in flow order. The count
                // goes up before the table is built, so a table that comes out empty still uses a
                // number. Nested tables get 0.
                const std::size_t ordinal = body_ && depth == 0 ? ++body_tables_ : 0;
                if (depth < kMaxDepth) {
                    if (auto table = this->table(*t, depth, ordinal))
                        out.push_back(doc::SharedBlock::make(std::move(*table)));
                } else {
                    // The depth passed on stays at the limit, so tables nested still deeper are
                    // dissolved the same way and their text is kept in reading order.
                    for (const auto& row : t->rows)
                        for (const Cell& c : row)
                            for (auto& sb : blocks(c.blocks, kMaxDepth)) out.push_back(std::move(sb));
                }
                built(i++);
                continue;
            }
            const Para& p = *b.para();
            if (!p.list) {
                out.push_back(doc::para_block(para(p, false, 0)));
                built(i++);
                continue;
            }
            // An item that names one of the flow's own list instances joins the copy of that
            // instance, so items far apart, with other text between them, still count as one list.
            if (const auto kept = kept_list(p.list->num)) {
                out.push_back(doc::para_block(para(p, true, *kept)));
                built(i++);
                continue;
            }
            // Other list items are gathered into runs, and each run gets a list of its own. A run
            // ends at a table, at a paragraph outside a list, at an item of a kept list, or where
            // level 0 changes between numbers and bullets. Numbered level 0, bulleted level 1,
            // numbered level 0 is one run; a bulleted level 0 item after them starts a second. The
            // item at i passes these tests, so a run holds at least one item and the loop moves
            // on.
            std::size_t end = i;
            std::optional<bool> top;
            while (end < in.size()) {
                const Para* q = in[end].para();
                if (!q || !q->list || kept_list(q->list->num)) break;
                if (q->list->level == 0) {
                    if (top && *top != q->list->ordered) break;
                    top = q->list->ordered;
                }
                ++end;
            }
            const std::uint32_t num = new_list(in, i, end);
            // The list was made from the whole run above, so its items can now be emptied one by
            // one.
            for (; i < end; ++i) {
                out.push_back(doc::para_block(para(*in[i].para(), true, num)));
                built(i);
            }
        }
        return out;
    }

    // Builds one paragraph: first its properties, then its inlines in order, then its revision
    // marks. `num` is read when `in_list` is set and the paragraph has a list. Building it may
    // also add media, revisions, notes and comments to the document.
    doc::para::Paragraph para(const Para& p, bool in_list, std::uint32_t num) {
        doc::para::Paragraph out;
        props::ParaProps pp;
        switch (p.kind) {
        case ParaKind::Heading:
            // Levels are held to 1 to 6, so 0 gives Heading1 and 9 gives Heading6.
            pp.style = "Heading" + std::to_string(std::clamp<int>(p.level, 1, 6));
            break;
        case ParaKind::Title:
            pp.style = "Title";
            break;
        case ParaKind::Quote:
            pp.style = "Quote";
            break;
        case ParaKind::Code:
            pp.style = "Code";
            break;
        case ParaKind::Normal:
        case ParaKind::Rule:
            break;
        }
        // A table of contents keeps its title and entry styles.
        if (p.toc_level >= 1 && p.toc_level <= 9)
            pp.style = "TOC" + std::to_string(p.toc_level);
        else if (p.toc)
            pp.style = "TOCHeading";
        // A rule is drawn as the bottom border of its paragraph, and this takes precedence over
        // borders the paragraph brings.
        if (p.kind == ParaKind::Rule) {
            props::Borders b;
            props::Border line;
            line.style = props::BorderStyle::single;
            line.width = 0.75f;
            line.space = 1;
            line.color = Rgb{160, 160, 160};
            b.bottom = line;
            pp.borders = std::move(b);
        } else if (p.borders) {
            pp.borders = *p.borders;
        }
        // A style of the user's gives what it sets; the paragraph keeps only what differs.
        const doc::styles::Style* own_style = nullptr;
        // A heading, title, quote, code or contents paragraph has its style by now, and the user's
        // style does not replace it. A name the document does not know leaves the paragraph
        // without a style.
        if (!p.style.empty() && (p.kind == ParaKind::Normal || p.kind == ParaKind::Rule) && !pp.style)
            if ((own_style = user_style(p.style, false))) pp.style = own_style->id;
        // This comes after the user's style, so a styled item keeps that style and gains the
        // numbering alone. Levels run from 0 to 8, and deeper items are put at 8.
        if (in_list && p.list) {
            if (!pp.style) pp.style = "ListParagraph";
            pp.numbering = props::NumRef{num, static_cast<std::uint8_t>(std::min<int>(p.list->level, 8))};
        }
        pp.align = p.align;
        pp.spaceBefore = p.space_before;
        pp.spaceAfter = p.space_after;
        pp.indentLeft = p.indent_left;
        pp.indentRight = p.indent_right;
        pp.indentFirst = p.indent_first;
        pp.lineSpacing = p.line_spacing;
        if (p.tabs) pp.tabs = p.tabs;
        if (p.page_break_before) pp.pageBreakBefore = true;
        // Whether the space to a neighbour of its style is left out, where its style (a list
        // item's, say) says otherwise.
        if (p.contextual && *p.contextual != d_.styles.resolve_para_in(pp).contextualSpacing)
            pp.contextualSpacing = *p.contextual;
        if (p.keep_next) pp.keepNext = p.keep_next;
        if (p.keep_lines) pp.keepLines = p.keep_lines;
        props::CharProps para_style_chr;
        // Direct values equal to those of the style are dropped, so a later change of the style
        // reaches the paragraph. With a style that sets 6 before, a paragraph with 6 keeps nothing
        // of its own and one with 12 keeps 12.
        if (own_style) {
            const auto [styled, chr] = style_layers(*own_style);
            para_style_chr = chr;
            auto same = [](auto& own, const auto& style) {
                if (own == style) own.reset();
            };
            same(pp.align, styled.align);
            same(pp.spaceBefore, styled.spaceBefore);
            same(pp.spaceAfter, styled.spaceAfter);
            same(pp.indentLeft, styled.indentLeft);
            same(pp.indentRight, styled.indentRight);
            same(pp.indentFirst, styled.indentFirst);
            same(pp.lineSpacing, styled.lineSpacing);
        }
        out.props = shared(para_pool_, std::move(pp));
        if (p.section) out.section = *p.section;
        for (const Inline& in : p.inlines) {
            if (const auto* t = std::get_if<Text>(&in)) {
                props::CharProps c = char_props(t->fmt);
                const doc::styles::Style* char_style = t->fmt.style.empty() ? nullptr : user_style(t->fmt.style, true);
                // The text is compared with the paragraph style's character settings, overlaid by
                // those of its character style if it has one. Without either style the formatting
                // stays on the run in full.
                if (own_style || char_style) {
                    props::CharProps styled = para_style_chr;
                    if (char_style) {
                        styled.overlay(style_layers(*char_style).second);
                        c.style = char_style->id;
                    }
                    leave_to_style(c, styled);
                }
                if (t->fmt.ins) c.ins = revision(0, *t->fmt.ins);
                if (t->fmt.del) c.del = revision(1, *t->fmt.del);
                // The Code style sets this font itself, so a run that repeats it would only add a
                // separate format. The name must match the one in code_style() and char_props().
                if (p.kind == ParaKind::Code && c.font == "Courier New") c.font.reset();
                if (t->fmt.field == FieldKind::check_box) {
                    // A form's check box: the field the box is, its data kept; without any, a
                    // box of its text's size, ticked as it shows.
                    doc::para::obj::Field f;
                    f.instr = "FORMCHECKBOX";
                    f.form = t->fmt.form ? *t->fmt.form : doc::form::check_box_markup("", t->text == "\u2612");
                    append(out, {}, shared(char_pool_, std::move(c)), doc::para::InlineObject(std::move(f)));
                    continue;
                }
                if (t->fmt.field != FieldKind::none) {
                    doc::para::obj::Field f;
                    // The field code as read takes precedence; without one the instruction is made
                    // from the kind of field and its number.
                    f.instr = t->fmt.field_code ? *t->fmt.field_code : field_instr(t->fmt.field, t->fmt.field_num);
                    f.locked = t->fmt.field_locked;
                    f.result = clean_text(t->text);
                    append(out, {}, shared(char_pool_, std::move(c)), doc::para::InlineObject(std::move(f)));
                    continue;
                }
                append(out, clean_text(t->text), shared(char_pool_, std::move(c)));
            } else if (const auto* im = std::get_if<Img>(&in)) {
                doc::para::obj::Image image;
                image.media = d_.add_media(*im->data, im->format);
                image.alt = im->alt;
                // Image sides that are not finite become 72, and the rest are held to 1 to 1584.
                // So NaN gives 72, 0 gives 1 and 5000 gives 1584.
                auto held = [](float v) { return std::clamp(std::isfinite(v) ? v : 72.0f, 1.0f, 1584.0f); };
                image.w = held(im->width);
                image.h = held(im->height);
                image.crop = kept_crop(im->crop);
                append(out, {}, {}, doc::para::InlineObject(std::move(image)));
            } else if (const auto* bm = std::get_if<Bookmark>(&in)) {
                // An edge that is neither start nor end passes both tests and gives a start
                // directly followed by its end, a bookmark around no text.
                if (bm->edge != Bookmark::Edge::end)
                    append(out, {}, {}, doc::para::InlineObject(doc::para::obj::BookmarkStart{bm->name}));
                if (bm->edge != Bookmark::Edge::start)
                    append(out, {}, {}, doc::para::InlineObject(doc::para::obj::BookmarkEnd{bm->name}));
            } else if (const auto* eq = std::get_if<Equation>(&in)) {
                std::string linear = clean_text(eq->linear);
                // Tested after cleaning, so an equation made up of dropped characters alone leaves
                // no empty object behind.
                if (linear.empty()) continue;
                doc::para::obj::Equation e;
                e.linear = std::move(linear);
                e.display = eq->display;
                append(out, {}, {}, doc::para::InlineObject(std::move(e)));
            } else if (const auto* n = std::get_if<Note>(&in)) {
                // A note that cannot be made leaves nothing in the text, not even its mark. The
                // revision marks of the reference are registered here, after that is known.
                if (auto ref = note(*n)) {
                    props::CharProps c;
                    c.style = n->endnote ? "EndnoteReference" : "FootnoteReference";
                    if (n->ins) c.ins = revision(0, *n->ins);
                    if (n->del) c.del = revision(1, *n->del);
                    append(out, {}, shared(char_pool_, std::move(c)), doc::para::InlineObject(std::move(*ref)));
                }
            } else if (const auto* cm = std::get_if<CommentMark>(&in)) {
                if (auto mark = comment(*cm)) append(out, {}, {}, std::move(*mark));
            } else if (const auto* r = std::get_if<Ruby>(&in)) {
                if (r->guide.base.empty()) continue;
                append(out, {}, shared(char_pool_, char_props(r->fmt)), doc::para::InlineObject(r->guide));
            }
        }
        // The title paragraph holds the table's field, after its text.
        if (p.toc) {
            doc::para::obj::Field f;
            f.instr = clean_text(*p.toc);
            append(out, {}, {}, doc::para::InlineObject(std::move(f)));
        }
        // These mark the paragraph's end as inserted or deleted, apart from the marks its runs
        // carry.
        if (p.ins) out.mark.mut().ins = revision(0, *p.ins);
        if (p.del) out.mark.mut().del = revision(1, *p.del);
        out.normalize();
        out.touch();
        return out;
    }

    // Builds a table in three steps: count the columns, settle the grid, then fill the rows. Gives
    // none when no row has a cell. Rows without cells are skipped and at most 32767 rows are kept.
    std::optional<doc::table::Table> table(const FTable& t, unsigned depth, std::size_t ordinal) {
        constexpr std::uint32_t kMaxCols = doc::kMaxTableColumns;
        std::vector<const std::vector<Cell>*> rows;
        for (const auto& r : t.rows)
            if (!r.empty() && rows.size() < 32767) rows.push_back(&r);
        if (rows.empty()) return std::nullopt;
        // `cols` is the largest sum of spans in a row, up to the limit, while `widest` counts
        // cells and is not capped. A row of two cells spanning 3 and 2 makes `cols` 5 and `widest`
        // at least 2.
        std::uint32_t cols = 1;
        std::uint32_t widest = t.columns_read;  // the cells of the widest row, the reader's count included
        for (const auto& r : t.rows) {
            std::uint32_t sum = 0;
            for (const Cell& c : r) sum += clamped_span(c.col_span);
            cols = std::max(cols, std::min<std::uint32_t>(sum, kMaxCols));
            widest = std::max<std::uint32_t>(widest,
                                             static_cast<std::uint32_t>(std::min<std::size_t>(r.size(), UINT32_MAX)));
        }
        const auto& s = d_.lastSection;
        // The text width of the page, and at least 72 even where the margins leave less.
        const float width = std::max(72.0f, s.pageW - s.marginLeft - s.marginRight - s.gutter);
        doc::table::Table out(1, cols, width);
        props::TableProps tp = *out.props;
        if (t.borderless || t.cell_lines) tp.style.reset();
        tp.align = t.align;
        if (t.indent && std::isfinite(*t.indent)) tp.indent = std::clamp(*t.indent, -1584.0f, 1584.0f);
        out.props = shared(table_pool_, std::move(tp));
        // The flow's widths are taken all together or not at all: one missing, one that is not
        // finite or one of 1 or less leaves the grid as the constructor made it. Widths taken are
        // held to 6 to 1584.
        if (t.widths.size() == cols &&
            std::all_of(t.widths.begin(), t.widths.end(), [](float w) { return std::isfinite(w) && w > 1; })) {
            for (std::size_t i = 0; i < cols; ++i) out.grid[i] = std::clamp(t.widths[i], 6.0f, 1584.0f);
        }
        out.rows.clear();
        for (const auto* fr : rows) {
            doc::table::Row row;
            props::RowProps rp;
            // A header row needs each of its cells to be a header. Empty rows were dropped above,
            // so the test cannot pass for want of cells.
            rp.header = std::all_of(fr->begin(), fr->end(), [](const Cell& c) { return c.header; });
            // Heights are stored by the row's place in the flow, which `rows` no longer shows once
            // empty rows are skipped. The pointer's distance from the first row gives it back: if
            // row 0 is empty, the first row built is row 1 and reads heights[1].
            if (const std::size_t r = static_cast<std::size_t>(fr - t.rows.data()); r < t.heights.size())
                if (const auto& h = t.heights[r]; h && std::isfinite(h->value) && h->value > 0) {
                    rp.height = std::min(h->value, 1584.0f);
                    rp.heightRule = h->exact ? props::HeightRule::exact : props::HeightRule::atLeast;
                }
            row.props = shared(row_pool_, std::move(rp));
            std::uint32_t pos = 0;
            for (std::size_t ci = 0; ci < fr->size() && ci < kMaxCols; ++ci) {
                const Cell& fc = (*fr)[ci];
                const std::uint32_t left = pos < cols ? cols - pos : 0;
                // Spans are cut at the table's right edge but never below 1. `cols` covers the
                // spans of each row unless it hit the column limit, so the cut matters for rows
                // beyond that limit. With 2 columns left, a span of 4 becomes 2.
                const std::uint32_t span = std::max<std::uint32_t>(1, std::min(clamped_span(fc.col_span), left));
                float w = 0;
                if (pos > cols)
                    w = 72;
                else
                    for (std::uint32_t g = pos; g < pos + span && g < cols; ++g) w += out.grid[g];
                doc::table::Cell cell;
                auto blocks = this->blocks(fc.blocks, depth + 1);
                // A cell has to end in a paragraph, so an empty paragraph follows when it has no
                // blocks or ends in a nested table.
                if (blocks.empty() || blocks.back()->is_table())
                    blocks.push_back(doc::para_block(doc::para::Paragraph()));
                cell.blocks = doc::Blocks(std::move(blocks));
                props::CellProps cp;
                cp.span = span;
                // `covered` is tested first, so a cell under a merge continues it whatever row
                // span it carries. For a cell spanning two rows, the upper one restarts and the
                // covered one below continues. The covered cell has to be present in its row,
                // since `pos` moves on by the cells found there.
                cp.vmerge = fc.covered         ? props::VMerge::continue_
                            : fc.row_span >= 2 ? props::VMerge::restart
                                               : props::VMerge::none;
                if (fc.borders) cp.borders.emplace(*fc.borders);
                cp.shading = fc.shading;
                cp.margins = fc.margins;
                cp.width = w;
                cell.props = shared(cell_pool_, std::move(cp));
                row.cells.push_back(std::move(cell));
                pos += span;
            }
            out.rows.push_back(std::move(row));
        }
        // Reported after the rows are built, as the entry's name is taken from the finished table.
        // Nested tables therefore report before the one that holds them.
        if (widest > kMaxCols && losses_) losses_->tables.push_back({ordinal, widest, doc::table_name_text(out)});
        return out;
    }

    // The flow's styles of the user's as styles of the document: one it already has by the
    // name takes the flow's look, any other is added; none takes the place of the kinds' own.
    void add_styles(const std::vector<FStyle>& styles) {
        using doc::styles::StyleKind;
        // A base is looked up among the styles the document has by then, so it should come before
        // the styles built on it. A paragraph style whose base is not found rests on Normal; a
        // character style then has no base.
        for (const FStyle& fs : styles) {
            const std::string name = clean_text(fs.name);
            if (base::is_blank(name)) continue;
            const StyleKind kind = fs.character ? StyleKind::character : StyleKind::paragraph;
            doc::styles::Style st;
            if (const auto* have = user_style(name, fs.character)) {
                // A copy, so the id and whatever is not overwritten below are kept when the style
                // is put back.
                st = *have;
            } else if (const auto* same = d_.styles.find(name); same && same->kind == kind) {
                continue;  // one the kinds' own styles (a list item's, say): the paragraphs keep its look
            } else {
                // A name held by a style of the other kind also ends up here, and the new style
                // gets an id of its own.
                st.id = d_.styles.new_id(name);
                st.name = name;
                st.kind = kind;
                st.quick = true;
            }
            // A copied style may bring an old base and old paragraph settings. Both are cleared so
            // that the flow's look replaces them and does not mix with them.
            st.basedOn.reset();
            if (const auto* base = fs.base.empty() ? nullptr : user_style(fs.base, fs.character))
                st.basedOn = base->id;
            else if (!fs.character)
                st.basedOn = "Normal";
            st.para = {};
            if (!fs.character) {
                st.para.align = fs.align;
                st.para.spaceBefore = fs.space_before;
                st.para.spaceAfter = fs.space_after;
                st.para.indentLeft = fs.indent_left;
                st.para.indentRight = fs.indent_right;
                st.para.indentFirst = fs.indent_first;
                st.para.lineSpacing = fs.line_spacing;
            }
            st.chr = char_props(fs.fmt);
            // A link belongs to a piece of text, so a style does not keep one.
            st.chr.link.reset();
            d_.styles.upsert(std::move(st));
        }
    }

    // Gives the index of the revision with this kind and mark, adding it to the document if it is
    // new. Runs marked alike thus share one entry. `kind` is the number of a doc::RevisionKind;
    // the calls here pass 0 for insertions and 1 for deletions.
    std::uint32_t revision(std::uint8_t kind, const RevMark& mark) {
        auto key = std::make_pair(kind, mark);
        if (auto it = revisions_.find(key); it != revisions_.end()) return it->second;
        const std::size_t n = d_.revisions.size();
        const std::uint32_t index = n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n);
        doc::Revision r;
        r.kind = static_cast<doc::RevisionKind>(kind);
        r.author = mark.author;
        r.date = mark.date;
        d_.revisions.push_back(std::move(r));
        revisions_.emplace(std::move(key), index);
        return index;
    }

private:
    // The document's style of the user's by the name the flow gives it: by display name, then
    // by id, of the kind asked for and none of the kinds' own styles.
    const doc::styles::Style* user_style(std::string_view name, bool character) const {
        const auto kind = character ? doc::styles::StyleKind::character : doc::styles::StyleKind::paragraph;
        const doc::styles::Style* st = d_.styles.find(name);
        if (!st || st->kind != kind) return nullptr;
        const std::string_view id = st->id;
        // The prefix tests cover numbered ids such as Heading2 and TOC3, and likewise any other id
        // that begins with these words.
        if (id == "Normal" || id == "Title" || id == "Quote" || id == "Code" || id == "ListParagraph" ||
            id.starts_with("Heading") || id.starts_with("TOC"))
            return nullptr;
        return st;
    }

    // What a style and its bases set, below the body text's style.
    std::pair<props::ParaProps, props::CharProps> style_layers(const doc::styles::Style& st) const {
        props::ParaProps para;
        props::CharProps chr;
        for (const auto* s : d_.styles.chain(st.id)) {
            // With Normal left out, a value that Normal alone sets is not taken for the style's
            // own, and direct formatting equal to it stays on the text.
            if (s->id == "Normal") continue;
            para.overlay(s->para);
            chr.overlay(s->chr);
        }
        return {para, chr};
    }

    // Leaves to the styles what the text's formatting has alike with them, and says so where
    // the text lacks what they switch on.
    static void leave_to_style(props::CharProps& c, const props::CharProps& styled) {
        auto same = [](auto& own, const auto& style) {
            if (own && own == style) own.reset();
        };
        // With a style that is bold, bold text keeps nothing and text that says nothing about bold
        // gets an explicit false. With a style that is not bold, bold text keeps its true. A style
        // that sets false changes nothing for text without a value.
        auto flag = [](std::optional<bool>& own, const std::optional<bool>& style) {
            if (own == style)
                own.reset();
            else if (!own && style.value_or(false))
                own = false;
        };
        // These four have no "off" value to write, so text without one of them takes the style's.
        same(c.font, styled.font);
        same(c.size, styled.size);
        same(c.color, styled.color);
        same(c.shading, styled.shading);
        flag(c.bold, styled.bold);
        flag(c.italic, styled.italic);
        flag(c.strike, styled.strike);
        flag(c.caps, styled.caps);
        flag(c.small_caps, styled.small_caps);
        // As with the flags above, but the explicit "off" is a value of its own: none here,
        // baseline below.
        if (c.underline == styled.underline)
            c.underline.reset();
        else if (!c.underline && styled.underline && *styled.underline != props::Underline::none)
            c.underline = props::Underline::none;
        if (c.vert_align == styled.vert_align)
            c.vert_align.reset();
        else if (!c.vert_align && styled.vert_align && *styled.vert_align != props::VertAlign::baseline)
            c.vert_align = props::VertAlign::baseline;
    }

    // A note of its own part: its paragraphs in the note text style, the first opening with
    // the note's own mark. None inside another note or comment, or when no part id is left.
    std::optional<doc::para::obj::NoteRef> note(const Note& n) {
        if (in_part_) return std::nullopt;
        const bool end = n.endnote;
        // The part is claimed before the text is built, so nothing is built when no id is left. It
        // stays empty until its blocks are stored at the end.
        auto id = d_.try_add_part(end ? doc::PartKind::endnote : doc::PartKind::footnote, {});
        if (!id) return std::nullopt;
        doc::para::obj::NoteRef ref{end ? doc::para::NoteKind::endnote : doc::para::NoteKind::footnote, *id,
                                    clean_text(n.mark)};
        std::vector<doc::SharedBlock> blocks;
        // While this is set, note() and comment() give none, so the paragraphs of a part cannot
        // open further parts.
        in_part_ = true;
        for (const Para& np : n.paras) {
            doc::para::Paragraph p = para(np, false, 0);
            if (!p.props->style) p.props.mut().style = end ? "EndnoteText" : "FootnoteText";
            blocks.push_back(doc::para_block(std::move(p)));
        }
        in_part_ = false;
        if (blocks.empty()) {
            doc::para::Paragraph p;
            p.props.mut().style = end ? "EndnoteText" : "FootnoteText";
            blocks.push_back(doc::para_block(std::move(p)));
        }
        // The mark, then a space unless the text begins with one (a note written from here
        // keeps the space it was given).
        doc::para::Paragraph first = *blocks.front()->para();
        const bool spaced = first.text.starts_with(' ') || first.text.starts_with('\t');
        props::CharProps mark_props;
        mark_props.style = end ? "EndnoteReference" : "FootnoteReference";
        // The mark goes in at 0 as one object character, U+FFFC, which takes three bytes in UTF-8;
        // the space therefore goes in at byte 3. `first` is a copy, and it replaces the block only
        // if the insertions worked, so a failure leaves the note's text without a mark but whole.
        if (first.insert_object(0, ref, mark_props) &&
            (spaced || first.insert_text(std::string_view("\uFFFC").size(), " ", {})))
            blocks.front() = doc::para_block(std::move(first));
        d_.parts[*id].blocks = doc::Blocks(std::move(blocks));
        return ref;
    }

    // A comment's start, which makes the comment and its part, or its end; an end whose start
    // the flow has not given, or a comment inside a note or another comment, is none.
    std::optional<doc::para::InlineObject> comment(const CommentMark& m) {
        if (in_part_) return std::nullopt;
        if (m.end) {
            // The entry is kept after the end mark, so its id cannot be opened a second time by a
            // later start.
            auto it = comment_ids_.find(m.id);
            if (it == comment_ids_.end()) return std::nullopt;
            return doc::para::InlineObject(doc::para::obj::CommentEnd{it->second});
        }
        if (comment_ids_.count(m.id)) return std::nullopt;
        // One above the largest id in use, as the map is in order of id: after 0, 1 and 4 comes 5.
        // If the largest is the last possible id the sum wraps to 0, and the comment is given up
        // rather than put over an existing one.
        std::uint32_t id = d_.comments.empty() ? 0 : d_.comments.rbegin()->first + 1;
        if (id == 0 && !d_.comments.empty()) return std::nullopt;
        std::vector<doc::SharedBlock> blocks;
        in_part_ = true;
        for (const Para& cp : m.paras) blocks.push_back(doc::para_block(para(cp, false, 0)));
        in_part_ = false;
        if (blocks.empty()) blocks.push_back(doc::para_block(doc::para::Paragraph()));
        auto part = d_.try_add_part(doc::PartKind::comment, doc::Blocks(std::move(blocks)));
        // The id has not been recorded yet, so the end mark of this comment finds no start and is
        // dropped as well.
        if (!part) return std::nullopt;
        doc::Comment c;
        c.author = clean_text(m.author);
        c.date = clean_text(m.date);
        c.part = *part;
        d_.comments.emplace(id, std::move(c));
        comment_ids_.emplace(m.id, id);
        return doc::para::InlineObject(doc::para::obj::CommentStart{id});
    }

    // The document's list instance for an instance of the flow's own lists, made on first use
    // with a copy of its definition; none when the flow has no such instance.
    std::optional<std::uint32_t> kept_list(std::uint32_t num) {
        if (num == 0 || !lists_) return std::nullopt;
        if (auto it = kept_nums_.find(num); it != kept_nums_.end()) return it->second;
        const doc::numbering::Num* n = lists_->num(num);
        const doc::numbering::AbstractNum* a = n ? lists_->abstract_num(n->abstractId) : nullptr;
        if (!a) return std::nullopt;
        find_next_ids();
        std::uint32_t aid = 0;
        // Instances of one definition go on sharing one copy of it, each with its own instance id.
        if (auto it = kept_abstracts_.find(a->id); it != kept_abstracts_.end()) {
            aid = it->second;
        } else {
            doc::numbering::AbstractNum copy = *a;
            copy.id = aid = next_ids_->first++;
            kept_abstracts_.emplace(a->id, aid);
            d_.numbering.abstracts.mut().push_back(std::move(copy));
        }
        doc::numbering::Num copy = *n;
        // Only the ids change; other settings of the instance come along with the copy. Counting
        // skips 0 if it ever wraps.
        copy.id = next_ids_->second++;
        if (next_ids_->second == 0) next_ids_->second = 1;
        copy.abstractId = aid;
        kept_nums_.emplace(num, copy.id);
        d_.numbering.nums.mut().push_back(copy);
        return copy.id;
    }

    // Looks once for the first free ids. Definitions may start at 0 and instances start at 1, so
    // an empty document gives (0, 1), while definitions 0 and 3 with instances 1 and 2 give (4,
    // 3). `any` tells having no definitions apart from having just number 0.
    void find_next_ids() {
        if (next_ids_) return;
        std::uint32_t aid = 0, nid = 0;
        bool any = false;
        for (const auto& x : d_.numbering.abstracts) {
            aid = any ? std::max(aid, x.id) : x.id;
            any = true;
        }
        for (const auto& x : d_.numbering.nums) nid = std::max(nid, x.id);
        next_ids_ = std::pair{any ? aid + 1 : 0u, nid + 1 == 0 ? 1u : nid + 1};
    }

    // Makes a definition and an instance for the items in [from, to), which must be a non-empty
    // run of list paragraphs. The first item seen at a level decides that level's kind, and unused
    // levels follow the run's first item: numbered at 0 and bulleted at 1 gives numbers at 0,
    // bullets at 1 and numbers from 2 to 8.
    std::uint32_t new_list(const std::vector<FBlock>& in, std::size_t from, std::size_t to) {
        std::array<std::optional<bool>, 9> kinds;
        const bool first = in[from].para()->list->ordered;
        for (std::size_t i = from; i < to; ++i) {
            const auto& l = *in[i].para()->list;
            auto& k = kinds[std::min<std::size_t>(l.level, 8)];
            if (!k) k = l.ordered;
        }
        using doc::numbering::ListKind;
        static const auto numbered = doc::numbering::levels_for(ListKind{ListKind::number});
        static const auto bullets = doc::numbering::levels_for(ListKind{ListKind::bullet});
        // The next free ids are found once and then counted on: a long flow makes one list per
        // run of list paragraphs, and scanning every earlier list each time is quadratic.
        find_next_ids();
        doc::numbering::AbstractNum a;
        a.id = next_ids_->first++;
        a.levels.reserve(9);
        for (std::size_t i = 0; i < 9; ++i) a.levels.push_back(kinds[i].value_or(first) ? numbered[i] : bullets[i]);
        doc::numbering::Num n;
        n.id = next_ids_->second++;
        if (next_ids_->second == 0) next_ids_->second = 1;
        n.abstractId = a.id;
        const std::uint32_t nid = n.id;
        d_.numbering.abstracts.mut().push_back(std::move(a));
        d_.numbering.nums.mut().push_back(std::move(n));
        return nid;
    }

    // Gives the pooled record equal to `v`. Default properties become an empty handle, so plain
    // text needs no record at all.
    template <class T>
    static doc::Cow<T> shared(doc::SharePool<doc::Cow<T>>& pool, T&& v) {
        static const T kDefault{};
        if (v == kDefault) return {};
        return pool.share_value(std::move(v));
    }

    // Adds text, or one object, at the end of the paragraph. Each object stands in the text as one
    // U+FFFC, in the same order as in `objects`, and run lengths in bytes add up to the text's
    // size. That character is therefore stripped from incoming text, where it would stand for an
    // object that does not exist. With an object, `text` is not used.
    static void append(doc::para::Paragraph& p, std::string text, const doc::Cow<props::CharProps>& c,
                       std::optional<doc::para::InlineObject> object = std::nullopt) {
        std::string cleaned;
        for (std::size_t i = 0; i < text.size();) {
            const auto d = base::utf8::decode(text, i);
            if (d.cp != 0xFFFC) cleaned.append(text, i, d.len);
            i += d.len;
        }
        if (object) {
            p.objects.push_back(std::move(*object));
            cleaned = "\uFFFC";
        } else if (cleaned.empty()) {
            return;
        }
        p.text += cleaned;
        // Neighbours with equal properties form one run, also where an object meets text.
        if (!p.runs.empty() && p.runs.back().props == c)
            p.runs.back().len += cleaned.size();
        else
            p.runs.push_back(doc::para::Run{cleaned.size(), c});
    }

    doc::Document& d_;
    bool in_part_ = false;                                // building a note's or a comment's text
    std::map<std::uint32_t, std::uint32_t> comment_ids_;  // from the flow's comment ids to the document's
    // Null when the caller keeps its flow, and then no block is emptied.
    std::vector<FBlock>* owned_ = nullptr;
    doc::Losses* losses_ = nullptr;
    bool body_ = false;
    std::size_t body_tables_ = 0;
    // Runs and paragraphs formatted alike share one record: a long pasted page has millions of
    // runs in a handful of formats, and a record is several hundred bytes. Read from a document of
    // 5,000 pages, a record of its own for each took the peak from 476 to 700 MiB for RTF, 468 to
    // 644 MiB for HTML and 532 to 630 MiB for OpenDocument.
    doc::SharePool<doc::Cow<props::CharProps>> char_pool_;
    doc::SharePool<doc::Cow<props::ParaProps>> para_pool_;
    // Tables, rows and cells of alike properties likewise (those of a table mostly are).
    doc::SharePool<doc::Cow<props::TableProps>> table_pool_;
    doc::SharePool<doc::Cow<props::RowProps>> row_pool_;
    doc::SharePool<doc::Cow<props::CellProps>> cell_pool_;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> next_ids_;  // (abstract list, list instance)
    const doc::numbering::Numbering* lists_ = nullptr;
    // The flow's list instances and definitions already copied, by their ids in the flow.
    std::map<std::uint32_t, std::uint32_t> kept_nums_, kept_abstracts_;
    // From kind and mark to the index in the document's revisions.
    std::map<std::pair<std::uint8_t, RevMark>, std::uint32_t> revisions_;
};

// Must agree with para(), which takes this font off the runs of code paragraphs and counts on the
// style to supply it.
doc::styles::Style code_style() {
    doc::styles::Style s;
    s.id = "Code";
    s.name = "Code";
    s.kind = doc::styles::StyleKind::paragraph;
    s.basedOn = "Normal";
    s.para.spaceBefore = 0;
    s.para.spaceAfter = 0;
    s.para.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::multiple, 1.0f};
    s.chr.font = "Courier New";
    s.chr.size = 10;
    return s;
}

}  // namespace

// Turns a flow's text format into character properties, setting just what the format states so
// that the rest comes from styles. Where two settings clash, code beats a named font, bold beats
// not bold, and superscript beats subscript.
props::CharProps char_props(const Fmt& f) {
    props::CharProps c;
    if (f.link && !f.link->empty()) c.link = f.link;
    if (f.code)
        c.font = "Courier New";
    else if (f.font && !f.font->empty())
        c.font = f.font;
    // A size outside 1 to 1638, or one that is not finite, is dropped and not clamped: 0.5 and
    // 2000 both leave the size to the style.
    if (f.size && std::isfinite(*f.size) && *f.size >= 1 && *f.size <= 1638) c.size = f.size;
    if (f.color) c.color = props::TextColor::of(*f.color);
    if (f.background) c.shading = f.background;
    if (f.bold)
        c.bold = true;
    else if (f.not_bold)
        c.bold = false;
    if (f.italic) c.italic = true;
    if (f.strike) c.strike = true;
    if (f.underline) c.underline = props::Underline::single;
    if (f.small_caps) c.small_caps = true;
    if (f.caps) c.caps = true;
    if (f.superscript)
        c.vert_align = props::VertAlign::superscript;
    else if (f.subscript)
        c.vert_align = props::VertAlign::subscript;
    return c;
}

// Drops control characters and U+FFFC, and copies the remaining bytes as they are. Tab, line feed,
// 0x0C and 0x0E are kept, but carriage return is not, so "a\r\nb" becomes "a\nb". U+FFFC goes
// because a paragraph's text uses it to stand for an object.
std::string clean_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto printable_ascii = [&](std::size_t k) {
        const auto b = static_cast<unsigned char>(text[k]);
        return b >= 0x20 && b < 0x7F;
    };
    for (std::size_t i = 0; i < text.size();) {
        // Printable ASCII, most of nearly every text, is kept a run at a time.
        if (printable_ascii(i)) {
            std::size_t end = i + 1;
            while (end < text.size() && printable_ascii(end)) ++end;
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.cp;
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool kept = c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0E;
        if (c != 0xFFFC && (!control || kept)) out.append(text.substr(i, d.len));
        i += d.len;
    }
    return out;
}

// Tells whether a paragraph of the kind occurs in the blocks or in tables nested in them, stopping
// at the first. `level` matters for headings alone. `depth` bounds the recursion, and a caller
// that starts inside a table's cells passes 1.
bool uses_kind(const std::vector<FBlock>& blocks, ParaKind kind, std::uint8_t level, unsigned depth) {
    if (depth > kMaxDepth) return false;
    for (const FBlock& b : blocks) {
        if (const Para* p = b.para()) {
            if (p->kind == kind && (kind != ParaKind::Heading || p->level == level)) return true;
        } else if (const FTable* t = b.table()) {
            for (const auto& row : t->rows)
                for (const Cell& c : row)
                    if (uses_kind(c.blocks, kind, level, depth + 1)) return true;
        }
    }
    return false;
}

namespace {

// `owned` is either null or the address of flow.blocks itself. The builder compares addresses, so
// another vector would never be emptied.
doc::Document build(doc::section::SectionProps page, const Flow& flow, std::vector<FBlock>* owned,
                    doc::Losses* losses) {
    doc::Document d;
    // Set before any block is built, as table() takes the available width from this section.
    d.lastSection = std::move(page);
    // Cleared so that list ids start afresh, with definitions from 0 and instances from 1.
    d.numbering.abstracts.mut().clear();
    d.numbering.nums.mut().clear();
    bool code = false;
    for (const FBlock& b : flow.blocks) {
        if (const Para* p = b.para())
            code = code || p->kind == ParaKind::Code;
        else if (const FTable* t = b.table())
            for (const auto& row : t->rows)
                for (const Cell& c : row) code = code || uses_kind(c.blocks, ParaKind::Code, 0, 1);
    }
    // Added when a code paragraph was found, and before add_styles(), so that a paragraph style of
    // the flow named Code meets it there and leaves it alone.
    if (code) d.styles.upsert(code_style());
    FlowBuilder builder(d);
    builder.add_styles(flow.styles);
    builder.release_built(owned);
    builder.keep_lists(&flow.lists);
    builder.report_to(losses, true);
    d.body = doc::Blocks(builder.blocks(flow.blocks, 0));
    d.core.title = flow.meta.title;
    d.core.creator = flow.meta.author;
    d.core.subject = flow.meta.subject;
    d.core.keywords = flow.meta.keywords;
    d.core.description = flow.meta.description;
    d.core.created = flow.meta.date;
    d.core.category = flow.meta.category;
    for (const auto& p : flow.meta.custom) d.customProps.push_back({p.name, p.kind, p.value});
    d.ensure_nonempty();
    return d;
}

}  // namespace

doc::Document to_doc_in(doc::section::SectionProps page, const Flow& flow, doc::Losses* losses) {
    return build(std::move(page), flow, nullptr, losses);
}

// For a flow the caller gives up: its blocks are emptied as they are built, and the vector is left
// holding empty paragraphs. Inside build() `flow` and the pointer name the same object, which lets
// the builder recognise the vector.
doc::Document to_doc_in(doc::section::SectionProps page, Flow&& flow, doc::Losses* losses) {
    return build(std::move(page), flow, &flow.blocks, losses);
}

// Builds blocks to go into a document that already exists. New revisions, lists and comments are
// numbered after what `d` holds, and user styles are found if `d` has them. No lists of a flow are
// given, so list items get new ones, and table losses carry the number 0. The result holds at
// least one paragraph.
std::vector<doc::SharedBlock> part_blocks(doc::Document& d, const std::vector<FBlock>& blocks, doc::Losses* losses) {
    FlowBuilder builder(d);
    builder.report_to(losses, false);
    auto out = builder.blocks(blocks, 0);
    if (out.empty()) out.push_back(doc::para_block(doc::para::Paragraph()));
    return out;
}

}  // namespace quirewell::formats::model
