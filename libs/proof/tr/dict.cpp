// The Turkish dictionary: the SFX rules of the affix file indexed by the text they attach, and
// the word list with each word's flags. A lookup takes at most one suffix off the word.
#include <algorithm>
#include <charconv>
#include <optional>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/tr/turkish.hpp"

namespace quirewell::proof::tr {

namespace {

// The lines of a text, without the carriage return before a line feed.
template <class F>
void each_tr_line(std::string_view text, F&& f) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

std::optional<std::uint16_t> tr_flag(std::string_view s, bool plus) {
    if (plus && s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    unsigned value = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || p != s.data() + s.size() || value > 0xffff) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool tr_number(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

std::size_t tr_chars(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const auto d = base::utf8::decode(s, i);
        i += d.len ? d.len : 1;
    }
    return n;
}

// Calls `f` with each readable flag of a comma-separated list until it answers true.
template <class F>
bool each_tr_flag(std::string_view list, F&& f) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (auto flag = tr_flag(list.substr(0, comma), false); flag && f(*flag)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::string tr_zero_empty(std::string_view s) { return s == "0" ? std::string() : std::string(s); }

constexpr std::uint32_t kNoWord = 0xffffffffu;

// The first slot of a word in a table of `slots` slots (a power of two).
std::size_t word_slot(std::string_view word, std::size_t slots) {
    return std::hash<std::string_view>{}(word) & (slots - 1);
}

}  // namespace

TrDict TrDict::from_hunspell(std::string_view aff, std::string_view dic) {
    TrDict d;
    each_tr_line(aff, [&](std::string_view line) {
        const std::vector<std::string_view> f = base::white_space_words(line);
        if (f.size() < 4 || f[0] != "SFX") return;
        const auto flag = tr_flag(f[1], true);
        if (!flag) return;
        if (f.size() == 4 && (f[2] == "Y" || f[2] == "N") && tr_number(f[3])) return;  // a group header
        TrSuffixRule r{tr_zero_empty(f[2]), tr_zero_empty(f[3]), f.size() > 4 ? std::string(f[4]) : "."};
        d.max_suffix_chars_ = std::max(d.max_suffix_chars_, tr_chars(r.add));
        d.rules_[*flag].push_back(std::move(r));
    });
    for (const auto& [flag, list] : d.rules_)
        for (std::size_t i = 0; i < list.size() && i <= 0xffff; ++i)
            d.by_suffix_[list[i].add].emplace_back(flag, static_cast<std::uint16_t>(i));

    auto text = std::make_shared<std::string>(dic);
    const std::string_view all = *text;
    d.text_ = text;
    // The list and its table are made once for the lines' count, an upper bound of the words, the
    // table at least twice as long.
    const std::size_t lines = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
    std::size_t slots = 2;
    while (slots < 2 * lines) slots *= 2;
    d.word_slots_.assign(slots, kNoWord);
    d.words_.reserve(lines);
    bool first = true;
    each_tr_line(all, [&](std::string_view line) {
        line = base::trim_white_space(line);
        const bool count_line = first && tr_number(line);
        first = false;
        if (count_line || line.empty()) return;
        const std::size_t slash = line.find('/');
        FlagText flags;
        if (slash != std::string_view::npos) {
            const std::string_view rest = line.substr(slash + 1);
            flags = {static_cast<std::uint32_t>(rest.data() - all.data()), static_cast<std::uint32_t>(rest.size())};
        }
        const std::string_view word = line.substr(0, slash);
        // A later line of the same word replaces its flags.
        std::size_t at = word_slot(word, slots);
        for (; d.word_slots_[at] != kNoWord; at = (at + 1) & (slots - 1)) {
            Word& listed = d.words_[d.word_slots_[at]];
            if (d.text_of(listed) == word) {
                listed.flags = flags;
                return;
            }
        }
        d.word_slots_[at] = static_cast<std::uint32_t>(d.words_.size());
        d.words_.push_back(
            {static_cast<std::uint32_t>(word.data() - all.data()), static_cast<std::uint32_t>(word.size()), flags});
    });
    d.words_.shrink_to_fit();
    if (d.words_.empty()) d.word_slots_.clear();
    return d;
}

const TrDict::Word* TrDict::find_word(std::string_view word) const {
    if (word_slots_.empty()) return nullptr;
    const std::size_t slots = word_slots_.size();
    for (std::size_t at = word_slot(word, slots); word_slots_[at] != kNoWord; at = (at + 1) & (slots - 1)) {
        const Word& listed = words_[word_slots_[at]];
        if (text_of(listed) == word) return &listed;
    }
    return nullptr;
}

bool TrDict::has_flag(const FlagText& f, std::uint16_t flag) const {
    return each_tr_flag(std::string_view(*text_).substr(f.offset, f.size), [&](std::uint16_t x) { return x == flag; });
}

std::vector<std::uint16_t> TrDict::flags(std::string_view word) const {
    std::vector<std::uint16_t> out;
    const Word* listed = find_word(word);
    if (!listed) return out;
    each_tr_flag(std::string_view(*text_).substr(listed->flags.offset, listed->flags.size), [&](std::uint16_t x) {
        out.push_back(x);
        return false;
    });
    return out;
}

std::vector<TrSuffixRule> TrDict::rules(std::uint16_t flag) const {
    const auto it = rules_.find(flag);
    return it == rules_.end() ? std::vector<TrSuffixRule>{} : it->second;
}

bool TrDict::contains(std::string_view word) const {
    if (word.empty() || words_.empty()) return false;
    if (find_word(word)) return true;
    std::string candidate;
    std::size_t cut = word.size();
    for (std::size_t k = 0; k <= max_suffix_chars_; ++k) {
        if (k > 0) {
            if (cut == 0) break;
            cut = base::utf8::prev_boundary(word, cut);
        }
        const auto hit = by_suffix_.find(word.substr(cut));
        if (hit == by_suffix_.end()) continue;
        const std::string_view head = word.substr(0, cut);
        for (const auto& [flag, index] : hit->second) {
            const auto list = rules_.find(flag);
            if (list == rules_.end() || index >= list->second.size()) continue;
            const std::string& strip = list->second[index].strip;
            std::string_view base = head;
            if (!strip.empty()) {
                candidate.assign(head);
                candidate += strip;
                base = candidate;
            }
            const Word* listed = find_word(base);
            if (listed && has_flag(listed->flags, flag)) return true;
        }
    }
    return false;
}

}  // namespace quirewell::proof::tr
