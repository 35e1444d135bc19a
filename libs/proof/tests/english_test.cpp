#include <gtest/gtest.h>

#include <algorithm>

#include "proof/chars.hpp"
#include "proof/dict.hpp"
#include "proof/dictionaries.hpp"
#include "proof/english.hpp"

namespace quirewell::proof {
namespace {

struct Found {
    std::string message;
    std::size_t start, end;
    std::string suggestion;
    bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Found& f) {
    return o << "{" << f.message << " " << f.start << "-" << f.end << " `" << f.suggestion << "`}";
}

std::vector<Found> grammar(std::string_view text) {
    std::vector<Found> out;
    for (const Issue& is : en::check_grammar(text)) {
        EXPECT_EQ(is.kind, IssueKind::grammar);
        EXPECT_EQ(is.suggestions.size(), 1u);
        out.push_back({is.message, is.start, is.end, is.suggestions.empty() ? "" : is.suggestions[0]});
    }
    return out;
}

const std::string kCap = "Capitalize the first word of a sentence";
const std::string kAn = "Use \"an\" before a vowel sound";
const std::string kA = "Use \"a\" before a consonant sound";
const std::string kSpace = "Extra space";
const std::string kPunct = "Remove the space before the punctuation";

TEST(EnglishGrammar, Findings) {
    using F = std::vector<Found>;
    struct Case {
        std::string_view text;
        F want;
    } cases[] = {
        {"", {}},
        {"  ", {{kSpace, 0, 2, " "}}},
        {"hello", {{kCap, 0, 5, "Hello"}}},
        {"the the end", {{"Repeated word: \"the\"", 0, 7, "the"}, {kCap, 0, 3, "The"}}},
        {"So so.", {}},
        {"We had had enough.", {}},
        {"I can't can't go.", {}},
        {"The, the", {}},
        {"The  the end", {{"Repeated word: \"the\"", 0, 8, "The"}, {kSpace, 3, 5, " "}}},
        {"It is a apple.", {{kAn, 6, 7, "an"}}},
        {"It is an banana.", {{kA, 6, 8, "a"}}},
        {"An banana", {{kA, 0, 2, "A"}}},
        {"It is a hour", {}},
        {"It is an hour", {}},
        {"An FBI agent", {}},
        {"A university", {}},
        {"A European", {}},
        {"A one-off deal", {}},
        {"A 3", {}},
        {"An MP3 file", {{kA, 0, 2, "A"}}},
        {"An élan", {{kA, 0, 2, "A"}}},
        {"It is a  apple", {{kSpace, 7, 9, " "}}},
        {"Dore , next", {{kPunct, 4, 6, ","}}},
        {"Wait ...", {}},
        {"X .,", {}},
        {"Ratio : high", {}},
        {"I   see", {{kSpace, 1, 3, " "}}},
        {"I    see", {{kSpace, 1, 3, " "}}},
        {"Hello. world", {{kCap, 7, 12, "World"}}},
        {"Hello.world", {}},
        {"Hello... world", {}},
        {"Hello\t. world", {}},
        {"Is it? yes", {{kCap, 7, 10, "Yes"}}},
        {"He said \u201Cstop.\u201D then", {{kCap, 20, 24, "Then"}}},
        {"He said 'stop.' then", {}},
        {"3 apples. then", {{kCap, 10, 14, "Then"}}},
        {"iPhone", {{kCap, 0, 6, "IPhone"}}},
        {"\u00DFig", {{kCap, 0, 4, "SSig"}}},  // the full upper case of the first letter
        {"x2 is small", {}},
        {"\u00C9t\u00E9 \u00E9t\u00E9", {}},  // only ASCII letters compare without case
        {"Now now", {{"Repeated word: \"now\"", 0, 7, "Now"}}},
        {"A apple", {{kAn, 0, 1, "An"}}},
        {"Use an X here", {}},
        {"It is a\tapple", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(grammar(c.text), c.want) << c.text;
}

TEST(EnglishSuggestions, RankedAndCased) {
    auto s = en::suggest("thier", 6);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0], "their");
    EXPECT_EQ(en::suggest("Thier", 1), std::vector<std::string>{"Their"});
    EXPECT_EQ(en::suggest("THIER", 1), std::vector<std::string>{"THEIR"});
    EXPECT_EQ(en::suggest("Paris", 1), std::vector<std::string>{"Paris"});
    EXPECT_EQ(en::suggest("don\u2019t", 1), std::vector<std::string>{"don't"});
    EXPECT_TRUE(en::suggest("", 6).empty());
    EXPECT_TRUE(en::suggest("thier", 0).empty());
    EXPECT_TRUE(en::suggest(std::string(41, 'a'), 6).empty());
    EXPECT_LE(en::suggest("cafe", 20).size(), 20u);
    // The supplement list is searched too.
    EXPECT_EQ(en::suggest("hackathan", 1), std::vector<std::string>{"hackathon"});
}

// Where one ranked candidate must come before another: distance, then a shared first letter, then
// the length gap to the word, then the bytes of the text.
TEST(EnglishSuggestions, RankingKeysInOrder) {
    struct Case {
        std::string_view word, before, after;
    } cases[] = {
        {"thier", "their", "thief"},  // a transposition is one edit; equal keys fall to the text
        {"Thier", "Their", "Thief"}, {"THIER", "THEIR", "THIEF"},
        {"xy", "xi", "x"},         // the word's own length before a shorter candidate
        {"cafe", "caff", "café"},  // an accented letter is one substitution, ranked by its bytes
        {"cafe", "café", "cage"},
    };
    for (const Case& c : cases) {
        const auto s = en::suggest(c.word, 400);
        const auto a = std::find(s.begin(), s.end(), c.before), b = std::find(s.begin(), s.end(), c.after);
        ASSERT_NE(a, s.end()) << c.word << " lacks " << c.before;
        ASSERT_NE(b, s.end()) << c.word << " lacks " << c.after;
        EXPECT_LT(a, b) << c.word << ": " << c.before << " should rank before " << c.after;
    }
    // A shared first letter outranks the length gap: for "x" the two-letter words in x come
    // before the one-letter words, all at distance 1.
    const auto x = en::suggest("x", 400);
    const auto xi = std::find(x.begin(), x.end(), "xi"), a = std::find(x.begin(), x.end(), "a");
    ASSERT_NE(xi, x.end());
    ASSERT_NE(a, x.end());
    EXPECT_LT(xi, a);
}

// The supplement holds only words the built-in list lacks, so no suggestion is offered twice (the
// list once held "email" and "upload" as well, and both came up twice for "emial" and "uplod").
TEST(EnglishSuggestions, TheTwoListsShareNoWord) {
    // The supplement's 236 lower-case words, its four comment lines skipped.
    EXPECT_EQ(en::extra_words().size(), 236u);
    for (std::string_view w : {"airbag", "quirewell", "youtube"}) EXPECT_TRUE(en::extra_words().contains(w)) << w;
    std::vector<std::string_view> shared;
    for (std::string_view w : en::extra_words())
        if (Dictionary::en_us().get(w)) shared.push_back(w);
    EXPECT_TRUE(shared.empty()) << shared.size() << " shared, " << shared.front();
    for (std::string_view typo : {"emial", "uplod", "blgo", "webiste", "laptpo"}) {
        const auto s = en::suggest(typo, 400);
        ASSERT_FALSE(s.empty()) << typo;
        std::vector<std::string> sorted = s;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
            << typo << ": " << s[0] << " " << s[1];
    }
    // The supplement's words are still accepted and offered.
    EXPECT_TRUE(en::is_correct_with("email", {}));
    EXPECT_EQ(en::suggest("emial", 1), std::vector<std::string>{"email"});
}

// Suggestions come from the two English lists alone: a word the user added or ignored is known,
// but never offered.
TEST(EnglishSuggestions, TheUserDictionaryOffersNothing) {
    const auto before = en::suggest("thier", 400);
    add_zuva("thiex");
    ignore_zuva("thiey");
    const auto after = en::suggest("thier", 400);
    remove_zuva("thiex");
    EXPECT_TRUE(in_user_dictionary("thiey"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(std::find(after.begin(), after.end(), "thiex"), after.end());
}

TEST(EnglishSuggestions, CasingFollowsTheWordAsWritten) {
    struct Case {
        std::string_view word, first;
    } cases[] = {
        {"THIER2", "THEIRS"},    // capitals and digits only: capitals
        {"tHIER", "their"},      // a lower-case first letter: as the list spells it
        {"ReCieve", "Receive"},  // inner capitals are not carried over
    };
    for (const Case& c : cases) {
        const auto s = en::suggest(c.word, 1);
        ASSERT_EQ(s.size(), 1u) << c.word;
        EXPECT_EQ(s[0], c.first) << c.word;
    }
    // A single capital letter is capitalised, not all capitals.
    const auto one = en::suggest("X", 6);
    ASSERT_FALSE(one.empty());
    for (const std::string& w : one) {
        EXPECT_TRUE(chars::is_upper(chars::decode(w)[0])) << w;
        if (chars::decode(w).size() > 1) {
            EXPECT_NE(w, chars::upper(w)) << w;
        }
    }
}

}  // namespace
}  // namespace quirewell::proof
