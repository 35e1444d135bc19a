/*
 * Turns packed property records into character, paragraph and style properties. `SprmWalk` cuts a
 * byte string into records of an opcode and its operand, and `apply_char` and `apply_para` each
 * carry one record into the matching field, ignoring opcodes they do not know. `stylesheet`
 * replays the records of a style's ancestors from the root down to the style itself, so the order
 * of the records matters: a later one overrides an earlier one. Character records also need the
 * properties inherited before their group, because toggles are measured against those.
 */
#include "docbin/fmt.hpp"

#include <algorithm>
#include <cmath>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::docbin {

namespace p = doc::props;

// The operand has no general length field, so its size must be worked out from the opcode before
// the next record can be found. A cut-off record ends the walk without moving `rest_`, so further
// calls end it again.
std::optional<Sprm> SprmWalk::next() {
    if (rest_.size() < 2) return std::nullopt;
    const std::uint16_t op = le16(rest_, 0);
    const ByteView r = rest_.subspan(2);
    std::size_t size = 0;
    if (op == 0xC615) {
        if (r.empty()) return std::nullopt;
        const std::size_t b = r[0];
        // A length byte of 255 says that the size does not fit, so it is computed from the two
        // counts inside: 4 bytes for each deleted tab, 3 for each added one, and 3 for the length
        // and count bytes. One deletion and two additions make 4 + 6 + 3 = 13.
        if (b != 255) {
            size = b + 1;
        } else {
            if (r.size() < 2) return std::nullopt;
            const std::size_t d = r[1];
            if (4 * d + 2 >= r.size()) return std::nullopt;
            const std::size_t a = r[4 * d + 2];
            size = 4 * d + 3 * a + 3;
        }
    } else if (op == 0xD608) {
        if (r.size() < 2) return std::nullopt;
        // The two-byte length is one more than the bytes that follow it: a value of 10 gives an
        // operand of 11 bytes, two of them the length itself.
        size = std::size_t{le16(r, 0)} + 1;
    } else {
        // The top three bits select the size: 0x4A43 gives 2 and so two bytes, 0x2A3E gives 1 and
        // so one byte.
        switch (op >> 13) {
        case 0:
        case 1:
            size = 1;
            break;
        case 2:
        case 4:
        case 5:
            size = 2;
            break;
        case 3:
            size = 4;
            break;
        case 7:
            size = 3;
            break;
        default:
            if (r.empty()) return std::nullopt;
            // The operand keeps its length byte as element 0, so code reading a variable-length
            // operand finds the content from element 1 on.
            size = std::size_t{r[0]} + 1;
            break;
        }
    }
    if (size > r.size()) return std::nullopt;
    Sprm s{r.first(size), op};
    rest_ = r.subspan(size);
    return s;
}

// Codes run from 1 to 16, so 6 reads entry 5, red. Code 0 gives no colour here; `apply_char`
// handles it beforehand as the automatic colour.
std::optional<p::Rgb> ico_color(std::uint32_t code) {
    static constexpr p::Rgb table[16] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 255},   {0, 255, 0},
                                         {255, 0, 255}, {255, 0, 0},   {255, 255, 0},   {255, 255, 255},
                                         {0, 0, 128},   {0, 128, 128}, {0, 128, 0},     {128, 0, 128},
                                         {128, 0, 0},   {128, 128, 0}, {128, 128, 128}, {192, 192, 192}};
    if (code < 1 || code > 16) return std::nullopt;
    return table[code - 1];
}

