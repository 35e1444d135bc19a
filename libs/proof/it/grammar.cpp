// Italian grammar checks: repeated words, spacing, sentence starts, doubled punctuation, and the
// Italian apostrophes and accents: po', qual è, È, un before masculine and feminine nouns.
#include <algorithm>
#include <optional>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/grammar_frame.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::it::grammar {

namespace {

// Finds Italian slips in a text; each Italian rule reports a byte range and one replacement for
// it. check splits the text into words once, and the checks shared with other languages run before
// the Italian ones. Token starts and ends index into the text, so rules can look at the characters
// around a word. Rules append their issues one rule after another, so the list is sorted just
// before it is returned. qual_elided also serves the spelling side, so changing it moves what both
// report.
constexpr std::string_view kItRepeatOk[] = {
    "sì",     "no",     "piano", "bene",  "male",   "ecco",  "oh",    "ah",     "eh",   "mh",     "bah",   "ehi",
    "urrà",   "evviva", "ciao",  "addio", "adagio", "forte", "lento", "chiaro", "pian", "poco",   "quasi", "presto",
    "subito", "zitto",  "via",   "così",  "tanto",  "molto", "pure",  "dai",    "su",   "avanti", "basta", "aiuto"};
constexpr std::string_view kItAbbreviations[] = {
    "ecc",    "es",        "dott",  "prof",    "profssa", "ing", "avv",  "sig",  "sigg",  "sigra", "sigr", "geom",
    "rag",    "dottssa",   "avvoc", "pag",     "pagg",    "tel", "art",  "artt", "fig",   "figg",  "vol",  "voll",
    "ed",     "sez",       "cap",   "capp",    "par",     "num", "vs",   "cfr",  "cfrt",  "op",    "cit",  "ibid",
    "all",    "tav",       "ditta", "soc",     "spa",     "srl", "on",   "sen",  "spett", "eg",    "ca",   "vv",
    "sec",    "min",       "max",   "lun",     "mar",     "mer", "gio",  "ven",  "sab",   "dom",   "gen",  "feb",
    "apr",    "mag",       "giu",   "lug",     "ago",     "set", "ott",  "nov",  "dic",   "genn",  "febb", "sett",
    "dottor", "professor", "cav",   "commend", "mons",    "fr",  "suor", "ss",   "beato"};
// Compared with the lower-cased word, so "Nessun" matches too. Both apostrophe rules in check read
// this list, one for each gender of the noun.
constexpr std::string_view kUnFamily[] = {"un", "alcun", "nessun", "ciascun", "qualcun"};

// An empty view gives false, so nothing after an apostrophe is not a noun. A single capital also
// fails, which keeps names out of the noun rules.
bool it_all_lower(std::string_view w) {
    if (w.empty()) return false;
    for (char32_t c : chars::decode(w))
        if (!chars::is_lower(c)) return false;
    return true;
}

bool apostrophe_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const char32_t c = base::utf8::decode(text, at).cp;
    return c == U'\'' || c == U'\u2019';
}

Issue it_issue(std::string message, std::string suggestion, std::size_t a, std::size_t b) {
    return grammar_frame::issue(ProofLang::Italian, std::move(message), {std::move(suggestion)}, a, b);
}

constexpr grammar_frame::SentenceMarks kItMarks{U"\"')]\u00BB\u2019\u201D\u0001", U"\"')]\u00BB\u2019\u201D",
                                                U"\"'([\u00AB\u201C\u2014", kItAbbreviations};

}  // namespace

// Returns the corrected spelling, or nothing unless the word is "qual", an apostrophe, and "è" or
// "era". The input's case survives: "Qual'è" gives "Qual è".
std::optional<std::string> qual_elided(std::string_view w) {
    if (w.size() < 5) return std::nullopt;
    for (std::size_t k = 0; k < 4; ++k) {
        const char c = static_cast<char>(w[k] | 0x20);
        if (c != "qual"[k]) return std::nullopt;
    }
    // Bytes taken by the apostrophe: one for U+0027, three for U+2019 in UTF-8, zero when neither
    // follows. Reading w[4] relies on the length test above.
    std::size_t len = w[4] == '\'' ? 1 : w.substr(4).starts_with("\u2019") ? 3 : 0;
    if (len == 0) return std::nullopt;
    const std::string_view rest = w.substr(4 + len);
    const std::string low = chars::lower(rest);
    if (low != "è" && low != "era") return std::nullopt;
    return std::string(w.substr(0, 4)) + " " + std::string(rest);
}

bool starts_with_vowel(std::string_view w) {
    if (w.empty()) return false;
    // Looks at the first character and knows no capitals, so check calls it after it_all_lower. An
    // initial h counts because it is silent in Italian.
    return std::u32string_view(U"aeiouhàèéìòóù").find(base::utf8::decode(w, 0).cp) != std::u32string_view::npos;
}

