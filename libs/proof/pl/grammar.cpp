// Polish grammar checks: repeated words, spacing, sentence starts, a missing comma before a
// subordinate clause, w/we and z/ze before consonant clusters, and repeated punctuation.
#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::pl::grammar {

namespace {

constexpr std::string_view kPlRepeatOk[] = {"to",  "no",  "ha",  "he",  "hi",    "oj",     "aj",     "ej",   "pa",
                                            "la",  "tak", "nie", "hej", "ach",   "och",    "ech",    "puk",  "hop",
                                            "bum", "cyk", "tik", "fiu", "dawno", "bardzo", "daleko", "długo"};
constexpr std::string_view kPlAbbreviations[] = {
    "np",    "itd",   "itp",   "tzn",   "tj",   "tzw",   "ok",    "ul",  "al",  "pl",    "os",    "in",    "wg",
    "zob",   "por",   "str",   "ss",    "nr",   "pkt",   "ust",   "art", "par", "rozdz", "tab",   "rys",   "il",
    "przyp", "red",   "wyd",   "oprac", "tłum", "cyt",   "jw",    "ds",  "im",  "ks",    "św",    "bł",    "prof",
    "dr",    "doc",   "hab",   "inż",   "mgr",  "lek",   "płk",   "gen", "mjr", "kpt",   "ppłk",  "sierż", "szer",
    "kmdr",  "adm",   "abp",   "bp",    "br",   "ub",    "bm",    "pn",  "płd", "płn",   "wsch",  "zach",  "gł",
    "godz",  "min",   "sek",   "tys",   "mln",  "mld",   "zł",    "gr",  "kg",  "dag",   "mies",  "tyg",   "pon",
    "wt",    "śr",    "czw",   "pt",    "sob",  "niedz", "sty",   "lut", "mar", "kwi",   "cze",   "lip",   "sie",
    "wrz",   "paź",   "lis",   "gru",   "ang",  "niem",  "franc", "łac", "ros", "wł",    "hiszp", "pol",   "lit",
    "dosł",  "przen", "pot",   "zdrob", "fot",  "ryc",   "tel",   "kom", "ew",  "ob",    "obyw",  "pp",    "zm",
    "ur",    "ca",    "vs",    "etc",   "cdn",  "dot",   "wz",    "zw",  "zał", "cz",    "rr",    "ww",    "jęz",
    "jun",   "sen",   "mec",   "dyr",   "kier", "proc",  "poj",   "lp",  "lm",  "zaw",   "woj",   "pow",   "gm",
    "wsp",   "nast",  "poprz", "fr"};
constexpr std::string_view kPlTriggers[] = {"że",     "aby",     "lecz",    "gdyż",    "żeby",    "gdyby",   "jeśli",
                                            "jeżeli", "który",   "która",   "które",   "której",  "którą",   "którym",
                                            "którzy", "którego", "któremu", "których", "którymi", "ponieważ"};
constexpr std::string_view kPlNoComma[] = {"i",
                                           "a",
                                           "oraz",
                                           "lub",
                                           "albo",
                                           "ani",
                                           "czy",
                                           "bądź",
                                           "ale",
                                           "lecz",
                                           "bo",
                                           "że",
                                           "aby",
                                           "żeby",
                                           "by",
                                           "niż",
                                           "jak",
                                           "jako",
                                           "niby",
                                           "tylko",
                                           "nawet",
                                           "właśnie",
                                           "zwłaszcza",
                                           "szczególnie",
                                           "głównie",
                                           "częściowo",
                                           "jedynie",
                                           "wyłącznie",
                                           "chyba",
                                           "mianowicie",
                                           "przynajmniej",
                                           "również",
                                           "także",
                                           "też",
                                           "dopiero",
                                           "jeszcze",
                                           "już",
                                           "zaś",
                                           "więc",
                                           "zatem",
                                           "toteż",
                                           "przecież",
                                           "chociaż",
                                           "choć",
                                           "choćby",
                                           "gdy",
                                           "kiedy",
                                           "jeśli",
                                           "jeżeli",
                                           "gdyby",
                                           "skoro",
                                           "zanim",
                                           "dopóki",
                                           "póki",
                                           "aż",
                                           "co",
                                           "tak",
                                           "mimo",
                                           "pomimo",
                                           "wtedy",
                                           "teraz",
                                           "dziś",
                                           "dzisiaj",
                                           "podczas",
                                           "tym",
                                           "bardziej",
                                           "warunkiem",
                                           "wypadek",
                                           "zamiast",
                                           "byle",
                                           "lada",
                                           "wiadomo",
                                           "obojętnie",
                                           "jedno",
                                           "wszystkim",
                                           "może",
                                           "pewnie",
                                           "prawdopodobnie",
                                           "zapewne",
                                           "dlatego",
                                           "tyle",
                                           "dość",
                                           "ponieważ",
                                           "gdyż",
                                           "albowiem",
                                           "oto",
                                           "no"};
constexpr std::string_view kPlPrepositions[] = {
    "w",         "we",      "z",         "ze",          "na",     "do",       "od",        "ode",      "o",
    "u",         "po",      "za",        "przed",       "przede", "przez",    "przeze",    "przy",     "nad",
    "nade",      "pod",     "pode",      "dla",         "bez",    "beze",     "ku",        "między",   "pomiędzy",
    "wśród",     "spośród", "spod",      "spoza",       "sprzed", "znad",     "zza",       "poza",     "ponad",
    "poprzez",   "dzięki",  "według",    "wobec",       "oprócz", "prócz",    "obok",      "koło",     "około",
    "wokół",     "dookoła", "naprzeciw", "naprzeciwko", "wzdłuż", "wewnątrz", "zewnątrz",  "względem", "przeciw",
    "przeciwko", "wbrew",   "wskutek",   "śród",        "wedle",  "pośród",   "niedaleko", "blisko"};
constexpr std::u32string_view kPlClosers = U"\"')]\u00BB\u2019\u201D\u0001";
constexpr std::u32string_view kPlOpeners = U"\"'([\u201A\u201C\u201E\u00AB";

bool pl_listed(std::span<const std::string_view> list, std::string_view w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

bool pl_all_alpha(std::string_view w) {
    if (w.empty()) return false;
    for (char32_t c : chars::decode(w))
        if (!chars::is_alphabetic(c)) return false;
    return true;
}

Issue pl_issue(std::string message, std::vector<std::string> suggestions, std::size_t a, std::size_t b) {
    Issue is;
    is.message = std::move(message);
    is.suggestions = std::move(suggestions);
    is.start = a;
    is.end = b;
    is.kind = IssueKind::grammar;
    is.lang = ProofLang::polish;
    return is;
}

bool pl_gap_starts_sentence(std::u32string_view g, std::string_view prev) {
    std::size_t i = 0;
    while (i < g.size() && kPlClosers.find(g[i]) != std::u32string_view::npos) ++i;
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
        if (digit || roman || pl_listed(kPlAbbreviations, chars::lower(prev))) return false;
    }
    while (i < g.size() && std::u32string_view(U".!?").find(g[i]) != std::u32string_view::npos) ++i;
    while (i < g.size() && kPlClosers.find(g[i]) != std::u32string_view::npos) ++i;
    if (i >= g.size() || !base::is_white_space(g[i])) return false;
    while (i < g.size() && base::is_white_space(g[i])) ++i;
    for (; i < g.size(); ++i)
        if (kPlOpeners.find(g[i]) == std::u32string_view::npos) return false;
    return true;
}

}  // namespace

