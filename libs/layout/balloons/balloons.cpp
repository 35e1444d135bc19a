/*
 * Draws comment threads as cards in a column added to the right of the laid-out pages. `anchors`
 * finds where each thread starts in the body and `replies` gathers the answers under its root;
 * `add` combines both into one card per thread. Cards are first built in their own coordinates,
 * then grouped by page, spread vertically so they don't overlap, and finally pushed into the
 * page's items with connector lines. `add` needs finished pages, since it asks the layout for each
 * anchor's caret, and it widens them in place, so a second call on the same layout would widen
 * them again.
 */
#include "layout/balloons/balloons.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <set>
#include <string>

#include "base/numeric.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/pass.hpp"

namespace quirewell::layout::balloons {
namespace {

constexpr float kColumn = 216;  // width added to every page
// These fit together: 9 + 198 leaves 9 of the 216 column free at the right, and text from 8 to 8 +
// 185 = 193 ends 5 short of the card's edge, where the rule between replies ends too.
constexpr float kGap = 9, kWidth = 198, kBar = 3, kInset = 8, kContent = 185, kPad = 5;
constexpr float kTop = 12, kLead = 10, kSpacing = 6, kLowest = 30, kRoom = 18;

const doc::props::Rgb kAuthorColours[6] = {{176, 30, 143}, {30, 110, 176}, {46, 139, 62},
                                           {192, 90, 16},  {112, 60, 176}, {14, 124, 134}};

// Climbs the parent links to the thread's first comment. A comment whose parent is absent counts
// as a root itself, so its thread still gets a card. The 64 steps bound the climb when damaged
// parent links form a ring.
std::uint32_t root_of(const doc::Document& d, std::uint32_t id) {
    std::uint32_t cur = id;
    for (int i = 0; i < 64; ++i) {
        auto it = d.comments.find(cur);
        if (it == d.comments.end() || !it->second.parent) break;
        std::uint32_t parent = *it->second.parent;
        if (parent == cur || !d.comments.contains(parent)) break;
        cur = parent;
    }
    return cur;
}

doc::props::Border line(doc::props::Rgb c, doc::props::BorderStyle style, float width) {
    return doc::props::Border{style, width, c, 0};
}

using base::finite_or_zero;

}  // namespace

std::vector<std::pair<std::uint32_t, doc::Pos>> anchors(const doc::Document& d) {
    std::vector<std::pair<std::uint32_t, doc::Pos>> out;
    if (d.comments.empty()) return out;
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(d.body, prefix, paths, 0);
    std::set<std::uint32_t> taken;
    for (const auto& path : paths) {
        const auto* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        for (const auto& [off, o] : placed_objects(*p)) {
            const auto* mark = o->as<doc::para::obj::CommentStart>();
            if (!mark || !d.comments.contains(mark->id) || root_of(d, mark->id) != mark->id) continue;
            // A comment marked more than once keeps its first place in walk order, so a thread
            // gets one card.
            if (!taken.insert(mark->id).second) continue;
            out.emplace_back(mark->id, doc::Pos{doc::StoryRef::Body(), path, off});
            if (out.size() >= 5000) return out;
        }
    }
    return out;
}

std::map<std::uint32_t, std::vector<std::uint32_t>> replies(const doc::Document& d) {
    std::map<std::uint32_t, std::vector<std::uint32_t>> out;
    for (const auto& [id, c] : d.comments) {
        std::uint32_t root = root_of(d, id);
        if (root == id) continue;
        auto& list = out[root];
        // Replies past 200 in one thread are left out, which bounds the height and cost of a card.
        if (list.size() < 200) list.push_back(id);
    }
    return out;
}

void add(Ctx& ctx, DocLayout& laid) {
    const auto& d = ctx.doc;
    if (d.comments.empty() || laid.pages.empty()) return;
    auto found = anchors(d);
    if (found.empty()) return;
    auto threads = replies(d);
    std::map<std::string, std::size_t> authors;
    // Numbers distinct authors from 0 as they first appear; `emplace` ignores a repeat, so A, B,
    // A, C gives 0, 1, 0, 2. The seventh author (6 % 6 = 0) shares the first one's colour.
    for (const auto& [id, c] : d.comments) authors.emplace(c.author, authors.size());
    std::vector<Card> cards;
    std::size_t hint = 0;
    for (const auto& [id, pos] : found) {
        auto caret = hit::caret_on(laid, pos, hint);
        auto root = d.comments.find(id);
        if (!caret || root == d.comments.end()) continue;
        hint = caret->page;
        Card card;
        card.color = kAuthorColours[authors[root->second.author] % 6];
        std::vector<std::uint32_t> thread{id};
        if (auto r = threads.find(id); r != threads.end())
            thread.insert(thread.end(), r->second.begin(), r->second.end());
        // `y` runs down inside the card, measured from its top; the page position is added only
        // when the card is placed.
        float y = kPad;
        for (std::size_t k = 0; k < thread.size(); ++k) {
            auto c = d.comments.find(thread[k]);
            if (c == d.comments.end()) continue;
            if (k > 0) {
                y += 3;
                card.items.push_back(placed::Rule{kInset, y, kWidth - 5, y,
                                                  line({200, 200, 200}, doc::props::BorderStyle::single, 0.25f)});
                y += 3;
            }
            const std::string& name = base::is_blank(c->second.author) ? std::string("Author") : c->second.author;
            doc::props::CharProps cp;
            cp.size = 9;
            cp.bold = true;
            cp.color = doc::props::TextColor::of(card.color);
            auto author = doc::para::Paragraph::with_text(name, cp);
            SharedPara pl = ctx.para_labelled(author, nullptr, {}, nullptr, kContent);
            float top = pl->lines.empty() ? 0.0f : std::max(pl->lines[0].top, 0.0f);
            push_para(card.items, doc::StoryRef::Part(c->second.part), doc::Path::top(4294967295u), pl, kInset, y + top,
                      kContent, 0, pl->lines.size());
            y += pl->height + 2;
            if (auto part = d.parts.find(c->second.part); part != d.parts.end()) {
                Boxed box = layout_box(ctx, doc::StoryRef::Part(c->second.part), part->second.blocks, {}, kContent, 0);
                for (auto& it : box.items) {
                    it.translate(kInset, y);
                    card.items.push_back(std::move(it));
                }
                y += box.height;
            }
        }
        card.page = caret->page;
        card.x = caret->x;
        // The bottom of the caret, so the connector runs under the anchor's line and not through
        // it.
        card.y = caret->y + caret->height;
        card.height = y + kPad;
        cards.push_back(std::move(card));
    }
    // The widths before widening are kept because the column starts at the old right edge. Every
    // page is widened, also those without a card, so all gain the same column.
    std::vector<float> widths;
    for (auto& pg : laid.pages) {
        widths.push_back(pg.w);
        pg.w += kColumn;
        pg.markup_w = kColumn;
    }
    // Holds pointers into `cards`, which must not grow or be reordered from here on.
    std::map<std::size_t, std::vector<Card*>> by_page;
    for (auto& c : cards)
        if (c.page < laid.pages.size()) by_page[c.page].push_back(&c);
    for (auto& [page, list] : by_page) {
        Page& pg = laid.pages[page];
        std::stable_sort(list.begin(), list.end(), [](const Card* a, const Card* b) {
            // `strong_order` gives even NaN a fixed place, where a plain `<` would break the
            // ordering the sort relies on.
            auto by_y = std::strong_order(a->y, b->y);
            if (by_y != 0) return by_y < 0;
            return std::strong_order(a->x, b->x) < 0;
        });
        float limit = std::max(pg.h - kTop, kLowest);
        std::vector<float> tops(list.size());
        // The downward pass puts each card 10 above its anchor's caret bottom, or below the
        // previous card if that is lower.
        float prev = kTop;
        for (std::size_t i = 0; i < list.size(); ++i) {
            tops[i] = std::max(list[i]->y - kLead, prev);
            prev = tops[i] + list[i]->height + kSpacing;
        }
        // The upward pass lifts cards that run past the limit. With limit 780 and two cards 60
        // high wanting 690 and 756, the second moves to 720 and the first to 654, 6 above it.
        float L = limit;
        for (std::size_t i = list.size(); i-- > 0;) {
            if (tops[i] + list[i]->height > L) tops[i] = L - list[i]->height;
            L = tops[i] - kSpacing;
        }
        const float W = widths[page];
        float run = kTop;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Card& c = *list[i];
            // On a crowded page the upward pass can lift cards above the top margin; `run` pushes
            // them down again, in order and without overlap.
            float y = std::max(tops[i], run);
            // With less than about 18 left, this card and the rest of the page's cards are not
            // drawn.
            if (y + kRoom > limit + 0.5f) break;
            if (c.height > limit - y) {
                // The content is cut to leave the bottom padding; the check above ensures at least
                // 17.5 - 5 = 12.5 for it.
                c.items = fit_box(c.items, limit - y - kPad);
                c.height = limit - y;
            }
            run = y + c.height + kSpacing;
            float left = std::isfinite(W + kGap) ? W + kGap : 0.0f, right = left + kWidth;
            float yf = finite_or_zero(y), hf = finite_or_zero(std::max(c.height, 0.0f)), bottom = yf + hf;
            auto rule = [&](float x0, float y0, float x1, float y1, doc::props::BorderStyle st) {
                pg.items.push_back(placed::Rule{x0, y0, x1, y1, line(c.color, st, 0.5f)});
            };
            // Dashed from the anchor to the old page edge, then solid across the gap to a point 8
            // below the card's top, so a shifted card still leads back to its text.
            rule(c.x, c.y, W, c.y, doc::props::BorderStyle::dashed);
            rule(W, c.y, W + kGap, y + 8, doc::props::BorderStyle::single);
            pg.items.push_back(placed::Fill{{left, yf, kWidth, hf}, {255, 255, 255}});
            pg.items.push_back(placed::Fill{{left, yf, kBar, hf}, c.color});
            rule(left, y, right, y, doc::props::BorderStyle::single);
            rule(right, y, right, bottom, doc::props::BorderStyle::single);
            rule(left, bottom, right, bottom, doc::props::BorderStyle::single);
            rule(left, y, left, bottom, doc::props::BorderStyle::single);
            for (auto it : c.items) {
                it.translate(W + kGap, y);
                pg.items.push_back(std::move(it));
            }
        }
    }
}

}  // namespace quirewell::layout::balloons
