// Updating a style to match the selection drops the direct formatting that the style supplies:
// a member goes when the style sets it to the same value, whole records compared as a whole,
// and the style, link, revision marks and tracked change always stay.
#include <gtest/gtest.h>

#include "engine/cmd/para/para.hpp"

using namespace quirewell;
using doc::props::CharProps;

namespace {

TEST(StripMatching, MembersTheReferenceSetsAlikeGo) {
    CharProps props, reference;
    props.bold = true;
    props.size = 12.0f;
    reference.bold = true;
    reference.size = 14.0f;
    CharProps only_size;
    only_size.size = 12.0f;
    EXPECT_EQ(engine::cmd::para::strip_matching(props, reference), only_size);

    // An explicit false that equals the style's false goes too.
    CharProps not_bold, style_not_bold;
    not_bold.bold = false;
    style_not_bold.bold = false;
    EXPECT_EQ(engine::cmd::para::strip_matching(not_bold, style_not_bold), CharProps{});

    // Empty sets on either side.
    EXPECT_EQ(engine::cmd::para::strip_matching(CharProps{}, reference), CharProps{});
    EXPECT_EQ(engine::cmd::para::strip_matching(props, CharProps{}), props);
}

TEST(StripMatching, StyleLinkRevisionsAndTrackedChangesStay) {
    CharProps props;
    props.style = "Strong";
    props.link = "https://example.org";
    props.ins = 1;
    props.del = 2;
    props.fmt_change = doc::props::PropChange<CharProps>{3, CharProps{}};
    props.italic = true;
    CharProps reference = props;
    CharProps kept = props;
    kept.italic.reset();
    EXPECT_EQ(engine::cmd::para::strip_matching(props, reference), kept);
}

TEST(StripMatching, ARecordThatDiffersInOneMemberStaysWhole) {
    CharProps props, reference;
    props.border = doc::props::Border{doc::props::BorderStyle::single, 1.0f, doc::props::Rgb::from_u32(0xFF0000), 0};
    reference.border =
        doc::props::Border{doc::props::BorderStyle::single, 2.0f, doc::props::Rgb::from_u32(0xFF0000), 0};
    EXPECT_EQ(engine::cmd::para::strip_matching(props, reference), props);
    reference.border = props.border;
    EXPECT_EQ(engine::cmd::para::strip_matching(props, reference), CharProps{});
}

}  // namespace
