// Our suggestions against the hunspell program's on the installed dictionaries: misspellings made
// from dictionary words by one edit, and how often the two agree on the first suggestion and on
// the suggestions overall.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "base/process.hpp"
#include "dict_testing.hpp"
#include "installed_dictionary.hpp"
#include "proof/chars.hpp"
#include "proof/hunspell.hpp"
#include "proof/suggest.hpp"
#include "proof/tr/turkish.hpp"
#include "testing/tools.hpp"

namespace quirewell::proof {
namespace {

using Suggester = std::function<std::vector<std::string>(std::string_view)>;

// One edit (drop, swap, double or replace a letter) of words spread over the dictionary.
std::vector<std::string> misspellings(const std::vector<std::string>& words, std::size_t count) {
    // The generator's sequence is fixed by the C++ standard, and the remainder is taken instead of
    // a library distribution, whose results may differ between libraries. The same word list
    // therefore gives the same misspellings on each run.
    std::mt19937 rng(11);
    std::vector<std::string> out;
    const std::u32string letters = U"aeioulnrstkmd";
    // The second bound ends the loop when too few words are usable. For an empty list it is zero,
    // so the remainder by words.size() is not reached.
    for (std::size_t k = 0; out.size() < count && k < words.size() * 4; ++k) {
        std::u32string w = chars::decode(words[rng() % words.size()]);
        // Four letters at least, which also keeps the divisor w.size() - 2 below from being zero
        // or wrapping around.
        if (w.size() < 4) continue;
        if (std::any_of(w.begin(), w.end(), [](char32_t c) { return !chars::is_lower(c); })) continue;
        // The position runs from 1 to size - 2, so the first letter stays and w[p + 1] exists for
        // the swap. With six letters p is 1 to 4, and a swap at 4 reaches the last letter, at 5.
        const std::size_t p = 1 + rng() % (w.size() - 2);
        switch (rng() % 4) {
        case 0:
            w.erase(p, 1);
            break;
        case 1:
            std::swap(w[p], w[p + 1]);
            break;
        case 2:
            w.insert(p, 1, w[p]);
            break;
        default:
            // The new letter can equal the old one, as a swap can meet two equal letters, so the
            // result may still be a right word. compare() passes over it when the peer accepts it.
            w[p] = letters[rng() % letters.size()];
        }
        out.push_back(chars::encode(w));
    }
    // unique() removes equal neighbours and so needs the sorted order. The result can be shorter
    // than count.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Sums over the compared words. shared and united add up the sizes of the intersection and the
// union of the two suggestion sets, so their quotient is the overlap across the sample.
struct Agreement {
    std::size_t words = 0, first = 0, their_first_in_ours = 0, shared = 0, united = 0;
};

// hunspell -a answers "& word n offset: s1, s2" for a word it rejects and "*", "+" or "-" for one
// it accepts; only the words both reject are compared.
Agreement compare(const std::string& base, const std::vector<std::string>& words, const Suggester& ours,
                  std::vector<std::string>& shown) {
    std::string input;
    // In -a mode some leading characters are commands to hunspell; the caret makes it check the
    // rest of the line as text.
    for (const auto& w : words) input += "^" + w + "\n";
    auto r = base::run_program({"hunspell", "-i", "utf-8", "-d", base, "-a"}, input);
    EXPECT_TRUE(r);
    Agreement a;
    // EXPECT_TRUE records the failure but goes on, so the missing result must be caught before it
    // is read. The caller then gets zero words.
    if (!r) return a;
    std::istringstream lines(r->out);
    std::string line;
    std::getline(lines, line);  // the banner
    for (const auto& w : words) {
        std::vector<std::string> theirs;
        bool rejected = false;
        // An empty line closes the answer to each input line. Reading up to it keeps answers and
        // words in step, so the loop must not be left early.
        while (std::getline(lines, line) && !line.empty()) {
            // "#" marks a word rejected without suggestions. It is still compared, with theirs
            // empty.
            if (line[0] == '&' || line[0] == '#') rejected = true;
            const std::size_t colon = line.find(": ");
            if (line[0] != '&' || colon == std::string::npos) continue;
            std::string_view rest = std::string_view(line).substr(colon + 2);
            while (!rest.empty()) {
                // For "cita, ritta" the comma is at 4: "cita" is stored and "ritta" remains. The
                // next round finds no comma, so substr takes the whole remainder and rest becomes
                // empty, which ends the loop.
                const std::size_t comma = rest.find(", ");
                theirs.emplace_back(rest.substr(0, comma));
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
            }
        }
        if (!rejected) continue;
        const std::vector<std::string> mine = ours(w);
        ++a.words;
        if (!mine.empty() && !theirs.empty() && mine[0] == theirs[0]) ++a.first;
        if (!theirs.empty() && std::find(mine.begin(), mine.end(), theirs[0]) != mine.end()) ++a.their_first_in_ours;
        // As sets, order and repeats do not matter. Ours {a, b, c} against theirs {b, c, d} adds 2
        // to shared and 4 to united.
        std::set<std::string> m(mine.begin(), mine.end()), t(theirs.begin(), theirs.end()), all = m;
        all.insert(t.begin(), t.end());
        for (const auto& s : m) a.shared += t.contains(s);
        a.united += all.size();
        // Two empty lists compare equal here and are not shown, though they do not count in
        // a.first either.
        if (shown.size() < 6 && (mine.empty() ? "" : mine[0]) != (theirs.empty() ? "" : theirs[0]))
            shown.push_back(w + ": " + (mine.empty() ? "-" : mine[0]) + " / " + (theirs.empty() ? "-" : theirs[0]));
    }
    return a;
}

// Prints and records the agreement; gives the differing first suggestions shown, one a line.
std::string report(const std::string& tag, const Agreement& a, const std::vector<std::string>& shown) {
    std::string list;
    for (const auto& s : shown) list += "\n  " + s;
    const std::string summary = std::to_string(a.first) + "/" + std::to_string(a.words) + " first, " +
                                std::to_string(a.their_first_in_ours) + "/" + std::to_string(a.words) +
                                " peer's first among ours, sets " + std::to_string(a.shared) + "/" +
                                std::to_string(a.united) + " shared";
    // Printed on success as well, so the share can be watched while it is still above the limit.
    std::cout << tag << ": " << summary << list << "\n";
    ::testing::Test::RecordProperty(tag + "_suggestions", summary);
    return list;
}

std::vector<std::string> sample_forms(const AffixDict& d, std::size_t stems) {
    std::vector<std::string> out;
    // With 900 stems and 300 asked for, every third is taken. With fewer stems than asked for, the
    // division gives 0, and the maximum lifts it to 1, without which k would not advance.
    const std::size_t step = std::max<std::size_t>(Testing::stem_count(d) / stems, 1);
    for (std::size_t k = 0; k < Testing::stem_count(d); k += step)
        for (auto& f : d.forms(d.stem(k)))
            if (f.find_first_of(" '-.") == std::string::npos) out.push_back(std::move(f));
    return out;
}

// suggest is a plain function pointer, so the languages' entry points must share this exact
// signature.
struct PeerLang {
    const char* tag;
    std::vector<std::string> (*suggest)(const AffixDict&, std::string_view, std::size_t);
    double first_at_least;  // share of words whose first suggestion is the peer's
};

TEST(HunspellPeer, SuggestionsAgreeOnInstalledDictionaries) {
    QW_NEED_TOOL(testing::have_program("hunspell"), "the hunspell program");
    const PeerLang langs[] = {{"it_IT", it::suggest::suggest_in, 0.3},
                              {"pl_PL", pl::suggest::suggest_in, 0.3},
                              {"pt_BR", pt::suggest::suggest_in, 0.3},
                              {"ru_RU", ru::suggest::suggest_in, 0.3},
                              {"hr_HR", hr::suggest::suggest_in, 0.3}};
    int tried = 0;
    for (const PeerLang& l : langs) {
        auto d = installed::load(l.tag);
        // A dictionary that does not load leaves its language out; the test is skipped when that
        // happens for all of them.
        if (!d) continue;
        const std::string base = installed::base_path(l.tag);
        ++tried;
        const auto words = misspellings(sample_forms(*d, 300), 50);
        std::vector<std::string> shown;
        const Agreement a = compare(
            base, words, [&](std::string_view w) { return l.suggest(*d, w, 6); }, shown);
        // Guards the share below, which zero compared words would satisfy as 0 >= 0.
        ASSERT_GT(a.words, 10u) << l.tag;
        const std::string list = report(l.tag, a, shown);
        // With 50 compared words and a share of 0.3, at least 15 first suggestions must match.
        EXPECT_GE(static_cast<double>(a.first), l.first_at_least * static_cast<double>(a.words)) << l.tag << list;
    }
    if (tried == 0) GTEST_SKIP() << "no Hunspell dictionaries installed";
}

// The Turkish dictionary reads the tr_TR files itself: its acceptance of a spread of listed words,
// their suffixed forms and one-letter changes of them, and its suggestions, against the peer's.
TEST(HunspellPeer, TurkishAgrees) {
    QW_NEED_TOOL(testing::have_program("hunspell"), "the hunspell program");
    const std::string base = installed::base_path("tr_TR");
    QW_NEED_TOOL(std::filesystem::exists(base + ".dic"), "hunspell tr_TR");
    const auto turkish = installed::turkish();
    ASSERT_TRUE(turkish);
    const tr::TrDict& d = *turkish;
    // This general reading of the files supplies the sample through its affix forms; the
    // acceptance judged below is that of the Turkish dictionary.
    auto general = hunspell::load(base + ".aff", base + ".dic");
    ASSERT_TRUE(general) << general.error();
    std::vector<std::string> words = sample_forms(*general, 300);
    const std::vector<std::string> wrong = misspellings(words, 300);
    // The misspellings are made before they are appended, so they come from listed forms and carry
    // a single edit.
    words.insert(words.end(), wrong.begin(), wrong.end());
    std::string input;
    for (const auto& w : words) input += w + "\n";
    auto r = base::run_program({"hunspell", "-i", "utf-8", "-d", base, "-l"}, input);
    ASSERT_TRUE(r);
    std::set<std::string> rejected;
    std::istringstream lines(r->out);
    for (std::string line; std::getline(lines, line);) rejected.insert(line);
    std::size_t differ = 0;
    // One side says accepted and the other rejected, so equal answers mean disagreement: true and
    // true is a word we take and the peer refuses.
    for (const auto& w : words) differ += d.contains(w) == rejected.contains(w);
    std::cout << "tr_TR acceptance: " << differ << " of " << words.size() << " differ\n";
    RecordProperty("tr_TR_acceptance_differences", std::to_string(differ) + "/" + std::to_string(words.size()));
    EXPECT_EQ(differ, 0u);

    std::vector<std::string> shown;
    const Agreement a = compare(
        base, misspellings(sample_forms(*general, 300), 40),
        [&](std::string_view w) { return tr::suggest::suggest_with(d, w, 6); }, shown);
    const std::string list = report("tr_TR", a, shown);
    // Whole numbers in place of a fraction: with 40 compared words, 24 equal first suggestions are
    // just enough, 240 against 240.
    EXPECT_GE(a.first * 10, a.words * 6) << list;
}

}  // namespace
}  // namespace quirewell::proof
