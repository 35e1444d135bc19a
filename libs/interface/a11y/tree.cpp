/*
 * Turns laid-out pages of a document's body into one flat list of accessibility nodes that refer
 * to each other by id. build feeds a window of pages to a Builder, which makes the containers,
 * paragraphs and text runs top down, then maps the selection onto the runs it made, and last hands
 * the tree over. Ids are hashes of document paths, so they also tell whether a node already exists
 * when a paragraph or table continues on a later page. Text positions gathered while the lines are
 * walked are what the selection is looked up in, so pages come before it. page_window picks the
 * pages, and Key tells whether two builds had equal inputs.
 */
#include "interface/a11y/tree.hpp"
#include "interface/a11y/tree_internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "interface/widgets/text_filters.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::interface::a11y {

namespace detail {
// A derived id: `parent` combined with a key text and numbers. The same inputs always give the
// same id.
NodeId combine(NodeId parent, std::string_view key, std::span<const std::uint32_t> numbers = {});
}  // namespace detail
using detail::combine;

namespace {

// Builder::add refuses nodes beyond this, and the page and line loops stop early once it is
// reached, so a long document gives a cut tree and not an error.
constexpr std::size_t kMaxNodes = 6000;    // nodes of one tree
// Character indices within a run then go up to 254, so a word start fits in the one byte it is
// stored in.
constexpr std::size_t kMaxRunChars = 255;  // characters of one run
// A paragraph in the main text has one index and each table around it adds three (row, cell,
// block), so 49 = 1 + 3 * 16 allows sixteen nested tables. It also bounds the recursion in
// container.
constexpr std::size_t kMaxTablePath = 49;  // indices of a path into nested tables

using layout::para::ClKind;
using layout::para::Line;
using layout::para::ParaLayout;
using layout::placed::Lines;

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Whether a character counts as part of a word for the word starts.
bool word_char(char32_t c) {
    // ASCII is settled here without asking ICU; the underscore counts as part of a word, the
    // hyphen and the apostrophe do not.
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    const auto u = static_cast<UChar32>(c);
    // U+00AA is the first alphabetic character above ASCII and U+00B2 the first number, so the two
    // bounds only save lookups that would fail.
    if (c >= 0xAA && u_isUAlphabetic(u)) return true;
    if (c >= 0xB2) {
        const auto type = u_charType(u);
        return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    }
    return false;
}

// An empty string is blank too. Only ASCII white space counts here, so a no-break space makes the
// text non-blank.
bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

// A half-open range of byte offsets in the paragraph's text that carries one URL.
struct LinkRange {
    std::size_t start = 0, end = 0;
    std::string url;
};

// The run being collected on the current line.
struct Run {
    std::string text;
    // Bytes of `text` taken by each character. A character here is a whole cluster, so it may hold
    // several code points; `lengths` and `boxes` have one entry per character and must grow
    // together.
    std::vector<std::uint8_t> lengths;
    std::vector<std::pair<float, float>> boxes;  // x and width per character, points
    std::optional<std::string> link;
    NodeId para = 0;
    std::size_t line = 0;
    // Counts the runs of one line from 0 and is part of the run's id. It moves on at each flush,
    // even when the run is not added to the tree.
    std::uint32_t number = 0;
    // Kept across flushes: it links the next run to this one and gives trailing offsets without a
    // run of their own a place to point to.
    std::optional<std::pair<std::uint32_t, std::size_t>> emitted;  // last emitted: run number, characters
    float top = 0;
};

// Where the line range stands and how it is drawn on the screen.
struct Placement {
    // For turned text this is the point the lines are rotated about, not the top left corner of
    // the result.
    float x = 0, y = 0;  // the range's origin in page points
    doc::props::TextDirection turn = doc::props::TextDirection::horizontal;
    float origin_x = 0, origin_y = 0;  // the page's top left on the screen
    float scale = 1;

