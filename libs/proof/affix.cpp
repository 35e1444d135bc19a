#include "proof/affix.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <span>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/chars.hpp"
#include "proof/patterns.hpp"

namespace quirewell::proof {

namespace {

bool has_flag(const FlagSet& s, std::uint16_t f) { return std::binary_search(s.begin(), s.end(), f); }

}  // namespace

bool Cond::matches(char32_t x) const {
    switch (kind) {
    case Kind::any:
        return true;
    case Kind::ch:
        return x == c;
    case Kind::cls:
        return (chars().find(x) != std::u32string_view::npos) != negated;
    }
    return false;
}

void Cond::set_chars(std::u32string_view cs) {
    if (cs.empty()) {
        class_.reset();
        return;
    }
    class_ = std::make_unique_for_overwrite<char32_t[]>(cs.size() + 1);
    class_[0] = static_cast<char32_t>(cs.size());
    std::copy(cs.begin(), cs.end(), class_.get() + 1);
}

std::expected<std::vector<Cond>, std::string> parse_cond(std::string_view text) {
    std::vector<Cond> out;
    if (text.empty() || text == ".") return out;
    const std::u32string cs = chars::decode(text);
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        if (c == U'.') {
            out.push_back({});
        } else if (c == U']') {
            return std::unexpected("stray `]` in condition `" + std::string(text) + "`");
        } else if (c == U'[') {
            Cond k;
            k.kind = Cond::Kind::cls;
            ++i;
            if (i < cs.size() && cs[i] == U'^') {
                k.negated = true;
                ++i;
            }
            const std::size_t from = i;
            while (i < cs.size() && cs[i] != U']') ++i;
            if (i >= cs.size()) return std::unexpected("unclosed `[` in condition `" + std::string(text) + "`");
            k.set_chars(std::u32string_view(cs).substr(from, i - from));
            out.push_back(std::move(k));
        } else {
            Cond k;
            k.kind = Cond::Kind::ch;
            k.c = c;
            out.push_back(std::move(k));
        }
    }
    // A dictionary keeps a condition for each of its rules, tens of thousands of them.
    out.shrink_to_fit();
    return out;
}

std::uint8_t casing(std::string_view word) {
    std::size_t upper = 0, lower = 0;
    bool first_upper = false, first = true;
    for (std::size_t i = 0; i < word.size();) {
        auto d = base::utf8::decode(word, i);
        i += d.len ? d.len : 1;
        const bool up = chars::is_upper(d.cp);
        if (up) ++upper;
        if (chars::is_lower(d.cp)) ++lower;
        if (first) first_upper = up;
        first = false;
    }
    if (upper == 0) return 0;
    if (upper == 1 && first_upper) return 1;
    if (lower == 0) return 2;
    return 3;
}

std::string capitalize(std::string_view word) {
    if (word.empty()) return {};
    auto d = base::utf8::decode(word, 0);
    std::string out = chars::upper(word.substr(0, d.len ? d.len : 1));
    out.append(word.substr(d.len ? d.len : 1));
    return out;
}

// ---- reading ----

namespace {

// A stem's hash: its bytes added eight at a time as little-endian words, then the rest one at a
// time (no closing byte).
std::uint64_t fx_hash_bytes(std::string_view s) {
    FxHasher f;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);  // little-endian machines only
        f.add(w);
    }
    for (; i < s.size(); ++i) f.add(static_cast<unsigned char>(s[i]));
    return f.h;
}

struct RawRule {
    bool prefix = false;
    std::uint32_t flag = 0;
    bool cross = false;
    std::string strip, add, cont, cond;
};

// The first slot of a stem's hash in the open-addressing table. The multiplication of the hash
// leaves its low bits poorly mixed; folding in the high half keeps runs of taken slots short.
std::size_t stem_slot(std::uint64_t h, std::size_t slots) {
    return static_cast<std::size_t>(h ^ (h >> 32)) & (slots - 1);
}

// The two bits of a stem's hash in the filter of `bits` bits (a power of two).
std::pair<std::size_t, std::size_t> filter_bits(std::uint64_t h, std::size_t bits) {
    const std::uint64_t m = h * 0x9E3779B97F4A7C15ULL;
    return {static_cast<std::size_t>(m >> 40) & (bits - 1), static_cast<std::size_t>(m >> 13) & (bits - 1)};
}

bool is_number(std::string_view t) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty() || t.size() > 19) return false;
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> line_tokens(std::string_view line) { return base::white_space_words(line); }

