#include "interface/canvas/page_keys.hpp"

#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "doc/drawing/shape_look.hpp"
#include "interface/canvas/record_text.hpp"
#include "interface/canvas/state.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::interface::canvas {

// ---- SipHash-1-3 ----

namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

}  // namespace

void SipHash13::compress(std::uint64_t m) {
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
}

void SipHash13::bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        tail |= std::uint64_t(p[i]) << (8 * (length % 8));
        ++length;
        if (length % 8 == 0) {
            compress(tail);
            tail = 0;
        }
    }
}

void SipHash13::u64(std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    bytes(b, 8);
}

void SipHash13::f32(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
    bytes(b, 4);
}

void SipHash13::text(std::string_view s) {
    bytes(s.data(), s.size());
    u8(0xFF);
}

std::uint64_t SipHash13::finish() const {
    std::uint64_t a = v0, b = v1, c = v2, d = v3;
    const std::uint64_t m = tail | (std::uint64_t(length & 0xFF) << 56);
    d ^= m;
    sip_round(a, b, c, d);
    a ^= m;
    c ^= 0xFF;
    for (int i = 0; i < 3; ++i) sip_round(a, b, c, d);
    return a ^ b ^ c ^ d;
}

// ---- identities of shared objects ----

struct Identities::Table {
    struct Entry {
        std::uint64_t serial = 0;
        std::unique_ptr<Held> held;
    };
    std::unordered_map<const void*, Entry> entries;
    std::uint64_t next = 1;
};

Identities::Identities() : table(std::make_unique<Table>()) {}
Identities::~Identities() = default;

std::uint64_t Identities::number(const void* address, std::unique_ptr<Held> (*hold)(const void*), const void* shared) {
    auto [it, fresh] = table->entries.try_emplace(address);
    if (fresh) {
        it->second.serial = table->next++;
        it->second.held = hold(shared);
    }
    return it->second.serial;
}

void Identities::sweep() {
    std::erase_if(table->entries, [](const auto& e) { return e.second.held->only_here(); });
}

std::size_t Identities::size() const { return table->entries.size(); }