    // Takes a box in page points and gives left, top, right and bottom on the screen: a width of
    // 10 at scale 1.5 puts the right edge 15 after the left.
    Bounds screen(float px, float py, float w, float h) const {
        float sx = origin_x + px * scale, sy = origin_y + py * scale;
        if (!std::isfinite(sx)) sx = 0;
        if (!std::isfinite(sy)) sy = 0;
        return {sx, sy, sx + double(w) * scale, sy + double(h) * scale};
    }
    // A box of the line (left and top from the range's origin, upright) turned and placed.
    Bounds place(float left, float top, float width, float height) const {
        // Width and height change places for turned text. With the origin at (100, 50), a box at
        // left 10, top 0, 6 wide and 12 high lands at x 88, y 60 when turned down and at x 100, y
        // 34 when turned up, 12 wide and 6 high both times.
        switch (turn) {
        case doc::props::TextDirection::down:
            return screen(x - top - height, y + left, height, width);
        case doc::props::TextDirection::up:
            return screen(x + top, y - left - width, height, width);
        default:
            return screen(x + left, y + top, width, height);
        }
    }
};

// Ties a byte offset of a paragraph to a character of a run. `index` may equal the run's length,
// which means the place after its last character.
struct Entry {
    std::size_t off = 0;
    NodeId run = 0;
    std::size_t index = 0;
};

// Collects one tree. Nodes are only ever appended, so the positions in `index_` stay right, but a
// Node reference does not survive the next add.
class Builder {
public:
    Builder(const doc::Document& doc, NodeId canvas) : doc_(doc), canvas_(canvas) {}

    // Moves the tree out while `index_` still describes it, so this must be the last call on the
    // builder.
    Tree take() { return std::move(tree_); }
    bool full() const { return tree_.nodes.size() >= kMaxNodes; }
    bool exists(NodeId id) const { return index_.contains(id); }

    // A parent has to be added before its children; a node whose parent was refused is refused as
    // well. The result is false for a known id, a full tree or an absent parent, and nothing is
    // changed then.
    bool add(NodeId id, std::optional<NodeId> parent, Node node) {
        if (exists(id) || full()) return false;
        if (parent && !exists(*parent)) return false;
        index_.emplace(id, tree_.nodes.size());
        tree_.nodes.emplace_back(id, std::move(node));
        if (parent)
            node_mut(*parent).children.push_back(id);
        else
            tree_.roots.push_back(id);
        return true;
    }

    // The parent of a paragraph at `path`: the canvas for the main text, a table cell for a
    // paragraph in a table (made on the way), none when it cannot be exposed.
    std::optional<NodeId> container(const doc::Path& path) {
        // The path {2, 1, 0, 3} is block 3 of cell 0 in row 1 of the table at block 2, so the
        // table's id comes from {2}, the row's from {2, 1} and the cell's from {2, 1, 0}. The key
        // text keeps table {2} apart from paragraph {2}.
        const std::size_t n = path.size();
        if (n <= 1) return canvas_;
        if (n < 4 || n > kMaxTablePath) return std::nullopt;
        const std::span<const std::uint32_t> ix(path.ix);
        const NodeId table = combine(canvas_, "table", ix.first(n - 3));
        const NodeId row = combine(canvas_, "row", ix.first(n - 2));
        const NodeId cell = combine(canvas_, "cell", ix.first(n - 1));
        if (!exists(table)) {
            // The table's own path ends in a block index like a paragraph's, so the same method
            // finds what holds the table: the canvas, or a cell of the table around it, made first
            // if need be.
            const doc::Path table_path(std::vector<std::uint32_t>(ix.begin(), ix.begin() + std::ptrdiff_t(n - 3)));
            const auto above = container(table_path);
            if (!above) return std::nullopt;
            Node node;
            node.role = Role::table;
            // When the document has no table at this path the node is still made, only without row
            // and column counts.
            if (const auto* t = doc_.table(doc::StoryRef::Body(), table_path)) {
                node.row_count = static_cast<unsigned>(t->rows.size());
                node.column_count = static_cast<unsigned>(t->grid.size());
            }
            add(table, parent_of(*above), std::move(node));
        }
        if (!exists(row)) {
            Node node;
            node.role = Role::row;
            node.row_index = path.ix[n - 3];
            add(row, table, std::move(node));
        }
        if (!exists(cell)) {
            Node node;
            node.role = Role::cell;
            node.row_index = path.ix[n - 3];
            node.column_index = path.ix[n - 2];
            add(cell, row, std::move(node));
        }
        // An add above may have been refused at the node limit, so the cell is looked up again
        // before it is given out as a parent.
        return exists(cell) ? std::optional<NodeId>(cell) : std::nullopt;
    }

