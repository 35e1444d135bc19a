// Grouping floating objects into one group and dissolving it again: the group box covers the
// members' turned bounds, members keep their look, and ungrouping puts each where it was shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"
#include "picture/picture.hpp"
#include "testing/files.hpp"

namespace quirewell::engine {
namespace object_group_tests {

using nlohmann::json;
namespace obj = doc::para::obj;
using doc::para::Wrap;

// The fixture's helpers lean on each other: load() sets the document, the selection and the pick
// that most commands here start from, run() and fails() send commands through the session, and
// shown_all() asks the layout where objects stand. A test that changes the document and wants the
// starting state again calls load() once more.
class ObjectGroup : public ::testing::Test {
protected:
    // The session gets a layout service when it is built, because shown_all() and the two-page
    // test dereference what s.layout() returns.
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};

    // Ten lines; two floating shapes in the first paragraph: 100 × 50 at (30, 40) and, turned a
    // quarter, 80 × 20 at (200, 100) from the paragraph; the first selected, the second picked.
    void load() {
        std::string text;
        for (int i = 0; i < 10; ++i) text += "Line " + std::to_string(i) + "\n";
        s.set_document(doc::Document::from_text(text));
        obj::Shape a;
        a.w = 100, a.h = 50;
        a.fill = doc::props::Rgb{255, 0, 0};
        a.float_.wrap = Wrap::square;
        a.float_.vRel = doc::para::Anchor::paragraph;
        a.float_.x = 30, a.float_.y = 40;
        a.float_.dist = 7;
        a.float_.alt.text = "red";
        // The second shape starts as a copy, so wrapping, anchor and the distance of 7 are the
        // same for both; only size, colour, place, turn and alternative text differ.
        obj::Shape b = a;
        b.w = 80, b.h = 20;
        b.fill = doc::props::Rgb{0, 0, 255};
        b.float_.x = 200, b.float_.y = 100;
        b.float_.rot = 90;
        b.float_.alt.text = "blue";
        auto* para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(para->insert_object(0, a, {}));
        // An object's mark in the text is U+FFFC, three bytes in UTF-8. The first shape takes
        // bytes 0 to 3, so the second goes in at 3, and a selection from 0 to 3 covers just the
        // first.
        ASSERT_TRUE(para->insert_object(3, b, {}));
        s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
        // The index counts from 0, so 1 is the second shape. It goes into s.picks beside the
        // selection, which stays on the first shape; grouping works on both together.
        run("select.addObject", {{"index", 1}});
    }
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        // A failed command marks the test as failed but doesn't stop it, since the ASSERT macros
        // need a function that returns void. The caller then goes on with a null json value.
        EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    std::string fails(std::string_view id) {
        auto r = s.run(id, json::object());
        // A command that succeeds gives a text that matches none of the expected messages, so the
        // comparison at the call fails and shows why.
        return r ? std::string("(succeeded)") : r.error().message();
    }
    // Every drawing object of the body with where it is shown.
    std::vector<std::pair<doc::para::InlineObject, layout::hit::ObjectHit>> shown_all() {
        std::vector<std::pair<doc::para::InlineObject, layout::hit::ObjectHit>> out;
        const auto laid = s.layout();
        // The result keeps the order of all_objects, so entry i before a command can be compared
        // with entry i after it. An object the layout can't find is left out, and the size checks
        // in the tests guard the indexing that follows.
        for (const auto& [at, o] : cmd::objects::all_objects(s)) {
            auto hit = layout::hit::object(*laid, at, 0);
            EXPECT_TRUE(hit);
            if (hit) out.emplace_back(o, *hit);
        }
        return out;
    }
};

TEST_F(ObjectGroup, GroupingCoversTheTurnedBoundsAndUngroupingPutsEachBack) {
    load();
    // Taken before grouping as the reference for both halves of the test: the group's box is
    // worked out from these places, and the ungrouped members must return to them.
    const auto before = shown_all();
    ASSERT_EQ(before.size(), 2u);

    EXPECT_EQ(run("arrange.selectionPane")[1]["kind"], "shape");
    const json r = run("arrange.group");
    const json pane = run("arrange.selectionPane");
    ASSERT_EQ(pane.size(), 1u);
    EXPECT_EQ(pane[0]["kind"], "group");
    EXPECT_EQ(pane[0]["name"], "Group 1");
    ASSERT_TRUE(r["object"].is_object()) << r.dump();
    const auto grouped = cmd::objects::all_objects(s);
    ASSERT_EQ(grouped.size(), 1u);
    const auto& g = *grouped[0].second.as<obj::Group>();
    ASSERT_EQ(g.children.size(), 2u);
    EXPECT_EQ(g.float_.wrap, Wrap::square);
    EXPECT_EQ(g.float_.dist, 7) << "the first member's placement";
    EXPECT_TRUE(g.float_.alt.text.empty()) << "but not its alternative text";
    EXPECT_EQ(g.children[1].obj.float_()->rot, 90);
    EXPECT_EQ(g.children[1].obj.float_()->alt.text, "blue");
    EXPECT_EQ(g.children[1].obj.float_()->wrap, Wrap::inline_) << "members have no placement of their own";
    // The turned member stands 20 wide and 80 tall: the box reaches to its turned bounds.
    const auto& shown_b = before[1].second.rect;
    // A turn about the centre leaves the centre where it was, so the turned bounds follow from it:
    // half of 20 to each side and half of 80 up and down.
    const float cx = shown_b.x + shown_b.w / 2, cy = shown_b.y + shown_b.h / 2;
    const float left = std::min(before[0].second.rect.x, cx - 10),
                right = std::max(before[0].second.rect.x + 100, cx + 10);
    const float top = std::min(before[0].second.rect.y, cy - 40),
                bottom = std::max(before[0].second.rect.y + 50, cy + 40);
    // Measured from the paragraph, the red shape spans 30 to 130 across and 40 to 90 down. The
    // blue one has its centre at (240, 110) and, turned, spans 230 to 250 and 70 to 150. The box
    // is therefore 250 - 30 = 220 wide and 150 - 40 = 110 high.
    EXPECT_NEAR(g.w, right - left, 0.01);
    EXPECT_NEAR(g.h, bottom - top, 0.01);
    // The second shape is now inside the group, so a pick left on it would point at an object that
    // no longer stands in the text.
    EXPECT_TRUE(s.picks.empty());
    const auto group_shown = shown_all();
    ASSERT_EQ(group_shown.size(), 1u);
    EXPECT_NEAR(group_shown[0].second.rect.x, left, 0.05) << "the group stands where its members stood";
    EXPECT_NEAR(group_shown[0].second.rect.y, top, 0.05);

    run("arrange.ungroup");
    const auto after = shown_all();
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(after[i].second.rect.x, before[i].second.rect.x, 0.05) << i;
        EXPECT_NEAR(after[i].second.rect.y, before[i].second.rect.y, 0.05) << i;
        EXPECT_NEAR(after[i].second.rect.w, before[i].second.rect.w, 0.01) << i;
        EXPECT_EQ(after[i].first.float_()->rot, before[i].first.float_()->rot) << i;
        EXPECT_EQ(after[i].first.float_()->alt.text, before[i].first.float_()->alt.text) << i;
        // Inside the group the members were inline_, so ungrouping has to give each the wrapping
        // of the group; without it they would fall into the line of text.
        EXPECT_EQ(after[i].first.float_()->wrap, Wrap::square) << i;
    }
    EXPECT_EQ(s.picks.size(), 1u) << "the other member stays picked";
    run("edit.undo");
    // One object means the undo stopped at the grouped state; two would mean that it did nothing
    // or took back the grouping as well.
    EXPECT_EQ(cmd::objects::all_objects(s).size(), 1u) << "one undo step brings the group back";
}

