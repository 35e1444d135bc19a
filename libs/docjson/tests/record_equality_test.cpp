// Equality and ordering of the records the recovery check and the bibliography order rely on:
// content-control lists, SmartArt item lists, border sets and collation keys paired with
// positions.
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc/control/content_control.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/props/border.hpp"
#include "doc/text/collate.hpp"

namespace {

using namespace quirewell::doc;
using control::ContentControl;
using control::ControlKind;

TEST(RecordEquality, ContentControlLists) {
    ContentControl base(ControlKind::comboBox);
    base.tag = "Name";
    base.id = 7;
    base.extra = {"<w:comboBox><w:listItem w:value=\"a\"/><w:listItem w:value=\"b\"/></w:comboBox>"};
    auto with = [&](auto change) {
        ContentControl c = base;
        change(c);
        return std::vector<ContentControl>{c};
    };
    const std::vector<ContentControl> one{base};
    EXPECT_EQ(std::vector<ContentControl>{}, std::vector<ContentControl>{});
    EXPECT_EQ(one, with([](ContentControl&) {}));
    EXPECT_NE(one, with([](ContentControl& c) { c.tag = "name"; }));
    EXPECT_NE(one, with([](ContentControl& c) { c.id = 0; }));
    EXPECT_NE(with([](ContentControl& c) { c.id.reset(); }), with([](ContentControl& c) { c.id = 0; }));
    EXPECT_NE(one, with([](ContentControl& c) {
                  c.extra = {"<w:comboBox><w:listItem w:value=\"b\"/><w:listItem w:value=\"a\"/></w:comboBox>"};
              }));
    EXPECT_NE(one, with([](ContentControl& c) { c.kind = ControlKind::dropDown; }));
    EXPECT_NE(with([](ContentControl& c) { c.kind = ControlKind::text; }),
              with([](ContentControl& c) { c.kind = ControlKind::richText; }));
    EXPECT_NE(one, with([](ContentControl& c) { c.extra.push_back(""); }));
    // "é" composed and decomposed are different bytes, so different titles.
    EXPECT_NE(with([](ContentControl& c) { c.title = "\xC3\xA9"; }),
              with([](ContentControl& c) { c.title = "e\xCC\x81"; }));
}

TEST(RecordEquality, SmartArtItemLists) {
    using Items = std::vector<smart_art::SmartArtItem>;
    EXPECT_EQ((Items{{"a", 0}, {"b", 1}}), (Items{{"a", 0}, {"b", 1}}));
    EXPECT_NE((Items{{"a", 0}, {"b", 1}}), (Items{{"a", 0}, {"b", 2}}));
    EXPECT_NE((Items{{"a", 0}}), (Items{{"A", 0}}));
}

TEST(RecordEquality, BordersSideBySide) {
    using props::Border;
    using props::Borders;
    Border red{props::BorderStyle::single, 1, props::Rgb{255, 0, 0}, 2};
    Border automatic = red;
    automatic.color.reset();
    Border wide = red;
    wide.space = 3;
    Border unknown = red;
    unknown.width = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(red, Border(red));
    EXPECT_NE(red, automatic) << "a colour is not the automatic colour";
    EXPECT_NE(red, wide);
    EXPECT_NE(unknown, unknown) << "a width that is no number equals nothing";
    Borders top;
    top.top = red;
    Borders between = top;
    between.between = red;
    EXPECT_EQ(top, Borders(top));
    EXPECT_NE(top, between) << "a side present against a side absent";
    EXPECT_NE(top, Borders{});
}

TEST(RecordOrder, CollationKeyThenPosition) {
    using collate::SortKey;
    using Entry = std::pair<SortKey, std::size_t>;
    auto key = [](std::vector<uint32_t> base, std::vector<uint16_t> weights, std::string folded) {
        return SortKey{std::move(base), std::move(weights), std::move(folded)};
    };
    struct Case {
        Entry first, second;
    };
    const Case before[] = {
        // A base sequence that is a prefix of another orders first, whatever follows.
        {{key({1}, {9}, "z"), 5}, {key({1, 2}, {0, 0}, "a"), 0}},
        // Base characters compare as unsigned numbers.
        {{key({1}, {0}, ""), 0}, {key({0x80000000u}, {0}, ""), 0}},
        // Equal base characters: the weights decide.
        {{key({1, 2}, {0, 3}, "z"), 9}, {key({1, 2}, {0, 4}, "a"), 0}},
        // Equal base and weights: the folded bytes decide, as unsigned bytes.
        {{key({1}, {0}, "a"), 9}, {key({1}, {0}, "\xC3\xA9"), 0}},
        {{key({1}, {0}, "ab"), 9}, {key({1}, {0}, "abc"), 0}},
        // Fully equal keys: the position decides.
        {{key({1}, {0}, "a"), 2}, {key({1}, {0}, "a"), 3}},
    };
    for (const auto& c : before) {
        EXPECT_TRUE(c.first < c.second);
        EXPECT_FALSE(c.second < c.first);
    }
    Entry same{key({1}, {0}, "a"), 4};
    EXPECT_FALSE(same < same);
}

}  // namespace
