#include "layout/para/bidi.hpp"

#include <algorithm>
#include <memory>
#include <numeric>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "base/utf16.hpp"
#include "base/utf8.hpp"

namespace quirewell::layout::para {

bool is_strong_rtl(char32_t c) {
    auto d = u_charDirection(static_cast<UChar32>(c));
    return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl) {
    if (!rtl) {
        // Classes R and AL start at U+0590, whose lead byte is 0xD6; continuation bytes are
        // below that, so every byte from 0xD6 up starts a character worth decoding.
        bool any = false;
        for (std::size_t i = 0; i < text.size() && !any; ++i)
            if (static_cast<unsigned char>(text[i]) >= 0xD6) any = is_strong_rtl(base::utf8::decode(text, i).cp);
        if (!any) return {};
    }
    std::vector<std::uint8_t> out(text.size(), rtl ? 1 : 0);
    if (text.empty()) return out;
    std::u16string units;
    units.reserve(text.size());
    base::utf16::for_each_unit(text, [&](char16_t u) { units.push_back(u); });
    if (units.size() > static_cast<std::size_t>(INT32_MAX)) return out;
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(static_cast<int32_t>(units.size()), 0, &err),
                                                        &ubidi_close);
    if (U_FAILURE(err)) return out;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                  rtl ? 1 : 0, nullptr, &err);
    if (U_FAILURE(err)) return out;
    const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &err);
    if (U_FAILURE(err) || !levels) return out;
    // Walk the characters: each takes the level of its first UTF-16 unit.
    std::size_t u = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        std::size_t len = std::max<std::size_t>(d.len, 1);
        std::uint8_t lv = u < units.size() ? levels[u] : (rtl ? 1 : 0);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(i),
                  out.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), i + len)), lv);
        u += d.cp >= 0x10000 ? 2 : 1;
        i += len;
    }
    return out;
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels) {
    std::vector<std::size_t> order(levels.size());
    std::iota(order.begin(), order.end(), 0);
    std::uint8_t low = 0xFF, high = 0;
    for (std::uint8_t l : levels) {
        if (l & 1) low = std::min(low, l);
        high = std::max(high, l);
    }
    if (low == 0xFF) return order;
    for (int v = high; v >= low; --v) {
        std::size_t i = 0;
        while (i < order.size()) {
            if (levels[order[i]] >= v) {
                std::size_t j = i;
                while (j < order.size() && levels[order[j]] >= v) ++j;
                std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                             order.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            } else {
                ++i;
            }
        }
    }
    return order;
}

}  // namespace quirewell::layout::para