namespace {

// The number of a shared object: held by the table, so that its address is not taken by another
// while the number stands for it.
template <class T>
std::uint64_t identity(Identities& ids, const base::Shared<T>& shared) {
    struct Holder final : Identities::Held {
        base::Shared<T> kept;
        explicit Holder(base::Shared<T> s) : kept(std::move(s)) {}
        bool only_here() const override { return kept.unique(); }
    };
    auto hold = [](const void* s) -> std::unique_ptr<Identities::Held> {
        return std::make_unique<Holder>(*static_cast<const base::Shared<T>*>(s));
    };
    return ids.number(static_cast<const void*>(&*shared), +hold, &shared);
}

// ---- describing texts ----

// A text in which every value is written with a tag and a separator; numbers as their bit
// patterns, so that distinct floats give distinct texts.
struct Text {
    std::string s;
    Text& f(float v) {
        s += fmt::format("f{:08x};", std::bit_cast<std::uint32_t>(v));
        return *this;
    }
    Text& d(double v) {
        s += fmt::format("d{:016x};", std::bit_cast<std::uint64_t>(v));
        return *this;
    }
    Text& u(std::uint64_t v) {
        s += fmt::format("u{};", v);
        return *this;
    }
    Text& b(bool v) {
        s += v ? "T;" : "F;";
        return *this;
    }
    Text& str(std::string_view v) {
        s += fmt::format("s{}:", v.size());
        s += v;
        s += ';';
        return *this;
    }
    Text& open(std::string_view name) {
        s += name;
        s += '{';
        return *this;
    }
    Text& close() {
        s += "};";
        return *this;
    }
    Text& none() {
        s += "none;";
        return *this;
    }
    template <class E>
    Text& e(std::string_view name, E v) {
        s += fmt::format("{}#{};", name, static_cast<long long>(v));
        return *this;
    }
};

void rect(Text& t, const geom::Rect& r) { t.open("rect").f(r.x).f(r.y).f(r.w).f(r.h).close(); }

void spin(Text& t, const geom::Spin& s) { t.open("spin").f(s.deg).b(s.flip_h).b(s.flip_v).close(); }

void rgb(Text& t, const doc::props::Rgb& c) { t.open("rgb").u(c.r).u(c.g).u(c.b).close(); }

void rgb(Text& t, const std::optional<doc::props::Rgb>& c) {
    if (c)
        rgb(t, *c);
    else
        t.none();
}

void rule_line(Text& t, const layout::placed::RuleLine& l) {
    t.open("line").e("style", l.style).f(l.width);
    rgb(t, l.color);
    t.f(l.space).b(l.shadow).b(l.frame).close();
}

void items(Text& t, const std::vector<layout::Placed>& list, Identities& ids);

void item(Text& t, const layout::Placed& it, Identities& ids) {
    namespace p = layout::placed;
    if (auto a = it.get<p::Lines>()) {
        // Inside a clipped group a paragraph counts by its content: its inspection text.
        t.open("lines").u(a->l0).u(a->l1).f(a->x).f(a->y).e("turn", a->turn);
        rgb(t, a->under);
        t.b(a->objects_placed);
        t.str(inspect::text_of(*a->para));
        t.close();
    } else if (auto f = it.get<p::Fill>()) {
        t.open("fill");
        rect(t, f->rect);
        rgb(t, f->color);
        t.close();
    } else if (auto r = it.get<p::Rule>()) {
        t.open("rule").f(r->x0).f(r->y0).f(r->x1).f(r->y1);
        rule_line(t, r->border);
        t.close();
    } else if (auto i = it.get<p::Image>()) {
        t.open("image");
        rect(t, i->rect);
        t.str(*i->media);
        t.open("crop").f(i->crop[0]).f(i->crop[1]).f(i->crop[2]).f(i->crop[3]).close();
        spin(t, i->spin);
        t.close();
    } else if (auto s = it.get<p::Shape>()) {
        t.open("shape");
        rect(t, s->rect);
        t.e("kind", s->kind);
        rgb(t, s->fill);
        rgb(t, s->stroke);
        t.f(s->stroke_width);
        if (s->look_)
            t.u(identity(ids, *s->look_));
        else
            t.none();
        spin(t, s->spin);
        if (s->freeform)
            t.u(identity(ids, *s->freeform));
        else
            t.none();
        t.close();
    } else if (auto g = it.get<p::Graphic>()) {
        t.open("graphic").u(identity(ids, g->graphic));
        rect(t, g->rect);
        spin(t, g->spin);
        t.close();
    } else if (auto c = it.get<p::Clip>()) {
        t.open("clip");
        rect(t, c->rect);
        spin(t, c->spin);
        items(t, c->items, ids);
        t.close();
    } else if (auto cell = it.get<p::Cell>()) {
        t.open("cell");
        rect(t, cell->rect);
        t.u(cell->row).u(cell->cell).b(cell->covered).b(cell->clip).close();
    } else if (auto o = it.get<p::Object>()) {
        t.open("object");
        rect(t, o->rect);
        spin(t, o->spin);
        t.close();
    }
}

void items(Text& t, const std::vector<layout::Placed>& list, Identities& ids) {
    t.open("items").u(list.size());
    for (const auto& it : list) item(t, it, ids);
    t.close();
}

// An item of a page's own lists, as the hash takes it.
void hash_item(SipHash13& h, const layout::Placed& it, Identities& ids) {
    namespace p = layout::placed;
    auto described = [&](auto&& describe) {
        Text t;
        describe(t);
        h.text(t.s);
    };
    if (auto a = it.get<p::Lines>()) {
        h.u64(identity(ids, a->para));
        h.u64(a->l0);
        h.u64(a->l1);
        h.f32(a->x);
        h.f32(a->y);
        h.u64(static_cast<std::uint64_t>(a->turn));
    } else if (auto f = it.get<p::Fill>()) {
        described([&](Text& t) {
            rect(t, f->rect);
            rgb(t, f->color);
        });
    } else if (auto r = it.get<p::Rule>()) {
        described([&](Text& t) {
            t.f(r->x0).f(r->y0).f(r->x1).f(r->y1);
            rule_line(t, r->border);
        });
    } else if (auto i = it.get<p::Image>()) {
        // The crop counts as well: a picture cropped anew in the same frame looks different.
        described([&](Text& t) {
            rect(t, i->rect);
            t.str(*i->media);
            spin(t, i->spin);
            t.open("crop").f(i->crop[0]).f(i->crop[1]).f(i->crop[2]).f(i->crop[3]).close();
        });
    } else if (auto s = it.get<p::Shape>()) {
        described([&](Text& t) {
            rect(t, s->rect);
            t.e("kind", s->kind);
            rgb(t, s->fill);
            rgb(t, s->stroke);
            t.f(s->stroke_width);
            // The effects and the extras of the shape's look, by the identity of the shared look.
            if (s->look_)
                t.u(identity(ids, *s->look_));
            else
                t.none();
            spin(t, s->spin);
        });
        h.u64(s->freeform ? 1 : 0);
        if (s->freeform) h.u64(identity(ids, *s->freeform));
    } else if (auto g = it.get<p::Graphic>()) {
        h.u64(identity(ids, g->graphic));
        h.f32(g->rect.x);
        h.f32(g->rect.y);
        h.f32(g->rect.w);
        h.f32(g->rect.h);
        described([&](Text& t) { spin(t, g->spin); });
    } else if (auto c = it.get<p::Clip>()) {
        described([&](Text& t) {
            rect(t, c->rect);
            spin(t, c->spin);
            items(t, c->items, ids);
        });
    }
    // Table cells and object frames draw nothing of their own.
}

}  // namespace

std::uint64_t content_hash(const layout::Page& page, Identities& ids) {
    SipHash13 h;
    h.f32(page.w);
    h.f32(page.h);
    for (const layout::ItemList* list : {&page.items, &page.header_items, &page.footer_items}) {
        h.u64(list->size());
        for (const auto& it : *list) hash_item(h, it, ids);
    }
    return h.finish();
}

std::uint64_t page_key(PageKeys& keys, const std::shared_ptr<const layout::DocLayout>& layout, std::size_t index,
                       std::uint64_t view, float scale) {
    if (keys.layout != layout) {
        keys.layout = layout;
        keys.hashes.assign(layout ? layout->pages.size() : 0, std::nullopt);
        // The objects of the layouts let go of are let go here too: their numbers are never
        // given again.
        keys.identities->sweep();
    }
    std::uint64_t c = 0;
    if (index < keys.hashes.size() && keys.hashes[index]) {
        c = *keys.hashes[index];
    } else if (layout && index < layout->pages.size()) {
        c = content_hash(layout->pages[index], *keys.identities);
        ++keys.computed;
        if (index < keys.hashes.size()) keys.hashes[index] = c;
    }
    SipHash13 h;
    h.u64(view);
    h.f32(scale);
    h.u64(c);
    return h.finish();
}

std::uint64_t page_key(CanvasState& state, const std::shared_ptr<const layout::DocLayout>& layout, std::size_t index,
                       std::uint64_t view, float scale) {
    return page_key(state.page_keys, layout, index, view, scale);
}

}  // namespace quirewell::interface::canvas
