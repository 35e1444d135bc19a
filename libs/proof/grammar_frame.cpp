/*
 * Runs a chain of independent rules over one text and collects their findings as Issue values
 * whose start and end are byte offsets into that text. check splits the text into tokens once; the
 * repeated-word, sentence-start and Russian comma rules walk those tokens and look at the gaps
 * between them, while the spacing and punctuation rules scan the raw bytes. The rules append to
 * the same vector without looking at what is already there, so their findings may overlap. The
 * final sort turns the rule-by-rule order into text order.
 */
#include "proof/grammar_frame.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/affix.hpp"
#include "proof/chars.hpp"

namespace quirewell::proof::grammar_frame {

namespace {

// check uses this set on both sides of the sentence mark, so a closing quote may stand before the
// full stop or after it.
constexpr std::u32string_view kClosers = U"\"\u201D\u2019')\u00BB]\u0001";

// A word from this list in front of a trigger word suppresses the comma report. In "ушёл потому
// что" the comma is reported before "потому", and the entry "потому" then stops a second report
// before "что". Entries are matched against lower-cased text, so they must be lower case.
constexpr std::string_view kCommaFree[] = {
    "и",       "а",       "но",      "да",     "или",    "либо",   "ни",         "не",       "же",        "ли",
    "бы",      "б",       "то",      "только", "лишь",   "именно", "даже",       "особенно", "потому",    "оттого",
    "поэтому", "так",     "затем",   "тем",    "того",   "ввиду",  "вследствие", "несмотря", "благодаря", "прежде",
    "раньше",  "мере",    "пор",     "чем",    "будто",  "словно", "точно",      "как",      "если",      "хотя",
    "хоть",    "чтобы",   "что",     "кто",    "где",    "когда",  "почему",     "зачем",    "куда",      "откуда",
    "сколько", "разве",   "неужели", "вот",    "вон",    "ну",     "уже",        "это",      "просто",    "чуть",
    "мол",     "ведь",    "вроде",   "тоже",   "также",  "ещё",    "еще",        "всё",      "все",       "почти",
    "вовсе",   "ой",      "ах",      "эх",     "ох",     "ага",    "нет",        "конечно",  "наверное",  "может",
    "пусть",   "лучше",   "условии", "случае", "ради",   "раз",    "покуда",     "пока",     "после",     "перед",
    "едва",    "дабы",    "кабы",    "коли",   "ежели",  "абы",    "вдруг",      "иначе",    "причём",    "причем",
    "притом",  "зато",    "однако",  "тогда",  "сейчас", "теперь", "сначала",    "сперва",   "иногда",    "часто",
    "всегда",  "никогда", "т",       "др"};
// A preposition in front of "который" belongs to the clause, as in "дом в котором", so a comma
// between the two would be wrong and the pair is left alone.
constexpr std::string_view kPrepositions[] = {
    "в",      "во",    "на",         "с",           "со",        "к",        "ко",           "о",          "об",
    "обо",    "от",    "ото",        "до",          "из",        "изо",      "за",           "по",         "под",
    "подо",   "над",   "надо",       "при",         "про",       "без",      "безо",         "для",        "у",
    "через",  "чрез",  "между",      "меж",         "среди",     "из-за",    "из-под",       "около",      "возле",
    "вокруг", "мимо",  "против",     "вместо",      "кроме",     "сквозь",   "вдоль",        "внутри",     "вне",
    "после",  "перед", "пред",       "ради",        "благодаря", "согласно", "вопреки",      "навстречу",  "насчёт",
    "насчет", "ввиду", "вследствие", "посредством", "путём",     "путем",    "относительно", "касательно", "вслед",
    "подле",  "близ",  "внутрь",     "поверх"};
constexpr std::string_view kWhich[] = {"который", "которая", "которое", "которые",  "которой",  "которым",
                                       "котором", "которую", "которых", "которого", "которому", "которыми"};

// With nbsp_too only U+0020 and U+00A0 pass, so a tab or line break fails; without it any white
// space passes. An empty gap returns true, which is why repeated_words tests for that itself.
bool only_spaces(std::string_view g, bool nbsp_too) {
    for (char32_t c : chars::decode(g))
        if (nbsp_too ? (c != U' ' && c != U'\u00A0') : !base::is_white_space(c)) return false;
    return true;
}

}  // namespace

// Compares bytes exactly, so callers lower-case the word first and the lists hold lower-case
// entries.
bool listed(std::span<const std::string_view> list, std::string_view w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

// False for an empty word, and a single digit, hyphen or apostrophe is enough to fail, which keeps
// mixed tokens out of the rules that call this.
bool all_alpha(std::string_view w) {
    if (w.empty()) return false;
    for (char32_t c : chars::decode(w))
        if (!chars::is_alphabetic(c)) return false;
    return true;
}

Issue issue(ProofLang lang, std::string message, std::vector<std::string> suggestions, std::size_t a, std::size_t b) {
    Issue is;
    is.message = std::move(message);
    is.suggestions = std::move(suggestions);
    is.start = a;
    is.end = b;
    is.kind = IssueKind::grammar;
    is.lang = lang;
    return is;
}

void sort_issues(std::vector<Issue>& out) {
    std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
}

// Compares each token with its successor in lower case, so "The the" matches. The range covers
// both words and the gap, and the suggestion is the first word, which keeps its capital: "The the"
// becomes "The". Three equal words in a row give two overlapping issues.
void repeated_words(ProofLang lang, std::string_view text, std::span<const Token> ws, std::string_view prefix,
                    std::string_view open, std::string_view close, std::span<const std::string_view> repeat_ok,
                    std::vector<Issue>& out) {
    // Writing the bound as k + 1 < size keeps an empty token list from wrapping around, as size -
    // 1 would.
    for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
        const std::string_view a = text.substr(ws[k].start, ws[k].end - ws[k].start);
        const std::string_view b = text.substr(ws[k + 1].start, ws[k + 1].end - ws[k + 1].start);
        const std::string_view gap = text.substr(ws[k].end, ws[k + 1].start - ws[k].end);
        if (gap.empty() || !only_spaces(gap, false) || !all_alpha(a)) continue;
        const std::string la = chars::lower(a);
        if (la != chars::lower(b) || listed(repeat_ok, la)) continue;
        out.push_back(issue(lang, std::string(prefix) + std::string(open) + std::string(b) + std::string(close),
                            {std::string(a)}, ws[k].start, ws[k + 1].end));
    }
}

// Looks at a space, the mark after it and the character after that. The range is the two bytes of
// space and mark, and the suggestion is the mark alone: in "a , b" bytes 1 to 3 become ",".
void space_before_punctuation(ProofLang lang, std::string_view text, std::string_view message, bool guillemet,
                              std::vector<Issue>& out) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != ' ') continue;
        const char p = text[i + 1];
        if (std::string_view(",.;:!?").find(p) == std::string_view::npos) continue;
        bool report;
        // With nothing after the mark there is no emoticon, decimal or ellipsis to spare, so a
        // mark at the end of the text is reported whichever it is.
        if (i + 2 >= text.size()) {
            report = true;
        } else {
            // Decoded as a whole character because the closing quotes compared below take several
            // bytes in UTF-8.
            const char32_t f = base::utf8::decode(text, i + 2).cp;
            // The following character decides for the other marks: " .5" and " ..." pass as a
            // decimal and an ellipsis, " ;)" and " ;-" as emoticons. A colon, exclamation or
            // question mark is reported only before white space, another ! or ?, or a closing
            // quote, so " :)" passes too.
            if (p == ',')
                report = true;
            else if (p == '.')
                report = f != U'.' && !(f >= '0' && f <= '9');
            else if (p == ';')
                report = std::u32string_view(U"()-DP").find(f) == std::u32string_view::npos;
            else
                report = base::is_white_space(f) || f == U'!' || f == U'"' || f == U'?' || f == U'\u201D' ||
                         f == U'\u2019' || (guillemet && f == U'\u00BB');
        }
        if (report) out.push_back(issue(lang, std::string(message), {std::string(1, p)}, i, i + 2));
    }
}