    void page(const layout::Page& page, const ScreenRect& rect) {
        Placement base;
        // One scale serves both directions: a page 600 points wide shown 900 wide gives 1.5. A
        // page without a width falls back to 1 instead of dividing by zero.
        base.scale = page.w > 0 ? rect.w / page.w : 1.0f;
        base.origin_x = rect.x;
        base.origin_y = rect.y;
        // Pictures are gathered before any line is handled, because image looks their drawn place
        // up here whatever the order of the items. The map is emptied for each page, so a place on
        // one page is not used for another.
        images_.clear();
        for (const layout::Placed& item : page.items) {
            const geom::Rect* r = nullptr;
            const doc::Path* path = nullptr;
            std::size_t off = 0;
            if (const auto* im = item.get<layout::placed::Image>(); im && im->story.is_body())
                r = &im->rect, path = &im->path, off = im->off;
            else if (const auto* g = item.get<layout::placed::Graphic>(); g && g->story.is_body())
                r = &g->rect, path = &g->path, off = g->off;
            if (r) images_[{*path, off}] = base.screen(r->x, r->y, r->w, r->h);
        }
        for (const layout::Placed& item : page.items) {
            if (full()) return;
            const auto* lines = item.get<Lines>();
            if (!lines || !lines->story.is_body()) continue;
            Placement at = base;
            at.x = lines->x;
            at.y = lines->y;
            at.turn = lines->turn;
            para_node(*lines, at);
        }
    }

    // The run and character index for a byte offset of a paragraph; none when it is not exposed.
    std::optional<TextPoint> position(const doc::Path& path, std::size_t off) const {
        const auto it = positions_.find(path);
        if (it == positions_.end() || it->second.empty()) return std::nullopt;
        const auto& list = it->second;
        // Entries are searched in the order they were added, and the first at or after `off` wins.
        // With entries at 0, 1 and 4, offset 2 gives the one at 4 and offset 9 gives the last, so
        // a position beyond the built part of a paragraph lands on its nearest end.
        auto e = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.off >= off; });
        if (e == list.end()) e = std::prev(list.end());
        // An entry may name a run that was refused at the node limit; a selection must not point
        // at it.
        if (!exists(e->run)) return std::nullopt;
        return TextPoint{e->run, e->index};
    }

    void select(const doc::Pos& anchor, const doc::Pos& focus) {
        auto map = [&](const doc::Pos& p) -> std::optional<TextPoint> {
            if (!p.story.is_body()) return std::nullopt;
            return position(p.path, static_cast<std::size_t>(p.off));
        };
        const auto a = map(anchor), f = map(focus);
        // If the anchor cannot be mapped, for instance because its page was not built, the
        // selection shrinks to a caret at the focus. Without a focus there is no selection at all.
        if (a && f)
            tree_.selection = TextSelection{*a, *f};
        else if (f)
            tree_.selection = TextSelection{*f, *f};
    }

