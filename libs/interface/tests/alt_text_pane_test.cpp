// The Alt Text pane's drafts: kept while typing, committed once when the box lets go and only
// when the text differs, dropped when the box is left alone.
#include <gtest/gtest.h>

#include "interface/panes/alt_text_pane.hpp"

namespace quirewell::interface {
namespace {

using a11y_pane::DraftEvents;
using a11y_pane::settle_draft;

TEST(AltTextPane, DraftsCommitOnceWhenTheBoxLetsGo) {
    std::optional<std::string> draft;
    // Typing keeps a draft and commits nothing.
    EXPECT_EQ(settle_draft(draft, {true, false, true, "Ch"}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {true, false, true, "Chart"}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {false, false, true, "Chart"}, "old"), std::nullopt);
    EXPECT_EQ(draft, std::optional<std::string>("Chart"));
    // Letting go commits the draft and drops it.
    EXPECT_EQ(settle_draft(draft, {false, true, false, "Chart"}, "old"), std::optional<std::string>("Chart"));
    EXPECT_EQ(draft, std::nullopt);

    // Leaving the box unchanged commits nothing; cleared, it commits the empty text.
    EXPECT_EQ(settle_draft(draft, {false, true, false, "old"}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {true, false, true, ""}, "old"), std::nullopt);
    EXPECT_EQ(settle_draft(draft, {false, true, false, ""}, "old"), std::optional<std::string>(""));
    // Typed back to the current text: nothing to commit.
    EXPECT_EQ(settle_draft(draft, {true, true, false, "old"}, "old"), std::nullopt);

    // A draft left behind by a box that no longer has the keyboard is dropped, not committed.
    draft = "stale";
    EXPECT_EQ(settle_draft(draft, {false, false, false, "stale"}, "old"), std::nullopt);
    EXPECT_EQ(draft, std::nullopt);
}

}  // namespace
}  // namespace quirewell::interface
