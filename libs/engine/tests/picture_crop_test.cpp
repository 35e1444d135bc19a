// Cropping the selected picture: the fractions kept within their limits, the display size set in
// the same step, and the floating picture moved so that its visible part stays where it was.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;
using doc::para::Wrap;

class PictureCrop : public ::testing::Test {
protected:
    // Only a placeholder document; load() puts in the one each test works on.
    Session s{doc::Document::from_text("")};

    // A 100 × 50 picture at the start of "Text", selected; floating ones lie at (30, 40).
    void load(Wrap wrap = Wrap::inline_, bool flip_h = false, bool aligned = false) {
        s.set_document(doc::Document::from_text("Text\n"));
        obj::Image picture;
        picture.media = "image1.png";
        picture.w = 100;
        picture.h = 50;
        picture.float_.wrap = wrap;
        picture.float_.flipH = flip_h;
        // An inline picture keeps its default offsets, which the inline case below expects to be
        // still 0 after a crop.
        if (wrap != Wrap::inline_) {
            picture.float_.x = 30;
            picture.float_.y = 40;
        }
        if (aligned) picture.float_.hAlign = doc::para::FloatAlign::center;
        ASSERT_TRUE((*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, picture, {}));
        // The picture takes up offsets 0 to 3, so this range selects it and nothing of "Text".
        s.selection = Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    }
    // Needs a picture at offset 0, since nothing is checked on the way. The reference leads into
    // the document, so the tests call this again after each command or undo.
    const obj::Image& picture() {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(0)->as<obj::Image>();
    }
    // A failed assertion here leaves only this helper; the calling test goes on.
    void crop(const json& args) {
        auto r = s.run("picture.crop", args);
        ASSERT_TRUE(r) << args.dump() << ": " << r.error().message();
        EXPECT_TRUE((*r)["object"].is_object());
    }
};

TEST_F(PictureCrop, SidesAreClampedAndASideLeftOutIsUncropped) {
    load();
    // No side goes past 0.45, so two opposite crops together leave at least a tenth of the picture
    // visible.
    crop({{"left", 0.6}, {"top", -1}, {"right", 0.2}, {"bottom", 0.1}});
    EXPECT_EQ(picture().crop, (std::array<float, 4>{0.45f, 0, 0.2f, 0.1f}));
    // Each crop sets all four sides afresh: the 0.45 on the left from the step before goes back to
    // 0 because "0.3" is a string.
    crop({{"top", 0.25}, {"left", "0.3"}, {"right", nullptr}});  // wrong types count as left out
    EXPECT_EQ(picture().crop, (std::array<float, 4>{0, 0.25f, 0, 0}));
    crop(json::object());
    EXPECT_EQ(picture().crop, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(picture().w, 100);  // no size given: the size stays
}

TEST_F(PictureCrop, SizeIsSetInTheSameStepAndClamped) {
    load();
    crop({{"left", 0.2}, {"width", 80}, {"height", 9000}});
    EXPECT_EQ(picture().w, 80);
    EXPECT_EQ(picture().h, 4000);
    // The smallest side is 1, as the largest above is 4000. This crop also drops the left crop, so
    // the undo steps below have two commands to take back.
    crop({{"width", 0}});
    EXPECT_EQ(picture().w, 1);
    // Were the size and the crop separate steps, two undos would take back only the second command
    // and leave the width at 80.
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    EXPECT_EQ(picture().w, 100) << "one crop, one undo step";
    EXPECT_EQ(picture().h, 50);
    EXPECT_EQ(picture().crop, (std::array<float, 4>{0, 0, 0, 0}));
}

// The trimmed length is the display size divided by the visible share, times the crop on that
// side. In the first case 80 / 0.8 gives a full width of 100, of which 0.2 is 20, so x goes from
// 30 to 50.
TEST_F(PictureCrop, AFloatingPictureMovesByWhatItsLeftAndTopCropsTrim) {
    struct Case {
        const char* name;
        Wrap wrap;
        bool flip_h, aligned;
        float x;
    };
    const Case cases[] = {
        {"floating: 80 / 0.8 × 0.2 further right", Wrap::square, false, false, 50},
        {"mirrored: the right crop shows on the left and did not change", Wrap::square, true, false, 30},
        {"centred: aligned pictures do not move", Wrap::square, false, true, 30},
        {"inline pictures have no offsets to move", Wrap::inline_, false, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh picture for each case, so that the offset and crop of the case before do not
        // carry over.
        load(c.wrap, c.flip_h, c.aligned);
        crop({{"left", 0.2}, {"width", 80}});
        EXPECT_FLOAT_EQ(picture().float_.x, c.x) << c.name;
        EXPECT_EQ(picture().w, 80) << c.name;
    }
    load(Wrap::square);
    crop({{"top", 0.45}, {"bottom", 0.45}, {"height", 5}});
    // The visible share is 1 − 0.45 − 0.45 = 0.1, so the full height is 5 / 0.1 = 50 and the top
    // crop trims 22.5: y goes from 40 to 62.5.
    EXPECT_FLOAT_EQ(picture().float_.y, 40 + 5 / 0.1f * 0.45f) << "a tenth of the source is the least divisor";
}

TEST_F(PictureCrop, NothingSelectedIsRefused) {
    load();
    // A caret after the "T", past the picture's three offsets, so no picture is selected and the
    // crop must stay as it was.
    s.selection = Selection{doc::Pos::body(0, 4), doc::Pos::body(0, 4)};
    auto r = s.run("picture.crop", {{"left", 0.1}});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("not available"), std::string::npos) << r.error().message();
    EXPECT_EQ(picture().crop, (std::array<float, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace quirewell::engine
