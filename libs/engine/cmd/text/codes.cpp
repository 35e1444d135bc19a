// Characters by their code: keypad codes in Windows and DOS code pages (text.typeCode) and
// hexadecimal codes toggled with their characters (text.toggleUnicode).
#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/control_char.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/text/encoding.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text/text.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"
#include "engine/session/system_locale.hpp"

namespace quirewell::engine::cmd::text {
namespace {

// Converts between characters and their numeric codes. insert_code reads a decimal keypad code,
// lets alt_code_char choose between a Windows page, a DOS page and plain Unicode, and inserts the
// result as ordinary text. toggle_unicode works in both directions on the text at the caret or in
// the selection: hex_char reads a code, and code_text writes one when there is no code to read.
// Both commands check everything first, so a refused input leaves the document and the selection
// as they were.
constexpr std::array<uint16_t, 10> kAnsiPages{874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
constexpr std::array<uint16_t, 6> kOemPages{437, 737, 850, 852, 857, 866};

using base::is_control;

// A code-page argument: absent, not a number or negative gives the default; a fraction is cut.
template <std::size_t N>
std::expected<uint16_t, CmdError> code_page(const Json& args, const char* name, const std::array<uint16_t, N>& pages,
                                            uint16_t fallback) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number()) return fallback;
    // The fraction is cut before the lookup, so 1252.9 selects 1252, while -1 gives the default
    // instead of an error.
    const double v = it->get<double>();
    if (v < 0) return fallback;
    const double whole = std::floor(v);
    // The bound is tested before the cast, because converting a double outside the range of
    // uint16_t is undefined.
    if (whole <= 65535 && std::find(pages.begin(), pages.end(), static_cast<uint16_t>(whole)) != pages.end())
        return static_cast<uint16_t>(whole);
    std::string list;
    for (uint16_t p : pages) list += (list.empty() ? "" : ", ") + std::to_string(p);
    return std::unexpected(CmdError::bad_params(fmt::format("{} must be one of [{}]", name, list)));
}

// At least four upper-case digits, more when needed: é gives 00E9 and U+1F600 gives 1F600.
std::string code_text(char32_t c) { return fmt::format("{:04X}", static_cast<uint32_t>(c)); }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The length test comes first, so that a code at the very start of the text doesn't read before
// it.
bool has_u_plus(std::string_view text, std::size_t at) {
    return at >= 2 && (text[at - 2] == 'U' || text[at - 2] == 'u') && text[at - 1] == '+';
}

}  // namespace

// A leading zero selects the Windows page and its absence the DOS page, but only for values below
// 256: "0233" is é in page 1252 and "130" is é in page 437. From 256 on the value is the Unicode
// code point itself, so "8364" is the euro sign with or without a zero in front.
std::optional<char32_t> alt_code_char(std::string_view code, uint16_t ansi, uint16_t oem) {
    if (code.empty() || code.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // A code of zeros alone finds no other digit, so the offset is clamped to the length and the
    // result is empty, which is refused below.
    std::string_view digits = code.substr(std::min(code.find_first_not_of('0'), code.size()));
    // Seven digits at most keep the value under ten million, so the sum can't overflow 32 bits.
    if (digits.empty() || digits.size() >= 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) v = v * 10 + static_cast<uint32_t>(c - '0');
    char32_t c;
    if (v < 256) {
        c = code[0] == '0' ? doc::encoding::windows_byte(ansi, static_cast<uint8_t>(v))
                           : doc::encoding::oem_byte(oem, static_cast<uint8_t>(v));
        // Tests the mapped character, not the typed number, since the page decides what a byte
        // stands for.
        if (c < 0x20) return std::nullopt;
    } else {
        if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return std::nullopt;
        c = static_cast<char32_t>(v);
    }
    if (c == 0xFFFC || c == 0xFFFD || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
    return c;
}

// Gives the DOS page for a locale, used when the caller names none. "de_DE.UTF-8" splits into de,
// DE, UTF and 8 and gives 850; "en_GB" gives 850 too, while "en_US", a bare "en" and languages not
// listed give 437.
uint16_t windows_code_pages(const std::optional<std::string>& locale) {
    if (!locale) return 437;
    std::vector<std::string> parts(1);
    for (char c : *locale) {
        if (c == '-' || c == '_' || c == '.' || c == '@')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    std::string lang = parts[0];
    lang = base::ascii_lower(lang);
    if (lang.size() != 2) return 437;
    std::string region;
    // The first later part of exactly two letters is the region, so script or encoding parts such
    // as "Latn" and "UTF" are passed over.
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i].size() == 2 && std::isalpha(static_cast<unsigned char>(parts[i][0])) &&
            std::isalpha(static_cast<unsigned char>(parts[i][1]))) {
            region = base::ascii_upper(parts[i]);
            break;
        }
    static constexpr std::array<std::string_view, 18> kWestern{"ca", "da", "de", "es", "eu", "fi", "fo", "fr", "ga",
                                                               "gl", "is", "it", "nb", "nl", "nn", "no", "pt", "sv"};
    if (std::find(kWestern.begin(), kWestern.end(), lang) != kWestern.end()) return 850;
    if (lang == "en" && !region.empty() && region != "US") return 850;
    return 437;
}

std::optional<char32_t> hex_char(std::string_view text) {
    // Checking the digits first matters because std::stoul would accept a sign, blanks or a 0x
    // prefix, and throws when there is no number. Six digits always fit in 32 bits.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), is_hex)) return std::nullopt;
    const uint32_t v = static_cast<uint32_t>(std::stoul(std::string(text), nullptr, 16));
    if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF || is_control(v) || v == 0xFFFC) return std::nullopt;
    return static_cast<char32_t>(v);
}

