// Turkish grammar checks: repeated words, spacing, commas around conjunctions and sentence
// starts, capitalised by the Turkish rules.
#include <algorithm>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/chars.hpp"
#include "proof/grammar_frame.hpp"
#include "proof/languages.hpp"
#include "proof/tr/turkish.hpp"

namespace quirewell::proof::tr::grammar {

namespace {

constexpr std::string_view kTrRepeatOk[] = {
    "yavaş",  "hızlı",  "koşa",  "güle",  "adım",  "kara",   "tıkır",    "şakır", "akın",  "ağır",
    "açık",   "ayrı",   "bire",  "bir",   "boş",   "bölük",  "buram",    "cana",  "can",   "cılk",
    "çifter", "çit",    "dalga", "damla", "deste", "didik",  "dizi",     "dolu",  "döne",  "eğri",
    "enine",  "epey",   "fıkır", "fırıl", "gece",  "gıcır",  "gide",     "günü",  "güzel", "halk",
    "harıl",  "hık",    "hım",   "horul", "ılık",  "ışıl",   "için",     "içten", "iğne",  "iri",
    "iyiden", "iyi",    "kaba",  "kaç",   "kat",   "kaynar", "kelli",    "kese",  "kıtır", "kıvrım",
    "koca",   "kol",    "kucak", "kütür", "mırıl", "öbek",   "parça",    "patır", "pıtır", "sabah",
    "salına", "salkım", "sap",   "sara",  "sarı",  "serin",  "sıra",     "sırım", "sıkı",  "sırılsıklam",
    "tane",   "teker",  "tek",   "tıpış", "top",   "tutam",  "uzun",     "üçer",  "üst",   "yalan",
    "yana",   "yan",    "yarım", "yer",   "yudum", "yığın",  "yürekten", "yüz",   "zaman", "zor"};
constexpr std::string_view kTrAbbreviations[] = {
    "vb",  "vs",  "vd", "bkz", "bknz", "ör", "örnek", "mad",  "md",  "s",   "sf",   "sn",  "dk",  "sa",  "yy",  "m",
    "km",  "cm",  "mm", "gr",  "kg",   "mg", "dr",    "prof", "doç", "yrd", "av",   "ist", "ank", "izm", "cad", "sok",
    "mah", "apt", "no", "tel", "faks", "tl", "kr",    "krş",  "ltd", "şti", "tbmm", "meb", "möt", "mö",  "ms"};
constexpr std::string_view kTrNoCommaBefore[] = {"ve", "de", "da", "veya", "yahut", "velev", "veyahut"};
constexpr std::string_view kTrNoCommaAfter[] = {"ve",   "ne",    "ya",    "de",    "da",     "hem",
                                                "veya", "yahut", "gerek", "ister", "veyahut"};

Issue tr_issue(std::string message, std::vector<std::string> suggestions, std::size_t a, std::size_t b) {
    return grammar_frame::issue(ProofLang::Turkish, std::move(message), std::move(suggestions), a, b);
}

}  // namespace

std::vector<Issue> check(std::string_view text) {
    std::vector<Issue> out;
    const std::vector<Token> ws = words(text);
    auto word = [&](std::size_t k) { return text.substr(ws[k].start, ws[k].end - ws[k].start); };
    auto gap = [&](std::size_t k) { return text.substr(ws[k].end, ws[k + 1].start - ws[k].end); };
    // 1. Repeated words.
    for (std::size_t k = 0; k + 1 < ws.size(); ++k) {
        const std::string_view g = gap(k);
        if (g.find_first_not_of(" \t") != std::string_view::npos) continue;
        const std::string la = chars::lower(word(k));
        if (la != chars::lower(word(k + 1)) || grammar_frame::listed(kTrRepeatOk, la)) continue;
        out.push_back(tr_issue("Yinelenen sözcük", {}, ws[k + 1].start, ws[k + 1].end));
    }
    // 2. Spaces before punctuation and runs of spaces.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::string_view("!,.:;?").find(c) != std::string_view::npos && i > 0 && text[i - 1] == ' ') {
            if (c == '.' && i + 1 < text.size() && text[i + 1] == '.') continue;
            out.push_back(tr_issue("Noktalama işaretinden önce boşluk bırakılmaz", {std::string(1, c)}, i - 1, i + 1));
        } else if (c == ' ' && i + 1 < text.size() && text[i + 1] == ' ' && (i == 0 || text[i - 1] != ' ')) {
            std::size_t j = i;
            while (j < text.size() && text[j] == ' ') ++j;
            out.push_back(tr_issue("Fazladan boşluk", {" "}, i, j));
        }
    }
    // 3. Commas around conjunctions.
    for (std::size_t k = 0; k < ws.size(); ++k) {
        const std::string lw = chars::lower(word(k));
        if (k > 0 && grammar_frame::listed(kTrNoCommaBefore, lw)) {
            const std::size_t p = gap(k - 1).find(',');
            if (p != std::string_view::npos)
                out.push_back(tr_issue("'" + lw + "' bağlacından önce virgül konulmaz", {""}, ws[k - 1].end + p,
                                       ws[k - 1].end + p + 1));
        }
        if (k + 1 < ws.size() && grammar_frame::listed(kTrNoCommaAfter, lw)) {
            const std::size_t p = gap(k).find(',');
            if (p != std::string_view::npos)
                out.push_back(
                    tr_issue("'" + lw + "' bağlacından sonra virgül konulmaz", {""}, ws[k].end + p, ws[k].end + p + 1));
        }
    }
    // 4. Sentence starts.
    for (std::size_t k = 0; k < ws.size(); ++k) {
        const std::string_view w = word(k);
        if (!chars::is_lower(base::utf8::decode(w, 0).cp)) continue;
        bool starts = k == 0;
        if (k > 0) {
            const std::string_view g = base::trim_white_space(gap(k - 1));
            starts = !g.empty() && std::string_view(".!?").find(g.back()) != std::string_view::npos &&
                     g.find("...") == std::string_view::npos &&
                     !grammar_frame::listed(kTrAbbreviations, chars::lower(word(k - 1)));
        }
        if (starts)
            out.push_back(tr_issue("Cümle büyük harfle başlar", {turkish_capitalize(w)}, ws[k].start, ws[k].end));
    }
    grammar_frame::sort_issues(out);
    return out;
}

}  // namespace quirewell::proof::tr::grammar
