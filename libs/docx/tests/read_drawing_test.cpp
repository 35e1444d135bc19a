// Drawings: frames, floating placement, pictures and the media they store.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "doc/model/block.hpp"
#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

namespace obj = doc::para::obj;
using doc::para::Anchor;
using doc::para::Wrap;

// Builds the graphic part of a drawing, with `rid` as the relationship its blip embeds. `extra`
// lands inside `blipFill` after the blip, which is where a crop's `srcRect` belongs.
std::string pic(const std::string& rid, const std::string& extra = "") {
    return R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
           R"(<pic:blipFill><a:blip r:embed=")" +
           rid + R"("/>)" + extra + R"(</pic:blipFill></pic:pic></a:graphicData></a:graphic>)";
}

// The default extent is in EMU, 12700 to the point, so 914400 by 457200 is 72 by 36 points. The
// fixed `distT` of 12700 would be one point if an inline picture kept it.
std::string inline_drawing(const std::string& rid, const std::string& extent = R"(cx="914400" cy="457200")",
                           const std::string& extra = "") {
    return R"(<w:r><w:drawing><wp:inline distT="12700"><wp:extent )" + extent +
           R"(/><wp:docPr id="1" name="P" descr="a cat"/>)" + pic(rid, extra) + "</wp:inline></w:drawing></w:r>";
}