namespace fmt {

namespace {

// 0x80 leaves the field as it is, and 0x81 stores the opposite of `base`, where unset counts as
// off. Because the comparison is with `base` and not with the field, a repeated 0x81 gives the
// same result instead of flipping back. An empty operand switches the property off.
void toggle(std::optional<bool>& field, const Sprm& s, const std::optional<bool>& base) {
    if (s.operand.empty()) {
        field = false;
        return;
    }
    switch (s.operand[0]) {
    case 0x00:
        field = false;
        break;
    case 0x80:
        break;
    case 0x81:
        field = !base.value_or(false);
        break;
    default:
        field = true;
        break;
    }
}

p::Underline underline_of(std::uint8_t code) {
    using U = p::Underline;
    switch (code) {
    case 0:
        return U::none;
    case 2:
        return U::words;
    case 3:
        return U::double_;
    case 4:
    case 20:
        return U::dotted;
    case 6:
    case 23:
        return U::thick;
    case 7:
    case 24:
        return U::dash;
    case 9:
    case 25:
        return U::dotDash;
    case 10:
    case 26:
        return U::dotDotDash;
    case 11:
        return U::wave;
    case 27:
        return U::doubleWave;
    // An unlisted code still shows an underline, as a plain single one.
    default:
        return U::single;
    }
}

}  // namespace

// `base` is what the text inherited before this group of records, and `t` is the set being built;
// passing `t` for both would make toggles depend on earlier records of the same group. For size,
// font, colour and vertical position, an operand that is too short leaves the field alone.
void apply_char(p::CharProps& t, const Sprm& s, const p::CharProps& base, const std::vector<std::string>& fonts) {
    const ByteView o = s.operand;
    switch (s.opcode) {
    case 0x0835:
        toggle(t.bold, s, base.bold);
        break;
    case 0x0836:
        toggle(t.italic, s, base.italic);
        break;
    case 0x0837:
        toggle(t.strike, s, base.strike);
        break;
    case 0x083A:
        toggle(t.small_caps, s, base.small_caps);
        break;
    case 0x083B:
        toggle(t.caps, s, base.caps);
        break;
    case 0x083C:
        toggle(t.hidden, s, base.hidden);
        break;
    case 0x2A0C: {
        using H = p::Highlight;
        static constexpr H by_code[17] = {H::none,   H::black,   H::blue,       H::turquoise, H::brightGreen, H::pink,
                                          H::red,    H::yellow,  H::white,      H::darkBlue,  H::teal,        H::green,
                                          H::violet, H::darkRed, H::darkYellow, H::gray50,    H::gray25};
        if (o.empty())
            t.highlight = H::none;
        else if (o[0] <= 16)
            t.highlight = by_code[o[0]];
        break;
    }
    case 0x2A3E:
        t.underline = o.empty() ? p::Underline::none : underline_of(o[0]);
        break;
    case 0x2A42:
        if (o.empty()) break;
        if (o[0] == 0)
            t.color = p::TextColor::automatic();
        else if (auto c = ico_color(o[0]))
            t.color = p::TextColor::of(*c);
        break;
    case 0x4845:
        if (o.size() < 2) break;
        {
            const std::int16_t v = les16(o, 0);
            // Just the sign of the offset counts; its distance is dropped.
            t.vert_align = v > 0 ? p::VertAlign::superscript : v < 0 ? p::VertAlign::subscript : p::VertAlign::baseline;
        }
        break;
    case 0x4A43:
        // Sizes are stored in half points: 21 becomes 10.5.
        if (o.size() >= 2) t.size = std::clamp(static_cast<float>(le16(o, 0)) / 2.0f, 1.0f, 1638.0f);
        break;
    case 0x4A4F:
        // An index beyond the font list keeps the current font.
        if (o.size() >= 2 && le16(o, 0) < fonts.size()) t.font = fonts[le16(o, 0)];
        break;
    case 0x6870:
        if (o.size() >= 3) t.color = p::TextColor::of(p::Rgb{o[0], o[1], o[2]});
        break;
    default:
        break;
    }
}

namespace {

// Switches a flag on or leaves it alone; 0x00, 0x80 and 0x81 do not clear a flag that an ancestor
// style has set.
void keep_flag(std::optional<bool>& field, ByteView o) {
    if (o.empty()) return;
    if (o[0] == 0x00 || o[0] == 0x80 || o[0] == 0x81) return;
    field = true;
}

// Twentieths of a point become points, so 720 gives 36. Callers must first check that the operand
// has two bytes, since both are read here.
float twips_clamped(ByteView o, float lo, float hi) {
    return std::clamp(static_cast<float>(les16(o, 0)) / 20.0f, lo, hi);
}

}  // namespace

void apply_para(p::ParaProps& t, const Sprm& s) {
    const ByteView o = s.operand;
    switch (s.opcode) {
    case 0x2403:
    case 0x2461: {
        using A = p::Align;
        const std::uint8_t v = o.empty() ? 0 : o[0];
        // An empty or unknown code means left alignment.
        t.align = v == 1 ? A::center : v == 2 ? A::right : v == 3 ? A::justify : v == 4 ? A::distribute : A::left;
        break;
    }
    case 0x2405:
        keep_flag(t.keepLines, o);
        break;
    case 0x2406:
        keep_flag(t.keepNext, o);
        break;
    case 0x2407:
        keep_flag(t.pageBreakBefore, o);
        break;
    case 0x2640:
        if (!o.empty()) t.outlineLevel = std::min<std::uint8_t>(o[0], 8);
        break;
    case 0x4455:
        // Character indents are stored in hundredths of a character: 150 becomes 1.5.
        if (o.size() >= 2) t.indentRightChars = static_cast<float>(les16(o, 0)) / 100.0f;
        break;
    case 0x4456:
        if (o.size() >= 2) t.indentLeftChars = static_cast<float>(les16(o, 0)) / 100.0f;
        break;
    case 0x4457:
        if (o.size() >= 2) t.indentFirstChars = static_cast<float>(les16(o, 0)) / 100.0f;
        break;
    case 0x6412: {
        if (o.size() < 2) break;
        const std::int16_t v = les16(o, 0);
        using R = p::LineSpacing::Rule;
        // The second word selects the unit. When it is 1, the first counts 240ths of a line, so
        // 360 is 1.5 lines. Otherwise the first is in twentieths of a point and its sign picks the
        // rule: -240 is exactly 12 points, 240 at least 12 points. A two-byte operand is read the
        // second way.
        if (o.size() >= 4 && le16(o, 2) == 1)
            t.lineSpacing =
                p::LineSpacing{R::multiple, std::clamp(std::abs(static_cast<float>(v)) / 240.0f, 0.06f, 132.0f)};
        else if (v < 0)
            t.lineSpacing = p::LineSpacing{R::exactly, std::clamp(-static_cast<float>(v) / 20.0f, 0.7f, 1584.0f)};
        else
            t.lineSpacing = p::LineSpacing{R::atLeast, std::min(static_cast<float>(v) / 20.0f, 1584.0f)};
        break;
    }
    // Both opcodes write the same field, so whichever comes later in the records wins; the same
    // holds for the left and first-line pairs below.
    case 0x840E:
    case 0x845D:
        if (o.size() >= 2) t.indentRight = twips_clamped(o, -1000, 1000);
        break;
    case 0x840F:
    case 0x845E:
        if (o.size() >= 2) t.indentLeft = twips_clamped(o, -1000, 1000);
        break;
    case 0x8411:
    case 0x8460:
        if (o.size() >= 2) t.indentFirst = twips_clamped(o, -1000, 1000);
        break;
    case 0xA413:
        if (o.size() >= 2) t.spaceBefore = twips_clamped(o, 0, 3168);
        break;
    case 0xA414:
        if (o.size() >= 2) t.spaceAfter = twips_clamped(o, 0, 3168);
        break;
    case 0xC60D:
    case 0xC615:
        change_tabs(t, o, s.opcode);
        break;
    default:
        break;
    }
}

// The operand holds a length byte, the deletion count, the deleted positions, the addition count,
// the added positions and one descriptor byte for each addition. The change applies to the tabs
// collected so far, which is how a style edits the stops of its ancestors.
void change_tabs(p::ParaProps& t, ByteView o, std::uint16_t opcode) {
    if (o.size() < 2) return;
    const std::size_t d = std::min<std::size_t>(o[1], 64);
    std::vector<float> dels;
    for (std::size_t i = 0; i < d; ++i)
        if (o.size() >= 2 * i + 4) dels.push_back(static_cast<float>(les16(o, 2 + 2 * i)) / 20.0f);
    // Opcode 0xC615 stores two more bytes for each deletion, which are skipped. With one deletion
    // and one addition, D is 4, the addition count is at 6, the position at 7 and the descriptor
    // at 9.
    const std::size_t D = opcode == 0xC60D ? 2 * d : 4 * d;
    if (o.size() <= D + 2) return;
    const std::size_t a = std::min<std::size_t>(o[D + 2], 64);
    std::vector<p::TabStop> tabs = t.tabs.value_or(std::vector<p::TabStop>{});
    // A deletion removes stops up to 1.25 points away, so positions need not match exactly.
    std::erase_if(tabs, [&](const p::TabStop& s) {
        return std::any_of(dels.begin(), dels.end(), [&](float x) { return std::fabs(s.pos - x) <= 1.25f; });
    });
    // The deletion also stays in the list as a clear stop, even when it matched nothing here.
    for (float x : dels) tabs.push_back(p::TabStop{x, p::TabAlign::clear, p::TabLeader::none});
    for (std::size_t i = 0; i < a; ++i) {
        const std::size_t desc = D + 3 + 2 * a + i;
        // The descriptor lies behind all the positions, so this check covers the position read
        // below as well.
        if (desc >= o.size()) break;
        const float pos = static_cast<float>(les16(o, D + 3 + 2 * i)) / 20.0f;
        const std::uint8_t b = o[desc];
        using TA = p::TabAlign;
        using TL = p::TabLeader;
        // The low three bits give the alignment and the next three the leader: 0x0A is a right tab
        // with dots.
        const std::uint8_t al = b & 7, le = (b >> 3) & 7;
        const TA align = al == 1   ? TA::center
                         : al == 2 ? TA::right
                         : al == 3 ? TA::decimal
                         : al == 4 ? TA::bar
                                   : TA::left;
        const TL leader = le == 1                ? TL::dot
                          : le == 2              ? TL::hyphen
                          : (le == 3 || le == 4) ? TL::underscore
                          : le == 5              ? TL::middleDot
                                                 : TL::none;
        // An addition replaces what is already at its position, including a clear stop from the
        // same operand, so deleting and adding one position leaves the new stop.
        std::erase_if(tabs, [&](const p::TabStop& s) { return std::fabs(s.pos - pos) <= 0.05f; });
        tabs.push_back(p::TabStop{pos, align, leader});
    }
    // Negative zero sorts ahead of zero, and the stable sort keeps other stops at equal positions
    // in their order.
    std::stable_sort(tabs.begin(), tabs.end(), [](const p::TabStop& x, const p::TabStop& y) {
        return std::signbit(x.pos) != std::signbit(y.pos) && x.pos == y.pos ? std::signbit(x.pos) : x.pos < y.pos;
    });
    t.tabs = std::move(tabs);
}

// Both a style's own id and the links to it from derived styles come from here, so the same name
// must always give the same result. Known names ignore case and get a fixed spelling; other names
// have the first letter of each word raised and the rest kept, so "list bullet" becomes "List
// Bullet" but "body text 2" becomes "Body text 2".
std::string style_id(std::string_view name) {
    const std::string_view trimmed = base::trim_white_space(name);
    const std::string key = base::ascii_lower(trimmed);
    if (key == "normal") return "Normal";
    if (key == "title") return "Title";
    if (key == "subtitle") return "Subtitle";
    if (key == "default paragraph font") return "Default Paragraph Font";
    static constexpr std::string_view capitalised[] = {"quote",
                                                       "body text",
                                                       "body text 2",
                                                       "body text 3",
                                                       "body text indent",
                                                       "body text indent 2",
                                                       "body text indent 3"};
    for (std::string_view k : capitalised)
        if (key == k) return std::string(1, base::ascii_upper(key[0])) + key.substr(1);
    std::string out;
    bool start = true;
    for (std::size_t i = 0; i < trimmed.size();) {
        const auto d = base::utf8::decode(trimmed, i);
        if (start)
            doc::unicode::append_upper(out, d.cp);
        else
            out.append(trimmed.substr(i, d.len));
        // Just a space begins a new word; a letter after a hyphen stays as it is.
        start = d.cp == U' ';
        i += d.len;
    }
    return out;
}

// Gives 1 to 9 for a heading name and 0 for other names: "Heading 3" and "heading +3" give 3,
// "heading 10" and "heading 1a" give 0.
std::uint8_t heading_level(std::string_view name) {
    const std::string key = base::ascii_lower(base::trim_white_space(name));
    if (key.empty() || !key.starts_with("heading ") || key.size() == 8) return 0;
    std::string_view rest = std::string_view(key).substr(8);
    if (rest.starts_with('+')) rest.remove_prefix(1);
    if (rest.empty()) return 0;
    std::uint32_t v = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return 0;
        // Capping at 1000 keeps a long row of digits from wrapping round to a value that looks
        // like a valid level.
        v = std::min<std::uint32_t>(v * 10 + static_cast<std::uint32_t>(c - '0'), 1000);
    }
    return v >= 1 && v <= 9 ? static_cast<std::uint8_t>(v) : 0;
}

