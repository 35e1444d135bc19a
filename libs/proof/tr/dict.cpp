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
    d.words_.reserve(all.size() / 24);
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
        d.words_.insert_or_assign(line.substr(0, slash), flags);
    });
    return d;
}

bool TrDict::has_flag(const FlagText& f, std::uint16_t flag) const {
    return each_tr_flag(std::string_view(*text_).substr(f.offset, f.size), [&](std::uint16_t x) { return x == flag; });
}

std::vector<std::uint16_t> TrDict::flags(std::string_view word) const {
    std::vector<std::uint16_t> out;
    const auto it = words_.find(word);
    if (it == words_.end()) return out;
    each_tr_flag(std::string_view(*text_).substr(it->second.offset, it->second.size), [&](std::uint16_t x) {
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
    if (words_.contains(word)) return true;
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
            const auto listed = words_.find(base);
            if (listed != words_.end() && has_flag(listed->second, flag)) return true;
        }
    }
    return false;
}

}  // namespace quirewell::proof::tr