// A group read from a file may hold a group of its own: ungrouping keeps that inner group as
// one free object, members and all, and grouping it again with another object keeps it whole.
TEST_F(ObjectGroup, AGroupInsideAGroupIsKept) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "Line " + std::to_string(i) + "\n";
    s.set_document(doc::Document::from_text(text));
    obj::Shape leaf;
    leaf.w = 40, leaf.h = 30;
    obj::Group inner;
    // Width and ch_w are equal, as are height and ch_h, so the members' offsets count one for one
    // in points. The checks below can simply add them to the group's own place.
    inner.w = inner.ch_w = 100;
    inner.h = inner.ch_h = 60;
    inner.children.push_back({0, 0, doc::para::InlineObject(leaf)});
    inner.children.push_back({60, 30, doc::para::InlineObject(leaf)});
    obj::Group outer;
    outer.w = outer.ch_w = 300;
    outer.h = outer.ch_h = 200;
    outer.float_.wrap = Wrap::square;
    outer.float_.vRel = doc::para::Anchor::paragraph;
    outer.float_.x = 50, outer.float_.y = 20;
    outer.children.push_back({0, 0, doc::para::InlineObject(leaf)});
    // The inner group is the second child, and its offset of (150, 100) is what the later checks
    // look for: 50 + 150 = 200 across and 20 + 100 = 120 down once it is free.
    outer.children.push_back({150, 100, doc::para::InlineObject(inner)});
    auto* para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(para->insert_object(0, outer, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};

    run("arrange.ungroup");
    const auto freed = cmd::objects::all_objects(s);
    ASSERT_EQ(freed.size(), 2u) << "the inner group is not dropped";
    const auto* kept = freed[1].second.as<obj::Group>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->children.size(), 2u);
    EXPECT_EQ(kept->w, 100);
    EXPECT_EQ(kept->float_.x, 50 + 150);
    EXPECT_EQ(kept->float_.y, 20 + 100);
    // Puts the outer group back as the single object at offset 0, which the second half of the
    // test selects and groups again.
    run("edit.undo");

    // Grouped with another shape, the outer group gives its members, the inner group among them.
    obj::Shape other = leaf;
    other.float_.wrap = Wrap::square;
    other.float_.vRel = doc::para::Anchor::paragraph;
    other.float_.x = 400, other.float_.y = 20;
    // The other shape goes into the second paragraph, so the outer group keeps bytes 0 to 3 of the
    // first and comes before the shape in the count, which makes the shape index 1.
    para = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_TRUE(para->insert_object(0, other, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    run("select.addObject", {{"index", 1}});
    run("arrange.group");
    const auto regrouped = cmd::objects::all_objects(s);
    ASSERT_EQ(regrouped.size(), 1u);
    const auto& g = *regrouped[0].second.as<obj::Group>();
    // Only the outer group is opened, and by one level: its leaf and its inner group make two
    // members, and the other shape is the third.
    ASSERT_EQ(g.children.size(), 3u) << "the leaf, the inner group and the other shape";
    const auto* nested = g.children[1].obj.as<obj::Group>();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->children.size(), 2u);
    // Offsets are measured from the new group's box, so the test compares the distance between two
    // members, which stays 150 wherever that box begins.
    EXPECT_NEAR(g.children[1].x - g.children[0].x, 150, 0.01);
    run("arrange.ungroup");
    ASSERT_EQ(cmd::objects::all_objects(s).size(), 3u);
}

