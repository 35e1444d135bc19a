// Wrapping, stacking and placing the selected object: the wrapping styles and the distance an
// object gets when it starts floating, wrap sides, move with text keeping the object where it is
// shown, and the preset spots and alignment of the margin box.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/section_props.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine {
namespace arrange_tests {

using nlohmann::json;
namespace obj = doc::para::obj;
using doc::para::Anchor;
using doc::para::Wrap;

// The fixture edits a live session: load() swaps in a new document, run() and fails() send
// commands, and placement() and shown() compare what the model stores with where layout puts the
// picture. The layout service is set because shown() needs laid-out pages.
class Arrange : public ::testing::Test {
protected:
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};

    // A 100 × 50 picture at the start of the second of three paragraphs, selected; on a Letter
    // page with inch margins.
    void load(Wrap wrap = Wrap::inline_, float dist = 0) {
        s.set_document(doc::Document::from_text("First paragraph\nText\nLast\n"));
        auto& sect = s.doc.lastSection;
        // These sizes fix the expected numbers below: the margin box is 612 - 144 = 468 wide and
        // 792 - 144 = 648 high.
        sect.pageW = 612, sect.pageH = 792;
        sect.marginLeft = sect.marginRight = sect.marginTop = sect.marginBottom = 72;
        sect.gutter = 0;
        obj::Image picture;
        picture.media = "image1.png";
        picture.w = 100;
        picture.h = 50;
        picture.float_.wrap = wrap;
        picture.float_.dist = dist;
        // An inline picture keeps its default offsets and anchors, so values found later on such a
        // picture were set by a command.
        if (wrap != Wrap::inline_) {
            picture.float_.hRel = Anchor::column;
            picture.float_.vRel = Anchor::paragraph;
            picture.float_.x = 30;
            picture.float_.y = 40;
        }
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1)))->insert_object(0, picture, {}));
        // The object takes three bytes of the paragraph's text, so offsets 0 to 3 select exactly
        // the picture.
        s.selection = Selection{doc::Pos::body(1, 0), doc::Pos::body(1, 3)};
    }
    // The reference points into the document. To compare the placement before and after a command,
    // copy it first.
    const doc::para::Float& placement() {
        return s.doc.para(doc::StoryRef::Body(), doc::Path::top(1))->object_at(0)->as<obj::Image>()->float_;
    }
    void run(const char* id, const json& args = json::object()) {
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << " " << args.dump() << ": " << r.error().message();
        EXPECT_TRUE((*r)["object"].is_object());
    }
    // Success gives an empty string, so comparing with an expected message also catches a command
    // that should have been refused but ran.
    std::string fails(const char* id, const json& args) {
        auto r = s.run(id, args);
        return r ? std::string() : r.error().message();
    }
    // Where the picture is shown on its page.
    layout::Rect shown() {
        // Lays out the document as it is now, so call it again after a command. Without a layout
        // it records a failure and returns an empty rectangle, and the test goes on.
        const auto laid = s.layout();
        if (!laid) {
            ADD_FAILURE() << "no layout";
            return {};
        }
        const auto hit = layout::hit::object(*laid, doc::Pos::body(1, 0), 0);
        EXPECT_TRUE(hit);
        return hit ? hit->rect : layout::Rect{};
    }
};

TEST_F(Arrange, WrappingStylesAndTheDistanceOfANewlyFloatingObject) {
    load(Wrap::inline_, 0);
    // The picture was in line with distance 0, so the 9 checked below comes from the command.
    run("arrange.bringForward");
    EXPECT_EQ(placement().wrap, Wrap::inFrontOfText);
    EXPECT_EQ(placement().dist, 9) << "it starts floating";
    load(Wrap::square, 4);
    run("arrange.bringForward");
    EXPECT_EQ(placement().wrap, Wrap::inFrontOfText);
    EXPECT_EQ(placement().dist, 4) << "it floated already";
    // Two steps are needed from in front of the text; the style after the first is not checked.
    run("arrange.sendBackward");
    run("arrange.sendBackward");
    EXPECT_EQ(placement().wrap, Wrap::behindText);

    // In line and back: the offsets and anchors are kept for the next time it floats.
    run("arrange.wrap", {{"wrap", "inline"}});
    EXPECT_EQ(placement().wrap, Wrap::inline_);
    EXPECT_EQ(placement().x, 30);
    EXPECT_EQ(placement().vRel, Anchor::paragraph);
    run("arrange.wrap");
    EXPECT_EQ(placement().wrap, Wrap::square) << "square without arguments";
    EXPECT_EQ(placement().y, 40);
    EXPECT_EQ(placement().dist, 4);

    run("arrange.wrap", {{"wrap", "inline"}});
    // The picture is in line here, where a wrap side has no visible effect yet.
    run("arrange.wrapText", {{"side", "largest"}});
    EXPECT_EQ(placement().wrapText, doc::para::WrapText::largest) << "stored whatever the wrapping";
    // A side that is not a string falls back to both sides, while an unknown name, as below, is an
    // error.
    run("arrange.wrapText", {{"side", 5}});
    EXPECT_EQ(placement().wrapText, doc::para::WrapText::bothSides);

    EXPECT_EQ(fails("arrange.wrapText", {{"side", "top"}}), "bad parameters: unknown side \"top\"");
    EXPECT_NE(fails("arrange.wrap", {{"wrap", "around"}}).find("unknown variant `around`"), std::string::npos)
        << fails("arrange.wrap", {{"wrap", "around"}});
    // Unlike the side, a wrapping style of the wrong type is refused.
    EXPECT_FALSE(fails("arrange.wrap", {{"wrap", 3}}).empty());
}