private:
    Node& node_mut(NodeId id) { return tree_.nodes[index_.at(id)].second; }
    // The canvas is not a node of this tree, so what lies directly in it gets no parent and
    // becomes a root.
    std::optional<NodeId> parent_of(NodeId container) const {
        return container == canvas_ ? std::nullopt : std::optional<NodeId>(container);
    }

    // Called once for each piece of a paragraph. The first piece makes the node and its marker; a
    // later piece, such as the rest of the paragraph on the next page, finds the node and only
    // adds its lines.
    void para_node(const Lines& piece, const Placement& at) {
        const doc::Path& path = piece.path;
        const ParaLayout& pl = *piece.para;
        const NodeId para = combine(canvas_, "para", path.ix);
        if (!exists(para)) {
            const auto holder = container(path);
            if (!holder) return;
            std::optional<NodeId> parent = parent_of(*holder);
            Node node;
            node.role = Role::paragraph;
            const std::uint32_t block = path.last();
            // Outline levels 0 to 8 become heading levels 1 to 9. The heading test comes before
            // the list test, so a numbered heading stays a heading and its number still becomes a
            // marker below.
            if (pl.rp->outlineLevel && *pl.rp->outlineLevel < 9) {
                node.role = Role::heading;
                node.level = *pl.rp->outlineLevel + 1u;
            } else if (pl.rp->numbering && pl.rp->numbering->num != 0 && pl.label) {
                node.role = Role::list_item;
                node.level = pl.rp->numbering->level + 1u;
                auto found = lists_.find(*holder);
                NodeId list = 0;
                // An item joins the list of the item before it only when their blocks are
                // neighbours in the same holder: items at blocks 3 and 4 share a list, and one at
                // block 6 starts another because 4 + 1 is not 6.
                if (found != lists_.end() && found->second.second + 1 == block && exists(found->second.first)) {
                    list = found->second.first;
                } else {
                    list = combine(*holder, "list", std::array<std::uint32_t, 1>{block});
                    Node l;
                    l.role = Role::list;
                    if (!add(list, parent, std::move(l))) return;
                }
                // The last block moves on with each item, which is what lets the next block
                // continue the list.
                lists_[*holder] = {list, block};
                parent = list;
            }
            if (!add(para, parent, std::move(node))) return;
            if (pl.label && !base::is_blank(pl.label->text)) {
                Node marker;
                marker.role = Role::list_marker;
                marker.value = clean_marker_text(pl.label->text);
                add(combine(para, "marker"), para, std::move(marker));
            }
        }
        if (path.size() % 3 != 1) return;
        const doc::para::Paragraph* p = doc_.para(doc::StoryRef::Body(), path);
        if (!p) return;
        std::vector<LinkRange> links;
        std::size_t off = 0;
        for (const auto& run : p->runs) {
            const std::size_t end = off + run.len;
            // Neighbouring runs with the same URL are joined, so a link that changes its
            // formatting halfway stays one link: runs of 3 and 6 bytes give the single range 0 to
            // 9.
            if (const auto& url = run.props->link) {
                if (!links.empty() && links.back().end == off && links.back().url == *url)
                    links.back().end = end;
                else
                    links.push_back({off, end, *url});
            }
            off = end;
        }
        const std::size_t last = std::min<std::size_t>(piece.l1, pl.lines.size());
        for (std::size_t n = piece.l0; n < last; ++n) {
            // `n` counts lines of the whole paragraph, not of the piece, so pieces on different
            // pages get different run ids. The first flush of a line has number 0, so an existing
            // run 0 means that the line was done before.
            if (full() || exists(combine(para, "run", std::array<std::uint32_t, 2>{std::uint32_t(n), 0}))) continue;
            line_step(*p, pl, piece, n, para, links, at);
        }
    }

    // The x where the 5 point box of a line break or paragraph end starts. A left-to-right line
    // whose text ends at 200 gives 200; a right-to-left one whose leftmost edge is 72 gives 67, so
    // that the box ends at the text. In a line with `vis` boxes the hyphen's width is taken into
    // account too.
    static float logical_end(const Line& line) {
        const float hyphen = line.hyphen() ? line.hyphen()->width : 0.0f;
        if (!line.extras().vis.empty()) {
            const auto& back = line.extras().vis.back();
            const float start = back.level % 2 ? back.x - hyphen : back.x + back.w + hyphen;
            if (line.rtl) {
                float v = start;
                for (const auto& c : line.extras().vis) v = std::min(v, c.x);
                return v - 5;
            }
            float v = start;
            for (const auto& c : line.extras().vis) v = std::max(v, c.x + c.w);
            return v;
        }
        const float v = line.xs.empty() ? line.left : line.xs.back();
        return line.rtl ? v - 5 : v;
    }

    // The box of cluster `idx` of a line: (left edge, width), or none when the line has no edges for it.
    static std::optional<std::pair<float, float>> edges(const Line& line, const std::vector<float>& xs,
                                                        std::size_t idx) {
        if (!line.extras().vis.empty()) {
            if (idx >= line.extras().vis.size()) return std::nullopt;
            return std::make_pair(line.extras().vis[idx].x, line.extras().vis[idx].x + line.extras().vis[idx].w);
        }
        if (idx + 1 >= xs.size()) return std::nullopt;
        return std::make_pair(xs[idx], xs[idx + 1]);
    }

    // `xs`: the line's cluster edges.
    static std::pair<float, float> char_box(const Line& line, const std::vector<float>& xs, std::size_t idx) {
        // Edges of right-to-left text may run downwards, so the smaller one is the left: edges 90
        // and 84 give x 84 and width 6. A cluster without any edges keeps an empty box at 0.
        float a = 0, b = 0;
        if (!line.extras().vis.empty()) {
            if (idx < line.extras().vis.size())
                a = line.extras().vis[idx].x, b = line.extras().vis[idx].x + line.extras().vis[idx].w;
        } else {
            if (idx < xs.size()) a = xs[idx];
            if (idx + 1 < xs.size()) b = xs[idx + 1];
        }
        const float x = finite_or(std::min(a, b), 0), w = finite_or(std::fabs(b - a), 0);
        return {x, w};
    }

    // Walks the clusters of one line, collecting characters into `run` and flushing it when the
    // link changes, a picture comes or the run is full. Only after the last flush are the noted
    // offsets turned into entries, because only then is it known which runs reached the tree.
    void line_step(const doc::para::Paragraph& p, const ParaLayout& pl, const Lines& piece, std::size_t n, NodeId para,
                   const std::vector<LinkRange>& links, const Placement& at) {
        const Line& line = pl.lines[n];
        Run run;
        run.para = para;
        run.line = n;
        // Lines are measured from the top of the paragraph but the piece is placed by its own
        // first line: if that line is at 60 and this one at 72, the top is 12.
        run.top = line.top - pl.lines[piece.l0].top;
        struct Raw {
            std::size_t off;
            std::uint32_t number;
            std::size_t index;
        };
        std::vector<Raw> raw;
        std::map<std::uint32_t, NodeId> emitted;
        // flush has already moved the number on when it returns, hence the minus one.
        auto flush = [&] {
            if (auto id = this->flush(run, line, at)) emitted[run.number - 1] = *id;
        };
        const std::string_view text = p.text;
        const std::size_t c1 = std::min<std::size_t>(line.c1, pl.clusters.size());
        const std::vector<float> xs = line.xs.all(pl.clusters, line.c0);
        for (std::size_t c = line.c0; c < c1; ++c) {
            const auto& cl = pl.clusters[c];
            // Noted before the cluster is looked at, so that a cluster which adds no character
            // still has a position: it points to where the next character would go.
            raw.push_back({cl.start, run.number, run.lengths.size()});
            std::string piece_text;
            // Text given for a cluster in `shown` replaces its own content whatever its kind, and
            // an empty text hides the cluster. An object with such an entry is therefore read as
            // text and makes no image node.
            const auto shown = std::find_if(pl.extras().shown.begin(), pl.extras().shown.end(),
                                            [&](const auto& s) { return s.cluster == c; });
            if (shown != pl.extras().shown.end()) {
                if (shown->text.empty()) continue;
                piece_text = shown->text;
            } else {
                switch (cl.kind.tag) {
                case ClKind::Text:
                case ClKind::Space:
                    // substr throws for a start beyond the text, and a cut inside a UTF-8 sequence
                    // would give the reader a broken character, so such a cluster is left out.
                    if (cl.end <= cl.start || cl.end > text.size() || !base::utf8::is_boundary(text, cl.start) ||
                        !base::utf8::is_boundary(text, cl.end))
                        continue;
                    piece_text = text.substr(cl.start, cl.end - cl.start);
                    break;
                case ClKind::Tab:
                    piece_text = "\t";
                    break;
                case ClKind::LineBreak:
                    piece_text = "\n";
                    break;
                case ClKind::Object: {
                    // Only a picture or a drawing graphic makes a node, and only it cuts the run;
                    // any other object adds nothing.
                    const doc::para::InlineObject* object = p.object_at(cl.start);
                    if (!object || !(object->as<doc::para::obj::Image>() || object->as<doc::para::obj::Graphic>()))
                        continue;
                    // The text before the picture has to be in the tree first, so that the
                    // paragraph's children keep the reading order. An empty run is not flushed,
                    // which leaves number 0 for the first real text.
                    if (!run.lengths.empty()) flush();
                    image(p, pl, piece, line, c, para, run.top, at);
                    continue;
                }
                default:
                    continue;
                }
            }
            const LinkRange* in = nullptr;
            for (const auto& l : links)
                if (l.start <= cl.start && cl.start < l.end) in = &l;
            const std::optional<std::string> url = in ? std::optional<std::string>(in->url) : std::nullopt;
            const bool changes = url != run.link;
            // A run belongs to at most one link, so a change of URL closes it, unless nothing has
            // been collected yet and only the link needs replacing.
            if ((changes && !run.lengths.empty()) || (!changes && run.lengths.size() >= kMaxRunChars)) {
                flush();
                // The entry noted above still names the closed run. For the 256th character it
                // read run 0, index 255, and becomes run 1, index 0.
                raw.back() = {cl.start, run.number, 0};
            }
            run.link = url;
            std::pair<float, float> box = cl.kind.tag == ClKind::LineBreak ? std::make_pair(logical_end(line), 5.0f)
                                                                           : char_box(line, xs, c - line.c0);
            // Each length is stored in one byte, so a cluster of more than 255 bytes is cut to its
            // first code point. This comes before the append so that `text` and `lengths` agree.
            if (piece_text.size() > 255) piece_text.resize(base::utf8::decode(piece_text, 0).len);
            run.text += piece_text;
            run.lengths.push_back(static_cast<std::uint8_t>(piece_text.size()));
            run.boxes.push_back(box);
        }
        // The end of the paragraph is read as a newline character of its own, which gives a caret
        // after the last letter a place. It must not become part of a link, and a run that already
        // holds 255 characters has no room for it, so either case closes the run first.
        if (line.end == layout::para::LineEnd::Para) {
            if ((run.link && !run.lengths.empty()) || run.lengths.size() > kMaxRunChars - 1) flush();
            run.link.reset();
            raw.push_back({pl.text_len, run.number, run.lengths.size()});
            run.text += "\n";
            run.lengths.push_back(1);
            run.boxes.emplace_back(logical_end(line), 5.0f);
        }
        // A line without text, such as one with only a picture, still gets one empty run, so that
        // its offsets have something to point to.
        if (!run.lengths.empty() || !run.emitted) flush();
        auto& list = positions_[piece.path];
        for (const Raw& r : raw) {
            // Three cases: the run was added; it was not, but an earlier or later one of the line
            // was, and the offset goes to the end of the last of these; or none was. The `at`
            // cannot fail, as flush sets `emitted` exactly when it returns an id.
            if (auto e = emitted.find(r.number); e != emitted.end())
                list.push_back({r.off, e->second, r.index});
            else if (run.emitted)
                list.push_back({r.off, emitted.at(run.emitted->first), run.emitted->second});
            else  // no run of the line made it into the tree: the entry names one that is not there
                list.push_back(
                    {r.off, combine(para, "run", std::array<std::uint32_t, 2>{std::uint32_t(n), r.number}), r.index});
        }
    }

    void image(const doc::para::Paragraph& p, const ParaLayout& pl, const Lines& piece, const Line& line, std::size_t c,
               NodeId para, float top, const Placement& at) {
        const auto& cl = pl.clusters[c];
        const doc::para::InlineObject* object = p.object_at(cl.start);
        if (!object) return;
        const std::string* alt = nullptr;
        if (const auto* im = object->as<doc::para::obj::Image>())
            alt = &im->alt;
        else if (const auto* g = object->as<doc::para::obj::Graphic>())
            alt = &g->alt;
        else
            return;
        Node node;
        node.role = Role::image;
        if (!blank(*alt)) node.label = *alt;
        // The rectangle the page really draws is preferred. Without one, the box is worked out
        // from the cluster's two edges and the line's height, and turned with the text.
        if (auto found = images_.find({piece.path, cl.start}); found != images_.end()) {
            node.bounds = found->second;
        } else if (auto e = edges(line, line.xs.all(pl.clusters, line.c0), c - line.c0)) {
            const float left = finite_or(std::min(e->first, e->second), 0);
            const float width = finite_or(std::max(e->second - e->first, 0.0f), 0);
            node.bounds = at.place(left, finite_or(top, 0), width, finite_or(std::max(line.height, 0.0f), 0));
        }
        // The byte offset in the id tells several pictures of one paragraph apart and does not
        // change when the lines break elsewhere.
        add(combine(para, "image", std::array<std::uint32_t, 1>{std::uint32_t(cl.start)}), para, std::move(node));
    }

    // Turns the collected run into a text-run node (under a link node when it has a URL) and
    // empties it; gives the run node's id when it was added.
    std::optional<NodeId> flush(Run& run, const Line& line, const Placement& at) {
        const std::uint32_t number = run.number++;
        // The run is moved out and made anew, then given back what the rest of the line needs: its
        // paragraph, line, top, link, next number and the last run emitted.
        Run taken = std::move(run);
        run = Run{};
        run.para = taken.para;
        run.line = taken.line;
        run.number = number + 1;
        run.emitted = taken.emitted;
        run.top = taken.top;
        run.link = taken.link;
        // An empty run is only worth a node when the line has no other.
        if (taken.lengths.empty() && taken.emitted) return std::nullopt;
        const NodeId id = combine(taken.para, "run", std::array<std::uint32_t, 2>{std::uint32_t(taken.line), number});
        float left = std::numeric_limits<float>::infinity(), right = -std::numeric_limits<float>::infinity();
        for (const auto& [x, w] : taken.boxes) {
            left = std::min(left, x);
            right = std::max(right, x + w);
        }
        // Without characters the two limits are still infinite, and the run becomes a box of no
        // width at the line's left edge.
        if (!std::isfinite(left) || !std::isfinite(right)) left = right = line.left;
        float width = std::max(right - left, 0.0f);
        if (!std::isfinite(width)) width = 0;
        const float height = std::isfinite(line.height) && line.height > 0 ? line.height : 0.0f;
        const float top = finite_or(taken.top, 0);
        left = finite_or(left, 0);
        Node node;
        node.role = Role::text_run;
        node.bounds = at.place(left, top, width, height);
        node.rtl = line.rtl;
        // Positions are given only where characters simply follow each other from left to right on
        // the screen; for other lines both lists stay empty. They count from the run's left edge
        // in screen units: x 16 in a run starting at 10, at scale 2, gives 12.
        if (at.turn == doc::props::TextDirection::horizontal && !line.rtl && line.extras().vis.empty()) {
            for (const auto& [x, w] : taken.boxes) {
                node.char_positions.push_back((x - left) * at.scale);
                node.char_widths.push_back(w * at.scale);
            }
        }
        // Word starts: each character that begins a word after one that does not.
        bool before = false;
        std::size_t i = 0, byte = 0;
        for (const std::uint8_t len : taken.lengths) {
            const bool now = len > 0 && word_char(base::utf8::decode(taken.text, byte).cp);
            // A cluster is judged by its first code point. "ab cd" gives the single start 3, since
            // a word at the very beginning of the run is not listed.
            if (i >= 1 && i <= 255 && now && !before) node.word_starts.push_back(static_cast<std::uint8_t>(i));
            before = now;
            byte += len;
            ++i;
        }
        node.value = taken.text;
        node.char_lengths = taken.lengths;
        std::optional<NodeId> prev;
        if (taken.emitted) {
            prev = combine(taken.para, "run",
                           std::array<std::uint32_t, 2>{std::uint32_t(taken.line), taken.emitted->first});
            if (exists(*prev))
                node.previous_on_line = prev;
            else
                prev.reset();
        }
        // A run with a URL hangs under a link node of its own, which must be added first. One link
        // broken over two lines thus makes two link nodes, each with the bounds of its run.
        NodeId parent = taken.para;
        if (taken.link) {
            const NodeId link =
                combine(taken.para, "link", std::array<std::uint32_t, 2>{std::uint32_t(taken.line), number});
            Node l;
            l.role = Role::link;
            l.url = *taken.link;
            l.bounds = node.bounds;
            if (!add(link, taken.para, std::move(l))) return std::nullopt;
            parent = link;
        }
        const std::size_t count = taken.lengths.size();
        if (!add(id, parent, std::move(node))) return std::nullopt;
        // The run before names this one only once it is in the tree: a run refused (or its link,
        // at the node limit) would leave "next on line" naming a node the tree does not hold.
        if (prev) node_mut(*prev).next_on_line = id;
        run.emitted = std::make_pair(number, count);
        return id;
    }

    // Orders the map by path, then by byte offset, the same pair that a line has at hand for a
    // picture's cluster.
    struct ImageKey {
        doc::Path path;
        std::size_t off;
        friend auto operator<=>(const ImageKey&, const ImageKey&) = default;
    };

    // Held by reference, so the document has to outlive the builder.
    const doc::Document& doc_;
    NodeId canvas_;
    Tree tree_;
    std::unordered_map<NodeId, std::size_t> index_;
    // For each holder, the list last added to and the block of its last item.
    std::map<NodeId, std::pair<NodeId, std::uint32_t>> lists_;
    // Filled line by line in line_step and read by position.
    std::map<doc::Path, std::vector<Entry>> positions_;
    std::map<ImageKey, Bounds> images_;
};

}  // namespace

