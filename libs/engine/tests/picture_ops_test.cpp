// The picture commands that rewrite pixels, replace a picture's bytes, compress it and go back
// to its first media, on the pictures of a document another program wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/picture_ops.hpp"
#include "engine/io/file_access.hpp"
#include "picture/ops/ops.hpp"
#include "picture/picture.hpp"
#include "picture/raster.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine::testing {
namespace {

using nlohmann::json;
using Raster = picture::Image;

std::string fixture(const std::string& name) {
    return quirewell::testing::file_bytes(std::filesystem::path(quirewell::testing::testdata_dir()) / name);
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) out += kAlphabet[(acc >> (bits -= 6)) & 63];
    }
    if (bits) out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}

std::string png_of(const Raster& img) {
    const auto png = picture::encode_png(img.w, img.h, img.px);
    return std::string(png.bytes.begin(), png.bytes.end());
}

// A flat opaque picture of w × h pixels with one red pixel at the top left.
Raster flat(std::uint32_t w, std::uint32_t h, picture::ops::Rgba colour = {40, 160, 90, 255}) {
    Raster img = picture::ops::filled(w, h, colour);
    img.px[0] = 250;
    return img;
}

// The document without the media entries no picture shows and without the package parts carried
// through unread (which a save rewrites): what a save and a reopening keep.
doc::Document comparable(const doc::Document& d) {
    Session t{d};
    std::set<std::string> shown;
    for (const auto& [pos, o] : cmd::objects::all_objects(t))
        if (const auto* pic = o.as<doc::para::obj::Image>()) shown.insert(pic->media);
    std::erase_if(t.doc.media, [&](const auto& entry) { return !shown.count(entry.first); });
    t.doc.passthrough.clear();
    return t.doc;
}

class PictureOps : public CommandTest {
protected:
    // Opens VariousPictures.docx (WMF, two EMF, PNG and JPEG pictures) and selects its picture
    // whose media ends with `ext`.
    void open(std::string_view ext) {
        auto d = docx::read::read(fixture("docx/VariousPictures.docx"));
        ASSERT_TRUE(d) << d.error().message();
        s.set_document(std::move(*d));
        pick(ext);
    }
    void pick(std::string_view ext) {
        for (const auto& [pos, o] : cmd::objects::all_objects(s))
            if (const auto* pic = o.as<doc::para::obj::Image>(); pic && pic->media.ends_with(ext)) {
                s.selection = Selection{pos, doc::Pos{pos.story, pos.path, pos.off + 3}};
                return;
            }
        FAIL() << "no picture " << ext;
    }
    const doc::para::obj::Image& pic() const {
        static doc::para::obj::Image none;
        // The picture as the document holds it (the selection's list holds copies).
        const auto found = cmd::objects::selected_all(s, 1);
        if (found.empty()) return none;
        const doc::Pos& at = found.front().first;
        const doc::para::Paragraph* para = s.doc.para(at.story, at.path);
        const doc::para::InlineObject* o = para ? para->object_at(static_cast<std::size_t>(at.off)) : nullptr;
        const auto* image = o ? o->as<doc::para::obj::Image>() : nullptr;
        return image ? *image : none;
    }
    std::string media() const { return pic().media; }
    Raster pixels(const std::string& name) const {
        const auto it = s.doc.media.find(name);
        if (it == s.doc.media.end()) return {};
        return picture::decode(*it->second).value_or(Raster{});
    }
    Raster shown() const { return pixels(media()); }
    // Replaces the selected picture's bytes with a PNG of `img`.
    void show(const Raster& img) { run("picture.change", {{"data", base64(png_of(img))}}); }
};