// A group of more than 1,000 members ungroups into every one of them.
TEST_F(ObjectGroup, UngroupingABigGroupLosesNoMember) {
    s.set_document(doc::Document::from_text("One line\nAnother"));
    obj::Group big;
    big.w = big.ch_w = 400;
    big.h = big.ch_h = 400;
    big.float_.wrap = Wrap::square;
    // 1,001 is the smallest count above 1,000, so a limit of 1,000 would show as one member lost.
    for (int i = 0; i < 1001; ++i) {
        obj::Shape dot;
        dot.w = dot.h = 8;
        // The dots stand in rows of 40, ten points apart. The last, number 1000, has 1000 % 40 = 0
        // and 1000 / 40 = 25, so it stands at (0, 250), and the whole grid fits the box of 400.
        big.children.push_back(
            {static_cast<float>(i % 40) * 10, static_cast<float>(i / 40) * 10, doc::para::InlineObject(dot)});
    }
    ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, big, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    run("arrange.ungroup");
    EXPECT_EQ(cmd::objects::all_objects(s).size(), 1001u);
}

// Members as a turned or mirrored group shows them: centres moved about the group's centre,
// angles added (negated under one flip), flips combined.
TEST(ShownMembers, TheGroupsTurnAndMirrorApplyToItsMembers) {
    obj::Shape member;
    member.w = 20, member.h = 10;
    member.float_.rot = 30;
    obj::Group g;
    g.w = g.ch_w = 100;
    g.h = g.ch_h = 100;
    // Centred at (60, 50): 10 pt right of the group's centre.
    g.children.push_back({50, 45, doc::para::InlineObject(member)});
    // The first three fields are set on the group; the rest is what its member must show: centre,
    // angle and horizontal flip. The vertical flip has no field, as the member has none of its own
    // and must simply take the group's.
    struct Case {
        float rot;
        bool flip_h, flip_v;
        float cx, cy, deg;
        bool member_h;
    };
    // The member's centre is (10, 0) from the group's. A quarter turn moves that to (0, 10), which
    // gives (50, 60) and 30 + 90 = 120 degrees; 450 acts like 90, and 30 - 90 = -60 is given as
    // 300. One flip turns 30 into 330, two flips bring back 30, and a turn that is not a number
    // counts as none.
    const Case cases[] = {
        {0, false, false, 60, 50, 30, false},
        {90, false, false, 50, 60, 120, false},
        {450, false, false, 50, 60, 120, false},
        {-90, false, false, 50, 40, 300, false},
        {0, true, false, 40, 50, 330, true},
        {0, true, true, 40, 50, 30, true},
        {std::nanf(""), false, false, 60, 50, 30, false},
    };
    for (const Case& c : cases) {
        g.float_.rot = c.rot;
        g.float_.flipH = c.flip_h;
        g.float_.flipV = c.flip_v;
        // The box given is as large as the group, so nothing is scaled and the member's size of 20
        // must come back exactly.
        const auto shown = cmd::objects::shown_members(doc::para::InlineObject(g), {0, 0, 100, 100});
        ASSERT_EQ(shown.size(), 1u);
        const geom::Rect& r = shown[0].rect;
        EXPECT_NEAR(r.x + r.w / 2, c.cx, 1e-3) << c.rot << c.flip_h << c.flip_v;
        EXPECT_NEAR(r.y + r.h / 2, c.cy, 1e-3) << c.rot << c.flip_h << c.flip_v;
        // The rectangle is the member's box before turning: even at 120 degrees its width stays
        // 20, and the angle is told apart in spin.
        EXPECT_EQ(r.w, 20) << "the size stays";
        EXPECT_NEAR(shown[0].spin.deg, c.deg, 1e-3) << c.rot << c.flip_h << c.flip_v;
        EXPECT_EQ(shown[0].spin.flip_h, c.member_h);
        EXPECT_EQ(shown[0].spin.flip_v, c.flip_v);
    }
    // An object that is not a group has no members to show, so the answer is empty rather than the
    // object itself.
    EXPECT_TRUE(cmd::objects::shown_members(doc::para::InlineObject(member), {0, 0, 10, 10}).empty());

    // A box corner that is not a number counts as 0.
    g.float_.rot = 0;
    g.float_.flipH = g.float_.flipV = false;
    const float odd = std::numeric_limits<float>::quiet_NaN(), far = std::numeric_limits<float>::infinity();
    const auto shown = cmd::objects::shown_members(doc::para::InlineObject(g), {odd, far, 100, 100});
    ASSERT_EQ(shown.size(), 1u);
    // With both corner values taken as 0, the member stands at its own offset in the group, (50,
    // 45).
    EXPECT_FLOAT_EQ(shown[0].rect.x, 50);
    EXPECT_FLOAT_EQ(shown[0].rect.y, 45);
    EXPECT_FLOAT_EQ(shown[0].rect.w, 20);
}

