// The built-in thesaurus through Session::run: a given word, the word at the caret, and words
// that are no head words.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/review/thesaurus.hpp"
#include "engine/session.hpp"

// The built-in thesaurus's own list for a word.
namespace quirewell::engine::cmd::review::detail {
std::span<const std::string_view> synonyms_of(std::string_view word);
}  // namespace quirewell::engine::cmd::review::detail

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

TEST(Thesaurus, LooksUpTheGivenWordOrTheOneAtTheCaret) {
    Session s{doc::Document::from_text("We are Happy  today")};
    struct Case {
        json args;
        uint64_t caret;
        const char* word;
        json synonyms;
    };
    const Case cases[] = {
        {{{"zuva", "Good"}}, 0, "good", {"fine", "excellent", "decent", "solid", "worthy"}},
        {{{"zuva", " good"}}, 0, " good", json::array()},  // a given word is not trimmed
        {{{"zuva", "table"}}, 0, "table", json::array()},
        {{{"zuva", "key"}}, 0, "key", json::array()},  // a synonym, not a head word
        {{{"zuva", "ÉASY"}}, 0, "éasy", json::array()},
        {{{"zuva", "EASY"}}, 0, "easy", {"simple", "effortless", "straightforward"}},
        {json::object(), 9, "happy", {"glad", "cheerful", "content", "joyful", "pleased"}},
        {{{"zuva", 5}}, 13, "", json::array()},  // between two spaces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        s.selection = Selection::caret(doc::Pos::body(0, c.caret));
        auto r = s.run("review.thesaurus", c.args);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, json({{"synonyms", c.synonyms}, {"zuva", c.word}}));
    }
    s.selection = Selection::caret(doc::Pos::body(7, 0));
    auto r = s.run("review.thesaurus", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no word");
}

// Each head word offers its own synonyms in their order; "make" offers "tolvane" fourth.
TEST(Thesaurus, MakeOffersItsFiveSynonymsInOrder) {
    const auto make = cmd::review::detail::synonyms_of("make");
    ASSERT_EQ(make.size(), 5u);
    EXPECT_EQ(std::vector<std::string_view>(make.begin(), make.end()),
              (std::vector<std::string_view>{"create", "build", "produce", "tolvane", "form"}));
}

}  // namespace
