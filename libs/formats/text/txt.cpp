/*
 * Turns bytes into UTF-8 text and carries plain text into and out of documents. decode tries
 * byte-order marks, the zero-byte pattern of UTF-16 and UTF-8 validity in turn, then hands over to
 * legacy, which maps uchardet's answer to a canonical name and lets weigh_code_pages overrule a
 * single-byte guess. decode_as starts from a label instead. decode_in picks the decoder by exact,
 * case-sensitive canonical name, so the spellings in the label table, the allowed list and the
 * comparisons must agree. import builds a document from decoded, cleaned lines; export_ flattens a
 * document through blocks_text.
 */
#include "formats/text/txt.hpp"

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc/text/encoding.hpp"
#include "formats/hub/flow.hpp"
#include "formats/text/code_pages.hpp"

namespace quirewell::formats::txt {

namespace {

// Both views point at string literals, so the names encoding_of returns stay valid for the whole
// run and can be passed around as views.
struct LabelRow {
    std::string_view encoding;
    // encoding_of lowers only the label it is asked about, so an entry with a capital here would
    // never match.
    std::string_view labels;  // space-separated, lower case
};

// The labels of the encodings of the WHATWG Encoding Standard.
constexpr LabelRow kLabels[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252",
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030"},
    {"Big5", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"replacement", "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", "x-user-defined"},
};

// The ICU converter that decodes a canonical encoding as the Encoding Standard does.
const char* icu_name(std::string_view encoding) {
    // These canonical names differ from the converter name to open; nullptr tells decode_in to
    // pass the canonical name itself to ICU.
    if (encoding == "Shift_JIS") return "windows-31j";
    if (encoding == "EUC-KR") return "windows-949";
    if (encoding == "GBK") return "windows-936-2000";
    if (encoding == "Big5") return "windows-950";
    if (encoding == "ISO-8859-8-I") return "ISO-8859-8";
    if (encoding == "x-mac-cyrillic") return "x-mac-cyrillic";
    return nullptr;
}

std::string windows_1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) {
        char32_t c = b;
        // The five excluded bytes have no character in windows-1252 and keep their own value as C1
        // controls, so 0x81 becomes U+0081. Bytes from 0xA0 up equal their code points and need no
        // table.
        if (b >= 0x80 && b <= 0x9F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            c = doc::encoding::windows_byte(1252, b);
        base::utf8::append(out, c);
    }
    return out;
}

std::string icu_decode(std::string_view bytes, const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name, &err);
    // An encoding ICU cannot open turns any non-empty input into a single U+FFFD instead of an
    // error.
    if (U_FAILURE(err) || !conv) return std::string(bytes.empty() ? "" : "\uFFFD");
    std::unique_ptr<UConverter, void (*)(UConverter*)> guard(conv, ucnv_close);
    std::u16string wide;
    // Room for two UTF-16 units a byte and some spare, so 10 bytes get 36 units. Output that still
    // does not fit is drained and the buffer reused by the loop.
    wide.resize(bytes.size() * 2 + 16);
    const char* src = bytes.data();
    const char* src_end = bytes.data() + bytes.size();
    std::string out;
    for (;;) {
        UChar* dst = reinterpret_cast<UChar*>(wide.data());
        UChar* dst_end = dst + wide.size();
        // ICU functions return at once when entered with a failure code, so the overflow of the
        // previous pass must be cleared before converting on.
        err = U_ZERO_ERROR;
        // ICU advances src past what it consumed, which lets the next pass resume there. The flush
        // flag is true because all the input is present, so a sequence cut off at the end is not
        // held back for more.
        ucnv_toUnicode(conv, &dst, dst_end, &src, src_end, nullptr, true, &err);
        const std::size_t n = static_cast<std::size_t>(dst - reinterpret_cast<UChar*>(wide.data()));
        for (std::size_t i = 0; i < n; ++i) {
            char32_t c = wide[i];
            // UTF-8 encodes a character beyond U+FFFF as one four-byte sequence, so the two
            // surrogate units are joined before being appended.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
                ++i;
            }
            base::utf8::append(out, c);
        }
        if (err != U_BUFFER_OVERFLOW_ERROR) break;
    }
    return out;
}

