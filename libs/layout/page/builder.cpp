// The page builder: page starts, footnote areas at page ends, vertical alignment, and the
// cutting of note boxes.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "layout/page/borders.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/pass_internal.hpp"

namespace quirewell::layout {
namespace {

using doc::props::Border;
using doc::props::BorderStyle;

// Tells the lines of the note's own top-level paragraphs, which may be cut between, from text in
// deeper blocks, other stories or turned text.
bool is_own_piece(const Placed& it, std::uint32_t id) {
    const auto* l = it.get<placed::Lines>();
    return l && !l->story.body && l->story.id == id && l->path.size() == 1 && l->turn == TextDirection::horizontal;
}

// Keeps a page's body rectangle finite and its sizes at zero or more, whatever the section's
// margins hold.
Rect sanitized(Rect r) {
    using base::finite_or_zero;
    return {finite_or_zero(r.x), finite_or_zero(r.y), std::max(finite_or_zero(r.w), 0.0f),
            std::max(finite_or_zero(r.h), 0.0f)};
}

}  // namespace

// Gives the heights at which the note can be divided, in ascending order without near duplicates.
// Candidates are the bottoms of its own lines. With three lines of 12 the bottoms are 12, 24 and
// 36, and 36 is dropped because no line starts at or below it.
std::vector<float> NoteBox::cuts() const {
    // Fills and rules do not stand in the way of a cut, as split() divides them; other items that
    // are not the note's own lines do.
    std::vector<std::pair<float, float>> blocking;
    for (const auto& it : items)
        if (!it.get<placed::Fill>() && !it.get<placed::Rule>() && !is_own_piece(it, id)) blocking.push_back(v_span(it));
    std::vector<float> cand;
    float top_max = -kMaxF;
    for (const auto& it : items) {
        if (!is_own_piece(it, id)) continue;
        const auto* l = it.get<placed::Lines>();
        const auto& lines = l->para->lines;
        if (l->l0 >= lines.size() || l->l1 > lines.size() || l->l1 <= l->l0) continue;
        for (std::size_t k = l->l0; k < l->l1; ++k) {
            float top = l->y + lines[k].top - lines[l->l0].top;
            cand.push_back(top + lines[k].height);
            top_max = std::max(top_max, top);
        }
    }
    std::vector<float> out;
    for (float c : cand) {
        if (!(c > 0.01f) || c > top_max + 0.01f) continue;
        // The tolerance lets a cut touch the edge of a blocking item; it is refused when it runs
        // through the inside.
        bool blocked = std::any_of(blocking.begin(), blocking.end(),
                                   [&](const auto& s) { return c - 0.01f > s.first && c + 0.01f < s.second; });
        if (!blocked) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end());
    std::vector<float> kept;
    for (float c : out)
        if (kept.empty() || c - kept.back() > 0.01f) kept.push_back(c);
    return kept;
}

// Divides the note at a height, normally one from cuts(), into what stays on this page and what
// goes to the next. The tail gets kind 1, by which note_area() and flush_notes() choose the
// continuation separator, and its items are moved up to start at zero.
std::pair<NoteBox, NoteBox> NoteBox::split(float at) const {
    NoteBox head{{}, id, at, kind}, tail{{}, id, 0, 1};
    float a = std::isfinite(at) ? at : 0.0f;
    for (const auto& it : items) {
        auto [top, bottom] = v_span(it);
        if (bottom <= at + 0.01f) {
            head.items.push_back(it);
        } else if (top >= at - 0.01f) {
            tail.items.push_back(it);
        } else if (const auto* l = it.get<placed::Lines>(); l && l->turn == TextDirection::horizontal) {
            // Only unturned pieces are cut by their lines: the lines of a turned piece stand side
            // by side, so cutting by line bottoms would drop text at random; it goes whole below.
            const auto& lines = l->para->lines;
            std::size_t k = l->l0;
            while (k < l->l1 && l->y + lines[k].top - lines[l->l0].top + lines[k].height <= at + 0.01f) ++k;
            if (k > l->l0) {
                placed::Lines h = *l;
                h.l1 = k;
                head.items.push_back(h);
            }
            if (k < l->l1) {
                placed::Lines t = *l;
                t.l0 = k;
                // The rest of the piece keeps the place its first remaining line had; the shift
                // below then moves it with the other tail items.
                t.y = l->y + lines[k].top - lines[l->l0].top;
                tail.items.push_back(t);
            }
        } else if (const auto* f = it.get<placed::Fill>()) {
            placed::Fill h = *f, t = *f;
            h.rect.h = std::max(a - f->rect.y, 0.0f);
            t.rect.y = a;
            t.rect.h = std::max(f->rect.y + f->rect.h - a, 0.0f);
            head.items.push_back(h);
            tail.items.push_back(t);
        } else if (const auto* r = it.get<placed::Rule>()) {
            placed::Rule h = *r, t = *r;
            h.y0 = std::min(h.y0, at);
            h.y1 = std::min(h.y1, at);
            t.y0 = std::max(t.y0, at);
            t.y1 = std::max(t.y1, at);
            head.items.push_back(h);
            tail.items.push_back(t);
        } else {
            head.items.push_back(it);
        }
    }
    // The tail should start with text, so space between the cut and the next line is removed as
    // well: cut at 24 with the next piece at 30, it moves up by 30, and a note 60 high leaves a
    // tail of 30.
    float shift = at;
    bool any = false;
    float min_top = kMaxF;
    for (const auto& it : tail.items)
        if (const auto* l = it.get<placed::Lines>()) {
            any = true;
            min_top = std::min(min_top, l->y);
        }
    if (any) shift = std::max(at, min_top);
    for (auto& it : tail.items) {
        it.translate(0, -shift);
        // A fill that began in the removed space now starts above zero and is trimmed: from 24 to
        // 60 with a shift of 30 it stands at -6, and becomes 0 to 30.
        if (auto* f = it.get<placed::Fill>(); f && f->rect.y < 0) {
            f->rect.h = std::max(f->rect.h + f->rect.y, 0.0f);
            f->rect.y = 0;
        }
    }
    tail.height = std::max(height - shift, 0.0f);
    return {std::move(head), std::move(tail)};
}

PageBuilder::PageBuilder(const SectionProps* first, bool cont) : sect(first), continuous(cont) {}

// Copies the builder's state without the cost of copying its pages. Pages and their appended
// counts are set aside together, as the two lists run in parallel, and are put back before
// returning.
PageBuilder PageBuilder::without_pages() {
    auto kept_pages = std::move(pages);
    auto kept_appended = std::move(appended);
    pages.clear();
    appended.clear();
    PageBuilder copy = *this;
    pages = std::move(kept_pages);
    appended = std::move(kept_appended);
    return copy;
}

// The height the notes take at the foot of the page, separator included, or 0 without notes. The
// first note decides the separator, because carried notes come first. seps must be set once there
// are notes; 12 stands in for a separator without a box, as in flush_notes().
float PageBuilder::note_area() const {
    if (page_notes.empty()) return 0;
    const auto& sep = page_notes.front().kind == 1 ? seps->continuation : seps->separator;
    float h = sep ? sep->height : 12.0f;
    for (const auto& n : page_notes) h += n.height;
    return h;
}

// Each entry of columns is a left offset from the text edge and a width. Without a matching entry
// the whole text width is used.
float PageBuilder::column_width() const {
    if (column < columns.size()) return columns[column].second;
    return text_width(*sect);
}

float PageBuilder::column_x() const {
    float x = sect->marginLeft + sect->gutter;
    if (column < columns.size()) x += columns[column].first;
    return x;
}

// Moves on to the next column, or to a new page after the last one; top and block matter in the
// latter case alone. lowest_col keeps the deepest y of the columns left behind, since y itself
// goes back to the top.
void PageBuilder::next_column(float top, std::size_t block) {
    if (column + 1 < columns.size()) {
        if (!std::isnan(y)) lowest_col = std::max(lowest_col, y);
        ++column;
        y = col_top;
    } else {
        new_page(top, block);
    }
}

// Measures the body text and table cells placed on the page, leaving out rules and other stories,
// and gives the column top when there are none.
float PageBuilder::text_bottom() const {
    float bottom = col_top;
    if (pages.empty()) return bottom;
    const auto& items = pages.back().items;
    for (std::size_t i = std::min(first_item, items.size()); i < items.size(); ++i) {
        const auto& it = items[i];
        bool body = false;
        if (const auto* l = it.get<placed::Lines>()) body = l->story.body;
        if (const auto* c = it.get<placed::Cell>()) body = c->story.body;
        if (!body) continue;
        float b = v_span(it).second;
        if (!std::isnan(b)) bottom = std::max(bottom, b);
    }
    return bottom;
}

// Finishes the page in hand and opens the next with the current section's geometry. The steps
// depend on their order: what belongs to the old page is used up before the state for the new one
// is set.
void PageBuilder::new_page(float top, std::size_t first_block) {
    if (!pages.empty()) {
        // Alignment comes before the notes: it needs the heights in page_notes, which
        // flush_notes() empties, and it would otherwise move the notes along with the text.
        // flush_notes() then measures the text where it finally stands.
        apply_valign();
        flush_notes();
        // The page before is done but for items put in front of it: its list gives back its
        // room now rather than at the end of the pass.
        pages.back().items.trim();
    }
    // Set after flush_notes(), which still reads the old page's value.
    beneath = next_beneath;
    wraps.clear();
    float_tables.clear();
    para_starts.clear();
    if (sect->lineNumbers && sect->lineNumbers->restart == doc::section::LineNumberRestart::page) line_no = 0;
    // A restart number is used once. Otherwise the number goes up by one and stays at its maximum
    // instead of wrapping, and a builder with no pages and no number yet starts at 1.
    if (restart) {
        number = *restart;
        restart.reset();
    } else if (!pages.empty() || number > 0) {
        number = number == 0xFFFFFFFFu ? number : number + 1;
    } else {
        number = 1;
    }
    float pw = sect->pageW, ph = continuous ? kEndless : sect->pageH;
    float bottom = ph - sect->marginBottom;
    // The body ends at the bottom margin or the footer's top, whichever is higher, but the footer
    // cannot press it below 36 pt of height. With a margin bottom at 720 and a footer at 700 it
    // ends at 700; with top 72 and a footer at 50 it ends at 108.
    float limit = std::max(foot_top, top + 36);
    // std::max hands back its first argument when that is not a number, so this case is set
    // separately.
    if (std::isnan(foot_top)) limit = top + 36;
    if (std::isnan(bottom))
        bottom = limit;
    else if (!std::isnan(limit))
        bottom = std::min(bottom, limit);
    Page p;
    if (!continuous) {
        p.items = page_border_rules(*sect);
        auto boxes = sect->column_boxes();
        if (boxes.size() > 1 && sect->columns.separator)
            for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
                auto a = boxes[i], b2 = boxes[i + 1];
                // Orders the pair from left to right, so the line falls in the gap between them:
                // columns at 0 and 236, each 200 wide, give (0 + 200 + 236) / 2 = 218.
                if (b2.first < a.first) std::swap(a, b2);
                float mid = (a.first + a.second + b2.first) / 2;
                placed::Rule r{sect->marginLeft + sect->gutter + mid, top, sect->marginLeft + sect->gutter + mid,
                               bottom, hairline()};
                p.items.push_back(r);
            }
    }
    float bw = pw - sect->marginLeft - sect->marginRight - sect->gutter;
    float bh = bottom - top;
    p.body = sanitized({sect->marginLeft + sect->gutter, top, std::isnan(bw) ? 18.0f : std::max(bw, 18.0f),
                        std::isnan(bh) ? 36.0f : std::max(bh, 36.0f)});
    p.section = section;
    p.first_block = first_block;
    p.w = pw;
    p.h = ph;
    p.number = number;
    // The rules placed so far belong to the page, not to its text; first_item marks where the text
    // begins, for text_bottom() and apply_valign().
    first_item = p.items.size();
    pages.push_back(std::move(p));
    appended.push_back(0);
    column = 0;
    columns = sect->column_boxes();
    col_top = y = lowest_col = lowest = top;
    body_bottom = content_limit = continuous ? kEndlessBottom : bottom;
    // What flush_notes() carried over from the page before becomes this page's first notes, and
    // content_limit leaves room for them before any text is placed.
    if (!continuous) {
        page_notes = std::move(carried);
        carried.clear();
    }
    if (!page_notes.empty()) content_limit = body_bottom - note_area();
    // The cap applies to the one page whose index it names, here the page just added, and limits
    // its text to a height measured from top.
    if (cap && cap->first + 1 == pages.size() && !std::isnan(cap->second))
        content_limit = std::min(content_limit, top + cap->second);
}

