/*
 * Carries page geometry between an upright page and the same page turned a quarter. unturned_sect
 * prepares the section for layout by moving margins and borders to the sides they occupy on the
 * turned page; turn_page later maps the finished page back through one Turn built from the upright
 * page size. The way back takes two passes, because content inside a text box follows the shift of
 * its box, and that shift is known only once the box itself has been placed.
 */
#include "layout/vertical/vertical.hpp"
#include "base/numeric.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "layout/para/types.hpp"

namespace quirewell::layout::vertical {
namespace {

using base::finite_or_zero;

// Non-finite values become 0 and negative sizes collapse to 0, so a turned rectangle stays finite
// and never has a negative extent.
Rect clean(Rect r) {
    return {finite_or_zero(r.x), finite_or_zero(r.y), std::max(finite_or_zero(r.w), 0.0f),
            std::max(finite_or_zero(r.h), 0.0f)};
}

// W and H are the upright page's size, while the coordinates passed in belong to the turned page,
// which is H wide and W high.
struct Turn {
    TextDirection dir;
    float W, H;

    // For text running down, the turned page's top edge becomes the right edge: with W = 600, (10,
    // 20) lands at (580, 10). Running up with H = 800, it lands at (20, 790).
    Point point(float x, float y) const {
        if (dir == TextDirection::down) return {W - y, x};
        return {y, H - x};
    }
    // The corner that becomes top left differs per direction, and the sizes swap. Down with W =
    // 600, {10, 20, 100, 30} becomes {550, 10, 30, 100}.
    Rect rect(const Rect& r) const {
        if (dir == TextDirection::down) return clean({W - r.y - r.h, r.x, r.h, r.w});
        return clean({r.y, H - r.x - r.w, r.h, r.w});
    }
    // The same rectangle standing upright around its turned centre.
    Rect upright(const Rect& r) const {
        // Only the centre turns: the same {10, 20, 100, 30} has its centre (60, 35) moved to (565,
        // 60), which gives {515, 45, 100, 30}.
        Point c = point(r.x + r.w / 2, r.y + r.h / 2);
        return clean({c.x - r.w / 2, c.y - r.h / 2, r.w, r.h});
    }
    Point origin() const { return dir == TextDirection::down ? Point{W, 0} : Point{0, H}; }
};

// A text box turned with the page: where its frame was and how far it moved.
struct MovedBox {
    Rect before;
    std::uint32_t id;
    float dx, dy;
};

std::optional<Rect> bounds(const Placed& it) {
    if (const auto* l = it.get<placed::Lines>()) {
        if (l->turn != TextDirection::horizontal) return it.turned_bounds();
        const auto& lines = l->para->lines;
        // l1 is exclusive and unsigned, so it is tested for 0 before l1 - 1 could wrap around.
        if (l->l0 >= lines.size() || l->l1 == 0 || l->l1 - 1 >= lines.size()) return std::nullopt;
        float right = 0;
        for (std::size_t k = l->l0; k < l->l1; ++k) right = std::max(right, lines[k].right);
        float h = lines[l->l1 - 1].top + lines[l->l1 - 1].height - lines[l->l0].top;
        return Rect{l->x, l->y, std::max(right, 0.0f), std::max(h, 0.0f)};
    }
    if (const auto* r = it.get<placed::Rule>())
        return Rect{std::min(r->x0, r->x1), std::min(r->y0, r->y1), std::fabs(r->x1 - r->x0), std::fabs(r->y1 - r->y0)};
    if (const auto* f = it.get<placed::Fill>()) return f->rect;
    if (const auto* i = it.get<placed::Image>()) return i->rect;
    if (const auto* s = it.get<placed::Shape>()) return s->rect;
    if (const auto* g = it.get<placed::Graphic>()) return g->rect;
    if (const auto* c = it.get<placed::Clip>()) return c->rect;
    if (const auto* c = it.get<placed::Cell>()) return c->rect;
    return std::nullopt;
}

// Half a unit of slack on each side keeps content that slightly overhangs its box attached to it.
bool inside(const Rect& r, const Rect& box) {
    return r.x >= box.x - 0.5f && r.y >= box.y - 0.5f && r.x + r.w <= box.x + box.w + 0.5f &&
           r.y + r.h <= box.y + box.h + 0.5f;
}

}  // namespace

doc::section::SectionProps unturned_sect(const doc::section::SectionProps& s, float body_top) {
    doc::section::SectionProps out = s;
    out.pageW = s.pageH;
    out.pageH = s.pageW;
    out.gutter = 0;
    if (s.textDirection == TextDirection::horizontal) return out;
    bool down = s.textDirection == TextDirection::down;
    // The gutter counts towards the upright left margin here, which is why out.gutter is cleared:
    // keeping it would add it twice.
    out.marginTop = down ? s.marginRight : s.marginLeft + s.gutter;
    out.marginLeft = down ? body_top : s.marginBottom;
    out.marginBottom = down ? s.marginLeft + s.gutter : s.marginRight;
    out.marginRight = down ? s.marginBottom : body_top;
    if (s.pageBorders) {
        const auto& b = *s.pageBorders;
        auto& o = *out.pageBorders;
        o.top = down ? b.right : b.left;
        o.left = down ? b.top : b.bottom;
        o.bottom = down ? b.left : b.right;
        o.right = down ? b.bottom : b.top;
    }
    return out;
}

void turn_page(Page& page, TextDirection dir, const doc::section::SectionProps& sect) {
    if (dir == TextDirection::horizontal) return;
    Turn t{dir, sect.pageW, sect.pageH};
    page.w = sect.pageW;
    page.h = sect.pageH;
    page.body = t.rect(page.body);
    std::vector<MovedBox> boxes;
    auto& items = page.items.mut();
    // Objects go first, wherever they stand in the list, so that each text box's shift is recorded
    // before its content is looked at.
    for (auto& it : items) {
        auto* o = it.get<placed::Object>();
        if (!o) continue;
        Rect before = o->rect;
        o->rect = t.upright(o->rect);
        o->origin = t.point(o->origin.x, o->origin.y);
        if (o->text_box) boxes.push_back({before, *o->text_box, o->rect.x - before.x, o->rect.y - before.y});
    }
    Point origin = t.origin();
    for (auto& it : items) {
        if (it.get<placed::Object>()) continue;
        // Lines of a story other than the body find their box by story id, which works even when
        // they overflow its frame.
        if (const auto* l = it.get<placed::Lines>(); l && !l->story.body) {
            auto box = std::find_if(boxes.begin(), boxes.end(), [&](const MovedBox& b) { return b.id == l->story.id; });
            if (box != boxes.end()) {
                it.translate(box->dx, box->dy);
                continue;
            }
        }
        // Other content is matched by position. It still has turned-page coordinates, so it must
        // be compared with the frame from before the move.
        if (auto r = bounds(it); r && !boxes.empty()) {
            auto box =
                std::find_if(boxes.begin(), boxes.end(), [&](const MovedBox& b) { return inside(*r, b.before); });
            if (box != boxes.end()) {
                it.translate(box->dx, box->dy);
                continue;
            }
        }
        if (auto* i = it.get<placed::Image>())
            i->rect = t.upright(i->rect);
        else if (auto* s = it.get<placed::Shape>())
            s->rect = t.upright(s->rect);
        else if (auto* g = it.get<placed::Graphic>())
            g->rect = t.upright(g->rect);
        else
            it.turn(dir, origin.x, origin.y);
    }
}

}  // namespace quirewell::layout::vertical
