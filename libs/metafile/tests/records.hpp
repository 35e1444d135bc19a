#pragma once
// Builders of small EMF and WMF byte streams for the reader tests.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quirewell::metafile::testing {

struct Buf {
    std::vector<std::uint8_t> b;
    Buf& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Buf& u16(std::uint32_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
        return *this;
    }
    Buf& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Buf& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Buf& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    Buf& i32s(std::initializer_list<std::int32_t> vs) {
        for (auto v : vs) i32(v);
        return *this;
    }
    Buf& u16s(std::initializer_list<std::int32_t> vs) {
        for (auto v : vs) u16(static_cast<std::uint32_t>(v) & 0xFFFF);
        return *this;
    }
    Buf& bytes(const std::vector<std::uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Buf& pad_to(std::size_t n) {
        b.resize(n, 0);
        return *this;
    }
    std::size_t size() const { return b.size(); }
};

// One EMF record: type, size (the payload's length + 8, unless given) and payload.
inline std::vector<std::uint8_t> emr(std::uint32_t type, const Buf& payload, std::uint32_t size = 0) {
    Buf r;
    r.u32(type).u32(size ? size : std::uint32_t(payload.size() + 8)).bytes(payload.b);
    return r.b;
}

struct EmfHeader {
    std::int32_t bounds[4] = {0, 0, 0, 0};
    std::int32_t frame[4] = {0, 0, 2540, 2540};  // 0.01 mm
    std::int32_t device[2] = {1000, 1000};
    std::int32_t mm[2] = {254, 254};
    std::uint32_t size = 108;
};

// A header, the records, and EMR_EOF at the end unless `eof` is false.
inline std::vector<std::uint8_t> emf(const EmfHeader& h, std::initializer_list<std::vector<std::uint8_t>> records,
                                     bool eof = true) {
    Buf b;
    b.u32(1).u32(h.size);
    for (auto v : h.bounds) b.i32(v);
    for (auto v : h.frame) b.i32(v);
    b.u32(0x464D4520).u32(0x10000).u32(0).u32(0).u16(0).u16(0).u32(0).u32(0).u32(0);
    b.i32(h.device[0]).i32(h.device[1]).i32(h.mm[0]).i32(h.mm[1]);
    b.pad_to(std::max<std::size_t>(h.size, 88));
    for (const auto& r : records) b.bytes(r);
    if (eof) b.bytes(emr(14, Buf().u32(0).u32(0).u32(16)));
    return b.b;
}

// One WMF record: size in words, function, 16-bit parameters.
inline std::vector<std::uint8_t> meta(std::uint16_t fn, const Buf& params) {
    Buf r;
    r.u32(std::uint32_t(3 + params.size() / 2)).u16(fn).bytes(params.b);
    return r.b;
}

// A standard WMF (no placeable header), or a placeable one with the box and inch value.
inline std::vector<std::uint8_t> wmf(std::initializer_list<std::vector<std::uint8_t>> records,
                                     const std::int16_t* box = nullptr, std::uint16_t inch = 1440) {
    Buf b;
    if (box) {
        b.u32(0x9AC6CDD7).u16(0);
        for (int i = 0; i < 4; ++i) b.u16(static_cast<std::uint16_t>(box[i]));
        b.u16(inch).u32(0).u16(0);
    }
    b.u16(1).u16(9).u16(0x0300).u32(0).u16(0).u32(0).u16(0);
    for (const auto& r : records) b.bytes(r);
    b.u32(3).u16(0);
    return b.b;
}

// A BITMAPINFOHEADER.
inline Buf bih(std::int32_t w, std::int32_t h, std::uint16_t bpp, std::uint32_t compression = 0,
               std::uint32_t used = 0) {
    Buf b;
    b.u32(40).i32(w).i32(h).u16(1).u16(bpp).u32(compression).u32(0).i32(0).i32(0).u32(used).u32(0);
    return b;
}

}  // namespace quirewell::metafile::testing
