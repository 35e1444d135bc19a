// English grammar checks: a word written twice, an article that does not suit the next word, a
// space before a comma, full stop or semicolon, two spaces in a row, and a sentence that begins
// with a lower-case letter.
#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/english.hpp"
#include "proof/grammar_frame.hpp"

namespace quirewell::proof::en {

namespace {

// `start` and `end` are byte offsets into the checked text; the suggestion replaces what lies
// between them.
Issue grammar_issue(std::string message, std::string suggestion, std::size_t start, std::size_t end) {
    return grammar_frame::issue(ProofLang::English, std::move(message), {std::move(suggestion)}, start, end);
}

// Empty text is not a word here, whereas only_white_space accepts empty text.
bool all_letters(std::string_view w) {
    for (char32_t c : chars::decode(w))
        if (!chars::is_alphabetic(c)) return false;
    return !w.empty();
}

// Folds ASCII letters only: "The" equals "the", while bytes beyond ASCII must match exactly.
bool ascii_iequal_same_rest(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool only_white_space(std::string_view s) {
    for (char32_t c : chars::decode(s))
        if (!base::is_white_space(c)) return false;
    return true;
}

// Whether the text after a word ends its sentence: closing marks, a sentence mark that is no
// ellipsis, more marks, then a space.
bool ends_sentence(std::string_view s) {
    std::size_t i = 0;
    // Gives 0 at the end of the text, which `in` refuses for every set, so the loops below stop
    // there.
    auto at = [&]() -> char32_t { return i < s.size() ? base::utf8::decode(s, i).cp : 0; };
    auto next = [&] { i += i < s.size() ? std::max<std::size_t>(base::utf8::decode(s, i).len, 1) : 0; };
    auto in = [](char32_t c, std::u32string_view set) { return c && set.find(c) != std::u32string_view::npos; };
    while (in(at(), U"\"')\u201D")) next();
    const char32_t mark = at();
    if (!in(mark, U".!?")) return false;
    next();
    // "Wait... then" stops here: a second full stop marks an ellipsis, and the next word need not
    // be capitalized.
    if (mark == U'.' && at() == U'.') return false;
    while (in(at(), U".!?\")\u201D")) next();
    // A plain space must follow the marks: in "a.b" the full stop ends no sentence.
    return at() == U' ';
}

}  // namespace

std::vector<Issue> check_grammar(std::string_view text) {
    std::vector<Issue> out;
    const std::vector<Token> ws = words(text);
    auto word = [&](const Token& t) { return text.substr(t.start, t.end - t.start); };
    // Written as k + 1 < size because size() - 1 would wrap around on a text without words.
    for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
        const std::string_view w1 = word(ws[k]), w2 = word(ws[k + 1]);
        const std::string_view between = text.substr(ws[k].end, ws[k + 1].start - ws[k].end);
        // all_letters keeps repeated numbers such as "10 10" out.
        if (only_white_space(between) && ascii_iequal_same_rest(w1, w2) && all_letters(w1)) {
            const std::string low = chars::lower(w1);
            // These are properly doubled, as in "he had had enough".
            if (low != "so" && low != "that" && low != "had" && low != "bye")
                out.push_back(grammar_issue("Repeated word: \"" + std::string(w2) + "\"", std::string(w1), ws[k].start,
                                            ws[k + 1].end));
        }
        // The article checks need exactly one space between the words, so an article before a
        // comma or a line break is left alone.
        if (between != " ") continue;
        const char32_t first = base::utf8::decode(w2, 0).cp;
        if (w1 == "a" || w1 == "A") {
            // A non-ASCII first letter becomes 0, which the vowel list does not contain.
            if (std::string_view("aeiouAEIOU").find(static_cast<char>(first < 0x80 ? first : 0)) !=
                    std::string_view::npos &&
                first < 0x80) {
                const std::string low = chars::lower(w2);
                bool sounds = false;
                // Spelt with a vowel but spoken with a consonant sound, as in "a university" or "a
                // one-off".
                for (std::string_view p : {"uni", "use", "usu", "eu", "one", "once", "ubiq", "uti", "ure", "uro"})
                    sounds = sounds || low.starts_with(p);
                if (!sounds)
                    out.push_back(grammar_issue("Use \"an\" before a vowel sound", w1 == "A" ? "An" : "an", ws[k].start,
                                                ws[k].end));
            }
        } else if (w1 == "an" || w1 == "An") {
            // "h" passes as well, since "an hour" is right and the spelling does not tell whether
            // the h is spoken.
            const bool vowel_or_h = first < 0x80 && std::string_view("aeiouAEIOUhH").find(static_cast<char>(first)) !=
                                                        std::string_view::npos;
            if (chars::is_alphabetic(first) && !vowel_or_h) {
                // Words all in capitals may be read letter by letter, as in "an FBI agent", so
                // "an" is kept before them.
                bool all_upper = true;
                for (char32_t c : chars::decode(w2)) all_upper = all_upper && chars::is_upper(c);
                if (!all_upper)
                    out.push_back(grammar_issue("Use \"a\" before a consonant sound", w1 == "An" ? "A" : "a",
                                                ws[k].start, ws[k].end));
            }
        }
    }
    for (std::string_view pair : {" ,", " .", " ;"}) {
        for (std::size_t p = text.find(pair); p != std::string_view::npos; p = text.find(pair, p + 2)) {
            // Leaves a spaced ellipsis alone: in "well ..." the " ." is followed by another full
            // stop.
            if (p + 2 < text.size() && (text[p + 2] == '.' || text[p + 2] == ',')) continue;
            out.push_back(grammar_issue("Remove the space before the punctuation", std::string(1, pair[1]), p, p + 2));
        }
    }
    for (std::size_t p = text.find("  "); p != std::string_view::npos; p = text.find("  ", p + 2)) {
        // Gives one issue for a run of spaces: in four spaces the search hits offsets 0 and 2, and
        // the second hit is dropped because a space stands before it.
        if (p > 0 && text[p - 1] == ' ') continue;
        out.push_back(grammar_issue("Extra space", " ", p, p + 2));
    }
    // The first word of the text counts as the start of a sentence.
    bool start = true;
    for (const Token& t : ws) {
        const std::string_view w = word(t);
        if (start && chars::is_lower(base::utf8::decode(w, 0).cp) && all_letters(w))
            out.push_back(grammar_issue("Capitalize the first word of a sentence", capitalize(w), t.start, t.end));
        start = ends_sentence(text.substr(t.end));
    }
    // The checks ran one after another over the whole text; sorting puts their issues in text
    // order, and issues with the same start keep the order they were found in.
    std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) { return a.start < b.start; });
    return out;
}

}  // namespace quirewell::proof::en