// Reads the two bytes at i and i + 1, both of which must exist. `lo` and `hi` are named for
// little-endian order: 41 00 gives 0x0041 with `le` and 0x4100 without.
char32_t utf16_unit(std::string_view b, std::size_t i, bool le) {
    const auto lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
    return le ? char32_t(lo | (hi << 8)) : char32_t(hi | (lo << 8));
}

// Whether the first 512 bytes look like UTF-16: 1 little-endian, 2 big-endian, 0 no.
int utf16_pattern(std::string_view bytes) {
    const std::size_t s = std::min<std::size_t>(bytes.size(), 512);
    std::size_t even = 0, odd = 0;
    for (std::size_t i = 0; i < s; ++i)
        if (bytes[i] == 0) ++(i % 2 == 0 ? even : odd);
    // Mostly Latin text in little-endian UTF-16 has its zero high bytes at odd offsets. At least
    // 20% of the sample must be zeros there and under 5% at even offsets: of 512 bytes, 103 or
    // more odd zeros and at most 25 even ones.
    if (odd * 10 >= 2 * s && even * 10 < s / 2) return 1;
    if (even * 10 >= 2 * s && odd * 10 < s / 2) return 2;
    return 0;
}

bool sniff_control(std::uint32_t v) {
    // Tab, line feed, form feed and carriage return are left out because text uses them; 0x1A and
    // 0x1B are not counted either.
    if (v <= 0x08 || v == 0x0B || (v >= 0x0E && v <= 0x19) || (v >= 0x1C && v <= 0x1F)) return true;
    return v == 0x7F;
}

std::string_view label_encoding(std::string_view name) {
    // uchardet's names, read as labels; anything unknown or outside the list reads as windows-1252.
    const std::string lower = base::ascii_lower(name);
    static constexpr std::string_view allowed[] = {
        "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
        "windows-1256", "windows-1257", "windows-1258", "windows-874",  "ISO-8859-2",   "ISO-8859-4",
        "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-13",  "KOI8-U",
        "IBM866",       "Shift_JIS",    "EUC-JP",       "EUC-KR",       "Big5",         "GBK"};
    // These names are settled before the table lookup, which would lose some of them: "koi8-r"
    // would come out as KOI8-R, which is not in the allowed list, and end as windows-1252, while
    // "uhc" is no label at all.
    if (lower == "koi8-r") return "KOI8-U";
    if (lower == "gb18030" || lower == "gb2312") return "GBK";
    if (lower == "uhc" || lower == "cp949") return "EUC-KR";
    if (lower == "mac-cyrillic") return "windows-1251";
    if (lower == "iso-8859-1" || lower == "iso-8859-15") return "windows-1252";
    if (lower == "iso-8859-9") return "windows-1254";
    if (lower == "tis-620" || lower == "iso-8859-11") return "windows-874";
    if (auto e = encoding_of(lower))
        for (std::string_view a : allowed)
            if (a == *e) return a;
    return "windows-1252";
}

// Tells legacy which guesses to leave alone, as weigh_code_pages compares single-byte readings
// only.
bool multi_byte(std::string_view encoding) {
    return encoding == "Shift_JIS" || encoding == "EUC-JP" || encoding == "EUC-KR" || encoding == "Big5" ||
           encoding == "GBK";
}

}  // namespace

// The label is matched without regard to ASCII case but is not trimmed, so callers strip white
// space first. "Latin1" gives windows-1252.
std::optional<std::string_view> encoding_of(std::string_view label) {
    const std::string lower = base::ascii_lower(label);
    for (const LabelRow& row : kLabels) {
        std::string_view rest = row.labels;
        while (!rest.empty()) {
            const std::size_t sp = rest.find(' ');
            const std::string_view word = rest.substr(0, sp);
            // Whole words are compared, so "latin" does not match "latin1".
            if (word == lower) return row.encoding;
            if (sp == std::string_view::npos) break;
            rest.remove_prefix(sp + 1);
        }
    }
    return std::nullopt;
}