CmdResult insert_code(Session& s, const Json& args) {
    if (!args.is_object() || !args.contains("code") || !args["code"].is_string())
        return std::unexpected(CmdError::bad_params("`code` (string) is required"));
    auto ansi = QW_TRY(code_page(args, "ansi", kAnsiPages, 1252));
    auto oem = QW_TRY(code_page(args, "oem", kOemPages, windows_code_pages(session::system_locale())));
    const std::string code = args["code"].get<std::string>();
    auto c = alt_code_char(code, ansi, oem);
    if (!c) return std::unexpected(CmdError::plain(Json(code).dump() + " isn't a character code"));
    const std::string ch = base::utf8::encode(*c);
    auto r = insert(s, Json{{"text", ch}});
    if (r && r->is_object()) (*r)["char"] = ch;
    return r;
}

CmdResult toggle_unicode(Session& s, const Json&) {
    auto [start, end] = s.selection.ordered();
    if (start.story != end.story || start.path != end.path)
        return std::unexpected(CmdError::plain("select a character code in one paragraph"));
    const doc::para::Paragraph* p = s.doc.para(start.story, start.path);
    if (!p) return std::unexpected(CmdError::plain("no paragraph at the caret"));
    const std::string& t = p->text;
    const std::size_t a = static_cast<std::size_t>(start.off), b = static_cast<std::size_t>(end.off);
    if (!p->is_boundary(a) || !p->is_boundary(b))
        return std::unexpected(CmdError::plain("the caret isn't on a character boundary"));
    std::size_t from = a;
    std::string with;
    // With a bare caret, the code is the run of up to six hex digits that ends there.
    if (a == b) {
        std::vector<std::size_t> starts;
        for (std::size_t i = b; i > 0 && starts.size() < 6 && is_hex(t[i - 1]); --i) starts.push_back(i - 1);
        // Goes from the longest run to the shortest and takes the first valid one. For "fa00E9"
        // the value FA00E9 is beyond Unicode, so the next run, "a00E9", is taken.
        for (std::size_t k = starts.size(); k-- > 0;)
            if (auto c = hex_char(std::string_view(t).substr(starts[k], b - starts[k]))) {
                // A "U+" directly before the digits is replaced along with them.
                from = has_u_plus(t, starts[k]) ? starts[k] - 2 : starts[k];
                with = base::utf8::encode(*c);
                break;
            }
        // An encoded character has at least one byte, so an empty string means that no code was
        // found. The character before the caret then becomes its code, as x becomes 0078.
        if (with.empty()) {
            if (b == 0) return std::unexpected(CmdError::plain("no character or code before the caret"));
            from = base::utf8::prev_boundary(t, b);
            const char32_t c = base::utf8::decode(t, from).cp;
            if (is_control(c) || c == 0xFFFC)
                return std::unexpected(CmdError::plain("no character or code before the caret"));
            with = code_text(c);
        }
    } else {
        std::string_view sel = std::string_view(t).substr(a, b - a);
        std::string_view digits = sel;
        if (digits.size() >= 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+') digits.remove_prefix(2);
        if (auto c = hex_char(digits)) {
            with = base::utf8::encode(*c);
        } else {
            const auto d = base::utf8::decode(sel, 0);
            // The decoded length must cover the whole selection, which rules out two or more
            // characters.
            if (d.len != sel.size() || is_control(d.cp) || d.cp == 0xFFFC)
                return std::unexpected(CmdError::plain("select a character code (like 00E9) or one character"));
            with = code_text(d.cp);
        }
    }
    doc::Pos anchor = start, focus = start;
    anchor.off = from;
    focus.off = b;
    // Selecting the old text makes the insertion below replace it.
    s.selection = Selection{anchor, focus};
    s.typing_props.reset();
    QW_TRY(insert_text(s, with, true));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::text