// Ungrouping gives a thin member its least size about the same centre, and keeps offsets on
// the page's side of ±4,000 pt.
TEST_F(ObjectGroup, UngroupedMembersTakeTheirLeastSizeAndOffsetsStayInBounds) {
    s.set_document(doc::Document::from_text("One line\nAnother"));
    obj::Shape thin;
    thin.w = 1, thin.h = 30;
    obj::Group g;
    g.w = g.ch_w = 200;
    g.h = g.ch_h = 100;
    g.float_.wrap = Wrap::square;
    g.float_.vRel = doc::para::Anchor::paragraph;
    // Near enough to the limit of 4,000 that the first member stays inside it while the second,
    // 100 further on, passes it.
    g.float_.x = 3990;
    g.children.push_back({0, 0, doc::para::InlineObject(thin)});
    g.children.push_back({100, 10, doc::para::InlineObject(thin)});
    ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, g, {}));
    s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    run("arrange.ungroup");
    const auto freed = cmd::objects::all_objects(s);
    ASSERT_EQ(freed.size(), 2u);
    const auto& first = *freed[0].second.as<obj::Shape>();
    EXPECT_EQ(first.w, 4) << "at least 4 pt";
    // The member's centre is at 3990 + 0.5. Four points wide about that centre, it begins 2 to the
    // left, at 3988.5.
    EXPECT_EQ(first.float_.x, 3990 - 1.5f) << "centred where the 1 pt member stood";
    EXPECT_EQ(freed[1].second.as<obj::Shape>()->float_.x, 4000) << "3990 + 100 - 1.5 is held to 4,000";
}