std::string utf8_lossy(std::string_view b) {
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte sets how many continuation bytes follow and the range of the first one.
        // C0, C1, F5 to FF and stray continuation bytes can start nothing and are replaced one by
        // one.
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            // The narrowed ranges shut out overlong forms after E0 and F0, surrogates after ED,
            // and code points above U+10FFFF after F4.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            out += "\uFFFD";
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t got = 0;
        while (got < need && j < n) {
            const auto x = static_cast<unsigned char>(b[j]);
            if (x < lo || x > hi) break;
            // Only the first continuation byte has a narrowed range; later ones may be anything
            // from 80 to BF.
            lo = 0x80;
            hi = 0xBF;
            ++j;
            ++got;
        }
        if (got == need)
            out.append(b.substr(i, j - i));
        else
            out += "\uFFFD";
        // The byte that broke the sequence is not consumed and is read afresh. E2 82 41 gives one
        // U+FFFD for the first two bytes and then "A"; ED A0 80 gives three U+FFFD.
        i = j;
    }
    return out;
}

std::string decode_in(std::string_view bytes, std::string_view encoding) {
    if (encoding == "UTF-8") return utf8_lossy(bytes);
    if (encoding == "windows-1252") return windows_1252(bytes);
    if (encoding == "UTF-16LE" || encoding == "UTF-16BE") {
        std::string out = utf16(bytes, encoding == "UTF-16LE");
        // utf16 leaves out an odd last byte, so the incomplete unit is marked here.
        if (bytes.size() % 2) out += "\uFFFD";
        return out;
    }
    if (encoding == "replacement") return bytes.empty() ? std::string() : std::string("\uFFFD");
    if (encoding == "x-user-defined") {
        std::string out;
        // Bytes from 0x80 up land in the private use area: 0x80 becomes U+F780 and 0xFF becomes
        // U+F7FF.
        for (unsigned char b : bytes) base::utf8::append(out, b < 0x80 ? char32_t(b) : char32_t(0xF780 + b - 0x80));
        return out;
    }
    const char* name = icu_name(encoding);
    // The temporary string lives until the end of this full expression, so its pointer holds
    // throughout the call.
    return icu_decode(bytes, name ? name : std::string(encoding).c_str());
}

std::string utf16(std::string_view bytes, bool le) {
    const std::size_t n = bytes.size() - bytes.size() % 2;
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; i += 2) {
        char32_t u = utf16_unit(bytes, i, le);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a whole second unit inside the even length. D83D DE00 joins
            // to U+1F600; a high surrogate without its partner becomes one U+FFFD and the unit
            // after it is read on its own.
            if (i + 4 <= n) {
                const char32_t v = utf16_unit(bytes, i + 2, le);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    base::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            out += "\uFFFD";
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            out += "\uFFFD";
        } else {
            base::utf8::append(out, u);
        }
    }
    return out;
}