std::vector<Issue> check(std::string_view text) {
    std::vector<Issue> out;
    const std::vector<Token> ws = words(text);
    auto word = [&](std::size_t k) { return text.substr(ws[k].start, ws[k].end - ws[k].start); };
    grammar_frame::repeated_words(ProofLang::Italian, text, ws, "Parola ripetuta: ", "\"", "\"", kItRepeatOk, out);
    grammar_frame::space_before_punctuation(ProofLang::Italian, text, "Spazio prima della punteggiatura", false, out);
    grammar_frame::double_spaces(ProofLang::Italian, text, "Spazio doppio", out);
    // The first word begins a sentence whatever stands before it.
    for (std::size_t k = 0; k < ws.size(); ++k) {
        const std::string_view w = word(k);
        const bool start =
            k == 0 || grammar_frame::gap_starts_sentence(
                          kItMarks, text.substr(ws[k - 1].end, ws[k].start - ws[k - 1].end), word(k - 1));
        if (start && chars::is_lower(base::utf8::decode(w, 0).cp) && grammar_frame::all_alpha(w))
            out.push_back(it_issue("Maiuscola a inizio frase", capitalize(w), ws[k].start, ws[k].end));
    }
    // 5. Doubled punctuation.
    for (std::string_view pat : {",,", "..", ";;", "::", "??", "!!"})
        for (std::size_t p = text.find(pat); p != std::string_view::npos; p = text.find(pat, p + 2)) {
            // An ellipsis passes: the third dot is seen from the first, and the search resumes two
            // bytes on, where one dot is left. That step also keeps matches from overlapping, so
            // "!!!" gives one issue and "!!!!" two.
            if (pat == ".." && p + 2 < text.size() && text[p + 2] == '.') continue;
            out.push_back(it_issue("Punteggiatura doppia", std::string(1, pat[0]), p, p + 2));
        }
    for (std::size_t k = 0; k < ws.size(); ++k) {
        const std::string_view w = word(k);
        // 6. po'.
        const char* po = nullptr;
        // The apostrophe of a correct "po'" is looked for just after the token. A capitalised "Po"
        // is not reported, which spares the river's name.
        if (w == "po" && !apostrophe_at(text, ws[k].end)) po = "po'";
        if (w == "pò") po = "po'";
        if (w == "Pò") po = "Po'";
        if (po) out.push_back(it_issue("Si scrive «po'», con l'apostrofo e senza accento", po, ws[k].start, ws[k].end));
        // 7. qual è.
        if (auto s = qual_elided(w))
            out.push_back(it_issue("«Qual è» si scrive senza apostrofo", *s, ws[k].start, ws[k].end));
        // 8. È.
        if (w == "E" && apostrophe_at(text, ws[k].end)) {
            // For "E' vero" the word ends at 1 and this is 2, the byte past the apostrophe. The
            // issue runs up to here, so the replacement takes the apostrophe away as well.
            const std::size_t after = ws[k].end + base::utf8::decode(text, ws[k].end).len;
            const bool ends = after >= text.size() || base::is_white_space(base::utf8::decode(text, after).cp);
            bool quoted = false;
            // A single quote right before the letter makes this a quoted 'E', not a misspelt verb.
            // At the start of the text there is no character to step back to.
            if (ws[k].start > 0) {
                const char32_t b = base::utf8::decode(text, base::utf8::prev_boundary(text, ws[k].start)).cp;
                quoted = b == U'\'' || b == U'\u2019' || b == U'\u2018';
            }
            if (ends && !quoted)
                out.push_back(it_issue("«È» si scrive con l'accento, non con l'apostrofo", "È", ws[k].start, after));
        }
        // 9. un' before a masculine noun.
        std::size_t ap = w.find('\''), ap_len = 1;
        // A missing mark gives npos, the largest size, so the comparison picks the first
        // apostrophe of either kind even when just one kind occurs.
        if (const std::size_t curly = w.find("\u2019"); curly < ap) {
            ap = curly;
            ap_len = 3;
        }
        if (ap != std::string_view::npos) {
            const std::string_view head = w.substr(0, ap), rest = w.substr(ap + ap_len);
            // "un'amico" splits into "un" and "amico" and becomes "un amico". A final -o is taken
            // as the sign of a masculine noun, so feminine words such as "eco" and "auto" need
            // their exceptions.
            if (grammar_frame::listed(kUnFamily, chars::lower(head)) && it_all_lower(rest) && starts_with_vowel(rest) &&
                rest.ends_with("o") && rest != "eco" && rest != "auto" && rest != "ecografo" && rest != "autoradio")
                out.push_back(it_issue("Davanti a un nome maschile «" + std::string(head) + "» non vuole l'apostrofo",
                                       std::string(head) + " " + std::string(rest), ws[k].start, ws[k].end));
        }
        // 10. un before a feminine noun.
        if (k + 1 < ws.size() && text.substr(ws[k].end, ws[k + 1].start - ws[k].end) == " " &&
            grammar_frame::listed(kUnFamily, chars::lower(w))) {
            const std::string_view n = word(k + 1);
            bool exception =
                n == "ha" || n == "una" || n == "alfa" || n == "omega" || n == "acrobata" || n == "autodidatta";
            // Endings of nouns in -a that can be masculine: "un enigma", "un atleta" and "un
            // autista" pass by "ma", "eta" and "ista".
            for (std::string_view e : {"ma", "ita", "ota", "eta", "ista", "cida", "arca", "nauta", "iatra"})
                exception = exception || n.ends_with(e);
            if (it_all_lower(n) && starts_with_vowel(n) && chars::decode(n).size() >= 2 && n.ends_with("a") &&
                !exception)
                out.push_back(
                    it_issue("Davanti a un nome femminile si scrive «" + std::string(w) + "'», con l'apostrofo",
                             std::string(w) + "'" + std::string(n), ws[k].start, ws[k + 1].end));
        }
    }
    grammar_frame::sort_issues(out);
    return out;
}

}  // namespace quirewell::proof::it::grammar