// The page as drawn: grouping, ungrouping and a turned and mirrored group ungrouped leave the
// shapes where they were drawn, pixel for pixel but for the edges' smoothing.
TEST_F(ObjectGroup, ThePageLooksTheSameBeforeAndAfter) {
    load();
    quirewell::testing::TempFolder folder{"qw_group_render_"};
    const std::string path = (folder / "page.png").string();
    // Each call writes over the same file and returns the decoded picture, so earlier drawings
    // stay usable. On failure the test is marked as failed and an empty picture comes back.
    auto render = [&] {
        auto r = s.run("file.exportPng", json{{"path", path}});
        EXPECT_TRUE(r) << r.error().message();
        const std::string bytes = quirewell::testing::file_bytes(path);
        auto img = picture::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(img);
        return img ? *img : picture::Image{};
    };
    // The share of pixels that differ clearly between two drawings of the page.
    auto differ = [](const picture::Image& a, const picture::Image& b) {
        EXPECT_EQ(a.px.size(), b.px.size());
        std::size_t off = 0;
        // A pixel is four bytes, of which the first three are compared. The bounds look at both
        // pictures, so two of unequal size are not read past their end.
        for (std::size_t i = 0; i + 3 < a.px.size() && i + 3 < b.px.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.px[i + c]) - int(b.px[i + c])) > 64) {
                    // Counted once for each pixel, however many of its channels differ, so the
                    // result is a share from 0 to 1. A difference of 64 or less passes as edge
                    // smoothing.
                    ++off;
                    break;
                }
        // At least 1 in the divisor keeps two empty pictures from dividing by zero.
        return static_cast<double>(off) / static_cast<double>(std::max<std::size_t>(a.px.size() / 4, 1));
    };
    const picture::Image before = render();
    run("arrange.group");
    EXPECT_LT(differ(before, render()), 0.0005) << "grouped";
    run("arrange.ungroup");
    EXPECT_LT(differ(before, render()), 0.0005) << "ungrouped";

    // Turned a quarter and mirrored, the group shows its members elsewhere; ungrouped, each
    // stays where the turned group showed it.
    run("edit.undo");
    const auto grouped = cmd::objects::all_objects(s);
    ASSERT_EQ(grouped.size(), 1u);
    const doc::Pos at = grouped[0].first;
    // The group's mark is three bytes long, and the selection must cover it for the rotation to
    // act on the group.
    s.selection = Selection{at, doc::Pos{at.story, at.path, at.off + 3}};
    run("arrange.rotation", {{"degrees", 90}, {"flipH", true}});
    const picture::Image turned = render();
    // Without a visible change here, the comparison after ungrouping could pass even if the turn
    // and the mirror had been ignored.
    EXPECT_GT(differ(before, turned), 0.001) << "the turn shows";
    run("arrange.ungroup");
    EXPECT_LT(differ(turned, render()), 0.0005) << "ungrouped from the turned group";
}