// Places the page's notes under their separator and puts what does not fit into carried, which
// new_page() hands to the next page.
void PageBuilder::flush_notes() {
    if (page_notes.empty() || pages.empty()) return;
    Page& pg = pages.back();
    bool cont = page_notes.front().kind == 1;
    const auto& sep = cont ? seps->continuation : seps->separator;
    float sep_h = sep ? sep->height : 12.0f;
    float total = sep_h;
    for (const auto& n : page_notes) total += n.height;
    float x = sect->marginLeft + sect->gutter;
    float content_bottom = text_bottom();
    // The notes may use the space from the lower of content_limit and the text's end down to the
    // body's bottom. If they fit, they stand at the bottom, or right under the text with beneath:
    // 60 of notes, text to 600 and a bottom at 720 give 660 or 600. If not, they start as high as
    // this space allows.
    float room = body_bottom - std::max(content_limit, content_bottom) + 0.01f;
    float area = total <= room ? (beneath ? std::min(content_bottom, body_bottom - total) : body_bottom - total)
                               : std::max(content_limit, content_bottom);
    float ny = area + sep_h;
    auto notes = std::move(page_notes);
    page_notes.clear();
    std::vector<std::pair<const NoteBox*, float>> placed_notes;
    std::vector<NoteBox> heads;
    // placed_notes keeps pointers into heads, so heads must not reallocate while it grows.
    heads.reserve(notes.size());
    bool split = false;
    bool fits = total <= room;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        NoteBox& n = notes[i];
        if (fits || n.height <= body_bottom - ny + 0.01f) {
            placed_notes.emplace_back(&n, ny);
            ny += n.height;
            continue;
        }
        auto cuts = n.cuts();
        // Cutting a note also prints the notice, so its height is held back before a cut is
        // chosen.
        float usable = body_bottom - ny - (seps->notice ? seps->notice->height : 0.0f);
        std::optional<float> cut;
        // The cuts ascend, so the last one that fits leaves the most text on this page.
        for (float c : cuts)
            if (c <= usable + 0.01f) cut = c;
        // The first note takes its earliest cut even if that is too low, and without a cut it is
        // placed whole just below. Otherwise it would be carried from page to page without end.
        if (!cut && i == 0 && !cuts.empty()) cut = cuts.front();
        if (cut) {
            auto [head, tail] = n.split(*cut);
            heads.push_back(std::move(head));
            placed_notes.emplace_back(&heads.back(), ny);
            ny += heads.back().height;
            carried.push_back(std::move(tail));
            split = true;
        } else if (i == 0) {
            placed_notes.emplace_back(&n, ny);
            ny += n.height;
        } else {
            carried.push_back(std::move(n));
        }
        // After the first note that did not simply fit, the rest follow on the next page even if a
        // short one had room, which keeps the notes in order.
        for (std::size_t j = i + 1; j < notes.size(); ++j) carried.push_back(std::move(notes[j]));
        break;
    }
    if (sep) {
        // Items are copied, as the same separator box serves other pages too.
        for (auto it : sep->items) {
            it.translate(x, area);
            pg.items.push_back(std::move(it));
        }
    } else {
        float len = cont ? text_width(*sect) : 144.0f;
        pg.items.push_back(placed::Rule{x, area + 6, x + len, area + 6, hairline()});
    }
    for (const auto& [n, at] : placed_notes)
        for (auto it : n->items) {
            it.translate(x, at);
            pg.items.push_back(std::move(it));
        }
    if (split && seps->notice)
        for (auto it : seps->notice->items) {
            it.translate(x, ny);
            pg.items.push_back(std::move(it));
        }
}

