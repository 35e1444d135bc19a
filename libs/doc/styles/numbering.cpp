/*
 * Expands list kinds into level definitions, stores them, and computes the label of each numbered
 * paragraph. A word becomes a `ListKind`, `levels_for` turns that into nine levels, and
 * `try_add_levels` stores them as an abstract list with an instance pointing to it.
 * `Counters::next_label` later resolves a paragraph's level through its instance and advances the
 * counters. These are kept per abstract list, so instances of one list go on counting together
 * unless a start override sets them back. Labels depend on every earlier call, so paragraphs must
 * be passed in document order.
 */
#include "doc/styles/numbering.hpp"

#include <algorithm>
#include <limits>

#include "base/utf8.hpp"
#include "doc/model/ids.hpp"

namespace quirewell::doc::numbering {
namespace {

constexpr char32_t kBulletCycle[3] = {U'\u2022', U'\u25CB', U'\u25AA'};

// The template names the level's own number, counted from 1. Index 1 with '.' gives "%2.", indent
// 72 pt and hanging 18 pt, so the label starts at 54 pt.
Level numbered(std::uint8_t i, NumFormat format, char close) {
    Level l;
    l.start = 1;
    l.format = format;
    l.text = "%" + std::to_string(i + 1) + close;
    l.indent = static_cast<float>((i + 1) * 36);
    l.hanging = 18;
    return l;
}

// The level in force, where it is held: the labelling of every numbered paragraph looks up the
// level and each deeper one.
const Level* level_in(const Numbering& nb, std::uint32_t id, std::uint8_t lvl) {
    const Num* n = nb.num(id);
    if (!n) return nullptr;
    // An override wins outright, even where the abstract list lacks that level. The returned
    // pointer refers into `nb` and must not outlive a change to it.
    for (const auto& [l, def] : n->levelOverrides)
        if (l == lvl) return &def;
    const AbstractNum* a = nb.abstract_num(n->abstractId);
    if (!a || lvl >= a->levels.size()) return nullptr;
    return &a->levels[lvl];
}

// The three formats repeat down the levels: index 4 gives 4 % 3 = 1, the second format.
NumFormat cycled(std::uint8_t i, NumFormat a, NumFormat b, NumFormat c) {
    const NumFormat f[3] = {a, b, c};
    return f[i % 3];
}

}  // namespace

std::optional<ListKind> ListKind::parse(std::string_view w) {
    struct Word {
        std::string_view word;
        Value kind;
    };
    static constexpr Word kWords[] = {
        {"bullet", bullet},           {"number", number},
        {"numbered", number},         {"numberedParen", numberedParen},
        {"outline", outline},         {"upperLetter", upperLetter},
        {"lowerLetter", lowerLetter}, {"lowerLetterDot", lowerLetterDot},
        {"lowerRoman", lowerRoman},   {"legal", legal},
        {"multilevel", legal},
    };
    for (const auto& k : kWords)
        if (k.word == w) return ListKind{k.kind, 0};
    // Validity is checked before decoding. The text must then be exactly one code point: "•"
    // decodes to all of its 3 bytes and passes, while "ab" decodes to 1 of 2 bytes and is refused.
    if (w.empty() || !base::utf8::valid(w)) return std::nullopt;
    const auto d = base::utf8::decode(w, 0);
    if (d.len != w.size()) return std::nullopt;
    return ListKind{bulletChar, d.cp};
}

Level bullet_level(std::uint8_t index, char32_t ch) {
    Level l;
    l.start = 1;
    l.format = NumFormat::bullet;
    l.text = base::utf8::encode(ch);
    l.align = props::Align::left;
    l.indent = static_cast<float>((index + 1) * 36);
    l.hanging = 18;
    l.suffix = LevelSuffix::tab;
    l.restart = true;
    l.legal = false;
    // ASCII characters and the en dash set no font of their own.
    if (ch == U'\u2022' || ch == U'\u25AA' || ch == U'\u25CB')
        l.chr.font = "Arial";
    else if (ch >= 0x80 && ch != U'\u2013')
        l.chr.font = "Segoe UI Symbol";
    return l;
}

std::vector<Level> levels_for(ListKind kind) {
    using F = NumFormat;
    std::vector<Level> out;
    out.reserve(9);
    for (std::uint8_t i = 0; i < 9; ++i) {
        switch (kind.value) {
        case ListKind::bullet:
            out.push_back(bullet_level(i, kBulletCycle[i % 3]));
            break;
        case ListKind::bulletChar:
            // The chosen character applies to the top level only; deeper levels fall back to the
            // usual cycle, so index 1 gets U+25CB.
            out.push_back(bullet_level(i, i == 0 ? kind.ch : kBulletCycle[i % 3]));
            break;
        case ListKind::number:
            out.push_back(numbered(i, cycled(i, F::decimal, F::lowerLetter, F::lowerRoman), '.'));
            break;
        case ListKind::numberedParen:
            out.push_back(numbered(i, cycled(i, F::decimal, F::lowerLetter, F::lowerRoman), ')'));
            break;
        case ListKind::upperLetter:
            out.push_back(numbered(i, cycled(i, F::upperLetter, F::lowerLetter, F::lowerRoman), '.'));
            break;
        case ListKind::lowerLetter:
            out.push_back(numbered(i, cycled(i, F::lowerLetter, F::lowerRoman, F::decimal), ')'));
            break;
        case ListKind::lowerLetterDot:
            out.push_back(numbered(i, cycled(i, F::lowerLetter, F::lowerRoman, F::decimal), '.'));
            break;
        case ListKind::lowerRoman:
            out.push_back(numbered(i, cycled(i, F::lowerRoman, F::lowerLetter, F::decimal), '.'));
            break;
        case ListKind::outline: {
            constexpr F kOutline[5] = {F::upperRoman, F::upperLetter, F::decimal, F::lowerLetter, F::lowerRoman};
            out.push_back(numbered(i, i < 5 ? kOutline[i] : F(F::decimal), '.'));
            break;
        }
        // The template lists all levels down to this one. Index 2 gives "%1.%2.%3.", indent 68 pt
        // and hanging 32 pt, so the label starts at 36 pt; the hanging grows to make room for the
        // longer label.
        case ListKind::legal: {
            Level l = numbered(i, F::decimal, '.');
            l.text.clear();
            for (int k = 1; k <= i + 1; ++k) l.text += "%" + std::to_string(k) + ".";
            l.indent = 18.0f + 25.0f * i;
            l.hanging = 18.0f + 7.0f * i;
            out.push_back(std::move(l));
            break;
        }
        }
    }
    return out;
}

const Num* Numbering::num(std::uint32_t id) const {
    for (const auto& n : nums)
        if (n.id == id) return &n;
    return nullptr;
}

const AbstractNum* Numbering::abstract_num(std::uint32_t id) const {
    for (const auto& a : abstracts)
        if (a.id == id) return &a;
    return nullptr;
}

std::optional<Level> Numbering::level(std::uint32_t id, std::uint8_t lvl) const {
    const Level* l = level_in(*this, id, lvl);
    return l ? std::optional<Level>(*l) : std::nullopt;
}

std::expected<std::uint32_t, DocError> Numbering::try_add_levels(std::vector<Level> levels,
                                                                 std::optional<std::string> name) {
    std::vector<std::uint32_t> aids, nids;
    for (const auto& a : abstracts) aids.push_back(a.id);
    for (const auto& n : nums) nids.push_back(n.id);
    // Both ids are found before anything is stored, so a failure leaves the numbering unchanged.
    const auto aid = free_id(aids, 0);
    const auto nid = free_id(nids, 1);
    if (!aid || !nid) return std::unexpected(DocError::msg("no free list id"));
    AbstractNum a;
    a.id = *aid;
    a.name = std::move(name);
    a.levels = std::move(levels);
    abstracts.push_back(std::move(a));
    nums.push_back(Num{*nid, *aid, {}, {}});
    return *nid;
}

std::optional<std::uint32_t> Numbering::restart(std::uint32_t id) {
    const Num* old = num(id);
    if (!old) return std::nullopt;
    std::vector<std::uint32_t> nids;
    for (const auto& n : nums) nids.push_back(n.id);
    const auto nid = free_id(nids, 1);
    if (!nid) return std::nullopt;
    const AbstractNum* a = abstract_num(old->abstractId);
    // Level indices are 8-bit, so at most 256 levels can take an override.
    const std::size_t m = a ? std::min<std::size_t>(a->levels.size(), 256) : 0;
    Num fresh;
    fresh.id = *nid;
    fresh.abstractId = old->abstractId;
    for (std::size_t i = 0; i < m; ++i) {
        const auto idx = static_cast<std::uint8_t>(i);
        // Uses the level in force, including the old instance's level override. `next_label`
        // applies these starts when it first meets the new instance, which sets the shared
        // counters back.
        if (auto l = level(id, idx)) fresh.startOverrides.emplace_back(idx, l->start);
    }
    fresh.levelOverrides = old->levelOverrides;
    nums.push_back(std::move(fresh));  // `old` is not used past this point
    return *nid;
}

// Compares only format and template of the top level; indents, fonts and deeper levels may differ.
// The first match in list order wins.
std::optional<std::uint32_t> Numbering::find_kind(ListKind kind) const {
    const Level first = levels_for(kind).front();
    for (const auto& n : nums) {
        const AbstractNum* a = abstract_num(n.abstractId);
        if (a && !a->levels.empty() && a->levels[0].format == first.format && a->levels[0].text == first.text)
            return n.id;
    }
    return std::nullopt;
}

std::optional<Counters::Label> Counters::next_label(const Numbering& nb, std::uint32_t id, std::uint8_t lvl) {
    // There are nine counters, so deeper levels are treated as index 8.
    const std::uint8_t L = std::min<std::uint8_t>(lvl, 8);
    const Num* n = nb.num(id);
    if (!n) return std::nullopt;
    const AbstractNum* a = nb.abstract_num(n->abstractId);
    if (!a) return std::nullopt;
    const Level* level = level_in(nb, id, L);
    if (!level || level->format == NumFormat::none) return std::nullopt;
    auto& c = counts[a->id];
    // True only the first time this instance is met in the pass. A start of 5 is stored as 4,
    // because the step below adds 1. A start of 0 has no unsigned predecessor, so the counter is
    // cleared and the level's own start is used.
    if (started.insert(id).second) {
        for (const auto& [ol, start] : n->startOverrides) {
            if (ol > 8) continue;
            if (start >= 1)
                c[ol] = start - 1;
            else
                c[ol].reset();
        }
    }
    if (c[L]) {
        // At the largest value the counter stays put instead of wrapping to 0.
        if (*c[L] != std::numeric_limits<std::uint32_t>::max()) *c[L] += 1;
    } else {
        c[L] = level->start;
    }
    // Deeper counters are cleared, so their next paragraph starts anew. With `restartAfter` 1 a
    // level is cleared by a paragraph at index 0 but not by one at index 1.
    for (std::uint8_t d = L + 1; d <= 8; ++d) {
        const Level* deeper = level_in(nb, id, d);
        if (!deeper || (deeper->restart && (!deeper->restartAfter || L < *deeper->restartAfter))) c[d].reset();
    }
    if (level->format == NumFormat::bullet) return Label{level->text, *level};
    std::string out;
    const std::string& t = level->text;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '0' && t[i + 1] <= '9') {
            // Only one digit is read, and "%0" is treated like "%1". With counters 2 and 3,
            // "%1.%2." becomes "2.3.".
            const int k = std::max(t[i + 1] - '0' - 1, 0);
            const Level* lk = level_in(nb, id, static_cast<std::uint8_t>(k));
            // A level not yet counted shows its start value without storing it, so a list that
            // opens at index 1 can read "1.1.".
            const std::uint32_t value = c[k] ? *c[k] : (lk ? lk->start : 1);
            NumFormat fmt = lk ? lk->format : NumFormat(NumFormat::decimal);
            if (level->legal && fmt != NumFormat::decimalZero) fmt = NumFormat::decimal;
            out += fmt.format(value);
            i += 2;
            continue;
        }
        out += t[i];
        ++i;
    }
    return Label{std::move(out), *level};
}

// Reads without advancing. A known list that has not been met in this pass gives nine zeros; a
// missing instance or definition gives nothing.
std::optional<std::array<std::uint32_t, 9>> Counters::values(const Numbering& nb, std::uint32_t id) const {
    const Num* n = nb.num(id);
    if (!n || !nb.abstract_num(n->abstractId)) return std::nullopt;
    std::array<std::uint32_t, 9> out{};
    if (auto it = counts.find(n->abstractId); it != counts.end())
        for (std::size_t i = 0; i < 9; ++i) out[i] = it->second[i].value_or(0);
    return out;
}

}  // namespace quirewell::doc::numbering
