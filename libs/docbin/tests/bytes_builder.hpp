#pragma once
// Little-endian byte strings for the tests' hand-made structures.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cfb/cfb.hpp"

namespace qw_docbin_test {

struct Le {
    std::vector<std::uint8_t> b;
    Le& u8(std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Le& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
    Le& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
    Le& bytes(std::initializer_list<std::uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    Le& bytes(const std::vector<std::uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Le& zeros(std::size_t n) {
        b.resize(b.size() + n);
        return *this;
    }
    Le& text16(const std::u16string& s) {
        for (char16_t c : s) u16(c);
        return *this;
    }
    std::size_t size() const { return b.size(); }
    // Writes a u32 at an offset already written.
    void put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};

// A main-stream header: identification, the story lengths and a blob of `pairs` (fc, lcb) pairs,
// all zero; `fc_lcb_at(i)` is the offset of value i.
inline Le fib_header(std::uint16_t nfib, std::uint16_t pairs, std::uint32_t ccp_text = 0) {
    Le f;
    f.u16(0xA5EC).u16(nfib).zeros(6).u16(0).zeros(20);  // wIdent, nFib, ..., flags at 10
    while (f.size() < 32) f.u8(0);
    f.u16(14);
    while (f.size() < 62) f.u8(0);
    f.u16(22);
    while (f.size() < 76) f.u8(0);
    f.u32(ccp_text);
    while (f.size() < 152) f.u8(0);
    f.u16(pairs).zeros(std::size_t{8} * pairs);
    return f;
}
inline constexpr std::size_t fc_lcb_at(std::size_t i) { return 154 + 4 * i; }

// A compound file holding the named streams.
inline std::vector<std::uint8_t> compound(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& streams) {
    std::vector<quirewell::cfb::NewStream> s;
    for (const auto& [name, bytes] : streams) s.push_back({name, bytes});
    return *quirewell::cfb::write(s);
}

}  // namespace qw_docbin_test