// The names are literals, so the view stays valid for the whole program. The switch has no
// default, which lets a compiler warn about a role without a name; a value outside the enum gives
// an empty string.
std::string_view role_name(Role role) {
    switch (role) {
    case Role::document:
        return "document";
    case Role::paragraph:
        return "paragraph";
    case Role::heading:
        return "heading";
    case Role::list:
        return "list";
    case Role::list_item:
        return "list item";
    case Role::list_marker:
        return "list marker";
    case Role::text_run:
        return "text run";
    case Role::link:
        return "link";
    case Role::image:
        return "image";
    case Role::table:
        return "table";
    case Role::row:
        return "row";
    case Role::cell:
        return "cell";
    case Role::button:
        return "button";
    case Role::toggle_button:
        return "toggle button";
    case Role::dialog:
        return "dialog";
    case Role::page_tab_list:
        return "page tab list";
    case Role::page_tab:
        return "page tab";
    case Role::combo_box:
        return "combo box";
    case Role::check_box:
        return "check box";
    case Role::radio_button:
        return "radio button";
    case Role::entry:
        return "entry";
    case Role::password_text:
        return "password text";
    case Role::menu:
        return "menu";
    case Role::menu_item:
        return "menu item";
    case Role::check_menu_item:
        return "check menu item";
    case Role::panel:
        return "panel";
    case Role::status_bar:
        return "status bar";
    case Role::tool_bar:
        return "tool bar";
    case Role::label:
        return "label";
    case Role::slider:
        return "slider";
    case Role::unknown:
        return "unknown";
    }
    return "";
}