// Called by decode once the whole input has failed as UTF-8. Only the first MiB is examined for
// the guess, but all the bytes are decoded with it.
std::string legacy(std::string_view bytes) {
    constexpr std::size_t kFeed = 1048576;
    std::string_view prefix = bytes.substr(0, std::min(bytes.size(), kFeed));
    // A prefix cut inside a character holds no invalid UTF-8 of its own.
    std::string_view checked = prefix;
    if (bytes.size() > kFeed) {
        // Steps back over at most three bytes to the last one that is not a continuation byte. If
        // the cut falls after E2 82 of a three-byte character, `back` lands on E2 and those two
        // bytes are left out of the check.
        std::size_t back = checked.size();
        for (int k = 0; k < 3 && back > 0; ++k) {
            --back;
            if ((static_cast<unsigned char>(checked[back]) & 0xC0) != 0x80) break;
        }
        if (!base::utf8::valid(checked) && base::utf8::valid(checked.substr(0, back)))
            checked = checked.substr(0, back);
    }
    // Stands when the examined prefix is valid UTF-8 or no detector can be created.
    std::string_view guess = "windows-1252";
    if (!base::utf8::valid(checked)) {
        if (uchardet_t det = uchardet_new()) {
            uchardet_handle_data(det, prefix.data(), prefix.size());
            uchardet_data_end(det);
            const char* name = uchardet_get_charset(det);
            // The name belongs to the detector, but label_encoding returns a view of a literal, so
            // the guess outlives uchardet_delete.
            guess = label_encoding(name ? name : "");
            uchardet_delete(det);
        }
        // The statistics say little of a few words, or of words in capitals: a single-byte guess
        // is weighed against the Cyrillic and Greek code pages' readings.
        constexpr std::size_t kWeighed = 16384;
        if (!multi_byte(guess)) guess = weigh_code_pages(prefix.substr(0, kWeighed), guess);
    }
    return decode_in(bytes, guess);
}

std::string decode(std::string_view bytes) {
    const std::size_t n = bytes.size();
    if (n >= 3 && bytes.starts_with("\xEF\xBB\xBF")) return utf8_lossy(bytes.substr(3));
    if (n >= 2 && bytes.starts_with("\xFF\xFE")) return utf16(bytes.substr(2), true);
    if (n >= 2 && bytes.starts_with("\xFE\xFF")) return utf16(bytes.substr(2), false);
    // This must come before the UTF-8 check: ASCII text in UTF-16 is also well-formed UTF-8, as
    // zero bytes are valid there, and would otherwise be returned with its zeros.
    if (n >= 4 && n % 2 == 0)
        if (int p = utf16_pattern(bytes)) return utf16(bytes, p == 1);
    if (base::utf8::valid(bytes)) return std::string(bytes);
    return legacy(bytes);
}

std::optional<std::string> decode_as(std::string_view bytes, std::string_view label) {
    const auto enc = encoding_of(base::trim_white_space(label));
    // An unknown label gives none even when the bytes begin with a byte-order mark.
    if (!enc) return std::nullopt;
    if (bytes.size() >= 3 && bytes.starts_with("\xEF\xBB\xBF")) return decode_in(bytes.substr(3), "UTF-8");
    if (bytes.size() >= 2 && bytes.starts_with("\xFF\xFE")) return decode_in(bytes.substr(2), "UTF-16LE");
    if (bytes.size() >= 2 && bytes.starts_with("\xFE\xFF")) return decode_in(bytes.substr(2), "UTF-16BE");
    return decode_in(bytes, *enc);
}

bool is_text(std::string_view bytes) {
    const std::size_t n = bytes.size();
    if (n == 0) return true;
    if (n >= 3 && bytes.starts_with("\xEF\xBB\xBF")) return true;
    if (n >= 2 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) return true;
    // A PDF can open with enough plain ASCII to pass the control count, so its signature is
    // refused first.
    if (n >= 5 && bytes.starts_with("%PDF-")) return false;
    const std::string_view window = bytes.substr(0, std::min<std::size_t>(n, 65536));
    if (n >= 4 && window.size() % 2 == 0)
        if (int p = utf16_pattern(bytes)) {
            const std::size_t units = window.size() / 2;
            std::size_t controls = 0;
            for (std::size_t i = 0; i < units; ++i)
                if (sniff_control(utf16_unit(window, i * 2, p == 1))) ++controls;
            // At most one unit in a hundred may be a control: a full window of 32768 units allows
            // 327.
            return controls * 100 <= units;
        }
    // Bytes that do not follow the UTF-16 pattern are not text if the window holds even one zero
    // byte.
    if (window.find('\0') != std::string_view::npos) return false;
    std::size_t controls = 0;
    for (unsigned char b : window)
        if (sniff_control(b)) ++controls;
    // The same one percent applies to bytes, so a single control refuses any window shorter than
    // 100 bytes.
    return controls * 100 <= window.size();
}