TEST(ReadDrawing, InlinePicturesShareMedia) {
    // The relationships cover each naming case: rA and rB point at one part, rC at another part
    // with the same file name, rD at a name outside ASCII, and "missing" has no relationship at
    // all.
    Pkg p{"<w:p>" + inline_drawing("rA") +
              inline_drawing("rB", R"(cx="1000000000000" cy="-5")", R"(<a:srcRect l="25000" r="-5000" t="250000"/>)") +
              inline_drawing("rC") + inline_drawing("rD") + inline_drawing("missing") + "</w:p>",
          {{"rA", "image", "media/image1.png"},
           {"rB", "image", "media/image1.png"},
           {"rC", "image", "other/image1.png"},
           {"rD", "image", "media/\xE5\x9B\xBE.png"}},
          {{"word/media/image1.png", "PNG1"},
           {"word/other/image1.png", "PNG2"},
           {"word/media/\xE5\x9B\xBE.png", "PNG3"}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    const auto& para = *d->body[0]->para();
    ASSERT_EQ(para.objects.size(), 4u);  // the unresolved picture gives nothing
    const auto* a = para.objects[0].as<obj::Image>();
    const auto* b = para.objects[1].as<obj::Image>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->media, "image1.png");
    EXPECT_EQ(b->media, "image1.png");
    // Two different parts are both called image1.png, so the second stored gets a suffix to keep
    // both in the one media map.
    EXPECT_EQ(para.objects[2].as<obj::Image>()->media, "image1_2.png");
    // The name has no ASCII characters before its extension, so the stem becomes "image".
    EXPECT_EQ(para.objects[3].as<obj::Image>()->media, "image.png");
    // Four pictures but three entries, since the first two share one.
    EXPECT_EQ(d->media.size(), 3u);
    EXPECT_EQ(a->w, 72.0f);
    EXPECT_EQ(a->h, 36.0f);
    EXPECT_EQ(a->alt, "a cat");
    // An inline picture takes no text distance, although the markup gives one point at the top.
    EXPECT_EQ(a->float_.wrap, Wrap::inline_);
    EXPECT_EQ(a->float_.distTop, 0.0f);
    // 1000000000000 EMU is over 78 million points and is held to 14400; the negative height
    // becomes 0.
    EXPECT_EQ(b->w, 14400.0f);
    EXPECT_EQ(b->h, 0.0f);
    // Crops are thousandths of a percent turned into fractions and held between 0 and 1: left
    // 25000 gives 0.25, top 250000 would be 2.5 and gives 1, right -5000 gives 0.
    EXPECT_EQ(b->crop, (std::array<float, 4>{0.25f, 1.0f, 0.0f, 0.0f}));
}

TEST(ReadDrawing, FloatingPlacement) {
    // `attrs` go on the anchor element itself; `children` follow the extent, where position and
    // wrap elements stand.
    auto anchor = [](const std::string& attrs, const std::string& children) {
        return R"(<w:p><w:r><w:drawing><wp:anchor )" + attrs + R"(><wp:extent cx="12700" cy="12700"/>)" + children +
               R"(<wp:docPr id="2" name="x"/>)" + pic("rA") + "</wp:anchor></w:drawing></w:r></w:p>";
    };
    // Reads a fresh one-picture package for every case and returns the float by value, as the
    // document it came from ends with the call.
    auto read_one = [&](const std::string& attrs, const std::string& children) {
        Pkg p{anchor(attrs, children), {{"rA", "image", "media/a.png"}}, {{"word/media/a.png", "x"}}};
        auto d = read::read_opened(p.build());
        EXPECT_TRUE(d);
        return d->body[0]->para()->objects.at(0).as<obj::Image>()->float_;
    };
    // With no wrap element the float wraps square. The sides are 9 and 18 points and `dist` holds
    // the larger; 50000000 EMU at the top is about 3937 points, held to 1584.
    auto f = read_one(R"(distL="114300" distR="228600" distT="50000000")", "");
    EXPECT_EQ(f.wrap, Wrap::square);
    EXPECT_EQ(f.dist, 18.0f);
    EXPECT_EQ(f.distTop, 1584.0f);
    EXPECT_EQ(read_one(R"(behindDoc="1")", "<wp:wrapNone/>").wrap, Wrap::behindText);
    // The capitalised "False" does not count as false, so the picture stays behind the text; "0"
    // does turn it off.
    EXPECT_EQ(read_one(R"(behindDoc="False")", "<wp:wrapNone/>").wrap, Wrap::behindText);
    EXPECT_EQ(read_one(R"(behindDoc="0")", "<wp:wrapNone/>").wrap, Wrap::inFrontOfText);
    EXPECT_EQ(read_one(R"(relativeHeight="251663360")", "").relativeHeight, 251663360u);
    // Numbers outside 32 unsigned bits are held to the nearest end, while text that is no number
    // reads like a missing attribute.
    EXPECT_EQ(read_one(R"(relativeHeight="-4")", "").relativeHeight, 0u);
    EXPECT_EQ(read_one(R"(relativeHeight="99999999999")", "").relativeHeight, 4294967295u);
    EXPECT_EQ(read_one(R"(relativeHeight="high")", "").relativeHeight, std::nullopt);
    EXPECT_EQ(read_one("", "").relativeHeight, std::nullopt);
    // An alignment and an offset given together are both kept. Vertically, "character" falls back
    // to the paragraph.
    auto g = read_one(
        "",
        R"(<wp:positionH relativeFrom="column"><wp:align>center</wp:align><wp:posOffset>12700</wp:posOffset></wp:positionH>)"
        R"(<wp:positionV relativeFrom="character"><wp:posOffset>25400</wp:posOffset></wp:positionV><wp:wrapTight wrapText="left"/>)");
    EXPECT_EQ(g.hRel, Anchor::column);
    EXPECT_EQ(g.hAlign, doc::para::FloatAlign::center);
    EXPECT_EQ(g.x, 1.0f);
    EXPECT_EQ(g.vRel, Anchor::paragraph);
    EXPECT_EQ(g.y, 2.0f);
    EXPECT_EQ(g.wrap, Wrap::tight);
    EXPECT_EQ(g.wrapText, doc::para::WrapText::left);
    // Anchor names match by exact case, so "Page" is unknown and the column default stands.
    EXPECT_EQ(read_one("", R"(<wp:positionH relativeFrom="Page"/>)").hRel, Anchor::column);
    // The fallback branch supplies the wrap here; taking the choice would have given a picture in
    // front of the text.
    auto h = read_one(
        "",
        R"(<mc:AlternateContent><mc:Choice Requires="wp14"><wp:wrapNone/></mc:Choice><mc:Fallback><wp:wrapTopAndBottom/></mc:Fallback></mc:AlternateContent>)");
    EXPECT_EQ(h.wrap, Wrap::topAndBottom);
}

// A floating frame's own switches (locked, laid out in its cell, overlap allowed) are not read:
// whatever they say, the frame reads as one without them.
TEST(ReadDrawing, FrameSwitchesAreNotRead) {
    // Returns an empty float when the read fails, so a failure is reported with its attributes
    // instead of ending in a bad access.
    auto float_of = [](const std::string& attrs) {
        Pkg p{
            R"(<w:p><w:r><w:drawing><wp:anchor )" + attrs +
                R"(><wp:extent cx="12700" cy="12700"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="2" name="x"/>)" +
                pic("rA") + "</wp:anchor></w:drawing></w:r></w:p>",
            {{"rA", "image", "media/a.png"}},
            {{"word/media/a.png", "x"}}};
        auto d = read::read_opened(p.build());
        EXPECT_TRUE(d) << attrs;
        return d ? d->body[0]->para()->objects.at(0).as<obj::Image>()->float_ : doc::para::Float{};
    };
    // The whole float is compared with this baseline, so a switch that changed any compared field
    // would show.
    const doc::para::Float plain = float_of("");
    for (const char* attrs : {R"(locked="1" layoutInCell="0" allowOverlap="0")",
                              R"(locked="true" layoutInCell="false" allowOverlap="off")"})
        EXPECT_TRUE(float_of(attrs) == plain) << attrs;
}

// The stacking numbers of a real file's floats are read: the boxes of the cover page of
// test_2006ml.docx stand over the frame that holds them only by their numbers.
TEST(ReadDrawing, RealFloatsKeepTheirStacking) {
    const std::string file = read_fixture("docx/test_2006ml.docx");
    auto d = read::read(file);
    ASSERT_TRUE(d);
    // Gathers the numbers from objects of the body's own paragraphs; tables are not entered, and
    // floats without a number are passed over.
    std::set<std::uint32_t> read;
    for (const auto& b : d->body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* f = o.float_(); f && f->relativeHeight) read.insert(*f->relativeHeight);
    std::set<std::uint32_t> given;
    // The package is opened a second time to take the expected numbers from the raw XML,
    // independently of the reader.
    auto package = Package::open(file);
    ASSERT_TRUE(package);
    const std::string main(package->parts.at("word/document.xml"));
    const std::string lead = "relativeHeight=\"";
    // `stoul` stops at the closing quote, so the rest of the part after the digits does no harm.
    for (std::size_t at = main.find(lead); at != std::string::npos; at = main.find(lead, at + 1))
        given.insert(static_cast<std::uint32_t>(std::stoul(main.substr(at + lead.size()))));
    // Without this floor, a fixture with no stacking numbers would let the loop below pass without
    // checking anything.
    ASSERT_GE(given.size(), 3u);
    for (std::uint32_t v : given) EXPECT_TRUE(read.contains(v)) << v;
}

TEST(ReadDrawing, RealPictures) {
    auto d = read::read(read_fixture("docx/VariousPictures.docx"));
    ASSERT_TRUE(d);
    std::size_t images = 0;
    for (const auto& b : d->body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects) images += o.is<obj::Image>();
    EXPECT_EQ(images, 5u);
    // As many media entries as pictures: none of these five share a stored file.
    EXPECT_EQ(d->media.size(), 5u);
    // The size floor catches entries that have a name but little or no data behind it.
    for (const auto& [name, bytes] : d->media) EXPECT_GT(bytes->size(), 100u) << name;
}

}  // namespace
}  // namespace quirewell::docx::testing