std::string line_prefix(std::size_t n) { return "line " + std::to_string(n) + ": "; }

// The first run of characters that are not white space, without splitting the line further.
std::string_view first_token(std::string_view line) {
    std::size_t start = 0, i = 0;
    bool in_token = false;
    while (i < line.size()) {
        const auto b = static_cast<unsigned char>(line[i]);
        std::size_t len = 1;
        bool space;
        if (b < 0x80) {
            space = base::is_white_space(b);
        } else {
            const auto d = base::utf8::decode(line, i);
            len = d.len;
            space = base::is_white_space(d.cp);
        }
        if (space && in_token) return line.substr(start, i - start);
        if (!space && !in_token) {
            in_token = true;
            start = i;
        }
        i += len;
    }
    return in_token ? line.substr(start) : std::string_view{};
}

}  // namespace

// How the affix file writes its flags: one character, two characters (FLAG long) or decimal
// numbers separated by commas (FLAG num), and AF aliases for whole flag lists. Read as one
// character only, the installed Croatian (hr_HR.aff line 7, FLAG long) and Turkish (tr_TR.aff
// line 4, FLAG num) dictionaries would not load: every word of those languages would be marked
// misspelled. The other installed dictionaries read alike either way.
enum class FlagMode : std::uint8_t { single, long_pairs, num };

struct AffixBuilder {
    FlagMode mode = FlagMode::single;
    std::vector<std::string> aliases;  // AF entries, numbered from 1
    bool af_header = false;

    // The flag codes of a flag text (an AF number when aliases exist).
    std::vector<std::uint32_t> codes(std::string_view text) const {
        if (!aliases.empty() && is_number(text)) {
            const std::size_t k = std::stoul(std::string(text[0] == '+' ? text.substr(1) : text));
            if (k >= 1 && k <= aliases.size()) return raw_codes(aliases[k - 1]);
            return {};
        }
        return raw_codes(text);
    }
    std::vector<std::uint32_t> raw_codes(std::string_view text) const {
        std::vector<std::uint32_t> out;
        if (mode == FlagMode::num) {
            std::size_t i = 0;
            while (i < text.size()) {
                std::size_t j = text.find(',', i);
                if (j == std::string_view::npos) j = text.size();
                std::string_view part = text.substr(i, j - i);
                if (is_number(part) && part.size() <= 5) {
                    const unsigned long v = std::stoul(std::string(part));
                    if (v <= 65535) out.push_back(static_cast<std::uint32_t>(v));
                }
                i = j + 1;
            }
            return out;
        }
        const std::u32string cs = chars::decode(text);
        if (mode == FlagMode::long_pairs) {
            for (std::size_t i = 0; i + 1 < cs.size(); i += 2)
                out.push_back(((cs[i] & 0xFFFF) << 16) | (cs[i + 1] & 0xFFFF));
            return out;
        }
        for (char32_t c : cs) out.push_back(c);
        return out;
    }
    // The code of a text that must name exactly one flag.
    std::optional<std::uint32_t> one_flag(std::string_view text) const {
        auto c = raw_codes(text);
        if (c.size() != 1) return std::nullopt;
        if (mode == FlagMode::long_pairs && chars::decode(text).size() != 2) return std::nullopt;
        if (mode == FlagMode::single && chars::decode(text).size() != 1) return std::nullopt;
        return c[0];
    }
};

