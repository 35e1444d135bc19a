#include "proof/patterns.hpp"

#include <cstring>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "proof/chars.hpp"
#include "proof/dict.hpp"

namespace quirewell::proof {

void FxHasher::add_bytes(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);  // little-endian machines only
        add(w);
    }
    for (; i < s.size(); ++i) add(static_cast<unsigned char>(s[i]));
}

std::uint64_t fx_hash_bytes(std::string_view s) {
    FxHasher f;
    f.add_bytes(s);
    return f.h;
}

std::optional<std::uint8_t> Patterns::code_of(char32_t c) const {
    if (c < 128) {
        if (ascii_codes_[c]) return ascii_codes_[c];
        return std::nullopt;
    }
    for (const auto& [ch, code] : other_codes_)
        if (ch == c) return code;
    return std::nullopt;
}

void Patterns::insert(std::string_view pattern) {
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> vals(1, 0);
    for (std::size_t i = 0; i < pattern.size();) {
        auto d = base::utf8::decode(pattern, i);
        i += d.len ? d.len : 1;
        if (d.cp >= '0' && d.cp <= '9') {
            vals.back() = static_cast<std::uint8_t>(d.cp - '0');
            continue;
        }
        auto code = code_of(d.cp);
        if (!code) {
            if (next_code_ > 62) return;
            code = next_code_++;
            if (d.cp < 128)
                ascii_codes_[d.cp] = *code;
            else
                other_codes_.emplace_back(d.cp, *code);
        }
        codes.push_back(*code);
        vals.push_back(0);
    }
    const std::size_t n = codes.size();
    if (n == 0 || n > 20) return;
    PatternKey key = static_cast<PatternKey>(n) << 120;
    for (std::size_t k = 0; k < n; ++k) key |= static_cast<PatternKey>(codes[k]) << (6 * (n - 1 - k));
    if (n > max_len_) max_len_ = n;
    // A key stored before has the same letter count, so its bytes are replaced where they are.
    const PatternKeyHalves k(key);
    if ((count_ + 1) * 2 > table_.size()) rehash(std::max<std::size_t>(16, table_.size() * 2));
    const std::size_t i = slot_of(k);
    if (table_[i].high != 0) {
        std::copy(vals.begin(), vals.end(), values_.begin() + at_[i]);
        return;
    }
    table_[i] = k;
    at_[i] = static_cast<std::uint32_t>(values_.size());
    values_.insert(values_.end(), vals.begin(), vals.end());
    ++count_;
}

void Patterns::rehash(std::size_t slots) {
    std::vector<PatternKeyHalves> keys(slots);
    std::vector<std::uint32_t> at(slots);
    keys.swap(table_);
    at.swap(at_);
    for (std::size_t j = 0; j < keys.size(); ++j)
        if (keys[j].high != 0) {
            const std::size_t i = slot_of(keys[j]);
            table_[i] = keys[j];
            at_[i] = at[j];
        }
}

std::size_t Patterns::slot_of(const PatternKeyHalves& k) const {
    const std::size_t n = table_.size();
    // The hash scaled to the slots by a multiplication: its high bits, the best mixed, choose.
    std::size_t i = static_cast<std::size_t>((static_cast<unsigned __int128>(PatternKeyHalvesHash{}(k)) * n) >> 64);
    while (table_[i].high != 0 && !(table_[i] == k))
        if (++i == n) i = 0;
    return i;
}

void Patterns::insert_exception(std::string_view word) {
    std::string key;
    std::vector<std::size_t> positions;
    std::size_t j = 0;
    for (std::size_t i = 0; i < word.size();) {
        auto d = base::utf8::decode(word, i);
        i += d.len ? d.len : 1;
        if (d.cp == U'-') {
            if (j > 0 && (positions.empty() || positions.back() != j)) positions.push_back(j);
            continue;
        }
        doc::unicode::append_lower(key, d.cp);
        ++j;
    }
    std::erase_if(positions, [&](std::size_t p) { return p >= j; });
    if (j == 0) return;
    exceptions_[key] = std::move(positions);
}

