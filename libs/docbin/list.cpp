/*
 * Turns a binary document's list tables into numbering: abstract lists with their levels, and the
 * nums that refer to them. The definitions are read first, then their level records, then the
 * override records with a data area of their own. parse_lvl cuts one level record out of the table
 * and reports its size, which is how parse finds the next one; level_of then converts the raw
 * record. Level records and override data have no index, so both are walked in file order. When
 * the table ends early, the levels read up to then are kept.
 */
#include "docbin/list.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "docbin/fmt.hpp"

namespace quirewell::docbin::list {

namespace n = doc::numbering;

// The record is a 28-byte head, the paragraph sprms, the character sprms, a 16-bit count and that
// many 16-bit units. The size returned is 30 plus both lists plus 2 per unit: lists of 10 and 4
// bytes with 2 units give 48. Returns nothing when the head, the count or the text runs past the
// table.
std::optional<std::pair<RawLvl, std::uint64_t>> parse_lvl(ByteView t, std::uint64_t p) {
    if (!fits(t, p, 28)) return std::nullopt;
    const ByteView f = t.subspan(static_cast<std::size_t>(p), 28);
    RawLvl l;
    l.start = std::min<std::uint32_t>(le32(f, 0), 32767);
    l.nfc = f[4];
    // The same byte goes into flags whole: its low two bits are the alignment, while level_of
    // tests bits 4 and 8.
    l.jc = f[5] & 3;
    l.flags = f[5];
    std::copy(f.begin() + 6, f.begin() + 15, l.nums.begin());
    l.follow = f[15];
    const std::size_t cb_chpx = f[24], cb_papx = f[25];
    // The paragraph list comes first in the data, although its size byte stands after the other
    // one.
    if (cb_papx != 0 && fits(t, p + 28, cb_papx)) {
        const auto v = t.subspan(static_cast<std::size_t>(p + 28), cb_papx);
        l.papx.assign(v.begin(), v.end());
    }
    if (cb_chpx != 0 && fits(t, p + 28 + cb_papx, cb_chpx)) {
        const auto v = t.subspan(static_cast<std::size_t>(p + 28 + cb_papx), cb_chpx);
        l.chpx.assign(v.begin(), v.end());
    }
    // Built from the declared sizes even if a list above was not copied. A list that overruns the
    // table therefore fails the next check too, and the record is rejected rather than returned
    // half read.
    const std::uint64_t at = p + 28 + cb_papx + cb_chpx;
    if (!fits(t, at, 2)) return std::nullopt;
    const std::size_t cch = std::min<std::size_t>(le16(t, static_cast<std::size_t>(at)), 64);
    if (!fits(t, at + 2, 2 * cch)) return std::nullopt;
    for (std::size_t i = 0; i < cch; ++i) l.text.push_back(le16(t, static_cast<std::size_t>(at + 2 + 2 * i)));
    return std::pair{std::move(l), std::uint64_t{30} + cb_papx + cb_chpx + 2 * cch};
}

// Builds the label text first, then the indents and character properties from the sprm lists, then
// the plain fields. index is the zero-based depth and matters only for the default indent.
n::Level level_of(const RawLvl& raw, std::size_t index, const std::vector<std::string>& fonts) {
    n::Level lv;
    if (raw.text.empty()) {
        lv.text = "\u2022";
    } else {
        // q counts from 1 because nums holds one-based positions of placeholders in the text; its
        // unused zero entries can thus never match. The units 0, '.', 1 with nums 1 and 3 give
        // "%1.%2".
        for (std::size_t q = 1; q <= raw.text.size(); ++q) {
            const std::uint16_t u = raw.text[q - 1];
            const bool placeholder =
                u <= 8 && std::find(raw.nums.begin(), raw.nums.end(), static_cast<std::uint8_t>(q)) != raw.nums.end();
            if (placeholder) {
                lv.text += '%';
                lv.text += static_cast<char>('1' + u);
                continue;
            }
            // Dropping the top four bits lets a symbol-font unit such as 0xF0B7 compare as 0xB7
            // and become a bullet.
            const std::uint32_t v = u & 0x0FFF;
            char32_t c = u;
            // The letters and signs that stand for bullets in a symbol font ("o", "w", "x", "§",
            // "·") are bullets only as a whole label; in a longer one they are its own text (taken
            // for bullets, a label "Some-%1" would read "S○me-%1").
            if (u < 0x1000 && raw.text.size() > 1)
                c = u;
            else if (v == 0x6F)
                c = U'\u25CB';
            else if (v == 0x77 || v == 0x78)
                c = U'\u25CF';
            else if (v == 0xA7)
                c = U'\u25AA';
            else if (v == 0xB7)
                c = U'\u2022';
            else if (u < 0x1000)
                c = v;
            // Units are converted one at a time, and a surrogate has no UTF-8 encoding of its own.
            if (c >= 0xD800 && c <= 0xDFFF) c = U'\uFFFD';
            base::utf8::append(lv.text, c);
        }
    }
    doc::props::ParaProps para;
    // Sprms of other groups are skipped, as apply_para is meant for group 1 alone; the character
    // list below is filtered for group 2 in the same way.
    for_each_sprm(raw.papx, [&](const Sprm& s) {
        if (s.sgc() == 1) fmt::apply_para(para, s);
    });
    // Without an indent of its own a level steps in by 18 per depth: index 0 gives 18, index 2
    // gives 54.
    lv.indent = para.indentLeft ? std::clamp(*para.indentLeft, 0.0f, 1000.0f)
                                : std::min(static_cast<float>(index + 1) * 18.0f, 1000.0f);
    // A hanging indent is stored as a negative first-line indent, hence the sign change: -18
    // becomes 18, while a positive first-line indent clamps to 0.
    lv.hanging = para.indentFirst ? std::clamp(-*para.indentFirst, 0.0f, 1000.0f) : 18.0f;
    const doc::props::CharProps base;
    for_each_sprm(raw.chpx, [&](const Sprm& s) {
        if (s.sgc() == 2) fmt::apply_char(lv.chr, s, base, fonts);
    });
    lv.start = std::max<std::uint32_t>(raw.start, 1);
    using F = doc::NumFormat;
    // The number formats by their code in the file; 255 is none, 40 and above decimal.
    static constexpr F::Value formats[40] = {F::decimal,
                                             F::upperRoman,
                                             F::lowerRoman,
                                             F::upperLetter,
                                             F::lowerLetter,
                                             F::ordinal,
                                             F::cardinalText,
                                             F::ordinalText,
                                             F::hex,
                                             F::chicago,
                                             F::ideographDigital,
                                             F::japaneseCounting,
                                             F::aiueo,
                                             F::iroha,
                                             F::decimalFullWidth,
                                             F::decimalHalfWidth,
                                             F::japaneseLegal,
                                             F::japaneseDigitalTenThousand,
                                             F::decimalEnclosedCircle,
                                             F::decimalFullWidth2,
                                             F::aiueoFullWidth,
                                             F::irohaFullWidth,
                                             F::decimalZero,
                                             F::bullet,
                                             F::ganada,
                                             F::chosung,
                                             F::decimalEnclosedFullstop,
                                             F::decimalEnclosedParen,
                                             F::decimalEnclosedCircleChinese,
                                             F::ideographEnclosedCircle,
                                             F::ideographTraditional,
                                             F::ideographZodiac,
                                             F::ideographZodiacTraditional,
                                             F::taiwaneseCounting,
                                             F::ideographLegalTraditional,
                                             F::taiwaneseCountingThousand,
                                             F::taiwaneseDigital,
                                             F::chineseCounting,
                                             F::chineseLegalSimplified,
                                             F::chineseCountingThousand};
    // 255 has to be singled out before the table lookup, and the test against 40 keeps the index
    // inside the table. Code 23 gives bullet, code 60 decimal.
    lv.format = raw.nfc == 255 ? F(F::none) : raw.nfc < 40 ? F(formats[raw.nfc]) : F(F::decimal);
    lv.align = raw.jc == 1   ? doc::props::Align::center
               : raw.jc == 2 ? doc::props::Align::right
                             : doc::props::Align::left;
    lv.suffix = raw.follow == 1   ? n::LevelSuffix::space
                : raw.follow == 2 ? n::LevelSuffix::nothing
                                  : n::LevelSuffix::tab;
    // The bit is inverted: when set, it turns restarting off.
    lv.restart = (raw.flags & 8) == 0;
    lv.legal = (raw.flags & 4) != 0;
    return lv;
}

namespace {

// A definition's index in defs is also its index and id among the abstract lists; the override
// records find it by lsid.
struct ListDef {
    std::uint32_t lsid = 0xFFFFFFFF;
    std::vector<RawLvl> levels;
};

// Saturates so that a huge position stays beyond the end of the table instead of wrapping round to
// a small offset that could be read.
std::uint64_t sat_add64(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

}  // namespace

n::Numbering parse(ByteView t, const Fib& fib, const std::vector<std::string>& fonts) {
    n::Numbering out;
    // A document without lists says so with an empty location, whose offset is often 0: the
    // bytes there are some other structure (in an encrypted file, the encryption header).
    if (!fib.holds(148) || fib.fc_lcb[147] == 0) return out;
    // Entries of fc_lcb go in pairs, an offset and then a length: 146 and 147 for the definitions,
    // 148 and 149 for the overrides.
    const std::uint32_t fc_lst = fib.fc_lcb[146];
    if (!fits(t, fc_lst, 2)) return out;
    const std::size_t c_lst = le16(t, fc_lst);
    if (c_lst < 1 || c_lst > 2000) return out;
    std::vector<ListDef> defs(c_lst);
    std::vector<std::size_t> expected(c_lst);
    for (std::size_t i = 0; i < c_lst; ++i) {
        // Definitions are 28 bytes each after the 16-bit count, with the lsid in the first four.
        // Bit 0 of byte 26 marks a list with a single level; otherwise nine are expected, also
        // when that byte is out of reach.
        const std::uint64_t at = std::uint64_t{fc_lst} + 2 + 28 * i;
        if (fits(t, at, 4)) defs[i].lsid = le32(t, static_cast<std::size_t>(at));
        expected[i] = fits(t, at + 26, 1) && (t[static_cast<std::size_t>(at + 26)] & 1) ? 1 : 9;
    }
    // The levels of all lists start right after the last definition: with 3 lists, 86 bytes after
    // fc_lst.
    std::uint64_t pos = std::uint64_t{fc_lst} + 2 + 28 * std::uint64_t{c_lst};
    bool stop = false;
    for (std::size_t i = 0; i < c_lst && !stop; ++i)
        for (std::size_t k = 0; k < expected[i]; ++k) {
            auto lvl = parse_lvl(t, pos);
            if (!lvl) {
                // Without the size of this level the start of the next is unknown, so the outer
                // loop must end too. Later lists keep no levels.
                stop = true;
                break;
            }
            pos = sat_add64(pos, lvl->second);
            defs[i].levels.push_back(std::move(lvl->first));
        }
    std::vector<n::AbstractNum> abstracts;
    // A definition without levels still gets an entry. Skipping it would break the match between
    // defs and abstracts that the override code below relies on.
    for (std::size_t i = 0; i < c_lst; ++i) {
        n::AbstractNum a;
        a.id = static_cast<std::uint32_t>(i);
        for (std::size_t k = 0; k < defs[i].levels.size(); ++k)
            a.levels.push_back(level_of(defs[i].levels[k], k, fonts));
        abstracts.push_back(std::move(a));
    }
    std::vector<n::Num> nums;
    if (fib.holds(150) && fib.fc_lcb[149] != 0 && fits(t, fib.fc_lcb[148], 4)) {
        const std::uint32_t fc_lfo = fib.fc_lcb[148];
        // Only the number of records processed is capped; the data offset below needs the declared
        // count. With 3 records at offset 100 the data start at 152.
        const std::uint32_t lfo_mac = std::min<std::uint32_t>(le32(t, fc_lfo), 2000);
        // The override data follow all the records the file declares.
        std::uint64_t data = std::uint64_t{fc_lfo} + 4 + 16 * std::uint64_t{le32(t, fc_lfo)};
        for (std::uint32_t j = 0; j < lfo_mac; ++j) {
            const std::uint64_t at = std::uint64_t{fc_lfo} + 4 + 16 * std::uint64_t{j};
            const std::uint32_t lsid = fits(t, at, 4) ? le32(t, static_cast<std::size_t>(at)) : 0xFFFFFFFF;
            const std::size_t clfolvl = fits(t, at + 12, 1) ? t[static_cast<std::size_t>(at + 12)] : 0;
            // If several definitions share an lsid, the first one wins.
            const auto def = std::find_if(defs.begin(), defs.end(), [&](const ListDef& d) { return d.lsid == lsid; });
            // The data of each record open with four bytes that are passed over, even when its
            // list is unknown.
            data = sat_add64(data, 4);
            std::vector<std::pair<std::uint8_t, std::uint32_t>> starts;
            std::vector<std::pair<std::uint8_t, RawLvl>> overrides;
            // Entries are walked even when the list is unknown or k has passed 8, because the next
            // record's data begin where these end. The check for that comes only after data has
            // moved on.
            for (std::size_t k = 0; k < clfolvl; ++k) {
                if (!fits(t, data, 8)) break;
                const std::uint32_t istart = le32(t, static_cast<std::size_t>(data));
                const std::uint8_t b = t[static_cast<std::size_t>(data + 4)];
                data += 8;
                const std::uint8_t level = b & 0x0F;
                std::optional<std::pair<RawLvl, std::uint64_t>> lvl;
                // The low four bits of b are the level, 0x10 marks a start override and 0x20 a
                // whole level record that follows. A value of 0x32 means level 2 with both.
                if (b & 0x20) {
                    lvl = parse_lvl(t, data);
                    if (!lvl) break;
                    data = sat_add64(data, lvl->second);
                }
                if (def == defs.end() || k >= 9) continue;
                if (b & 0x10) starts.emplace_back(level, std::min<std::uint32_t>(istart, 32767));
                if (lvl) overrides.emplace_back(level, std::move(lvl->first));
            }
            if (def == defs.end()) continue;
            const auto list_index = static_cast<std::uint32_t>(def - defs.begin());
            n::Num num;
            // The id comes from the record's position, not from the number of nums kept: if the
            // second of three records has no list, the ids are 1 and 3.
            num.id = j + 1;
            num.abstractId = list_index;
            num.startOverrides = std::move(starts);
            // Replaced levels go into a copy of the abstract list, so other nums on the same
            // definition keep the original levels. The copy is appended with its index as id:
            // after 3 definitions the first copy gets id 3.
            if (!overrides.empty()) {
                n::AbstractNum a;
                a.id = static_cast<std::uint32_t>(abstracts.size());
                a.levels = abstracts[list_index].levels;
                // Four bits allow levels up to 15, so those the list lacks are dropped. Of two
                // overrides for one level the later wins.
                for (const auto& [level, raw] : overrides)
                    if (level < a.levels.size()) a.levels[level] = level_of(raw, level, fonts);
                num.abstractId = a.id;
                abstracts.push_back(std::move(a));
            }
            nums.push_back(std::move(num));
        }
    }
    out.abstracts = std::move(abstracts);
    out.nums = std::move(nums);
    return out;
}

}  // namespace quirewell::docbin::list
