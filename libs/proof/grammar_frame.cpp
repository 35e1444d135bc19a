#include "proof/grammar_frame.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/affix.hpp"
#include "proof/chars.hpp"

namespace quirewell::proof::grammar_frame {

namespace {

constexpr std::u32string_view kClosers = U"\"\u201D\u2019')\u00BB]\u0001";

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

bool listed(std::span<const std::string_view> list, std::string_view w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

bool all_alpha(std::string_view w) {
    if (w.empty()) return false;
    for (char32_t c : chars::decode(w))
        if (!chars::is_alphabetic(c)) return false;
    return true;
}

bool only_spaces(std::string_view g, bool nbsp_too) {
    for (char32_t c : chars::decode(g))
        if (nbsp_too ? (c != U' ' && c != U'\u00A0') : !base::is_white_space(c)) return false;
    return true;
}

Issue make(const Language& l, std::string message, std::vector<std::string> suggestions, std::size_t a, std::size_t b) {
    Issue is;
    is.message = std::move(message);
    is.suggestions = std::move(suggestions);
    is.start = a;
    is.end = b;
    is.kind = IssueKind::grammar;
    is.lang = l.lang;
    return is;
}

// Whether the word after the gap begins a sentence (the previous word's tests aside).
bool gap_starts_sentence(const Language& l, std::u32string_view g, std::string_view prev) {
    std::size_t i = 0;
    while (i < g.size() && kClosers.find(g[i]) != std::u32string_view::npos) ++i;
    if (i >= g.size() || std::u32string_view(U".!?").find(g[i]) == std::u32string_view::npos) return false;
    if (g[i] == U'.' && i + 1 < g.size() && g[i + 1] == U'.') return false;
    if (g[i] == U'.') {
        const std::u32string p = chars::decode(prev);
        if (p.size() < 2) return false;
        bool digit = false, roman = true;
        for (char32_t c : p) {
            digit = digit || (c >= '0' && c <= '9');
            roman = roman && std::u32string_view(U"CDILMVX").find(c) != std::u32string_view::npos;
        }
        if (digit || roman || listed(l.abbreviations, chars::lower(prev))) return false;
    }
    while (i < g.size() && std::u32string_view(U".!?").find(g[i]) != std::u32string_view::npos) ++i;
    while (i < g.size() && kClosers.find(g[i]) != std::u32string_view::npos) ++i;
    const std::size_t ws = i;
    while (i < g.size() && base::is_white_space(g[i])) ++i;
    if (i == ws) return false;
    for (; i < g.size(); ++i)
        if (l.openers.find(g[i]) == std::u32string_view::npos) return false;
    return true;
}

}  // namespace

std::vector<Issue> check(const Language& l, std::string_view text) {
    std::vector<Issue> out;
    const std::vector<Token> ws = words(text);
    auto word = [&](std::size_t k) { return text.substr(ws[k].start, ws[k].end - ws[k].start); };
    auto gap = [&](std::size_t k) { return text.substr(ws[k].end, ws[k + 1].start - ws[k].end); };
    // 1. Repeated words.
    for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
        const std::string_view a = word(k), b = word(k + 1);
        if (!only_spaces(gap(k), false) || !all_alpha(a)) continue;
        const std::string la = chars::lower(a);
        if (la != chars::lower(b) || listed(l.repeat_ok, la)) continue;
        out.push_back(make(
            l, std::string(l.repeated) + std::string(l.repeated_open) + std::string(b) + std::string(l.repeated_close),
            {std::string(a)}, ws[k].start, ws[k + 1].end));
    }
    // 2. A space before punctuation.
    const std::u32string cs = chars::decode(text);
    {
        std::size_t off = 0;
        for (std::size_t i = 0; i < cs.size(); off += base::utf8::encode(cs[i]).size(), ++i) {
            if (cs[i] != U' ' || i + 1 >= cs.size()) continue;
            const char32_t p = cs[i + 1];
            if (std::u32string_view(U",.;:!?").find(p) == std::u32string_view::npos) continue;
            bool issue;
            if (i + 2 >= cs.size()) {
                issue = true;
            } else {
                const char32_t f = cs[i + 2];
                if (p == U',')
                    issue = true;
                else if (p == U'.')
                    issue = f != U'.' && !(f >= '0' && f <= '9');
                else if (p == U';')
                    issue = std::u32string_view(U"()-DP").find(f) == std::u32string_view::npos;
                else
                    issue = base::is_white_space(f) || f == U'!' || f == U'"' || f == U'?' || f == U'\u201D' ||
                            f == U'\u2019' || (l.russian && f == U'\u00BB');
            }
            if (issue) out.push_back(make(l, std::string(l.space_before), {base::utf8::encode(p)}, off, off + 2));
        }
    }
    // 3. Double spaces.
    for (std::size_t p = text.find("  "); p != std::string_view::npos; p = text.find("  ", p + 2)) {
        if (p > 0 && text[p - 1] == ' ') continue;
        out.push_back(make(l, std::string(l.double_space), {" "}, p, p + 2));
    }
    // 4-5. Sentence starts.
    {
        std::string_view trimmed = base::trim_white_space_end(text);
        const bool trailing_comma = !trimmed.empty() && (trimmed.back() == ',' || trimmed.back() == ';');
        for (std::size_t k = 0; k < ws.size(); ++k) {
            bool starts;
            if (k == 0) {
                starts = !trailing_comma;
                for (char32_t c : chars::decode(text.substr(0, ws[0].start)))
                    if (!base::is_white_space(c) && l.openers.find(c) == std::u32string_view::npos) starts = false;
            } else {
                starts = gap_starts_sentence(l, chars::decode(gap(k - 1)), word(k - 1));
            }
            if (!starts) continue;
            const std::string_view w = word(k);
            if (!chars::is_lower(base::utf8::decode(w, 0).cp) || !all_alpha(w)) continue;
            out.push_back(make(l, std::string(l.sentence_start), {capitalize(w)}, ws[k].start, ws[k].end));
        }
    }
    // 6. A missing comma (Russian).
    if (l.russian) {
        for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
            const std::string_view p = word(k), w = word(k + 1);
            if (!only_spaces(gap(k), true) || !all_alpha(p)) continue;
            const std::string lw = chars::lower(w);
            const bool has_next = k + 2 < ws.size();
            const std::string ln = has_next ? chars::lower(word(k + 2)) : std::string();
            bool trigger = lw == "что" || lw == "чтобы" || lw == "если" || lw == "поскольку" || listed(kWhich, lw);
            if (lw == "хотя") trigger = !(has_next && ln == "бы");
            if (lw == "потому" || lw == "оттого") trigger = has_next && ln == "что" && only_spaces(gap(k + 1), true);
            if (!trigger) continue;
            const std::string lp = chars::lower(p);
            if (listed(kCommaFree, lp) || listed(kPrepositions, lp)) continue;
            out.push_back(make(l, "Возможно, пропущена запятая перед «" + std::string(w) + "»", {", " + std::string(w)},
                               ws[k].end, ws[k + 1].end));
        }
    }
    // 7. Repeated punctuation.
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
            if (c == '.') {
                s = {".", "\u2026"};
            } else if (c == ';') {
                s = {";"};
            } else {
                const bool before_letter = j < text.size() && chars::is_alphabetic(base::utf8::decode(text, j).cp);
                const bool after_space =
                    i == 0 || base::is_white_space(base::utf8::decode(text, base::utf8::prev_boundary(text, i)).cp);
                s = {l.russian && before_letter && after_space ? "\u00AB" : ","};
            }
            out.push_back(make(l, std::string(l.repeated_punct), std::move(s), i, j));
        }
        i = j;
    }
    std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return out;
}

}  // namespace quirewell::proof::grammar_frame
