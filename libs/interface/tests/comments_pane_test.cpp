// The Comments pane's card dates and where a reply attaches.
#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "interface/panes/comments_pane.hpp"

namespace quirewell::interface {
namespace {

TEST(CommentsPane, DateStampShowsTheDayAndTheTime) {
    EXPECT_EQ(panes::date_stamp("2026-03-04T09:15:30Z"), "2026-03-04 09:15");
    EXPECT_EQ(panes::date_stamp("2026-03-04T09:15:30.123+02:00"), "2026-03-04 09:15");
    EXPECT_EQ(panes::date_stamp("2026-03-04"), "2026-03-04");  // the day alone stays whole
    EXPECT_EQ(panes::date_stamp(""), "");
    // Counted in characters, not bytes.
    EXPECT_EQ(panes::date_stamp("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xxxxxxxxxx"),
              "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xxxxxxxx");
}

TEST(CommentsPane, AReplyAttachesOneLevelUp) {
    doc::Document d;
    d.comments[1] = doc::Comment{};
    doc::Comment answer;
    answer.parent = 1;
    d.comments[2] = answer;
    doc::Comment orphan;
    orphan.parent = 7;  // its comment was deleted
    d.comments[3] = orphan;
    doc::Comment deeper;
    deeper.parent = 2;
    d.comments[4] = deeper;
    EXPECT_EQ(panes::reply_target(d, 1), 1u);
    EXPECT_EQ(panes::reply_target(d, 2), 1u);
    EXPECT_EQ(panes::reply_target(d, 3), 3u);
    EXPECT_EQ(panes::reply_target(d, 4), 2u);  // not further than one level
    EXPECT_EQ(panes::reply_target(d, 9), 9u);  // no such comment
    EXPECT_EQ(panes::stored_comment_text(d, 9), std::nullopt);
}

}  // namespace
}  // namespace quirewell::interface