void double_spaces(ProofLang lang, std::string_view text, std::string_view message, std::vector<Issue>& out) {
    // The search resumes two bytes on, so a run of four spaces is found twice; the test of the
    // preceding byte drops the second hit and leaves one issue for each run.
    for (std::size_t p = text.find("  "); p != std::string_view::npos; p = text.find("  ", p + 2))
        if (p == 0 || text[p - 1] != ' ') out.push_back(issue(lang, std::string(message), {" "}, p, p + 2));
}

void repeated_punctuation(ProofLang lang, std::string_view text, std::string_view message, std::string_view quote,
                          std::vector<Issue>& out) {
    // i moves past a whole run at a time, so a run is judged once by its full length. Three or
    // more full stops pass as an ellipsis, while two or more commas or semicolons are reported.
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c != ',' && c != '.' && c != ';') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] == c) ++j;
        const std::size_t n = j - i;
        if ((c == '.' && n == 2) || (c != '.' && n >= 2)) {
            std::vector<std::string> s;
            // Two full stops may be one too many or an ellipsis one short, so both readings are
            // offered.
            if (c == '.') {
                s = {".", "\u2026"};
            } else if (c == ';') {
                s = {";"};
            } else {
                const bool before_letter = j < text.size() && chars::is_alphabetic(base::utf8::decode(text, j).cp);
                // Steps back a whole character, since white space such as U+00A0 takes more than
                // one byte. The start of the text counts as white space, so ",,word" there can
                // yield the quote.
                const bool after_space =
                    i == 0 || base::is_white_space(base::utf8::decode(text, base::utf8::prev_boundary(text, i)).cp);
                s = {!quote.empty() && before_letter && after_space ? std::string(quote) : std::string(",")};
            }
            out.push_back(issue(lang, std::string(message), std::move(s), i, j));
        }
        i = j;
    }
}

