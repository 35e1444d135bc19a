/*
 * Turns the string bytes of text records into UTF-8 plus per-character advances. Both decoders
 * work out one code point and its summed advance, then pass them to add, which deals with NUL and
 * hands the rest to put for encoding. 16-bit text is decoded by hand; 8-bit text goes through an
 * ICU converter picked by character set, except symbol text, which is mapped arithmetically.
 */
#include "metafile/text.hpp"

#include <unicode/ucnv.h>

#include <memory>

namespace quirewell::metafile::text {
namespace {

// Writes the shortest UTF-8 form for the range c falls in, six bits to each trailing byte: U+20AC
// takes the three-byte branch and gives E2 82 AC.
void put(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Appends one character and its advance; NUL adds its advance to the character before.
void add(Decoded& d, char32_t c, double adv, bool with_dx) {
    if (c == 0) {
        // A NUL at the very start has no character to widen, so its advance is lost; pushing it
        // instead would break the one-entry-per-character match with utf8.
        if (with_dx && !d.dx.empty()) d.dx.back() += adv;
        return;
    }
    put(d.utf8, c);
    if (with_dx) d.dx.push_back(adv);
}

// The code page of a font character set.
const char* code_page(std::uint8_t charset) {
    switch (charset) {
    case 77:
        return "macintosh";
    case 128:
        return "windows-932";
    case 129:
        return "windows-949";
    case 130:
        return "ibm-1361";
    case 134:
        return "windows-936";
    case 136:
        return "windows-950";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    case 255:
        return "ibm-437";
    default:
        return "windows-1252";
    }
}

struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

Decoded from_utf16(std::span<const std::uint8_t> units, std::span<const double> dx) {
    Decoded d;
    const std::size_t n = units.size() / 2;
    // If the counts differ, the advances are ignored altogether rather than matched to the wrong
    // characters.
    const bool with_dx = dx.size() == n;
    auto unit = [&](std::size_t i) { return char32_t(units[2 * i] | units[2 * i + 1] << 8); };
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = unit(i);
        double adv = with_dx ? dx[i] : 0;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            if (with_dx) adv += dx[i + 1];
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        add(d, c, adv, with_dx);
    }
    return d;
}

Decoded from_8bit(std::span<const std::uint8_t> bytes, std::uint8_t charset, std::span<const double> dx) {
    Decoded d;
    const bool with_dx = dx.size() == bytes.size();
    if (charset == 2) {
        // Byte 0x41 becomes U+F041; codes below 0x20 stay as they are, so that add still sees NUL
        // as 0.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            add(d, bytes[i] >= 0x20 ? char32_t(0xF000 + bytes[i]) : char32_t(bytes[i]), with_dx ? dx[i] : 0, with_dx);
        return d;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(code_page(charset), &status));
    if (U_FAILURE(status) || !conv) {
        status = U_ZERO_ERROR;
        conv.reset(ucnv_open("windows-1252", &status));
        if (U_FAILURE(status) || !conv) return d;
    }
    // One character at a time, so that each takes the advances of the bytes it was made of.
    const char* src = reinterpret_cast<const char*>(bytes.data());
    const char* const end = src + bytes.size();
    while (src < end) {
        const char* from = src;
        // ICU calls do nothing when handed a failed status, so one bad byte would spoil the rest
        // of the string without this reset.
        status = U_ZERO_ERROR;
        UChar32 c = ucnv_getNextUChar(conv.get(), &src, end, &status);
        if (src <= from) src = from + 1;  // never stall
        if (U_FAILURE(status)) c = 0xFFFD;
        double adv = 0;
        // A two-byte character with advances 5 and 6 gets 11.
        if (with_dx)
            for (const char* p = from; p < src; ++p)
                adv += dx[std::size_t(p - reinterpret_cast<const char*>(bytes.data()))];
        add(d, char32_t(c), adv, with_dx);
    }
    return d;
}

}  // namespace quirewell::metafile::text