Patterns Patterns::parse(std::string_view text) {
    Patterns p;
    bool in_exceptions = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = base::trim_white_space(line);
        if (line.empty() || line[0] == '#') continue;
        line = line.substr(0, line.find('%'));
        for (std::string_view tok : base::white_space_words(line)) {
            bool flag;
            std::string_view body = tok;
            if (tok[0] == '\\') {
                const std::size_t brace = tok.find('{');
                std::string_view name = tok.substr(1, brace == std::string_view::npos ? tok.npos : brace - 1);
                body = brace == std::string_view::npos ? std::string_view{} : tok.substr(brace + 1);
                flag = name == "hyphenation";
                in_exceptions = flag && !(!body.empty() && body.back() == '}');
            } else {
                flag = in_exceptions;
                if (tok.back() == '}') in_exceptions = false;
            }
            while (!body.empty() && body.back() == '}') body.remove_suffix(1);
            if (body.empty()) continue;
            if (flag || body.find('-') != std::string_view::npos)
                p.insert_exception(body);
            else
                p.insert(body);
        }
        if (nl == text.size()) break;
    }
    p.values_.shrink_to_fit();
    // Half full, whatever the count: a word's letters mostly make no pattern, and a search that
    // finds none stops at the first free slot.
    if (p.count_ > 0) p.rehash(p.count_ * 2);
    return p;
}

std::optional<std::vector<std::uint8_t>> Patterns::values(std::u32string_view word) const {
    const std::size_t n = word.size();
    std::vector<std::uint8_t> codes;
    codes.reserve(n + 2);
    codes.push_back(1);
    for (char32_t c : word) {
        auto code = code_of(c);
        if (!code) return std::nullopt;
        codes.push_back(*code);
    }
    codes.push_back(1);
    std::vector<std::uint8_t> slots(n + 3, 0);
    if (max_len_ > 0 && count_ > 0) {
        const std::size_t longest = std::min<std::size_t>(max_len_, 20);
        for (std::size_t i = 0; i < n + 2; ++i) {
            PatternKey letters = 0;
            for (std::size_t len = 1; len <= longest && i + len <= n + 2; ++len) {
                letters = (letters << 6) | codes[i + len - 1];
                const PatternKey key = (static_cast<PatternKey>(len) << 120) | letters;
                const std::size_t slot = slot_of(PatternKeyHalves(key));
                if (table_[slot].high == 0) continue;
                const std::uint8_t* v = values_.data() + at_[slot];
                for (std::size_t j = 0; j <= len; ++j)
                    if (v[j] > slots[i + j]) slots[i + j] = v[j];
            }
        }
    }
    return std::vector<std::uint8_t>(slots.begin() + 1, slots.begin() + static_cast<std::ptrdiff_t>(n) + 2);
}

std::vector<std::size_t> Patterns::points(const std::vector<std::uint8_t>& values, std::size_t n) {
    std::vector<std::size_t> out;
    for (std::size_t p = 1; p < n && p < values.size(); ++p)
        if (values[p] % 2 == 1) out.push_back(p);
    return out;
}

const std::vector<std::size_t>* Patterns::exception(std::string_view word) const {
    auto it = exceptions_.find(std::string(word));
    return it == exceptions_.end() ? nullptr : &it->second;
}

const Patterns& Patterns::it() {
    static const Patterns p = parse(data::patterns_it());
    return p;
}
const Patterns& Patterns::pl() {
    static const Patterns p = parse(data::patterns_pl());
    return p;
}
const Patterns& Patterns::pt() {
    static const Patterns p = parse(data::patterns_pt());
    return p;
}
const Patterns& Patterns::en_us() {
    static const Patterns p = parse(data::patterns_en_us());
    return p;
}

}  // namespace quirewell::proof
