#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quirewell::proof