bool gap_starts_sentence(const SentenceMarks& m, std::string_view gap_text, std::string_view prev) {
    const std::u32string g = chars::decode(gap_text);
    auto in = [](std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; };
    std::size_t i = 0;
    while (i < g.size() && in(m.closers, g[i])) ++i;
    // A gap without a sentence mark ends here, and so does one with U+2026, which is not in the
    // set.
    if (i >= g.size() || !in(U".!?", g[i])) return false;
    if (g[i] == U'.' && i + 1 < g.size() && g[i + 1] == U'.') return false;
    // Only a full stop is ambiguous; after ! or ? the previous word does not matter. One-character
    // words are refused as likely initials, "2020." as an ordinal or date, and "XIV." as a
    // numeral. The numeral set is upper case, so a lower-case word of the same letters still ends
    // a sentence.
    if (g[i] == U'.') {
        const std::u32string p = chars::decode(prev);
        if (p.size() < 2) return false;
        bool digit = false, roman = true;
        for (char32_t c : p) {
            digit = digit || (c >= '0' && c <= '9');
            roman = roman && in(U"CDILMVX", c);
        }
        if (digit || roman || listed(m.abbreviations, chars::lower(prev))) return false;
    }
    while (i < g.size() && in(U".!?", g[i])) ++i;
    while (i < g.size() && in(m.closers_after, g[i])) ++i;
    // White space is required after the mark, so the full stop inside "example.com" starts no
    // sentence.
    if (i >= g.size() || !base::is_white_space(g[i])) return false;
    while (i < g.size() && base::is_white_space(g[i])) ++i;
    // The rest of the gap must be opening marks up to the next word. White space after such a mark
    // fails unless openers contains it, so a dash followed by a space blocks the report.
    for (; i < g.size(); ++i)
        if (!in(m.openers, g[i])) return false;
    return true;
}

