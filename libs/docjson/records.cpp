#include "docjson/records.hpp"

namespace quirewell::docjson::detail {

void Codec<d::props::Rgb>::write(Writer& w, const d::props::Rgb& c) {
    w.begin_array();
    w.element();
    w.u64(c.r);
    w.element();
    w.u64(c.g);
    w.element();
    w.u64(c.b);
    w.end_array();
}

void Codec<d::props::Rgb>::read(Reader& r, d::props::Rgb& c) {
    int b = r.peek();
    if (b == '"') {
        std::string_view text = r.string();
        auto parsed = d::props::Rgb::parse(text);
        if (!parsed) r.fail("invalid value: string " + describe_string(text) + ", expected an RGB colour");
        c = *parsed;
        return;
    }
    if (b != '[') r.invalid_type("an RGB colour");
    std::array<std::uint8_t, 3> v{};
    Codec<std::array<std::uint8_t, 3>>::read(r, v);
    c = {v[0], v[1], v[2]};
}

void Codec<d::props::TextColor>::write(Writer& w, const d::props::TextColor& c) {
    if (!c.rgb) {
        w.string("Auto");
        return;
    }
    w.begin_object();
    w.key("Rgb");
    write_value(w, *c.rgb);
    w.end_object();
}

void Codec<d::props::TextColor>::read(Reader& r, d::props::TextColor& c) {
    static constexpr std::array<std::string_view, 2> names{"Auto", "Rgb"};
    int b = r.peek();
    if (b == '"') {
        std::string_view text = r.string();
        if (text == "Auto") {
            c = d::props::TextColor::automatic();
            return;
        }
        // The plain forms commands give: "auto" or a hexadecimal colour.
        if (auto parsed = d::props::TextColor::parse(text)) {
            c = *parsed;
            return;
        }
        unknown_variant(r, text, names);
    }
    read_variant_object(r, names, [&](std::size_t i) {
        if (i == 0) {
            read_unit_payload(r);
            c = d::props::TextColor::automatic();
        } else {
            d::props::Rgb rgb;
            read_value(r, rgb);
            c = d::props::TextColor::of(rgb);
        }
    });
}

void Codec<geom::Point>::write(Writer& w, const geom::Point& p) {
    w.begin_array();
    w.element();
    w.f32(p.x);
    w.element();
    w.f32(p.y);
    w.end_array();
}

void Codec<geom::Point>::read(Reader& r, geom::Point& p) {
    std::pair<float, float> v;
    Codec<std::pair<float, float>>::read(r, v);
    p = {v.first, v.second};
}

namespace {

constexpr std::array<std::string_view, 4> kSegNames{"move", "line", "cubic", "close"};

template <std::size_t N>
void write_floats(Writer& w, const std::array<float, N>& v) {
    Codec<std::array<float, N>>::write(w, v);
}

}  // namespace

void Codec<d::graphic::PathSeg>::write(Writer& w, const d::graphic::PathSeg& s) {
    std::size_t i = s.index();
    if (i == 3) {
        w.string("close");
        return;
    }
    w.begin_object();
    w.key(kSegNames[i]);
    if (auto* m = std::get_if<d::graphic::PathMove>(&s)) write_floats<2>(w, {m->x, m->y});
    if (auto* l = std::get_if<d::graphic::PathLine>(&s)) write_floats<2>(w, {l->x, l->y});
    if (auto* c = std::get_if<d::graphic::PathCubic>(&s)) write_floats<6>(w, {c->x1, c->y1, c->x2, c->y2, c->x, c->y});
    w.end_object();
}

void Codec<d::graphic::PathSeg>::read(Reader& r, d::graphic::PathSeg& s) {
    int b = r.peek();
    if (b == '"') {
        std::size_t i = variant_index(r, r.string(), kSegNames);
        if (i != 3) r.fail("invalid type: unit variant, expected tuple variant");
        s = d::graphic::PathClose{};
        return;
    }
    read_variant_object(r, kSegNames, [&](std::size_t i) {
        if (i == 3) {
            read_unit_payload(r);
            s = d::graphic::PathClose{};
        } else if (i == 2) {
            std::array<float, 6> v{};
            Codec<std::array<float, 6>>::read(r, v);
            s = d::graphic::PathCubic{v[0], v[1], v[2], v[3], v[4], v[5]};
        } else {
            std::array<float, 2> v{};
            Codec<std::array<float, 2>>::read(r, v);
            if (i == 0)
                s = d::graphic::PathMove{v[0], v[1]};
            else
                s = d::graphic::PathLine{v[0], v[1]};
        }
    });
}

}  // namespace quirewell::docjson::detail
