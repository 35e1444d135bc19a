// The guard of commands that put another document in place of the open one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/cmd/unsaved.hpp"
#include "engine/session.hpp"

namespace quirewell::engine {
namespace unsaved_guard_tests {

using nlohmann::json;

TEST(UnsavedGuard, RefusesOverUnsavedChangesUnlessTheyAreToBeDiscarded) {
    Session s{doc::Document::from_text("text")};
    EXPECT_TRUE(cmd::may_replace_document(s, json::object())) << "nothing to lose";
    // The edit has to go through a command and succeed, since the refusals below hold only while
    // the session is dirty.
    ASSERT_TRUE(s.run("text.insert", {{"text", "x"}}));
    ASSERT_TRUE(s.dirty);
    const auto refused = cmd::may_replace_document(s, json::object());
    // Stops the test here if the guard agreed, because the error read next exists only on a
    // refusal.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "the document has unsaved changes: save it first, or pass {\"discard\": true} to discard them");
    EXPECT_FALSE(cmd::may_replace_document(s, {{"discard", "yes"}})) << "only the JSON true discards";
    EXPECT_FALSE(cmd::may_replace_document(s, {{"discard", false}}));
    // The session is still dirty at this point, so it is the flag alone that lets the replacement
    // through.
    EXPECT_TRUE(cmd::may_replace_document(s, {{"discard", true}}));
}

}  // namespace unsaved_guard_tests
}  // namespace quirewell::engine