// The comma or semicolon is looked for at the end of the whole text, not near the first word, so
// an item such as "prvo," may begin in lower case.
bool first_word_starts(std::string_view text, const Token& first, std::u32string_view openers) {
    const std::string_view trimmed = base::trim_white_space_end(text);
    if (!trimmed.empty() && (trimmed.back() == ',' || trimmed.back() == ';')) return false;
    for (char32_t c : chars::decode(text.substr(0, first.start)))
        if (!base::is_white_space(c) && openers.find(c) == std::u32string_view::npos) return false;
    return true;
}

std::vector<Issue> check(const Language& l, std::string_view text) {
    std::vector<Issue> out;
    const std::vector<Token> ws = words(text);
    auto word = [&](std::size_t k) { return text.substr(ws[k].start, ws[k].end - ws[k].start); };
    auto gap = [&](std::size_t k) { return text.substr(ws[k].end, ws[k + 1].start - ws[k].end); };
    repeated_words(l.lang, text, ws, l.repeated, l.repeated_open, l.repeated_close, l.repeat_ok, out);
    space_before_punctuation(l.lang, text, l.space_before, l.russian, out);
    double_spaces(l.lang, text, l.double_space, out);
    const SentenceMarks marks{kClosers, kClosers, l.openers, l.abbreviations};
    for (std::size_t k = 0; k < ws.size(); ++k) {
        // ws[0] is read only inside the loop, so a text without tokens never reaches it. Later
        // words are judged by the gap and the word before them.
        const bool starts =
            k == 0 ? first_word_starts(text, ws[0], l.openers) : gap_starts_sentence(marks, gap(k - 1), word(k - 1));
        const std::string_view w = word(k);
        if (starts && chars::is_lower(base::utf8::decode(w, 0).cp) && all_alpha(w))
            out.push_back(issue(l.lang, std::string(l.sentence_start), {capitalize(w)}, ws[k].start, ws[k].end));
    }
    if (l.russian) {
        for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
            const std::string_view p = word(k), w = word(k + 1);
            // A comma or other mark in the gap already separates the words, and a line break fails
            // too, so only words joined by plain or no-break spaces are considered.
            if (!only_spaces(gap(k), true) || !all_alpha(p)) continue;
            const std::string lw = chars::lower(w);
            const bool has_next = k + 2 < ws.size();
            const std::string ln = has_next ? chars::lower(word(k + 2)) : std::string();
            bool trigger = lw == "что" || lw == "чтобы" || lw == "если" || lw == "поскольку" || listed(kWhich, lw);
            // "хотя бы" is a particle and needs no comma, so "хотя" triggers only when "бы" does
            // not follow.
            if (lw == "хотя") trigger = !(has_next && ln == "бы");
            // The comma of "потому что" stands before its first word, so "потому" or "оттого"
            // triggers only with "что" right after it.
            if (lw == "потому" || lw == "оттого") trigger = has_next && ln == "что" && only_spaces(gap(k + 1), true);
            if (!trigger) continue;
            const std::string lp = chars::lower(p);
            if (listed(kCommaFree, lp) || listed(kPrepositions, lp)) continue;
            // The range starts at the end of the previous word, so the replacement takes in the
            // space: "знаю что" becomes "знаю, что".
            out.push_back(issue(l.lang, "Возможно, пропущена запятая перед «" + std::string(w) + "»",
                                {", " + std::string(w)}, ws[k].end, ws[k + 1].end));
        }
    }
    repeated_punctuation(l.lang, text, l.repeated_punct, l.russian ? "\u00AB" : "", out);
    // Needed because the issues arrive rule by rule rather than in text order.
    sort_issues(out);
    return out;
}

}  // namespace quirewell::proof::grammar_frame
