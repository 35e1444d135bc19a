/*
 * Reads the instruction strictly from left to right with one cursor, which the helpers of `Reader`
 * move forward as they accept text. `ruby_field` first collects the formatting switches, then
 * demands the overstrike, the raised guide and the base text in that order. The first mismatch
 * ends the parse with no result, so a partly matching field never yields a guide.
 */
#include "doc/eq/ruby_field.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "base/ascii.hpp"
#include "base/white_space.hpp"

namespace quirewell::doc::eq {

namespace {

using doc::para::RubyAlign;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cursor over borrowed text; `argument` returns views into it, so the instruction must outlive
// them. `i` never passes `s.size()`, which keeps the subtraction in `take` from wrapping.
struct Reader {
    std::string_view s;
    std::size_t i = 0;

    void skip_space() {
        while (i < s.size() && is_space(s[i])) ++i;
    }
    bool at_end() const { return i >= s.size(); }
    // Takes `word` (ASCII letters compared without case) when it comes next.
    bool take(std::string_view word) {
        // Matches a prefix, not a whole word, so a caller that needs a word boundary has to check
        // for it.
        if (s.size() - i < word.size() || !base::ascii_iequal(s.substr(i, word.size()), word)) return false;
        i += word.size();
        return true;
    }
    // A switch argument: a quoted text or a word up to white space or the next switch.
    std::string_view argument() {
        skip_space();
        if (i < s.size() && s[i] == '"') {
            // An unclosed quote takes the rest of the text as the argument.
            const std::size_t end = s.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end;
            std::string_view out = s.substr(i + 1, stop - i - 1);
            i = end == std::string_view::npos ? s.size() : end + 1;
            return out;
        }
        const std::size_t start = i;
        while (i < s.size() && !is_space(s[i]) && s[i] != '\\') ++i;
        return s.substr(start, i - start);
    }
    // Text up to an unescaped `stop` outside parentheses, with its escapes undone; none when the
    // instruction ends first.
    std::optional<std::string> text_until(char stop) {
        // Called after the opening parenthesis has been taken. `a(b)c),x` gives `a(b)c` and leaves
        // the cursor on the comma, because the inner `)` is met at depth 1. An escaped parenthesis
        // is copied without counting.
        std::string out;
        int depth = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\\' && i + 1 < s.size()) {
                out += s[i + 1];
                i += 2;
                continue;
            }
            if (c == stop && depth == 0) {
                ++i;
                return out;
            }
            if (c == '(') ++depth;
            if (c == ')') --depth;
            out += c;
            ++i;
        }
        return std::nullopt;
    }
};

// The digits must fill the text. Empty text, trailing characters and overflow all give none; a
// minus sign is accepted here.
std::optional<int> whole_number(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<doc::para::obj::Ruby> ruby_field(std::string_view instr) {
    Reader r{instr};
    r.skip_space();
    if (!r.take("eq")) return std::nullopt;
    // Rejects longer words that merely begin with "eq".
    if (r.at_end() || !(is_space(instr[r.i]) || instr[r.i] == '\\')) return std::nullopt;
    doc::para::obj::Ruby out;
    out.size = 5;
    // The switches before the overstrike: alignment, size, and the guide's font (not kept).
    for (;;) {
        r.skip_space();
        if (!r.take("\\*")) break;
        const std::string_view arg = r.argument();
        // The digit indexes the table, so its order matters; a digit outside 0 to 4 keeps the
        // default alignment. Arguments of other forms, such as a quoted font, are consumed and
        // ignored.
        if (arg.size() == 3 && base::ascii_iequal(arg.substr(0, 2), "jc")) {
            static constexpr RubyAlign kAligns[] = {RubyAlign::center, RubyAlign::distributeLetter,
                                                    RubyAlign::distributeSpace, RubyAlign::left, RubyAlign::right};
            const int k = arg[2] - '0';
            if (k >= 0 && k < 5) out.align = kAligns[k];
        } else if (arg.size() > 3 && base::ascii_iequal(arg.substr(0, 3), "hps")) {
            // Half-points become points: `hps10` gives 5, the same as the default. Zero, negative
            // or unreadable sizes keep that default.
            if (auto hp = whole_number(arg.substr(3)); hp && *hp > 0) out.size = std::min(*hp / 2.0f, 1584.0f);
        }
    }
    if (!r.take("\\o")) return std::nullopt;
    // Overstrike alignment switches (\al, \ac, \ar, \ad, \ai): the guide's own alignment rules.
    for (;;) {
        r.skip_space();
        // Skips three characters at a time, such as `\ad`, but stops at `\s`, which opens the
        // guide and must be left for the check below.
        if (r.i + 2 < instr.size() && instr[r.i] == '\\' && instr[r.i + 1] != 's' && instr[r.i + 1] != 'S' &&
            instr[r.i + 1] != '(')
            r.i += 3;
        else
            break;
    }
    r.skip_space();
    if (!r.take("(")) return std::nullopt;
    r.skip_space();
    if (!r.take("\\s")) return std::nullopt;
    r.skip_space();
    if (!r.take("\\up")) return std::nullopt;
    r.skip_space();
    const std::size_t num = r.i;
    while (r.i < instr.size() && instr[r.i] >= '0' && instr[r.i] <= '9') ++r.i;
    // Only digits are collected, so a missing or negative number leaves an empty text, which
    // `whole_number` rejects.
    const auto raise = whole_number(instr.substr(num, r.i - num));
    r.skip_space();
    if (!raise || !r.take("(")) return std::nullopt;
    auto guide = r.text_until(')');
    r.skip_space();
    if (!guide || !r.take(",")) return std::nullopt;
    auto base_text = r.text_until(')');
    if (!base_text) return std::nullopt;
    r.skip_space();
    // Nothing but white space may follow, and the base needs visible text. The guide itself may be
    // empty.
    if (!r.at_end() || base::trim_white_space(*base_text).empty()) return std::nullopt;
    out.ruby = std::move(*guide);
    out.base = std::move(*base_text);
    out.raise = std::min(static_cast<float>(*raise), 1584.0f);
    return out;
}

}  // namespace quirewell::doc::eq