doc::styles::StyleSheet stylesheet(const std::vector<RawStyle>& raw, const std::vector<std::string>& fonts) {
    auto sheet = doc::styles::StyleSheet::empty();
    if (!fonts.empty()) sheet.defaultChr.font = fonts[0];
    sheet.defaultChr.size = 10.0f;
    if (raw.empty()) return sheet;
    std::vector<doc::styles::Style> styles;
    // A base counts when it is not the "none" value 0x0FFF, not the style itself, and names a slot
    // in the list that has a name. The link and the inheritance chain both use this test, so they
    // agree on the direct base.
    auto usable = [&](std::size_t self, std::uint16_t b) {
        return b != 0x0FFF && b != self && b < raw.size() && !raw[b].name.empty();
    };
    for (std::size_t istd = 0; istd < raw.size(); ++istd) {
        const RawStyle& r = raw[istd];
        // Slots without a name are dropped, so positions in the result can differ from the indexes
        // in `raw`.
        if (r.name.empty()) continue;
        doc::styles::Style st;
        st.id = style_id(r.name);
        using K = doc::styles::StyleKind;
        st.kind = r.kind == 2 ? K::character : r.kind == 3 ? K::table : r.kind == 4 ? K::numbering : K::paragraph;
        if (usable(istd, r.base)) st.basedOn = style_id(raw[r.base].name);
        std::vector<std::size_t> chain{istd};
        // Collects the style and its bases, at most 16 in all, and stops when a base repeats: if A
        // is based on B and B on A, the chain for A is A, B.
        while (chain.size() < 16) {
            const std::size_t last = chain.back();
            const std::uint16_t b = raw[last].base;
            if (!usable(last, b) || std::find(chain.begin(), chain.end(), b) != chain.end()) break;
            chain.push_back(b);
        }
        std::reverse(chain.begin(), chain.end());
        for (std::size_t i : chain) {
            // A copy taken before this level's records gives the toggles a fixed reference: if the
            // base style is bold, 0x81 in the derived style turns bold off.
            const p::CharProps before = st.chr;
            for_each_sprm(raw[i].chpx, [&](const Sprm& s) {
                if (s.sgc() == 2) apply_char(st.chr, s, before, fonts);
            });
            for_each_sprm(raw[i].papx, [&](const Sprm& s) {
                if (s.sgc() == 1) apply_para(st.para, s);
            });
        }
        const std::uint8_t level = heading_level(r.name);
        // A heading whose chain set no outline level takes it from its name, counted from zero, so
        // "heading 3" gets 2. The explicit level wins, which is why this follows the replay.
        if (r.kind != 2 && r.kind != 3 && r.kind != 4 && !st.para.outlineLevel && level > 0)
            st.para.outlineLevel = static_cast<std::uint8_t>(level - 1);
        const std::string key = base::ascii_lower(base::trim_white_space(r.name));
        // The display name can differ from the id: "HEADING 1" keeps that id but is shown as
        // "Heading 1", and the id "Body text" is shown as "Body Text".
        if (const std::uint8_t n = heading_level(key); n > 0)
            st.name = "Heading " + std::to_string(n);
        else if (key == "body text")
            st.name = "Body Text";
        else
            st.name = st.id;
        styles.push_back(std::move(st));
    }
    sheet.styles = std::move(styles);
    return sheet;
}

}  // namespace fmt
}  // namespace quirewell::docbin