bool is_consonant(char32_t c) {
    if (!chars::is_alphabetic(c)) return false;
    return std::u32string_view(U"aeiouyáéíóöúüąę").find(chars::lower_first(c)) == std::u32string_view::npos;
}

std::vector<Issue> check(std::string_view text) {
    std::vector<Issue> out;
    const std::vector<Token> ws = words(text);
    auto word = [&](std::size_t k) { return text.substr(ws[k].start, ws[k].end - ws[k].start); };
    auto gap = [&](std::size_t k) { return text.substr(ws[k].end, ws[k + 1].start - ws[k].end); };
    // 1. Repeated words.
    for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
        const std::string_view g = gap(k), a = word(k), b = word(k + 1);
        if (g.empty() || !base::trim_white_space(g).empty() || !pl_all_alpha(a)) continue;
        const std::string la = chars::lower(a);
        if (la != chars::lower(b) || pl_listed(kPlRepeatOk, la)) continue;
        out.push_back(
            pl_issue("Powtórzone słowo: „" + std::string(b) + "”", {std::string(a)}, ws[k].start, ws[k + 1].end));
    }
    // 2. A space before punctuation.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != ' ') continue;
        const char m = text[i + 1];
        if (std::string_view("!,.:;?").find(m) == std::string_view::npos) continue;
        bool report;
        if (i + 2 >= text.size()) {
            report = true;
        } else {
            const char32_t n = base::utf8::decode(text, i + 2).cp;
            if (m == ',')
                report = true;
            else if (m == ';')
                report = std::u32string_view(U"()-DP").find(n) == std::u32string_view::npos;
            else if (m == '.')
                report = n != U'.' && !(n >= '0' && n <= '9');
            else
                report = base::is_white_space(n) || n == U'!' || n == U'?' || n == U'"' || n == U'\u00BB' ||
                         n == U'\u2019' || n == U'\u201D';
        }
        if (report)
            out.push_back(pl_issue("Zbędna spacja przed znakiem interpunkcyjnym", {std::string(1, m)}, i, i + 2));
    }
    // 3. Double spaces.
    for (std::size_t p = text.find("  "); p != std::string_view::npos; p = text.find("  ", p + 2))
        if (p == 0 || text[p - 1] != ' ') out.push_back(pl_issue("Podwójna spacja", {" "}, p, p + 2));
    // 4. Sentence starts.
    const std::string_view trimmed = base::trim_white_space_end(text);
    const bool trailing_comma = !trimmed.empty() && (trimmed.back() == ',' || trimmed.back() == ';');
    for (std::size_t k = 0; k < ws.size(); ++k) {
        bool starts;
        if (k == 0) {
            starts = !trailing_comma;
            for (char32_t c : chars::decode(text.substr(0, ws[0].start)))
                if (!base::is_white_space(c) && kPlOpeners.find(c) == std::u32string_view::npos) starts = false;
        } else {
            starts = pl_gap_starts_sentence(chars::decode(gap(k - 1)), word(k - 1));
        }
        const std::string_view w = word(k);
        if (starts && chars::is_lower(base::utf8::decode(w, 0).cp) && pl_all_alpha(w))
            out.push_back(pl_issue("Wielka litera na początku zdania", {capitalize(w)}, ws[k].start, ws[k].end));
    }
    // 5. A missing comma.
    for (std::size_t k = 1; k < ws.size(); ++k) {
        const std::string_view t = word(k);
        if (!pl_listed(kPlTriggers, t)) continue;
        const std::string_view g = gap(k - 1), p = word(k - 1);
        bool spaces = !g.empty();
        for (char32_t c : chars::decode(g)) spaces = spaces && (c == U' ' || c == U'\u00A0');
        if (!spaces || !pl_all_alpha(p)) continue;
        const std::string lp = chars::lower(p);
        if (pl_listed(kPlNoComma, lp)) continue;
        if (t.starts_with("któr") && (pl_listed(kPlPrepositions, lp) || lp == "to")) continue;
        out.push_back(pl_issue("Brak przecinka przed „" + std::string(t) + "”", {", " + std::string(t)}, ws[k - 1].end,
                               ws[k].end));
    }
    // 6. w/we and z/ze.
    for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
        const std::string_view f = word(k), g = gap(k);
        if (f.size() != 1 || (g != " " && g != "\u00A0")) continue;
        const std::u32string s = chars::decode(chars::lower(word(k + 1)));
        const char c = static_cast<char>(f[0] | 0x20);
        bool report = false;
        if (c == 'w') {
            report = (s.size() >= 2 && s[0] == U'w' && is_consonant(s[1])) || s == U"mnie";
        } else if (c == 'z') {
            if (s.size() >= 3 && s[0] == U's' && s[1] == U'z')
                report = is_consonant(s[2]);
            else if (s.size() >= 2 && s[0] == U's' && s[1] != U'z')
                report = is_consonant(s[1]);
            else if (s.size() >= 2 && std::u32string_view(U"zśźż").find(s[0]) != std::u32string_view::npos)
                report = is_consonant(s[1]);
            report = report || s == U"mną";
        } else {
            continue;
        }
        if (!report) continue;
        const std::string form = c == 'w' ? "we" : "ze";
        const std::string sugg =
            (f[0] >= 'A' && f[0] <= 'Z') ? std::string(1, static_cast<char>(form[0] - 32)) + "e" : form;
        out.push_back(pl_issue("Przed tym słowem piszemy „" + form + "”", {sugg}, ws[k].start, ws[k].end));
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
                const bool after_space =
                    i == 0 || base::is_white_space(base::utf8::decode(text, base::utf8::prev_boundary(text, i)).cp);
                const bool before_letter = j < text.size() && chars::is_alphabetic(base::utf8::decode(text, j).cp);
                s = {after_space && before_letter ? "\u201E" : ","};
            }
            out.push_back(pl_issue("Powtórzony znak interpunkcyjny", std::move(s), i, j));
        }
        i = j;
    }
    std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return out;
}

}  // namespace quirewell::proof::pl::grammar