TEST_F(PictureOps, SepiaOfARealPictureIsANewPngEntryThatSurvivesDocx) {
    open(".png");
    const auto before = pic();
    const Raster first = shown();
    ASSERT_GT(first.w, 0u);
    const std::size_t entries = s.doc.media.size();
    const json r = run("picture.color", {{"mode", "sepia"}});
    const std::string made = media();
    EXPECT_EQ(made, "image" + std::to_string(entries + 1) + ".png");
    EXPECT_EQ(r["object"]["media"], made);
    EXPECT_EQ(r["object"]["type"], "image");
    EXPECT_EQ(s.doc.media.size(), entries + 1);
    EXPECT_TRUE(s.doc.media.count(before.media)) << "the former entry stays";
    EXPECT_EQ(pic().w, before.w);
    EXPECT_EQ(pic().h, before.h);
    EXPECT_EQ(pic().crop, before.crop);
    EXPECT_EQ(pic().float_, before.float_);
    ASSERT_TRUE(s.picture_originals.count(made));
    EXPECT_EQ(s.picture_originals.at(made).media, before.media);
    const Raster sepia = shown();
    ASSERT_EQ(sepia.px.size(), first.px.size());
    for (std::size_t i = 0; i < first.px.size(); i += 997 * 4) {
        const float r0 = first.px[i], g0 = first.px[i + 1], b0 = first.px[i + 2];
        EXPECT_EQ(sepia.px[i], std::uint8_t(std::min(255.0f, 0.393f * r0 + 0.769f * g0 + 0.189f * b0)));
        EXPECT_EQ(sepia.px[i + 3], first.px[i + 3]);
    }

    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    // The writer leaves out the media no picture shows any more, and a picture read from a file
    // keeps the markup it was read from; apart from those the models are equal.
    EXPECT_TRUE(comparable(*back) == comparable(s.doc)) << "the reopened model differs";
    ASSERT_TRUE(back->media.count(made));
    EXPECT_EQ(*back->media.at(made), *s.doc.media.at(made));

    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    const std::string path = quirewell::testing::temp_file(*bytes, ".docx");
    const std::string script =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "for r in d.part.rels.values():\n"
        "    if r.reltype.endswith('/image'):\n"
        "        print(r.target_part.partname, r.target_part.content_type)\n";
    const std::string script_path = quirewell::testing::temp_file(script, ".py");
    auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + script_path + "' '" + path + "'");
    std::filesystem::remove(path);
    std::filesystem::remove(script_path);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("/word/media/" + made + " image/png\n"), std::string::npos) << out;
}

TEST_F(PictureOps, AbsoluteAdjustmentsStartFromTheFirstMediaAndTheOthersStack) {
    open(".jpeg");
    const std::string first = media();
    run("picture.color", {{"mode", "sepia"}});
    const std::string sepia = media();
    run("picture.color", {{"mode", "grayscale"}});
    const std::string grey = media();
    EXPECT_EQ(s.picture_originals.at(sepia).media, first);
    EXPECT_EQ(s.picture_originals.at(grey).media, first);
    // The effect applies to the grey picture; the next colour mode starts again from the first.
    run("picture.effects", {{"effect", "invert"}});
    Raster inverted = shown();
    picture::ops::invert(inverted);
    EXPECT_EQ(inverted.px, pixels(grey).px);
    EXPECT_EQ(s.picture_originals.at(media()).media, first);
    run("picture.color", {{"mode", "sepia"}});
    EXPECT_EQ(media(), sepia) << "identical bytes share the first sepia entry";
    // Brightness then contrast: the contrast alone, from the first media.
    run("picture.corrections", {{"brightness", 40}});
    run("picture.corrections", {{"contrast", 20}});
    const std::string both = media();
    run("picture.reset");
    EXPECT_EQ(media(), first);
    run("picture.corrections", {{"contrast", 20}});
    EXPECT_EQ(media(), both);
    // With no correction at all the first media is only re-encoded as PNG.
    run("picture.corrections", {{"brightness", "x"}});
    EXPECT_EQ(shown().px, pixels(first).px);
    EXPECT_TRUE(media().ends_with(".png"));
}

