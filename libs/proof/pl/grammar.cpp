// Polish grammar checks: repeated words, spacing, sentence starts, a missing comma before a
// subordinate clause, w/we and z/ze before consonant clusters, and repeated punctuation.
#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/grammar_frame.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::pl::grammar {

namespace {

// Words handed to the repeated-word check because Polish doubles them on purpose, for emphasis
// ("bardzo bardzo") or as sounds ("hop hop").
constexpr std::string_view kPlRepeatOk[] = {"to",  "no",  "ha",  "he",  "hi",    "oj",     "aj",     "ej",   "pa",
                                            "la",  "tak", "nie", "hej", "ach",   "och",    "ech",    "puk",  "hop",
                                            "bum", "cyk", "tik", "fiu", "dawno", "bardzo", "daleko", "długo"};
// Abbreviations in lower case and without their full stop. They reach the sentence-start check
// through kPlMarks, since the stop after "np." does not end a sentence.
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
// Words that open a clause and normally need a comma before them. The text's word is looked up
// here as it is written, without lower-casing, so the entries are the forms found inside a
// sentence.
constexpr std::string_view kPlTriggers[] = {"że",     "aby",     "lecz",    "gdyż",    "żeby",    "gdyby",   "jeśli",
                                            "jeżeli", "który",   "która",   "które",   "której",  "którą",   "którym",
                                            "którzy", "którego", "któremu", "których", "którymi", "ponieważ"};
// Words after which a missing comma is not reported. Many form a fixed pair with the clause word,
// as in "mimo że", "chyba że" or "dlatego że", where a comma between the two would be wrong. The
// previous word is lower-cased before the lookup, so entries must be in lower case. A word may
// stand both here and in kPlTriggers, as "że" does: it asks for a comma before itself but not
// after.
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
// Consulted only before the forms of "który": in "dom, w którym" the comma belongs before the
// preposition, not between it and the pronoun.
constexpr std::string_view kPlPrepositions[] = {
    "w",         "we",      "z",         "ze",          "na",     "do",       "od",        "ode",      "o",
    "u",         "po",      "za",        "przed",       "przede", "przez",    "przeze",    "przy",     "nad",
    "nade",      "pod",     "pode",      "dla",         "bez",    "beze",     "ku",        "między",   "pomiędzy",
    "wśród",     "spośród", "spod",      "spoza",       "sprzed", "znad",     "zza",       "poza",     "ponad",
    "poprzez",   "dzięki",  "według",    "wobec",       "oprócz", "prócz",    "obok",      "koło",     "około",
    "wokół",     "dookoła", "naprzeciw", "naprzeciwko", "wzdłuż", "wewnątrz", "zewnątrz",  "względem", "przeciw",
    "przeciwko", "wbrew",   "wskutek",   "śród",        "wedle",  "pośród",   "niedaleko", "blisko"};
constexpr std::u32string_view kPlClosers = U"\"')]\u00BB\u2019\u201D\u0001";
// Used twice in check(): directly for the first word of the text, and through kPlMarks for the
// words after it.
constexpr std::u32string_view kPlOpeners = U"\"'([\u201A\u201C\u201E\u00AB";

// The offsets a and b are byte positions in the checked text, and the suggestions are replacements
// for exactly that range.
Issue pl_issue(std::string message, std::vector<std::string> suggestions, std::size_t a, std::size_t b) {
    return grammar_frame::issue(ProofLang::Polish, std::move(message), std::move(suggestions), a, b);
}

constexpr grammar_frame::SentenceMarks kPlMarks{kPlClosers, kPlClosers, kPlOpeners, kPlAbbreviations};

}  // namespace

// Any alphabetic character outside the vowel list counts as a consonant, while digits and signs do
// not. The letter y is a vowel here, so "życia" does not begin with a cluster. Capitals are
// lowered first, which makes "Ż" a consonant like "ż".
bool is_consonant(char32_t c) {
    if (!chars::is_alphabetic(c)) return false;
    return std::u32string_view(U"aeiouyáéíóöúüąę").find(chars::lower_first(c)) == std::u32string_view::npos;
}