bool operator==(const Key& a, const Key& b) {
    // The number of rectangles is compared here so that the loop below can index both lists. A
    // rectangle with a NaN equals nothing, so such a key differs even from its own copy.
    if (a.layout != b.layout || a.canvas != b.canvas || a.first != b.first || a.end != b.end || a.anchor != b.anchor ||
        a.focus != b.focus || a.page_rects.size() != b.page_rects.size())
        return false;
    for (std::size_t i = 0; i < a.page_rects.size(); ++i) {
        const ScreenRect &r = a.page_rects[i], &s = b.page_rects[i];
        if (!(r.x == s.x && r.y == s.y && r.w == s.w && r.h == s.h)) return false;
    }
    return true;
}

NodeId detail::combine(NodeId parent, std::string_view key, std::span<const std::uint32_t> numbers) {
    // FNV-1a over the parent, the key and the numbers, each number in four little-endian bytes.
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (int i = 0; i < 8; ++i) mix(static_cast<std::uint8_t>(parent >> (8 * i)));
    for (const char c : key) mix(static_cast<std::uint8_t>(c));
    // Closes the key with a byte that does not occur in UTF-8 text, so the end of a key cannot be
    // mistaken for the first byte of a number.
    mix(0xFF);
    for (const std::uint32_t n : numbers)
        for (int i = 0; i < 4; ++i) mix(static_cast<std::uint8_t>(n >> (8 * i)));
    return h;
}