TEST_F(Arrange, MoveWithTextSwitchesTheAnchorAndTheObjectStaysWhereItIsShown) {
    load(Wrap::square, 0);
    const layout::Rect before = shown();
    run("arrange.moveWithText", {{"value", false}});
    EXPECT_EQ(placement().vRel, Anchor::page);
    // With the page as anchor, the stored offset and the shown top are the same number.
    EXPECT_FLOAT_EQ(placement().y, before.y) << "its top on the page";
    EXPECT_FLOAT_EQ(shown().y, before.y);
    // This must be a copy: a reference would compare the placement with itself and could not show
    // a change.
    const doc::para::Float fixed = placement();
    run("arrange.moveWithText", {{"value", false}});
    EXPECT_EQ(placement(), fixed) << "already fixed: unchanged";

    run("arrange.moveWithText", {{"value", "yes"}});  // not a bool: true
    EXPECT_EQ(placement().vRel, Anchor::paragraph);
    EXPECT_NEAR(shown().y, before.y, 0.01);
    EXPECT_NEAR(placement().y, 40, 0.01) << "back to its offset from the paragraph";
}

TEST_F(Arrange, PresetSpotsAndAlignmentAreOffsetsFromTheMargins) {
    // For the 100 × 50 picture the right edge is 468 - 100 = 368 and the bottom 648 - 50 = 598;
    // the centre is half of each, 184 and 299. A numeric x or y replaces the preset's own, an
    // unknown preset counts as middleCenter, and a y given as a string is ignored.
    const struct {
        json args;
        float x, y;
    } cases[] = {
        {{{"preset", "bottomRight"}}, 368, 598},
        {{{"preset", "topLeft"}, {"x", 20}}, 20, 0},
        {json::object(), 184, 299},  // middleCenter
        {{{"preset", "sideways"}}, 184, 299},
        {{{"preset", "topCenter"}, {"y", "5"}}, 184, 0},
    };
    for (const auto& c : cases) {
        // Loading anew for each case puts the picture back in line, so the square wrapping and the
        // distance of 9 come from this command and not from the case before.
        load(Wrap::inline_, 0);
        run("arrange.position", c.args);
        EXPECT_EQ(placement().x, c.x) << c.args.dump();
        EXPECT_EQ(placement().y, c.y) << c.args.dump();
        EXPECT_EQ(placement().wrap, Wrap::square);
        EXPECT_EQ(placement().dist, 9);
        EXPECT_EQ(placement().hRel, Anchor::margin);
        EXPECT_EQ(placement().vRel, Anchor::margin);
        // The spot is stored as a plain offset, with no named alignment beside it.
        EXPECT_FALSE(placement().hAlign);
    }

    load(Wrap::tight, 3);
    {
        auto& f =
            (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1)))->object_at_mut(0)->as<obj::Image>()->float_;
        // Set in the model directly, because load() leaves it unset and the check below needs a
        // vertical alignment that could be lost.
        f.vAlign = doc::para::FloatAlign::center;
    }
    run("arrange.align", {{"value", "right"}});
    EXPECT_EQ(placement().x, 368);
    EXPECT_EQ(placement().wrap, Wrap::tight);
    EXPECT_EQ(placement().vAlign, doc::para::FloatAlign::center) << "the vertical placement stays";
    EXPECT_EQ(placement().vRel, Anchor::paragraph);
    // A value that is not a string centres the picture: (468 - 100) / 2 = 184.
    run("arrange.align", {{"value", 1}});
    EXPECT_EQ(placement().x, 184);

    // Room too small: 18 pt, and objects wider than it get negative offsets.
    load(Wrap::inline_, 0);
    // The margins leave 612 - 600 = 12, which is raised to the minimum of 18.
    s.doc.lastSection.marginLeft = s.doc.lastSection.marginRight = 300;
    run("arrange.align", {{"value", "center"}});
    // This is -41: the picture sticks out equally on both sides of the room.
    EXPECT_EQ(placement().x, (18 - 100) / 2.0f);
}

}  // namespace arrange_tests
}  // namespace quirewell::engine