// The text is split into words once, and the checks then run one after another, each appending to
// the same list. The shared frame does the checks that differ between languages only in messages
// and word lists; the sentence start, the comma and the prepositions are worked out here from the
// words and the gaps between them.
std::vector<Issue> check(std::string_view text) {
    std::vector<Issue> out;
    const std::vector<Token> ws = words(text);
    auto word = [&](std::size_t k) { return text.substr(ws[k].start, ws[k].end - ws[k].start); };
    // The text between word k and the next one, so k + 1 must be a valid index; the loops below
    // keep to that.
    auto gap = [&](std::size_t k) { return text.substr(ws[k].end, ws[k + 1].start - ws[k].end); };
    grammar_frame::repeated_words(ProofLang::Polish, text, ws, "Powtórzone słowo: „", "", "”", kPlRepeatOk, out);
    grammar_frame::space_before_punctuation(ProofLang::Polish, text, "Zbędna spacja przed znakiem interpunkcyjnym",
                                            true, out);
    grammar_frame::double_spaces(ProofLang::Polish, text, "Podwójna spacja", out);
    for (std::size_t k = 0; k < ws.size(); ++k) {
        // The first word has no gap before it and is judged from the start of the text. Later
        // words are judged by the gap and the word before it, which is needed to tell an
        // abbreviation's full stop from the end of a sentence.
        const bool starts = k == 0 ? grammar_frame::first_word_starts(text, ws[0], kPlOpeners)
                                   : grammar_frame::gap_starts_sentence(kPlMarks, gap(k - 1), word(k - 1));
        const std::string_view w = word(k);
        // Only words made wholly of letters are reported, so a mixed token such as "e2e" may start
        // a sentence in lower case.
        if (starts && chars::is_lower(base::utf8::decode(w, 0).cp) && grammar_frame::all_alpha(w))
            out.push_back(pl_issue("Wielka litera na początku zdania", {capitalize(w)}, ws[k].start, ws[k].end));
    }
    // 5. A missing comma.
    for (std::size_t k = 1; k < ws.size(); ++k) {
        const std::string_view t = word(k);
        if (!grammar_frame::listed(kPlTriggers, t)) continue;
        const std::string_view g = gap(k - 1), p = word(k - 1);
        bool spaces = !g.empty();
        // Only plain and no-break spaces may stand between the words. A comma already there, any
        // other mark or a line break means that there is nothing to report, and so does an empty
        // gap.
        for (char32_t c : chars::decode(g)) spaces = spaces && (c == U' ' || c == U'\u00A0');
        if (!spaces || !grammar_frame::all_alpha(p)) continue;
        const std::string lp = chars::lower(p);
        if (grammar_frame::listed(kPlNoComma, lp)) continue;
        // "w którym" and "to które" are left alone, but a preposition before another clause word
        // gets no such exemption.
        if (t.starts_with("któr") && (grammar_frame::listed(kPlPrepositions, lp) || lp == "to")) continue;
        // The range starts at the end of the previous word, so the replacement also takes the
        // place of the space. In "Wiem że" it covers bytes 4 to 8, as "ż" takes two bytes, and ",
        // że" turns the text into "Wiem, że".
        out.push_back(pl_issue("Brak przecinka przed „" + std::string(t) + "”", {", " + std::string(t)}, ws[k - 1].end,
                               ws[k].end));
    }
    // 6. w/we and z/ze.
    for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
        const std::string_view f = word(k), g = gap(k);
        // The preposition must be a single byte followed by exactly one space, plain or no-break.
        // Two spaces, a line break or a full stop after the letter rule the pair out.
        if (f.size() != 1 || (g != " " && g != "\u00A0")) continue;
        const std::u32string s = chars::decode(chars::lower(word(k + 1)));
        // Setting this bit lowers an ASCII capital, so "W" and "w" take the same branch. Other
        // one-byte words fall through to the last branch and are skipped.
        const char c = static_cast<char>(f[0] | 0x20);
        bool report = false;
        if (c == 'w') {
            // "w wtorek" is reported because "w" and a consonant follow, while "w wodzie" is not,
            // as "o" is a vowel. "mnie" does not begin with "w" and needs its own test.
            report = (s.size() >= 2 && s[0] == U'w' && is_consonant(s[1])) || s == U"mnie";
        } else if (c == 'z') {
            // "sz" is one sound written with two letters, so the third letter decides: "szkoły"
            // has "k" and is reported, "szafy" has "a" and is not. Without this case the "z" of
            // "sz" would pass for the second consonant.
            if (s.size() >= 3 && s[0] == U's' && s[1] == U'z')
                report = is_consonant(s[2]);
            else if (s.size() >= 2 && s[0] == U's' && s[1] != U'z')
                report = is_consonant(s[1]);
            else if (s.size() >= 2 && std::u32string_view(U"zśźż").find(s[0]) != std::u32string_view::npos)
                report = is_consonant(s[1]);
            // "ze mną" is a fixed form that the cluster tests above cannot find, since "m" is not
            // among their first letters.
            report = report || s == U"mną";
        } else {
            continue;
        }
        if (!report) continue;
        const std::string form = c == 'w' ? "we" : "ze";
        // The suggestion keeps the capital of the original: for "Z szkoły" it is "Ze", since 'z' -
        // 32 is 'Z' in ASCII. The message quotes the lower-case form in either case, and the range
        // covers the preposition alone.
        const std::string sugg =
            (f[0] >= 'A' && f[0] <= 'Z') ? std::string(1, static_cast<char>(form[0] - 32)) + "e" : form;
        out.push_back(pl_issue("Przed tym słowem piszemy „" + form + "”", {sugg}, ws[k].start, ws[k].end));
    }
    grammar_frame::repeated_punctuation(ProofLang::Polish, text, "Powtórzony znak interpunkcyjny", "\u201E", out);
    // Each check goes through the whole text by itself, so until this call the findings are
    // grouped by check and not by their place in the text.
    grammar_frame::sort_issues(out);
    return out;
}

}  // namespace quirewell::proof::pl::grammar