std::pair<std::size_t, std::size_t> page_window(std::span<const ScreenRect> page_rects, std::size_t page_count,
                                                const ScreenRect& visible) {
    // Closed intervals on all four sides; a NaN never compares true, so it never touches.
    auto touches = [&](const ScreenRect& r) {
        return r.x <= visible.x + visible.w && r.x + r.w >= visible.x && r.y <= visible.y + visible.h &&
               r.y + r.h >= visible.y;
    };
    std::optional<std::size_t> first, last;
    for (std::size_t i = 0; i < page_rects.size(); ++i)
        if (touches(page_rects[i])) {
            if (!first) first = i;
            last = i;
        }
    // The result is half-open and includes one page on each side of the visible ones: of 10 pages
    // with 3 and 4 visible it is {2, 6}, with only page 9 visible {8, 10}. If nothing is visible
    // it is empty.
    if (!first) return {0, 0};
    return {*first > 0 ? *first - 1 : 0, std::min(page_count, *last + 2)};
}

Tree build(const doc::Document& doc, const layout::DocLayout& layout, NodeId canvas,
           std::span<const ScreenRect> page_rects, std::size_t page_count, std::size_t first, std::size_t end,
           const doc::Pos& anchor, const doc::Pos& focus) {
    (void)page_count;
    Builder b(doc, canvas);
    // The window is also limited by the pages laid out and the rectangles given, so an `end`
    // beyond either just stops earlier.
    for (std::size_t p = first; p < end && p < layout.pages.size() && p < page_rects.size(); ++p)
        b.page(layout.pages[p], page_rects[p]);
    b.select(anchor, focus);
    return b.take();
}

}  // namespace quirewell::interface::a11y
