// Our proofing against the peers on the same data: the hunspell program on the installed
// dictionaries, and pyphen on the US English pattern file our patterns come from.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "base/process.hpp"
#include "dict_testing.hpp"
#include "proof/chars.hpp"
#include "proof/hunspell.hpp"
#include "proof/patterns.hpp"
#include "testing/tools.hpp"

namespace quirewell::proof {
namespace {

// The words the sample shows: every form of a spread of stems, some with a letter changed.
std::vector<std::string> sample_words(const AffixDict& d, std::size_t stems) {
    std::vector<std::string> out;
    std::mt19937 rng(7);
    const std::size_t step = std::max<std::size_t>(Testing::stem_count(d) / stems, 1);
    for (std::size_t k = 0; k < Testing::stem_count(d); k += step) {
        const std::string stem(d.stem(k));
        auto forms = d.forms(stem);
        if (forms.empty()) forms.push_back(stem);
        for (std::size_t f = 0; f < forms.size() && f < 6; ++f) {
            out.push_back(forms[f]);
            std::u32string c = chars::decode(forms[f]);
            if (c.size() > 3) {
                c[rng() % c.size()] = U'q';
                out.push_back(chars::encode(c));
            }
        }
    }
    std::erase_if(out, [](const std::string& w) {
        // The peer's own tokenizer splits at apostrophes, hyphens and dots: such words are no
        // question of acceptance.
        return w.find_first_of(" \t\n/'-.") != std::string::npos || w.find("\u2019") != std::string::npos || w.empty();
    });
    return out;
}

TEST(HunspellPeer, AcceptanceAgreesOnInstalledDictionaries) {
    QW_NEED_TOOL(testing::have_program("hunspell"), "the hunspell program");
    int tried = 0;
    for (const char* tag : {"it_IT", "pl_PL", "pt_BR", "pt_PT", "ru_RU", "hr_HR", "tr_TR"}) {
        const std::filesystem::path base = std::filesystem::path("/usr/share/hunspell") / tag;
        if (!testing::tool_present(std::filesystem::exists(base.string() + ".dic"), std::string("hunspell ") + tag))
            continue;
        auto d = hunspell::load(base.string() + ".aff", base.string() + ".dic");
        ASSERT_TRUE(d) << tag << ": " << d.error();
        ++tried;
        const auto words = sample_words(*d, 400);
        std::string input;
        for (const auto& w : words) input += w + "\n";
        // -l lists the rejected words; -i utf-8 reads and writes UTF-8 whatever the dictionary uses.
        auto r = base::run_program({"hunspell", "-i", "utf-8", "-d", base.string(), "-l"}, input);
        ASSERT_TRUE(r) << r.error().message();
        std::set<std::string> rejected;
        std::istringstream lines(r->out);
        for (std::string line; std::getline(lines, line);) rejected.insert(line);
        std::size_t differ = 0;
        std::vector<std::string> shown;
        for (const auto& w : words) {
            const bool ours = d->check(w), theirs = !rejected.contains(w);
            if (ours != theirs) {
                ++differ;
                if (shown.size() < 8) shown.push_back(w + (ours ? " (we accept)" : " (we reject)"));
            }
        }
        // Compounding, case-keeping and circumfixes are not modelled: a few differences remain.
        std::string list;
        for (const auto& s : shown) list += " " + s;
        EXPECT_LE(differ * 100, words.size()) << tag << ": " << differ << " of " << words.size() << list;
        RecordProperty(std::string(tag) + "_differences", std::to_string(differ) + "/" + std::to_string(words.size()));
    }
    if (tried == 0) GTEST_SKIP() << "no Hunspell dictionaries installed";
}

TEST(PyphenPeer, UsEnglishPatternsGiveTheSamePoints) {
    const char* file = "/usr/share/hyphen/hyph_en_US.dic";
    QW_NEED_TOOL(std::filesystem::exists(file), "hyphen-en-us");
    QW_NEED_TOOL(testing::python_has("pyphen"), "python3-pyphen");
    const std::vector<std::string> words = {"hyphenation", "computer",    "algorithm",   "dictionary",  "proofing",
                                            "beautiful",   "paragraph",   "independent", "information", "mathematics",
                                            "typewriter",  "probability", "revolution"};
    std::string input;
    for (const auto& w : words) input += w + "\n";
    // Limits of 1 on both sides: every odd value counts, as in our points.
    auto r = base::run_program({"/usr/bin/python3", "-c",
                                "import sys,pyphen\n"
                                "d=pyphen.Pyphen(filename=sys.argv[1],left=1,right=1)\n"
                                "for w in sys.stdin.read().split():\n"
                                "  print(' '.join(str(p) for p in d.positions(w)))\n",
                                file},
                               input);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 0) << r->err;
    std::istringstream lines(r->out);
    for (const auto& w : words) {
        std::string line;
        std::getline(lines, line);
        std::vector<std::size_t> theirs;
        std::istringstream nums(line);
        for (std::size_t p; nums >> p;) theirs.push_back(p);
        auto v = Patterns::en_us().values(chars::decode(w));
        ASSERT_TRUE(v) << w;
        EXPECT_EQ(Patterns::points(*v, chars::decode(w).size()), theirs) << w;
    }
}

}  // namespace
}  // namespace quirewell::proof
