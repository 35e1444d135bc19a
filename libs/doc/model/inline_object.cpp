/*
 * Compares inline objects and answers questions that depend on their kind: placement, plain text,
 * the rectangles of a group's children and the text boxes inside. The queries try the kinds in
 * turn with as, which gives null for every kind but the one held, and return something empty when
 * none fits. Comparison also decides, through KeptMarkup::matches, whether an object still equals
 * the one its markup was read from.
 */
#include "doc/model/inline_object.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/model/form_field.hpp"

namespace quirewell::doc::para {

// Defaulted here and not in the header, where the wrap polygon's type is only declared and cannot
// be compared.
bool Float::operator==(const Float&) const = default;

namespace obj {

bool Image::operator==(const Image&) const = default;
bool Graphic::operator==(const Graphic&) const = default;
// Lists each member by hand, so a new member must be added here too, or a change to it would go
// unnoticed by comparisons and by KeptMarkup::matches.
bool Shape::operator==(const Shape& o) const {
    return kind == o.kind && w == o.w && h == o.h && fill == o.fill && stroke == o.stroke &&
           stroke_width == o.stroke_width && float_ == o.float_ && story == o.story && freeform == o.freeform &&
           effects == o.effects && extra == o.extra && source == o.source && gradient == o.gradient;
}

// Written out: clang 16 (the fuzzing compiler) recurses without end on the defaulted comparison
// of this recursive type.
bool Group::operator==(const Group& o) const {
    return w == o.w && h == o.h && float_ == o.float_ && ch_w == o.ch_w && ch_h == o.ch_h && children == o.children &&
           canvas == o.canvas;
}

bool Ruby::operator==(const Ruby& o) const {
    if (!(base == o.base && ruby == o.ruby && align == o.align && size == o.size && raise == o.raise &&
          base_size == o.base_size && lang == o.lang))
        return false;
    static const props::CharProps kEmpty;
    const props::CharProps& a = props ? *props : kEmpty;
    const props::CharProps& b = o.props ? *o.props : kEmpty;
    return a == b;
}

}  // namespace obj

template <class T>
bool KeptMarkup<T>::matches(const T& o) const {
    // The kept object has no source, so the two can be compared directly, without a copy.
    if (!o.source) return object == o;
    // The kept copy with the object's own source compares every other member.
    T expect = object;
    expect.source = o.source;
    return expect == o;
}

template <class T>
bool KeptMarkup<T>::operator==(const KeptMarkup& o) const {
    return markup == o.markup && object == o.object;
}

// The member bodies above are not in the header, so other source files rely on this instantiation
// for shapes.
template struct KeptMarkup<obj::Shape>;

const Float* InlineObject::float_() const {
    if (auto* p = as<obj::Image>()) return &p->float_;
    if (auto* p = as<obj::Graphic>()) return &p->float_;
    if (auto* p = as<obj::Shape>()) return &p->float_;
    if (auto* p = as<obj::Group>()) return &p->float_;
    return nullptr;
}

// The cast is sound because this object is not const; as_const picks the const overload, without
// which the function would call itself forever.
Float* InlineObject::float_() { return const_cast<Float*>(std::as_const(*this).float_()); }

std::string InlineObject::plain_text() const {
    if (auto* f = as<obj::Field>()) {
        // A legacy drop-down's text is its chosen entry, as it shows: its stored result can be
        // another entry, and search and counts would find text the page does not show.
        if (!f->form.empty())
            if (auto data = form::read(*f); data && data->kind == form::FormKind::dropDown)
                return form::shown(*f, *data);
        return f->result;
    }
    if (auto* e = as<obj::Equation>()) return e->linear;
    if (auto* r = as<obj::Ruby>()) return r->base;
    if (auto* o = as<obj::Opaque>()) return o->text;
    return {};
}

std::vector<std::pair<geom::Rect, const InlineObject*>> InlineObject::group_rects(geom::Point origin) const {
    const auto* g = as<obj::Group>();
    if (!g) return {};
    return group_rects_in(geom::Rect{origin.x, origin.y, g->w, g->h});
}

// The scale is the placed size over the child space. Placed 200 wide with a child space of 100, a
// child at x 10 and 30 wide starts 20 from the left edge and is 60 wide. A child space that is
// zero, negative or not finite gives scale 1.
std::vector<std::pair<geom::Rect, const InlineObject*>> InlineObject::group_rects_in(const geom::Rect& placed) const {
    std::vector<std::pair<geom::Rect, const InlineObject*>> out;
    const auto* g = as<obj::Group>();
    if (!g) return out;
    const geom::Point origin{placed.x, placed.y};
    auto scale = [](float size, float child) {
        return std::isfinite(child) && child > 0 ? base::finite_or_zero(size) / child : 1.0f;
    };
    const float sx = scale(placed.w, g->ch_w), sy = scale(placed.h, g->ch_h);
    // The limit counts children looked at, so those skipped below for having no size of their own
    // use it up too.
    const std::size_t n = std::min<std::size_t>(g->children.size(), 1000);
    for (std::size_t i = 0; i < n; ++i) {
        const GroupChild& c = g->children[i];
        float ow, oh;
        if (auto* p = c.obj.as<obj::Image>())
            ow = p->w, oh = p->h;
        else if (auto* q = c.obj.as<obj::Graphic>())
            ow = q->w, oh = q->h;
        else if (auto* s = c.obj.as<obj::Shape>())
            ow = s->w, oh = s->h;
        else
            continue;
        // Only sides are limited to 0 to 4,000; offsets may be negative, so a child can stand
        // outside the group.
        auto limit = [](float v) { return std::min(std::max(v, 0.0f), 4000.0f); };
        // Zero stays zero even where the scale overflowed (a child space of a tiny size), so
        // that no side or offset becomes NaN.
        auto scaled = [](float v, float scale) { return v == 0 ? 0.0f : base::finite_or_zero(v) * scale; };
        geom::Rect r;
        r.x = origin.x + scaled(c.x, sx);
        r.y = origin.y + scaled(c.y, sy);
        r.w = limit(scaled(ow, sx));
        r.h = limit(scaled(oh, sy));
        // The pointer leads into the group's own children and is valid only until that list
        // changes.
        out.emplace_back(r, &c.obj);
    }
    return out;
}

std::vector<std::uint32_t> InlineObject::text_boxes() const {
    std::vector<std::uint32_t> ids;
    if (auto* s = as<obj::Shape>()) {
        if (s->story) ids.push_back(*s->story);
    } else if (auto* g = as<obj::Group>()) {
        for (const auto& c : g->children)
            if (auto* cs = c.obj.as<obj::Shape>(); cs && cs->story) ids.push_back(*cs->story);
    }
    return ids;
}

// Unlike text_boxes, this also returns empty slots, so the two lists need not line up. Callers can
// write ids through the pointers, which hold only while the object and its children stay in place.
std::vector<std::optional<std::uint32_t>*> InlineObject::text_box_slots() {
    std::vector<std::optional<std::uint32_t>*> slots;
    if (auto* s = as<obj::Shape>()) {
        slots.push_back(&s->story);
    } else if (auto* g = as<obj::Group>()) {
        for (auto& c : g->children)
            if (auto* cs = c.obj.as<obj::Shape>()) slots.push_back(&cs->story);
    }
    return slots;
}

}  // namespace quirewell::doc::para