doc::Document import(std::string_view bytes, std::string* over_budget) {
    const std::string text = decode(bytes);
    std::string clean;
    clean.reserve(text.size());
    // Each line, a paragraph of its own, is counted as it ends, and the last at the end of the
    // text. Read whole, a text of 64 MiB took 1,035 MiB at its peak and one of 3,000,000 short
    // lines (6 MB) 2,616 MiB; refused by the budget, 172 MiB and 25 MiB.
    doc::budget::Budget budget;
    std::size_t line_start = 0;
    auto line_ended = [&] {
        // Without `over_budget` nothing is charged; the write through that pointer below relies on
        // an uncharged budget never being over. The length counts cleaned bytes, without the
        // controls dropped.
        const bool ok = !over_budget || budget.paragraph(clean.size() - line_start);
        // The extra one stands for the newline the loop appends right after this call: with "abc"
        // in `clean`, the next line starts at 4.
        line_start = clean.size() + 1;
        return ok;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        char32_t c = d.cp;
        if (c == '\r' || c == '\n') {
            if (!line_ended()) break;
            clean += '\n';
            // CR LF is one line break and a lone CR or LF is one too, so "a\r\n\rb" becomes "a",
            // an empty line and "b".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        // C0 controls, DEL and C1 controls are dropped, except tab and form feed, which are kept.
        const bool cc = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (!cc || c == '\t' || c == 0x0C) clean.append(text, i, d.len);
        i += d.len;
    }
    // The last line has no break to count it. After an early stop the budget is already over and
    // must not be charged again.
    if (!budget.over()) line_ended();
    if (budget.over()) {
        *over_budget = budget.message();
        return {};
    }
    return doc::Document::from_text(clean);
}

// Appends one entry for each paragraph and each table row, calling itself for the contents of
// cells. A row whose first cell holds paragraphs "a" and "b" and whose second holds "c" becomes "a
// b", a tab and "c".
void blocks_text(const std::vector<model::FBlock>& blocks, std::vector<std::string>& lines,
                 model::ListCounter& counters) {
    for (const model::FBlock& b : blocks) {
        if (const model::FTable* t = b.table()) {
            // A table, like a paragraph outside a list, ends the running list, so the next list
            // item is numbered from a cleared counter.
            counters = {};
            for (const auto& row : t->rows) {
                std::string line;
                for (std::size_t c = 0; c < row.size(); ++c) {
                    if (c) line += '\t';
                    std::vector<std::string> cell_lines;
                    // Each cell numbers its lists from its own counter, apart from those of its
                    // neighbours and of the surrounding text.
                    model::ListCounter fresh;
                    blocks_text(row[c].blocks, cell_lines, fresh);
                    for (std::size_t k = 0; k < cell_lines.size(); ++k) {
                        if (k) line += ' ';
                        line += cell_lines[k];
                    }
                }
                lines.push_back(std::move(line));
            }
            continue;
        }
        // A block that is not a table must hold a paragraph, as the pointer is used unchecked.
        const model::Para& p = *b.para();
        std::string line;
        if (!p.list) {
            counters = {};
        } else {
            // An item at level 2 starts with two tabs, then its label and another tab before the
            // text.
            line.append(p.list->level, '\t');
            line += counters.label(p.list->ordered, p.list->level);
            line += '\t';
        }
        for (char c : p.shown_text()) {
            if (c == '\n')
                line += "\r\n";
            else if (c != '\x0C' && c != '\x0E')
                line += c;
        }
        lines.push_back(std::move(line));
    }
}

std::string export_(const doc::Document& d) {
    const model::Flow flow = model::flow_of(d, false);
    std::vector<std::string> lines;
    model::ListCounter counters;
    blocks_text(flow.blocks, lines, counters);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Breaks go between lines only, so the result has no line break added at its end.
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

}  // namespace quirewell::formats::txt
