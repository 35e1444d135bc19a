#include "interface/canvas/page_keys.hpp"

#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "doc/drawing/gradient.hpp"
#include "doc/drawing/shape_look.hpp"
#include "interface/canvas/canvas_internal.hpp"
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

// What keeps an object alive while its number stands; whether nothing else holds it now.
struct Identities::Held {
    virtual ~Held() = default;
    virtual bool only_here() const = 0;
};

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

// ---- the items of a page ----

// An item of a page's own lists, as the hash takes it: some values directly, the others as the
// inspection text of their records, each text followed by a 0xFF byte.
void hash_item(SipHash13& h, const layout::Placed& it, Identities& ids) {
    namespace p = layout::placed;
    std::string t;
    if (auto a = it.get<p::Lines>()) {
        h.u64(identity(ids, a->para));
        h.u64(a->l0);
        h.u64(a->l1);
        h.f32(a->x);
        h.f32(a->y);
        h.u64(static_cast<std::uint64_t>(a->turn));
    } else if (auto f = it.get<p::Fill>()) {
        inspect::append(t, f->rect);
        inspect::append(t, f->color);
        h.text(t);
    } else if (auto r = it.get<p::Rule>()) {
        for (float v : {r->x0, r->y0, r->x1, r->y1}) inspect::append_plain(t, v);
        inspect::append(t, r->border);
        h.text(t);
    } else if (auto i = it.get<p::Image>()) {
        inspect::append(t, i->rect);
        t += *i->media;
        inspect::append(t, i->spin);
        // The crop counts as well: a picture cropped anew in the same frame looks different.
        for (float v : i->crop) inspect::append(t, v);
        h.text(t);
    } else if (auto s = it.get<p::Shape>()) {
        inspect::append(t, s->rect);
        inspect::append(t, s->kind);
        inspect::append(t, s->fill);
        inspect::append(t, s->stroke);
        inspect::append_plain(t, s->stroke_width);
        inspect::append(t, s->effects);
        inspect::append(t, s->spin);
        inspect::append(t, s->extra);
        // The gradient painted in place of the fill counts as well.
        if (s->gradient) inspect::append(t, **s->gradient);
        h.text(t);
        h.u64(s->freeform ? 1 : 0);
        if (s->freeform) h.u64(identity(ids, *s->freeform));
    } else if (auto g = it.get<p::Graphic>()) {
        h.u64(identity(ids, g->graphic));
        h.f32(g->rect.x);
        h.f32(g->rect.y);
        h.f32(g->rect.w);
        h.f32(g->rect.h);
        inspect::append(t, g->spin);
        h.text(t);
    } else if (auto c = it.get<p::Clip>()) {
        // Everything inside a clipped group counts by its whole inspection text.
        inspect::append(t, c->rect);
        inspect::append(t, c->spin);
        inspect::append(t, c->items);
        h.text(t);
    }
    // Table cells and object frames draw nothing of their own.
}

}  // namespace

std::uint64_t content_hash(const layout::Page& page, Identities& ids) {
    SipHash13 h;
    h.f32(page.w);
    h.f32(page.h);
    // The header and footer parts count as well: a file's watermark is drawn only with those that
    // carry it, and two parts can look alike without it.
    h.u64(page.header ? std::uint64_t(*page.header) + 1 : 0);
    h.u64(page.footer ? std::uint64_t(*page.footer) + 1 : 0);
    for (const layout::ItemList* list : {&page.items, &page.header_items, &page.footer_items}) {
        h.u64(list->size());
        for (const auto& it : *list) hash_item(h, it, ids);
    }
    return h.finish();
}

std::uint64_t page_key(PageKeys& keys, const std::shared_ptr<const layout::DocLayout>& layout, std::size_t index,
                       std::uint64_t view, float scale) {
    if (!keys.identities) keys.identities = std::make_shared<Identities>();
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