TEST_F(PictureOps, CorrectionsColourModesAndIconColour) {
    open(".png");
    Raster img = flat(30, 20);
    img.px[7] = 100;                                   // second pixel half transparent
    for (int c = 0; c < 3; ++c) img.px[8 + c] = 127;   // third pixel grey 127
    for (int c = 0; c < 3; ++c) img.px[12 + c] = 128;  // fourth pixel grey 128
    show(img);
    auto px = [&](std::size_t i) {
        const Raster r = shown();
        return std::vector<int>(r.px.begin() + long(4 * i), r.px.begin() + long(4 * i + 4));
    };
    run("picture.corrections", {{"brightness", 150}});
    EXPECT_EQ(px(0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(px(1), (std::vector<int>{255, 255, 255, 100}));
    run("picture.corrections", {{"contrast", -100}});
    EXPECT_EQ(px(0), (std::vector<int>{127, 127, 127, 127}));
    run("picture.color", {{"mode", "blackAndWhite"}});
    EXPECT_EQ(px(2), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(px(3), (std::vector<int>{255, 255, 255, 255}));
    run("picture.color");
    const std::string grey = media();
    run("picture.color", {{"mode", "saturation"}, {"saturation", 0}});
    EXPECT_EQ(media(), grey);
    run("picture.color", {{"mode", "saturation"}, {"saturation", 200}});
    // (40, 160, 90): L = 116.14, so 2 × (40 − L) + L and so on, limited to 0..255.
    EXPECT_EQ(px(5), (std::vector<int>{0, 203, 63, 255}));
    run("picture.iconColor", {{"color", "#1f6FEB"}});
    EXPECT_EQ(px(1), (std::vector<int>{31, 111, 235, 100}));
    EXPECT_EQ(px(7), (std::vector<int>{31, 111, 235, 255}));
    const std::string blue = media();
    EXPECT_EQ(fails("picture.iconColor", {{"color", "blue"}}), "bad parameters: `color` (RRGGBB) is required");
    EXPECT_EQ(fails("picture.iconColor"), "bad parameters: `color` (RRGGBB) is required");
    EXPECT_EQ(media(), blue);
}

TEST_F(PictureOps, EffectsTransparencyAndBackgroundRemoval) {
    open(".jpeg");
    const std::string first = media();
    const Raster photo = shown();
    run("picture.effects");
    EXPECT_EQ(shown().px, picture::ops::gaussian_blur(photo, 3).px);
    run("picture.effects", {{"effect", "sharpen"}});
    run("picture.reset");
    run("picture.effects", {{"effect", "Blur"}});  // no such effect: re-encoded only
    EXPECT_EQ(shown().px, photo.px);
    EXPECT_EQ(s.picture_originals.at(media()).media, first);
    run("picture.effects", {{"effect", "invert"}});
    run("picture.effects", {{"effect", "invert"}});
    EXPECT_EQ(shown().px, photo.px);
    run("picture.effects", {{"effect", "pixelate"}});
    const Raster blocks = shown();
    EXPECT_EQ(blocks.w, photo.w);
    EXPECT_EQ(blocks.h, photo.h);
    EXPECT_EQ(blocks.px, picture::ops::resize_nearest(picture::ops::resize_nearest(photo, photo.w / 12, photo.h / 12),
                                                      photo.w, photo.h)
                             .px);
    // Transparency is computed from the first media: the pixelation is gone.
    for (auto [args, alpha] : {std::pair{json::object(), 127}, std::pair{json{{"percent", 150}}, 0},
                               std::pair{json{{"percent", -20}}, 255}, std::pair{json{{"percent", "30"}}, 127}}) {
        run("picture.transparency", args);
        const Raster t = shown();
        EXPECT_EQ(t.px[3], alpha) << args.dump();
        EXPECT_EQ(t.px[0], photo.px[0]) << args.dump();
    }
    // A background joined to the border: with 255 everything goes, and 300 is taken as 255.
    run("picture.removeBackground", {{"tolerance", 255}});
    const std::string clear = media();
    EXPECT_EQ(picture::info(*s.doc.media.at(clear))->alpha, true);
    const Raster cleared = shown();
    for (std::size_t i = 3; i < cleared.px.size(); i += 4) ASSERT_EQ(cleared.px[i], 0);
    run("picture.reset");
    run("picture.transparency", {{"percent", 0}});
    run("picture.removeBackground", {{"tolerance", 300}});
    EXPECT_EQ(media(), clear);
}

TEST_F(PictureOps, StylesAndBordersFrameThePicture) {
    open(".png");
    const float w = pic().w, h = pic().h;
    struct Case {
        json args;
        const char* command;
        std::uint32_t w, h;
    } cases[] = {
        {json::object(), "picture.style", 420, 320},
        {{{"style", "Rounded"}}, "picture.style", 420, 320},
        {{{"style", "thickFrame"}}, "picture.style", 450, 350},
        {{{"style", "shadow"}}, "picture.style", 420, 320},
        {{{"style", "rounded"}}, "picture.style", 400, 300},
        {json::object(), "picture.border", 408, 308},
        {{{"width", 0.5}}, "picture.border", 402, 302},
        {{{"width", 2.9}}, "picture.border", 404, 304},
        {{{"width", 500}}, "picture.border", 800, 700},
        {{{"width", -3}}, "picture.border", 408, 308},
    };
    for (const Case& c : cases) {
        show(flat(400, 300));
        run(c.command, c.args);
        const Raster r = shown();
        EXPECT_EQ(r.w, c.w) << c.command << " " << c.args.dump();
        EXPECT_EQ(r.h, c.h) << c.command << " " << c.args.dump();
        EXPECT_EQ(pic().w, w);
        EXPECT_EQ(pic().h, h);
    }
    // A second frame goes around the first: 1000 × 300 → 1050 × 350 → 1102 × 402.
    show(flat(1000, 300));
    run("picture.style");
    run("picture.style");
    EXPECT_EQ(shown().w, 1102u);
    EXPECT_EQ(shown().h, 402u);
    // The frame colour lies under the picture: a transparent picture gets a red background.
    show(picture::ops::filled(20, 20, {0, 0, 0, 0}));
    run("picture.border", {{"color", "FF0000"}, {"width", 10}});
    const Raster red = shown();
    EXPECT_EQ(std::vector<int>(red.px.begin() + 4 * 410, red.px.begin() + 4 * 411), (std::vector<int>{255, 0, 0, 255}));
    show(flat(20, 20));
    run("picture.border", {{"color", "red"}});
    EXPECT_EQ(shown().px[4 * 1 + 0], 0) << "a colour name gives black";
    // Shadow of 400 × 300: the blurred shadow shows beyond the picture, the corner stays clear.
    show(flat(400, 300));
    run("picture.style", {{"style", "shadow"}});
    const Raster shadow = shown();
    EXPECT_EQ(shadow.px[4 * (std::size_t(150) * 420 + 200) + 3], 255);
    EXPECT_NEAR(shadow.px[4 * (std::size_t(150) * 420 + 404) + 3], 88, 3);  // 2.1 σ inside the shadow's edge
    EXPECT_EQ(shadow.px[4 * (std::size_t(2) * 420 + 418) + 3], 0);
    // Rounded corners of 200 × 100 (r = 12), soft edges of 10 × 10 (f = 2).
    show(flat(200, 100));
    run("picture.style", {{"style", "rounded"}});
    auto alpha = [&](std::uint32_t x, std::uint32_t y) { return int(shown().px[4 * (std::size_t(y) * 200 + x) + 3]); };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_NEAR(alpha(100, 0), 85, 1);
    EXPECT_EQ(alpha(100, 1), 255);
    show(flat(10, 10));
    run("picture.style", {{"style", "softEdge"}});
    const Raster soft = shown();
    EXPECT_EQ(soft.px[4 * 55 + 3], 255);
    EXPECT_NEAR(soft.px[4 * 5 + 3], 63, 1);
}

TEST_F(PictureOps, CompressScalesToTheBudget) {
    open(".png");
    struct Case {
        json budget;
        std::uint32_t w, h;
    } cases[] = {
        {{{"maxPixels", 100}}, 100, 1},  {{{"maxPixels", 10}}, 32, 1},       {{{"maxPixels", 50000}}, 1000, 10},
        {{{"maxPixels", -5}}, 1000, 10}, {{{"maxPixels", "800"}}, 1000, 10}, {{{"maxPixels", 2.5e40}}, 1000, 10},
        {{{"maxPixels", 99.9}}, 99, 1},  {json::object(), 1000, 10},
    };
    for (const Case& c : cases) {
        show(flat(1000, 10));
        run("picture.compress", c.budget);
        EXPECT_EQ(shown().w, c.w) << c.budget.dump();
        EXPECT_EQ(shown().h, c.h) << c.budget.dump();
    }
    show(flat(2000, 1500));
    run("picture.compress", {{"maxPixels", 800}});
    EXPECT_EQ(shown().w, 800u);
    EXPECT_EQ(shown().h, 600u);
    // A JPEG within the budget becomes a PNG of the same pixels.
    pick(".jpeg");
    const Raster photo = shown();
    run("picture.compress");
    EXPECT_TRUE(media().ends_with(".png"));
    EXPECT_EQ(shown().px, photo.px);
}

// The pictures' formats: rgb16-24x16.png holds 16-bit RGB samples R = 1000x + 7y + 1,
// G = 40000 − 1500y + x, B = 3000 + 11y left of column 12 and 60000 + 11y from there on;
// grey8-24x16.png 8-bit grey 40 + y left of column 12 and 200 + y from there on;
// greyalpha16-12x8.png 16-bit grey 5000x + y, opaque left of column 6 and with alpha
// 20000 × (y mod 4) from there on.
TEST_F(PictureOps, PicturesKeepTheirBitDepthAndColourTypeWhereNoPixelIsRead) {
    open(".png");
    struct Kind {
        const char* file;
        std::uint8_t depth, type;
    } kinds[] = {{"rgb16-24x16.png", 16, 2}, {"grey8-24x16.png", 8, 0}, {"greyalpha16-12x8.png", 16, 4}};
    auto stored = [&] { return s.doc.media.at(media()); };
    auto ihdr = [&] {
        const auto png = stored();
        return std::pair{int((*png)[24]), int((*png)[25])};
    };
    for (const Kind& k : kinds) {
        const std::string bytes = fixture(std::string("pictures/") + k.file);
        const picture::Raster source =
            *picture::decode_raster(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        const unsigned max = k.depth == 8 ? 255 : 65535;
        run("picture.change", {{"data", base64(bytes)}});
        const std::pair want{int(k.depth), int(k.type)};
        auto samples = [&] { return *picture::decode_raster(*stored()); };
        // Sharpening alone works in the decoded format.
        run("picture.corrections", {{"sharpen", 50}});
        EXPECT_EQ(ihdr(), want) << k.file << " sharpened";
        EXPECT_EQ(samples().samples, picture::ops::unsharp_mask(source, 2, 2).samples) << k.file;
        run("picture.corrections", {{"sharpen", -50}});
        EXPECT_EQ(ihdr(), want) << k.file << " blurred";
        // Inversion: the channel's maximum minus each colour sample, alpha kept; twice gives
        // the picture back.
        run("picture.reset");
        run("picture.effects", {{"effect", "invert"}});
        EXPECT_EQ(ihdr(), want) << k.file << " inverted";
        const picture::Raster inverted = samples();
        const std::size_t n = source.channel_count();
        std::visit(
            [&](const auto& got) {
                using T = typename std::decay_t<decltype(got)>::value_type;
                const auto& was = std::get<std::vector<T>>(source.samples);
                ASSERT_EQ(got.size(), was.size());
                for (std::size_t i = 0; i < got.size(); ++i) {
                    const bool alpha = source.has_alpha() && i % n == n - 1;
                    ASSERT_EQ(unsigned(got[i]), alpha ? unsigned(was[i]) : max - was[i]) << k.file << " " << i;
                }
            },
            inverted.samples);
        run("picture.effects", {{"effect", "invert"}});
        EXPECT_EQ(samples().samples, source.samples) << k.file;
        run("picture.effects", {{"effect", "blur"}});
        EXPECT_EQ(ihdr(), want) << k.file << " blurred";
        run("picture.effects", {{"effect", "pixelate"}});
        EXPECT_EQ(ihdr(), want) << k.file << " pixelated";
        // Compression resamples in the decoded format (the picture blown up four times to
        // have something to shrink).
        const picture::Raster large = picture::ops::resize_nearest(source, source.w * 4, source.h * 4);
        const auto large_png = picture::encode_png(large);
        run("picture.change", {{"data", base64(std::string(large_png.bytes.begin(), large_png.bytes.end()))}});
        run("picture.compress", {{"maxPixels", 48}});
        EXPECT_EQ(ihdr(), want) << k.file << " compressed";
        const picture::Raster small = samples();
        EXPECT_EQ(small.w, 48u) << k.file;
        EXPECT_EQ(small.h, 48 * source.h / source.w) << k.file;
        EXPECT_EQ(small.samples, picture::ops::resize_lanczos(large, small.w, small.h).samples) << k.file;
        // Operations that read single pixels give 8-bit RGB(A).
        run("picture.change", {{"data", base64(bytes)}});
        run("picture.effects", {{"effect", "posterize"}});
        EXPECT_EQ(ihdr(), (std::pair{8, source.has_alpha() ? 6 : 2})) << k.file << " posterized";
        const picture::Image poster = shown();
        const picture::Image eight = picture::to_rgba8(source);
        for (std::size_t i = 0; i < poster.px.size(); ++i)
            ASSERT_EQ(poster.px[i], i % 4 == 3 ? eight.px[i] : (eight.px[i] >> 6) * 85) << k.file << " " << i;
        run("picture.corrections", {{"brightness", 10}, {"sharpen", 50}});
        EXPECT_EQ(ihdr().first, 8) << k.file << " brightened";
    }
}

TEST_F(PictureOps, ResetBringsTheFirstMediaBackAndUndoTheOldPicture) {
    open(".jpeg");
    const std::string first = media();
    run("picture.crop", {{"left", 0.1}});
    run("picture.color", {{"mode", "sepia"}});
    run("picture.compress", {{"maxPixels", 40}});
    run("picture.reset");
    EXPECT_EQ(media(), first);
    EXPECT_EQ(pic().crop, (std::array<float, 4>{0, 0, 0, 0}));
    run("picture.reset");
    EXPECT_EQ(media(), first);
    // Undo takes back the resets, the compression and the colour: the old picture, cropped.
    ASSERT_TRUE(s.undo());
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(s.picture_originals.count(media()));
    ASSERT_TRUE(s.undo());
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(media(), first);
    EXPECT_EQ(pic().crop[0], 0.1f);
    // Nothing selected (the handlers themselves; the command table's guard stops them earlier).
    load("no pictures here");
    for (auto handler : {cmd::objects::reset, cmd::objects::picture_effects}) {
        const auto r = handler(s, json::object());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "not available: no picture");
    }
}

// An undo drops the entry an adjustment made, and the next picture stored gets its name: the
// session must not take that picture for the adjusted one and lead a reset or an absolute
// adjustment to the former picture's first media.
TEST_F(PictureOps, ANameGivenOutAgainAfterUndoDoesNotLeadToTheFormerOriginal) {
    open(".jpeg");
    const std::string first = media();
    run("picture.color", {{"mode", "sepia"}});
    const std::string made = media();
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(media(), first);
    const Raster other = flat(30, 30);
    show(other);
    ASSERT_EQ(media(), made) << "the freed name is given out again";
    run("picture.reset");
    EXPECT_EQ(media(), made) << "a replaced picture has no first media to go back to";
    run("picture.transparency", {{"percent", 50}});
    const Raster half = shown();
    ASSERT_EQ(half.px.size(), other.px.size()) << "the transparency starts from the replacing picture";
    EXPECT_EQ(half.px[0], other.px[0]);
    EXPECT_EQ(half.px[3], 127);
    ASSERT_TRUE(s.picture_originals.count(media()));
    EXPECT_EQ(s.picture_originals.at(media()).media, made);
}

TEST_F(PictureOps, ANewDocumentForgetsTheFormerOriginals) {
    open(".jpeg");
    run("picture.color", {{"mode", "sepia"}});
    const std::string made = media();
    // The same document again: its names are built by the same rule.
    open(".jpeg");
    EXPECT_TRUE(s.picture_originals.empty());
    show(flat(30, 30));
    ASSERT_EQ(media(), made);
    run("picture.reset");
    EXPECT_EQ(media(), made);
}

TEST_F(PictureOps, LimitsAndUndecodablePictures) {
    open(".png");
    // The header is read before decoding: a PNG that claims 8001 × 10000 pixels is refused as
    // too large without its pixels being decoded; one of exactly 80,000,000 passes that test
    // (and then fails as damaged).
    auto claiming = [&](std::uint32_t w, std::uint32_t h) {
        std::string png = png_of(flat(1, 1));
        for (int i = 0; i < 4; ++i) {
            png[16 + i] = char(w >> (24 - 8 * i));
            png[20 + i] = char(h >> (24 - 8 * i));
        }
        return png;
    };
    struct Case {
        std::uint32_t w, h;
        const char* want;
    } limits[] = {
        {8001, 10000, "picture is too large to edit"},
        {8000, 10000, "can't decode the picture: the PNG data is damaged or needs more than 512 MiB"},
    };
    for (const Case& c : limits) {
        run("picture.change", {{"data", base64(claiming(c.w, c.h))}});
        const std::string before = media();
        EXPECT_EQ(fails("picture.effects", {{"effect", "invert"}}), c.want) << c.w;
        EXPECT_EQ(media(), before);
    }
    EXPECT_TRUE(cmd::objects::check_edit_size(8000, 10000));
    EXPECT_FALSE(cmd::objects::check_edit_size(8001, 10000));
    EXPECT_FALSE(cmd::objects::check_edit_size(1ull << 32, 1ull << 32));
    // A frame or shadow may not grow the raster past the limit: 40000 × 1 pixels framed by
    // b = 1000 would be 42000 × 2001.
    for (auto [command, args] :
         {std::pair{"picture.style", json::object()}, std::pair{"picture.style", json{{"style", "thickFrame"}}},
          std::pair{"picture.style", json{{"style", "shadow"}}}, std::pair{"picture.border", json{{"width", 200}}}}) {
        show(flat(std::string_view(command) == "picture.border" ? 400000 : 40000, 1));
        const std::string before = media();
        const std::size_t entries = s.doc.media.size();
        EXPECT_EQ(fails(command, args), "picture is too large to edit") << command << args.dump();
        EXPECT_EQ(media(), before);
        EXPECT_EQ(s.doc.media.size(), entries);
    }
    // Metafiles are not decoded; missing data.
    pick(".emf");
    const doc::Document doc_before = s.doc;
    EXPECT_EQ(fails("picture.color"), "can't decode the picture: EMF metafiles are not raster pictures");
    EXPECT_TRUE(s.doc == doc_before);
    pick(".wmf");
    EXPECT_EQ(fails("picture.effects"), "can't decode the picture: WMF metafiles are not raster pictures");
    const auto at = cmd::objects::selected_all(s, 1).front().first;
    ASSERT_TRUE(cmd::objects::edit_obj(
        s, at, [](doc::para::InlineObject& o) { o.as<doc::para::obj::Image>()->media = "nowhere.png"; }));
    EXPECT_EQ(fails("picture.effects"), "picture data missing");
    EXPECT_EQ(fails("picture.reset"), "(succeeded)");
}

TEST_F(PictureOps, ChangeStoresTheBytesUnchanged) {
    open(".png");
    const auto before = pic();
    const std::string jpeg = fixture("pictures/jfif-iguana.jpg");
    run("picture.change", {{"data", base64(jpeg)}, {"path", "/nonexistent"}});
    const std::string name = media();
    EXPECT_TRUE(name.ends_with(".jpeg"));
    EXPECT_EQ(std::string(s.doc.media.at(name)->begin(), s.doc.media.at(name)->end()), jpeg);
    EXPECT_EQ(pic().w, before.w);
    EXPECT_EQ(pic().h, before.h);
    EXPECT_EQ(pic().crop, before.crop);
    const std::size_t entries = s.doc.media.size();
    run("picture.change", {{"data", base64(jpeg)}});
    EXPECT_EQ(media(), name);
    EXPECT_EQ(s.doc.media.size(), entries);

    const std::string readable = quirewell::testing::temp_file(png_of(flat(5, 5)), ".png");
    EXPECT_EQ(fails("picture.change", {{"data", "a*b"}, {"path", readable}}), "bad parameters: bad base64");
    EXPECT_EQ(fails("picture.change", {{"path", 3}}), "bad parameters: `path` or `data` required");
    EXPECT_EQ(fails("picture.change", {{"data", base64(fixture("docx/VariousPictures.docx"))}}),
              "not a supported image");
    run("picture.change", {{"path", readable}});
    EXPECT_TRUE(media().ends_with(".png"));
    EXPECT_EQ(shown().w, 5u);
    // A path from a script goes through the automation roots like every file command's.
    {
        const auto root = std::filesystem::temp_directory_path() / ("qw-picture-root-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        auto roots = std::make_shared<file_access::AutomationRoots>();
        roots->read = file_access::Root{std::filesystem::canonical(root), root.string()};
        file_access::Scope scope(roots);
        const std::string refused = fails("picture.change", {{"path", readable}});
        EXPECT_NE(refused.find("automation path rejected: outside the read root"), std::string::npos) << refused;
        std::filesystem::remove_all(root);
    }
    std::filesystem::remove(readable);
}

}  // namespace
}  // namespace quirewell::engine::testing
