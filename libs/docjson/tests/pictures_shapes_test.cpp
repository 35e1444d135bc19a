// Pictures and shapes inside a paragraph block: their members, defaults and the failures of
// their object and array forms.
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;
namespace obj = doc::para::obj;

// The paragraph's one inline object, or the reader's message.
std::expected<doc::para::InlineObject, std::string> object(const std::string& json) {
    // Puts `json` into a paragraph as the sole entry of `objects`, with U+FFFC as the paragraph's
    // text. That one character takes three bytes in UTF-8, and the run over it is given `len` 3 to
    // match.
    auto d = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)" + json + "]}]}");
    // Line and column are dropped here, so the expected texts below do not depend on where the
    // object stands inside the wrapper.
    if (!d) return std::unexpected(d.error().message);
    return d->body[0]->para()->objects.at(0);
}

TEST(PicturesAndShapes, APictureNeedsOnlyItsMediaAndSize) {
    // The array form puts the tag first and then the members in record order. It stops after `h`,
    // so the members behind it take the same defaults as in the object form; a null `ole` reads
    // like an absent one.
    for (const char* json :
         {R"({"type": "image", "media": "m.png", "w": 120, "h": 80})", R"(["image", "m.png", 120, 80])",
          R"({"type": "image", "media": "m.png", "w": 120, "h": 80, "ole": null})"}) {
        auto o = object(json);
        // The streamed operands are evaluated only when the assertion fails, so `o.error()` is not
        // called on a picture that was read.
        ASSERT_TRUE(o) << json << ": " << o.error();
        const auto* img = o->as<obj::Image>();
        ASSERT_TRUE(img) << json;
        EXPECT_EQ(img->media, "m.png");
        EXPECT_EQ(img->w, 120.0f);
        EXPECT_EQ(img->h, 80.0f);
        EXPECT_EQ(img->alt, "");
        EXPECT_EQ(img->crop, (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_FALSE(img->ole) << json;
        EXPECT_EQ(img->float_.wrap, doc::para::Wrap::inline_) << json;
    }
    // The crop is stored as float, so it is compared with `0.1f`; the double 0.1 would differ from
    // it after narrowing.
    auto cropped = object(R"({"type": "image", "media": "m", "w": 1, "h": 1, "crop": [0.1, 0, 0, 0.25]})");
    ASSERT_TRUE(cropped) << cropped.error();
    EXPECT_EQ(cropped->as<obj::Image>()->crop, (std::array<float, 4>{0.1f, 0, 0, 0.25f}));
}

TEST(PicturesAndShapes, AShapeTakesItsDefaultsAndItsSnakeCaseNames) {
    auto o = object(R"({"type": "shape", "kind": "ellipse", "w": 50, "h": 50})");
    ASSERT_TRUE(o) << o.error();
    const auto* s = o->as<obj::Shape>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, doc::para::ShapeKind::ellipse);
    EXPECT_FALSE(s->fill);
    EXPECT_FALSE(s->stroke);
    EXPECT_EQ(s->stroke_width, 0.0f);
    EXPECT_FALSE(s->story);
    EXPECT_FALSE(s->freeform);
    EXPECT_TRUE(s->effects == quirewell::doc::effects::ShapeEffects{});
    EXPECT_TRUE(s->extra.is_empty());
    // A shape's outline width is spelled `stroke_width`. The camel-case spelling is an unknown
    // name here, so the 3 is dropped and the width stays at its default.
    auto camel = object(R"({"type": "shape", "kind": "ellipse", "w": 50, "h": 50, "strokeWidth": 3})");
    ASSERT_TRUE(camel) << camel.error();
    EXPECT_EQ(camel->as<obj::Shape>()->stroke_width, 0.0f) << "an unknown name is skipped";
    // A colour in any of its three forms; null is none.
    for (const char* fill : {R"("FF8000")", R"("#ff8000")", "[255, 128, 0]"}) {
        // All three spellings must give the same colour: the pairs FF, 80 and 00 are 255, 128 and
        // 0.
        auto f = object(std::string(R"({"type": "shape", "kind": "ellipse", "w": 1, "h": 1, "fill": )") + fill + "}");
        ASSERT_TRUE(f) << fill << ": " << f.error();
        EXPECT_EQ(f->as<obj::Shape>()->fill, (doc::props::Rgb{255, 128, 0})) << fill;
    }
    // The reader keeps a text-box id as it stands (a document drops one without its part later).
    auto story = docjson::from_value<doc::para::InlineObject>(
        nlohmann::json::parse(R"({"type": "shape", "kind": "rectangle", "w": 1, "h": 1, "fill": null, "story": 3})"));
    ASSERT_TRUE(story) << story.error().text();
    EXPECT_FALSE(story->as<obj::Shape>()->fill);
    // Comparing with an engaged optional makes an absent id fail as well as a wrong one.
    EXPECT_EQ(story->as<obj::Shape>()->story, std::optional<std::uint32_t>(3));
}

TEST(PicturesAndShapes, FailuresNameWhatIsWrong) {
    struct Case {
        const char* json;
        const char* message;  // an array too short: how the message begins (the member count follows)
    };
    // The length in an array's message leaves out the tag: `["image", "m", 120]` has three
    // elements and reports 2, and `["image"]` reports 0. A member that is present with the wrong
    // type gives a type error, even one that could have been left out, such as `alt` with null.
    const Case cases[] = {
        {R"({"type": "image", "media": "m", "w": 120})", "missing field `h`"},
        {R"({"type": "image", "h": 80})", "missing field `media`"},
        {R"(["image", "m", 120])", "invalid length 2, expected struct variant InlineObject::Image with "},
        {R"(["image"])", "invalid length 0, expected struct variant InlineObject::Image with "},
        {R"({"type": "image", "media": "m", "w": 1, "h": 1, "crop": [0, 0]})",
         "invalid length 2, expected an array of length 4"},
        {R"({"type": "image", "media": "m", "w": 1, "h": 1, "crop": 0})",
         "invalid type: integer `0`, expected an array of length 4"},
        {R"({"type": "image", "media": "m", "w": 1, "h": 1, "alt": null})", "invalid type: null, expected a string"},
        {R"({"type": "image", "media": "m", "w": "1", "h": 1})", "invalid type: string \"1\", expected f32"},
        {R"({"type": "image", "media": "m", "media": "n", "w": 1, "h": 1})", "duplicate field `media`"},
        {R"({"type": "shape", "w": 1, "h": 1})", "missing field `kind`"},
        {R"(["shape", "ellipse"])", "invalid length 1, expected struct variant InlineObject::Shape with 11 elements"},
        {R"({"type": "shape", "kind": "ellipse", "w": 1, "h": 1, "stroke_width": null})",
         "invalid type: null, expected f32"},
        {R"({"type": "shape", "kind": "ellipse", "w": 1, "h": 1, "story": -1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"type": "shape", "kind": "ellipse", "w": 1, "h": 1, "story": 1.5})",
         "invalid type: floating point `1.5`, expected u32"},
    };
    for (const Case& c : cases) {
        auto o = object(c.json);
        ASSERT_FALSE(o) << c.json;
        // A message ending in " with " is compared as a prefix, which leaves the member count
        // open. The shape case spells out "with 11 elements" and so is compared whole; adding or
        // removing a shape member changes that text.
        if (std::string_view(c.message).ends_with(" with "))
            EXPECT_TRUE(o.error().starts_with(c.message)) << c.json << ": " << o.error();
        else
            EXPECT_EQ(o.error(), c.message) << c.json;
    }
}

}  // namespace
