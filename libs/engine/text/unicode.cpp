/*
 * Maps the case of a whole UTF-8 text by converting it to UTF-16, running an ICU function over it
 * and converting back.
 */
#include "engine/text/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "base/utf16.hpp"

namespace quirewell::engine::unicode {
namespace {

std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    // Valid UTF-8 never needs more UTF-16 units than it has bytes.
    out.reserve(s.size());
    base::utf16::for_each_unit(s, [&](char16_t u) { out.push_back(u); });
    return out;
}

template <class F>
std::string map_case(std::string_view s, F f) {
    std::u16string src = to_utf16(s);
    // Mapping can lengthen a text, as "ß" becomes "SS"; the extra 4 keeps the buffer non-empty for
    // empty input.
    std::vector<UChar> dst(src.size() * 3 + 4);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = f(dst.data(), static_cast<int32_t>(dst.size()), reinterpret_cast<const UChar*>(src.data()),
                  static_cast<int32_t>(src.size()), "", &err);
    // On overflow ICU still returns the length needed, so a second call fits.
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        dst.resize(static_cast<std::size_t>(n) + 1);
        err = U_ZERO_ERROR;
        n = f(dst.data(), static_cast<int32_t>(dst.size()), reinterpret_cast<const UChar*>(src.data()),
              static_cast<int32_t>(src.size()), "", &err);
    }
    // Any other failure returns the input unchanged.
    if (U_FAILURE(err)) return std::string(s);
    return base::utf16::to_utf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(dst.data()), static_cast<std::size_t>(n)));
}

}  // namespace

std::string to_upper(std::string_view s) { return map_case(s, u_strToUpper); }
std::string to_lower(std::string_view s) { return map_case(s, u_strToLower); }

}  // namespace quirewell::engine::unicode