TEST_F(ObjectGroup, RefusalsSayWhatCannotBeGrouped) {
    load();
    // Leaves just the selected shape, one short of the two that grouping needs.
    s.picks.clear();
    EXPECT_EQ(fails("arrange.group"),
              "not available: arrange.group: select two or more pictures or shapes first (Shift+click)");
    load();
    {
        // The shape is changed in place, so the selection and the pick from load() still point at
        // the two objects and the refusal comes from the wrapping alone.
        auto& b = *(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->object_at_mut(3)->as<obj::Shape>();
        b.float_.wrap = Wrap::inline_;
    }
    EXPECT_EQ(fails("arrange.group"),
              "not available: objects in line with text can't be grouped: choose a text wrapping for them first");
    load();
    EXPECT_EQ(fails("arrange.ungroup"), "not available: arrange.ungroup: select a group first");
}

// The picks that grouping refuses besides those above, each with the reason a person reads: a
// drawing canvas, objects on two pages, an empty group to ungroup.
TEST_F(ObjectGroup, CanvasesObjectsOnTwoPagesAndEmptyGroupsAreRefused) {
    // Looks the object up afresh at each call, because load() replaces the document. Assigning
    // through the reference swaps the object and leaves its mark in the text, so the pick on it
    // still holds.
    const auto second = [&]() -> doc::para::InlineObject& {
        return *(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->object_at_mut(3);
    };
    load();
    {
        obj::Group canvas;
        canvas.w = canvas.ch_w = 200, canvas.h = canvas.ch_h = 100;
        // With the replaced shape's placement the canvas floats too; in line with the text it
        // could be refused for its wrapping instead.
        canvas.float_ = second().as<obj::Shape>()->float_;
        // This is what sets a canvas apart from a plain group, which grouping would open and take
        // the members from.
        canvas.canvas = doc::para::CanvasStyle{};
        second() = canvas;
    }
    EXPECT_EQ(fails("arrange.group"), "not available: a drawing canvas can't be grouped");

    // Sixty lines reach a second page; the picked shape moves to the last of them.
    load();
    {
        std::string text;
        for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + "\n";
        // Both shapes are copied by value, since set_document below replaces the document they
        // live in.
        const doc::para::InlineObject a =
            *(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->object_at_mut(0);
        const doc::para::InlineObject b = second();
        s.set_document(doc::Document::from_text(text));
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, a, {}));
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(59)))->insert_object(0, b, {}));
        // Makes sure there is a second page at all; on a single page the refusal tested here could
        // not arise.
        ASSERT_GE(s.layout()->pages.size(), 2u);
        s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
        run("select.addObject", {{"pos", {{"story", "body"}, {"path", {59}}, {"off", 0}}}});
        ASSERT_EQ(cmd::objects::picked_objects(s).size(), 2u);
    }
    EXPECT_EQ(fails("arrange.group"), "not available: objects on different pages can't be grouped");

    load();
    {
        obj::Group empty;
        empty.w = empty.ch_w = 50, empty.h = empty.ch_h = 50;
        empty.float_ = second().as<obj::Shape>()->float_;
        second() = empty;
    }
    // load() leaves the selection on the first shape, which would bring the "select a group first"
    // refusal; bytes 3 to 6 are the mark of the empty group.
    s.selection = Selection{doc::Pos::body(0, 3), doc::Pos::body(0, 6)};
    EXPECT_EQ(fails("arrange.ungroup"), "the group is empty");
}

}  // namespace object_group_tests
}  // namespace quirewell::engine