// Adds one paragraph's worth of items to the page and moves them out of both lists. The recorded
// start lets justified pages spread their space between paragraphs.
void PageBuilder::commit(std::vector<Placed>& behind, std::vector<Placed>& items) {
    if (pages.empty()) return;
    Page& pg = page();
    // Items behind the text go beneath everything on the page, its border rules too: placed
    // after the rules, a picture meant to lie behind would cover the page's border.
    if (!behind.empty()) {
        // Inserting at the front shifts the page's rules, so apply_valign() needs this count to
        // find them again.
        appended.back() += behind.size();
        pg.items.insert(pg.items.begin(), std::make_move_iterator(behind.begin()),
                        std::make_move_iterator(behind.end()));
    }
    para_starts.push_back(pg.items.size());
    for (auto& it : items) pg.items.push_back(std::move(it));
}

void PageBuilder::apply_valign() {
    if (continuous || pages.empty()) return;
    Page& pg = pages.back();
    // Items drawn behind the text stand before the page's rule items, which stay where they are.
    const std::size_t lead = appended.empty() ? 0 : std::min(appended.back(), pg.items.size());
    const std::size_t rules_end = std::min(lead + first_item, pg.items.size());
    // A page with nothing after its rules has no text to align.
    if (pg.items.size() <= rules_end) return;
    float notes = 0;
    for (const auto& n : page_notes) notes += n.height;
    float free = std::max(body_bottom - notes - y, 0.0f);
    if (!std::isfinite(free)) return;
    using doc::section::PageVAlign;
    switch (sect->valign) {
    case PageVAlign::top:
        return;
    case PageVAlign::center:
    case PageVAlign::bottom: {
        // With 100 free, centred text moves down by 50 and bottom-aligned text by 100. The page's
        // own rules stay, while items behind the text move with it.
        float d = sect->valign == PageVAlign::center ? free * 0.5f : free;
        for (std::size_t i = 0; i < pg.items.size(); ++i)
            if (i < lead || i >= rules_end) pg.items[i].translate(0, d);
        return;
    }
    case PageVAlign::justify: {
        // Free space is spread over a single column only; with several, the text stays at the top.
        if (columns.size() > 1 || free <= 0) return;
        std::vector<std::size_t> gaps;
        // Space opens before paragraphs other than the first, which stays at the top. Starts with
        // nothing after them are left out, and equal ones count once.
        for (std::size_t p : para_starts)
            if (p > first_item && p + lead < pg.items.size()) gaps.push_back(p);
        std::sort(gaps.begin(), gaps.end());
        gaps.erase(std::unique(gaps.begin(), gaps.end()), gaps.end());
        if (gaps.empty()) return;
        float step = free / float(gaps.size());
        for (std::size_t i = first_item + lead; i < pg.items.size(); ++i) {
            // An item moves by one step for each gap at or before it: with 60 free and three
            // paragraphs there are two gaps of 30, so the second moves by 30 and the third by 60.
            std::size_t n = std::upper_bound(gaps.begin(), gaps.end(), i - lead) - gaps.begin();
            pg.items[i].translate(0, step * float(n));
        }
        return;
    }
    }
}

}  // namespace quirewell::layout