std::expected<AffixDict, std::string> AffixDict::from_hunspell(std::string_view aff, std::string_view dic,
                                                               std::vector<std::string> sources) {
    if (aff.starts_with("\xEF\xBB\xBF")) aff.remove_prefix(3);
    if (dic.starts_with("\xEF\xBB\xBF")) dic.remove_prefix(3);
    AffixBuilder b;
    std::vector<RawRule> rules;
    std::map<std::pair<bool, std::uint32_t>, bool> cross_table;
    std::optional<std::uint32_t> forbidden_code;
    std::vector<std::uint32_t> not_alone_codes;
    AffixDict d;
    d.sources_ = std::move(sources);
    bool map_seen = false, rep_seen = false;

    std::size_t n = 0;
    for (std::size_t pos = 0; pos < aff.size();) {
        std::size_t nl = aff.find('\n', pos);
        if (nl == std::string_view::npos) nl = aff.size();
        std::string_view line = aff.substr(pos, nl - pos);
        pos = nl + 1;
        ++n;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto t = line_tokens(line);
        if (t.empty() || t[0].starts_with("#")) continue;
        const std::string_view key = t[0];
        if (key == "PFX" || key == "SFX") {
            const bool prefix = key == "PFX";
            const std::string_view ftok = t.size() > 1 ? t[1] : std::string_view{};
            auto flag = b.one_flag(ftok);
            if (!flag)
                return std::unexpected(line_prefix(n) + "flag `" + std::string(ftok) + "` is not one " +
                                       (b.mode == FlagMode::single ? "character" : "flag"));
            if (t.size() == 4 && (t[2] == "Y" || t[2] == "N") && is_number(t[3]) &&
                !cross_table.contains({prefix, *flag})) {
                cross_table[{prefix, *flag}] = t[2] == "Y";
                continue;
            }
            if (t.size() < 4) return std::unexpected(line_prefix(n) + "short affix rule");
            RawRule r;
            r.prefix = prefix;
            r.flag = *flag;
            r.strip = t[2] == "0" ? "" : std::string(t[2]);
            const std::string_view addtok = t[3];
            const std::size_t slash = addtok.find('/');
            r.add = std::string(addtok.substr(0, slash));
            if (r.add == "0") r.add.clear();
            if (slash != std::string_view::npos) r.cont = std::string(addtok.substr(slash + 1));
            r.cond = t.size() > 4 ? std::string(t[4]) : ".";
            if (auto c = parse_cond(r.cond); !c) return std::unexpected(line_prefix(n) + c.error());
            auto it = cross_table.find({prefix, *flag});
            r.cross = it != cross_table.end() && it->second;
            rules.push_back(std::move(r));
        } else if (key == "TRY") {
            d.try_chars_ = t.size() > 1 ? chars::decode(t[1]) : std::u32string{};
        } else if (key == "MAP") {
            if (!map_seen && t.size() > 1 && is_number(t[1])) {
                map_seen = true;
            } else if (t.size() < 2) {
                d.map_groups_.emplace_back();
            } else if (t[1].find('(') == std::string_view::npos) {
                d.map_groups_.push_back(chars::decode(t[1]));
            }
        } else if (key == "REP") {
            if (!rep_seen && t.size() == 2 && is_number(t[1])) {
                rep_seen = true;
            } else if (t.size() >= 3) {
                std::string a(t[1]), c(t[2]);
                std::replace(a.begin(), a.end(), '_', ' ');
                std::replace(c.begin(), c.end(), '_', ' ');
                d.rep_pairs_.emplace_back(std::move(a), std::move(c));
            }
        } else if (key == "FLAG") {
            if (t.size() < 2) continue;
            const std::string_view v = t[1];
            if (v == "UTF-8" || v == "UTF8" || v == "utf-8" || v == "DEFAULT" || v == "default")
                b.mode = FlagMode::single;
            else if (v == "long")
                b.mode = FlagMode::long_pairs;
            else if (v == "num")
                b.mode = FlagMode::num;
            else  // two-character and numeric flags are read too: not "one-character flags only"
                return std::unexpected(line_prefix(n) + "FLAG " + std::string(v) + " is not supported");
        } else if (key == "AF") {
            if (!b.af_header && t.size() == 2 && is_number(t[1]) && b.mode != FlagMode::num) {
                b.af_header = true;
            } else if (!b.af_header && t.size() == 2 && b.mode == FlagMode::num && b.aliases.empty() &&
                       t[1].find(',') == std::string_view::npos) {
                b.af_header = true;
            } else {
                b.aliases.emplace_back(t.size() > 1 ? t[1] : std::string_view{});
            }
        } else if (key == "FORBIDDENWORD" || key == "NEEDAFFIX" || key == "ONLYINCOMPOUND") {
            auto flag = t.size() > 1 ? b.one_flag(t[1]) : std::nullopt;
            if (!flag)
                return std::unexpected(line_prefix(n) + std::string(key) + " needs one flag" +
                                       (b.mode == FlagMode::single ? " character" : ""));
            if (key == "FORBIDDENWORD")
                forbidden_code = *flag;
            else
                not_alone_codes.push_back(*flag);
        } else if (key == "AM" || key == "OCONV" || key == "IGNORE" || key == "PSEUDOROOT" || key == "CHECKSHARPS" ||
                   key == "LEMMA_PRESENT" || key == "COMPLEXPREFIXES") {
            return std::unexpected(line_prefix(n) + std::string(key) + " is not supported");
        }
        // Every other keyword (compounding, input conversion, KEEPCASE, CIRCUMFIX, FULLSTRIP,
        // SUBSTANDARD and the suggestion settings among them) is passed over, and NEEDAFFIX and
        // ONLYINCOMPOUND are read above: installed dictionaries use them (Croatian's carries all of
        // them), and refusing them would leave those languages without any spelling check.
    }

    // The word list, in a list made once at the number of its lines (a large dictionary has
    // hundreds of thousands of words: growing the list as it goes would hold it twice over).
    struct Entry {
        std::string_view word;
        std::string_view flags;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(std::count(dic.begin(), dic.end(), '\n')) + 1);
    bool first_line = true;
    for (std::size_t pos = 0; pos < dic.size();) {
        std::size_t nl = dic.find('\n', pos);
        if (nl == std::string_view::npos) nl = dic.size();
        std::string_view line = dic.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Only the first token counts; morphological fields follow white space.
        std::string_view tok = first_token(line);
        if (tok.empty()) continue;
        const bool was_first = first_line;
        first_line = false;
        if (was_first && is_number(tok)) continue;
        Entry e;
        std::size_t i = 0;
        bool escaped = false;
        for (; i < tok.size(); ++i) {
            if (tok[i] == '\\' && i + 1 < tok.size() && tok[i + 1] == '/') {
                escaped = true;
                break;
            }
            if (tok[i] == '/') break;
        }
        if (escaped) continue;  // a word with a slash is dropped
        e.word = tok.substr(0, i);
        if (i < tok.size()) e.flags = tok.substr(i + 1);
        if (e.word.empty() || e.word.size() > kMaxWordBytes) continue;
        entries.push_back(e);
    }

    // Flag numbering. The codes of every entry one after another in one list, entry k's ending
    // where `code_end[k]` says, rather than a list of its own for each.
    std::vector<std::uint32_t> codes;
    std::vector<std::uint32_t> code_end(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::vector<std::uint32_t> own = b.codes(entries[k].flags);
        codes.insert(codes.end(), own.begin(), own.end());
        if (codes.size() >= 0xFFFFFFFFull) return std::unexpected("too many flags");
        code_end[k] = static_cast<std::uint32_t>(codes.size());
    }
    auto entry_codes = [&](std::size_t k) {
        const std::size_t from = k == 0 ? 0 : code_end[k - 1];
        return std::span<const std::uint32_t>(codes).subspan(from, code_end[k] - from);
    };
    std::vector<std::uint32_t> all;
    all.reserve(rules.size() + codes.size());
    for (const RawRule& r : rules) all.push_back(r.flag);
    all.insert(all.end(), codes.begin(), codes.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Such files carry far more than 128 flags; each gets a 16-bit number instead of a bit.
    if (all.size() > 65535)
        return std::unexpected(std::to_string(all.size()) + " distinct flags; at most 65535 are supported");
    d.flags_ = all;
    auto id_of = [&](std::uint32_t code) -> std::optional<std::uint16_t> {
        auto it = std::lower_bound(all.begin(), all.end(), code);
        if (it == all.end() || *it != code) return std::nullopt;
        return static_cast<std::uint16_t>(it - all.begin());
    };
    auto set_of = [&](const std::vector<std::uint32_t>& cs) {
        FlagSet s;
        for (std::uint32_t c : cs)
            if (auto id = id_of(c)) s.push_back(*id);
        std::sort(s.begin(), s.end());
        s.erase(std::unique(s.begin(), s.end()), s.end());
        return s;
    };
    if (forbidden_code)
        if (auto id = id_of(*forbidden_code)) d.forbidden_.push_back(*id);
    for (std::uint32_t c : not_alone_codes)
        if (auto id = id_of(c)) d.not_alone_.push_back(*id);

    // Stems.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t c) { return entries[a].word < entries[c].word; });
    std::size_t total = 0;
    for (const Entry& e : entries) total += e.word.size();
    d.stem_text_.reserve(total);
    // The lists the dictionary keeps for as long as its language is used are made at their final
    // size: grown as they went, they would keep up to half of their room unused.
    std::size_t stems = 0;
    for (std::size_t k = 0; k < order.size(); ++k)
        stems += k == 0 || entries[order[k]].word != entries[order[k - 1]].word;
    d.stem_offsets_.reserve(stems + 1);
    d.stem_set_.reserve(stems);
    std::map<FlagSet, std::uint16_t> interned;
    for (std::size_t k = 0; k < order.size();) {
        const std::string_view w = entries[order[k]].word;
        std::vector<std::uint32_t> cs;
        std::size_t j = k;
        for (; j < order.size() && entries[order[j]].word == w; ++j)
            cs.insert(cs.end(), entry_codes(order[j]).begin(), entry_codes(order[j]).end());
        k = j;
        FlagSet s = set_of(cs);
        auto it = interned.find(s);
        if (it == interned.end()) {
            if (d.flag_sets_.size() >= 65536) return std::unexpected("too many distinct flag sets");
            it = interned.emplace(s, static_cast<std::uint16_t>(d.flag_sets_.size())).first;
            d.flag_sets_.push_back(std::move(s));
        }
        d.stem_text_ += w;
        if (d.stem_text_.size() >= 0x100000000ull) return std::unexpected("stems too large");
        d.stem_offsets_.push_back(static_cast<std::uint32_t>(d.stem_text_.size()));
        d.stem_set_.push_back(it->second);
    }
    d.flag_sets_.shrink_to_fit();

    // Rules and the suffix index.
    const auto prefix_rules =
        static_cast<std::size_t>(std::count_if(rules.begin(), rules.end(), [](const RawRule& r) { return r.prefix; }));
    d.prefixes_.reserve(prefix_rules);
    d.suffixes_.reserve(rules.size() - prefix_rules);
    for (int pass = 0; pass < 2; ++pass) {
        for (const RawRule& r : rules) {
            if (r.prefix != (pass == 0)) continue;
            Rule ar;
            ar.strip = r.strip;
            ar.add = r.add;
            ar.conds = *parse_cond(r.cond);
            ar.cond_text = r.cond;
            ar.flag_bit = *id_of(r.flag);
            ar.cont_flags = set_of(b.codes(r.cont));
            ar.flag = r.flag;
            ar.cross = r.cross;
            (r.prefix ? d.prefixes_ : d.suffixes_).push_back(std::move(ar));
        }
    }
    d.continues_.assign(all.size(), false);
    for (const auto* list : {&d.prefixes_, &d.suffixes_})
        for (const Rule& r : *list)
            for (std::uint16_t f : r.cont_flags) d.continues_[f] = true;
    for (std::uint32_t k = 0; k < d.prefixes_.size(); ++k) {
        const std::string& add = d.prefixes_[k].add;
        for (std::size_t b = 0; b < 256; ++b)
            if (add.empty() || static_cast<unsigned char>(add[0]) == b) d.pfx_by_head_[b].push_back(k);
    }
    d.sfx_by_flag_.assign(all.size(), {});
    // The ending trie, built with a map of edges a node and then laid out flat.
    std::vector<std::map<unsigned char, std::uint32_t>> edges(1);
    d.end_nodes_.assign(1, {});
    for (std::uint32_t k = 0; k < d.suffixes_.size(); ++k) {
        const Rule& r = d.suffixes_[k];
        if (r.flag_bit < d.sfx_by_flag_.size()) d.sfx_by_flag_[r.flag_bit].push_back(k);
        std::uint32_t node = 0;
        for (std::size_t b = r.add.size(); b-- > 0;) {
            const auto byte = static_cast<unsigned char>(r.add[b]);
            auto [it, fresh] = edges[node].try_emplace(byte, static_cast<std::uint32_t>(edges.size()));
            if (fresh) {
                edges.emplace_back();
                d.end_nodes_.emplace_back();
            }
            node = it->second;
        }
        if (d.end_nodes_[node].groups == kNoNode) {
            d.end_nodes_[node].groups = static_cast<std::uint32_t>(d.end_groups_.size());
            d.end_groups_.emplace_back();
        }
        auto& groups = d.end_groups_[d.end_nodes_[node].groups];
        auto g = std::find_if(groups.begin(), groups.end(), [&](const SfxGroup& x) { return x.strip == r.strip; });
        if (g == groups.end()) g = groups.insert(groups.end(), {r.strip, {}, false});
        g->rules.push_back(k);
        g->continued = g->continued || (r.flag_bit < d.continues_.size() && d.continues_[r.flag_bit]);
        d.max_sfx_chars_ = std::max(d.max_sfx_chars_, base::utf8::count_chars(r.add));
    }
    d.end_nodes_.shrink_to_fit();
    d.end_groups_.shrink_to_fit();
    d.end_edges_.reserve(edges.size() - 1);
    for (std::size_t n = 0; n < edges.size(); ++n) {
        d.end_nodes_[n].first_edge = static_cast<std::uint32_t>(d.end_edges_.size());
        for (const auto& [byte, child] : edges[n]) d.end_edges_.push_back({byte, child});
        d.end_nodes_[n].end_edge = static_cast<std::uint32_t>(d.end_edges_.size());
    }

    // Where the stems of each two-byte head begin.
    d.stem_heads_.assign(kHeads + 1, 0);
    for (std::uint32_t k = 0; k < d.stem_count(); ++k) ++d.stem_heads_[head_key(d.stem(k)) + 1];
    for (std::size_t h = 0; h < kHeads; ++h) d.stem_heads_[h + 1] += d.stem_heads_[h];

    // The open-addressing table of stems.
    std::size_t slots = 2;
    while (slots < 2 * d.stem_count()) slots *= 2;
    d.stem_slots_.assign(slots, 0xffffffffu);
    // Four filter bits a slot: about one lookup in twenty of a string that is no stem gets past it.
    const std::size_t bits = std::max<std::size_t>(64, 4 * slots);
    d.stem_filter_.assign(bits / 64, 0);
    for (std::uint32_t k = 0; k < d.stem_count(); ++k) {
        const std::uint64_t h = fx_hash_bytes(d.stem(k));
        const auto [b1, b2] = filter_bits(h, bits);
        d.stem_filter_[b1 / 64] |= std::uint64_t{1} << (b1 % 64);
        d.stem_filter_[b2 / 64] |= std::uint64_t{1} << (b2 % 64);
        std::size_t s = stem_slot(h, slots);
        while (d.stem_slots_[s] != 0xffffffffu) s = (s + 1) & (slots - 1);
        d.stem_slots_[s] = k;
    }
    return d;
}

// ---- queries ----

namespace {

bool cond_holds_start(const std::vector<Cond>& conds, std::u32string_view text) {
    if (text.size() < conds.size()) return false;
    for (std::size_t k = 0; k < conds.size(); ++k)
        if (!conds[k].matches(text[k])) return false;
    return true;
}

// Matched backwards over the UTF-8 text, without decoding all of it.
bool cond_end(const Rule& r, std::string_view base) {
    std::size_t at = base.size();
    for (std::size_t k = r.conds.size(); k-- > 0;) {
        if (at == 0) return false;
        at = base::utf8::prev_boundary(base, at);
        const auto b = static_cast<unsigned char>(base[at]);
        if (!r.conds[k].matches(b < 0x80 ? char32_t{b} : base::utf8::decode(base, at).cp)) return false;
    }
    return true;
}

bool cond_start(const Rule& r, std::string_view base) {
    if (r.conds.empty()) return true;
    return cond_holds_start(r.conds,
                            chars::decode(base.substr(0, std::min<std::size_t>(base.size(), 4 * r.conds.size()))));
}

}  // namespace

const FlagSet* AffixDict::stem_flags(std::string_view word) const {
    const std::uint64_t h = fx_hash_bytes(word);
    if (!stem_filter_.empty()) {
        // Most strings asked for are no stems: the filter answers them without touching the table.
        const auto [b1, b2] = filter_bits(h, stem_filter_.size() * 64);
        if (!((stem_filter_[b1 / 64] >> (b1 % 64)) & 1) || !((stem_filter_[b2 / 64] >> (b2 % 64)) & 1)) return nullptr;
    }
    const std::size_t slots = stem_slots_.size();
    std::size_t s = stem_slot(h, slots);
    for (std::size_t probe = 0; probe < slots; ++probe, s = (s + 1) & (slots - 1)) {
        const std::uint32_t k = stem_slots_[s];
        if (k == 0xffffffffu) return nullptr;
        if (k >= stem_count() || stem(k) != word) continue;
        if (stem_set_[k] >= flag_sets_.size()) return nullptr;
        const FlagSet& f = flag_sets_[stem_set_[k]];
        for (std::uint16_t x : forbidden_)
            if (has_flag(f, x)) return nullptr;
        return &f;
    }
    return nullptr;
}

bool AffixDict::standalone(const FlagSet& flags) const {
    for (std::uint16_t f : not_alone_)
        if (has_flag(flags, f)) return false;
    return true;
}

std::uint32_t AffixDict::ending_child(std::uint32_t node, unsigned char byte) const {
    const EndNode& n = end_nodes_[node];
    const auto first = end_edges_.begin() + n.first_edge, last = end_edges_.begin() + n.end_edge;
    const auto it = std::lower_bound(first, last, byte, [](const EndEdge& e, unsigned char b) { return e.byte < b; });
    return it != last && it->byte == byte ? it->node : kNoNode;
}

std::size_t AffixDict::stem_reach(std::string_view word) const {
    if (stem_heads_.empty()) return word.size();
    // The stems sharing the longest head with the word stand next to where it would go in byte
    // order, among the stems of its two-byte head; those share the first two bytes with it.
    const std::size_t key = head_key(word);
    std::size_t lo = stem_heads_[key], hi = stem_heads_[key + 1];
    const std::size_t skip = std::min<std::size_t>(2, word.size());
    const std::string_view rest = word.substr(skip);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::string_view s = stem(mid);
        if (s.size() >= skip ? s.substr(skip) < rest : s < word)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto common = [&](std::string_view s) {
        const auto [a, b] = std::mismatch(word.begin(), word.end(), s.begin(), s.end());
        return static_cast<std::size_t>(a - word.begin());
    };
    std::size_t reach = 0;
    if (lo < stem_count()) reach = common(stem(lo));
    if (lo > 0) reach = std::max(reach, common(stem(lo - 1)));
    return reach;
}

template <class F>
bool AffixDict::each_ending(std::string_view word, std::size_t max_head, bool past_continued, F&& f) const {
    // Endings of 0, 1, 2 … characters while the head keeps at least one character; the trie is
    // walked along, so that the walk ends where no rule adds a longer ending.
    if (end_nodes_.empty()) return false;
    std::size_t cut = word.size();
    std::uint32_t node = 0;
    std::string base;
    for (std::size_t len = 0; len <= max_sfx_chars_; ++len) {
        if (len > 0) {
            if (cut == 0) break;
            const std::size_t end = cut;
            cut = base::utf8::prev_boundary(word, cut);
            for (std::size_t b = end; b-- > cut;)
                if ((node = ending_child(node, static_cast<unsigned char>(word[b]))) == kNoNode) return false;
        }
        if (cut == 0) break;
        if (end_nodes_[node].groups == kNoNode || (cut > max_head && !past_continued)) continue;
        for (const SfxGroup& g : end_groups_[end_nodes_[node].groups]) {
            if (cut > max_head && !g.continued) continue;
            base.assign(word.substr(0, cut));
            base += g.strip;
            if (f(std::string_view(base), cut, g)) return true;
        }
    }
    return false;
}

bool AffixDict::form_has_flag(std::string_view word, std::uint16_t flag, std::size_t reach) const {
    if (reach >= word.size())
        if (const FlagSet* f = stem_flags(word); f && has_flag(*f, flag)) return true;
    // A base keeping more of the word than any stem begins with is no stem.
    return each_ending(word, reach, false, [&](std::string_view base, std::size_t, const SfxGroup& g) {
        for (std::uint32_t k : g.rules) {
            if (k >= suffixes_.size()) continue;
            const Rule& r = suffixes_[k];
            if (!has_flag(r.cont_flags, flag) || !cond_end(r, base)) continue;
            if (const FlagSet* f = stem_flags(base); f && has_flag(*f, r.flag_bit)) return true;
        }
        return false;
    });
}

bool AffixDict::suffixed(std::string_view word, std::optional<std::uint16_t> required, std::size_t reach) const {
    return each_ending(word, reach, !required, [&](std::string_view base, std::size_t cut, const SfxGroup& g) {
        if (cut <= reach)
            if (const FlagSet* f = stem_flags(base); f && (!required || has_flag(*f, *required))) {
                for (std::uint32_t k : g.rules) {
                    if (k >= suffixes_.size()) continue;
                    const Rule& r = suffixes_[k];
                    if (has_flag(*f, r.flag_bit) && (!required || r.cross) && cond_end(r, base)) return true;
                }
            }
        if (!required) {
            // The base's head up to the cut is the word's: past the word's reach, so is the base's.
            const std::size_t base_reach = cut > reach ? reach : SIZE_MAX;
            for (std::uint32_t k : g.rules) {
                if (k >= suffixes_.size()) continue;
                const Rule& r = suffixes_[k];
                // Only a flag that some rule continues with can be carried by an inner suffix; a
                // stem carrying it was answered above.
                const bool continued = r.flag_bit < continues_.size() && continues_[r.flag_bit];
                if (continued && cond_end(r, base) && form_has_flag(base, r.flag_bit, base_reach)) return true;
            }
        }
        return false;
    });
}

bool AffixDict::contains(std::string_view word) const {
    if (word.empty() || word.size() > kMaxWordBytes) return false;
    if (const FlagSet* f = stem_flags(word); f && standalone(*f)) return true;
    // Once it is known how much of the word's head some stem begins with, the bases keeping more
    // of it need no lookup: most strings asked about while suggesting are no words.
    const std::size_t reach = stem_reach(word);
    if (suffixed(word, std::nullopt, reach)) return true;
    std::string root;
    for (std::uint32_t k : pfx_by_head_[static_cast<unsigned char>(word[0])]) {
        const Rule& r = prefixes_[k];
        if (!word.starts_with(r.add) || word.size() <= r.add.size()) continue;
        root.assign(r.strip);
        root += word.substr(r.add.size());
        if (!cond_start(r, root)) continue;
        const std::size_t root_reach = stem_reach(root);
        if (root_reach == root.size())
            if (const FlagSet* f = stem_flags(root); f && has_flag(*f, r.flag_bit)) return true;
        if (form_has_flag(root, r.flag_bit, root_reach)) return true;
        if (r.cross && suffixed(root, r.flag_bit, root_reach)) return true;
    }
    return false;
}

bool AffixDict::check(std::string_view word) const {
    if (contains(word)) return true;
    switch (casing(word)) {
    case 1:
        return contains(chars::lower(word));
    case 2: {
        const std::string low = chars::lower(word);
        return contains(capitalize(low)) || contains(low);
    }
    default:
        return false;
    }
}

std::vector<std::uint32_t> AffixDict::suffixes_with(const FlagSet& flags) const {
    std::vector<std::uint32_t> out;
    for (std::uint16_t f : flags)
        if (f < sfx_by_flag_.size()) out.insert(out.end(), sfx_by_flag_[f].begin(), sfx_by_flag_[f].end());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> AffixDict::forms(std::string_view stem) const {
    const FlagSet* f = stem_flags(stem);
    if (!f) return {};
    std::vector<std::string> out{std::string(stem)};
    std::vector<std::string> cross;
    std::vector<std::pair<std::string, const FlagSet*>> chained;
    for (std::uint32_t k : suffixes_with(*f)) {
        const Rule& r = suffixes_[k];
        if (!stem.ends_with(r.strip) || !cond_end(r, stem)) continue;
        std::string form(stem.substr(0, stem.size() - r.strip.size()));
        form += r.add;
        if (r.cross) cross.push_back(form);
        if (!r.cont_flags.empty()) chained.emplace_back(form, &r.cont_flags);
        out.push_back(std::move(form));
    }
    for (const auto& [form, set] : chained)
        for (std::uint32_t k : suffixes_with(*set)) {
            const Rule& r = suffixes_[k];
            if (!std::string_view(form).ends_with(r.strip) || !cond_end(r, form)) continue;
            out.push_back(form.substr(0, form.size() - r.strip.size()) + r.add);
        }
    for (const Rule& r : prefixes_) {
        if (!has_flag(*f, r.flag_bit) || !stem.starts_with(r.strip) || !cond_start(r, stem)) continue;
        out.push_back(r.add + std::string(stem.substr(r.strip.size())));
        if (!r.cross) continue;
        for (const std::string& c : cross)
            if (c.starts_with(r.strip)) out.push_back(r.add + c.substr(r.strip.size()));
    }
    return out;
}

StemsWithPrefix::StemsWithPrefix(const AffixDict& dict, std::string_view prefix) : dict_(&dict), prefix_(prefix) {
    // The first stem that is not smaller than the prefix in byte order.
    std::size_t lo = 0, hi = dict.stem_count();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (dict.stem(mid) < prefix)
            lo = mid + 1;
        else
            hi = mid;
    }
    index_ = lo;
}

std::string_view StemsWithPrefix::operator*() const { return dict_->stem(index_); }

StemsWithPrefix& StemsWithPrefix::operator++() {
    ++index_;
    return *this;
}

StemsWithPrefix StemsWithPrefix::operator++(int) {
    const StemsWithPrefix at = *this;
    ++*this;
    return at;
}

bool StemsWithPrefix::done() const {
    return !dict_ || index_ >= dict_->stem_count() || !dict_->stem(index_).starts_with(prefix_);
}

}  // namespace quirewell::proof
