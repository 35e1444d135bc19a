// Parts of the export that work on one surface: pictures and metafiles, glyph runs and their
// outline fallback, lines, shapes with effects, and the watermark; checked in the written file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <tuple>
#include <vector>

#include "doc/drawing/effects.hpp"
#include "docx/read/read.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/word.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "pdf/exporter.hpp"
#include "pdf/tests/peers.hpp"
#include "pdf/watermark.hpp"
#include "picture/picture.hpp"
#include "testing/log_capture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::pdf {
namespace {

doc::Bytes read_bytes(const std::string& rel) {
    std::ifstream in(std::string(testing::testdata_dir()) + "/" + rel, std::ios::binary);
    return doc::Bytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

struct Pass {
    doc::Document doc;
    PdfOptions options;
    std::set<uint32_t> outlined;
    Exporter ex{doc, nullptr, options, outlined};
};

std::string page_with(const std::function<void(Exporter&, writer::Surface&)>& draw, Exporter& ex) {
    writer::Document d({.tagged = false, .compress = false});
    writer::Surface& s = d.start_page(612, 792);
    draw(ex, s);
    d.finish_page();
    auto bytes = d.finish();
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::string();
}

std::size_t count(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

TEST(PdfPictures, EachMediaIsReadOnceAndDrawnByItsKind) {
    Pass p;
    p.doc.media["logo.png"] = read_bytes("pictures/testPNG.png");
    p.doc.media["photo.jpg"] = read_bytes("pictures/jfif-iguana.jpg");
    p.doc.media["chart.emf"] = read_bytes("metafile/SimpleEMF_windows.emf");
    p.doc.media["broken.png"] = doc::Bytes(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
    std::string pdf = page_with(
        [](Exporter& ex, writer::Surface& s) {
            for (int i = 0; i < 10; ++i) ex.picture(s, {10.0f + i, 10, 50, 50}, "logo.png", {0, 0, 0, 0}, 1);
            ex.picture(s, {100, 100, 100, 50}, "photo.jpg", {0.1f, 0.1f, 0.1f, 0.1f}, 0.5f);
            ex.picture(s, {100, 200, 200, 150}, "chart.emf", {0, 0, 0, 0}, 1);
            ex.picture(s, {100, 400, 50, 50}, "broken.png", {0, 0, 0, 0}, 1);
            ex.picture(s, {100, 500, 50, 50}, "missing.png", {0, 0, 0, 0}, 1);
            ex.picture(s, {100, 600, 0, 50}, "logo.png", {0, 0, 0, 0}, 1);  // no rectangle: nothing
        },
        p.ex);
    EXPECT_EQ(p.ex.images.size(), 4u);  // logo, photo, broken, missing
    EXPECT_FALSE(p.ex.images.at("broken.png"));
    EXPECT_EQ(p.ex.vectors.size(), 1u);
    EXPECT_TRUE(p.ex.vectors.at("chart.emf"));
    EXPECT_EQ(count(pdf, "/DCTDecode"), 1u);  // the JPEG as stored
    // Two grey placeholders one after the other: the colour is set once.
    EXPECT_EQ(count(pdf, "0.8157 0.8157 0.8157 rg"), 1u);
    EXPECT_NE(pdf.find("100 400 50 50 re\nf\n"), std::string::npos);
    EXPECT_NE(pdf.find("100 500 50 50 re\nf\n"), std::string::npos);
    // The cropped JPEG: 125 × 62.5 points moved 12.5 left and 6.25 up.
    EXPECT_NE(pdf.find("1 0 0 1 87.5 93.75 cm"), std::string::npos);
    EXPECT_NE(pdf.find("125 0 0 -62.5 0 62.5 cm"), std::string::npos);
    peers::TempPdf f(pdf);
    auto check = peers::run("qpdf --check " + f.path());
    EXPECT_EQ(check.code, 0) << check.out;
    auto draw = peers::run("pdftoppm -r 30 -png " + f.path() + " " + f.dir() + "/p");
    EXPECT_EQ(draw.out, "") << draw.out;
}

// A JPEG cut off after a sound header still decodes (the decoder fills in what is missing), so it
// goes in as stored, at the size its header gives, not as the grey box.
TEST(PdfPictures, AJpegThatDecodesGoesInAsStored) {
    Pass p;
    const doc::Bytes photo = read_bytes("pictures/jfif-iguana.jpg");
    p.doc.media["cut.jpg"] = doc::Bytes(std::vector<uint8_t>(photo->begin(), photo->begin() + 6500));
    ASSERT_TRUE(picture::info(*p.doc.media["cut.jpg"])) << "the header is intact";
    const auto repaired = picture::decode(*p.doc.media["cut.jpg"]);
    ASSERT_TRUE(repaired);
    std::string pdf = page_with(
        [](Exporter& ex, writer::Surface& s) {
            ex.picture(s, {100, 700, 50, 50}, "cut.jpg", {0, 0, 0, 0}, 1);
        },
        p.ex);
    ASSERT_TRUE(p.ex.images.at("cut.jpg"));
    EXPECT_EQ(p.ex.images.at("cut.jpg")->width(), repaired->w);
    EXPECT_EQ(p.ex.images.at("cut.jpg")->height(), repaired->h);
    EXPECT_EQ(count(pdf, "/DCTDecode"), 1u);
    EXPECT_EQ(pdf.find("100 700 50 50 re\nf\n"), std::string::npos);
}

// Metafile pictures keep their text and their clipping in the PDF as in the raster renderer:
// the labels of embedded-object pictures are text a reader extracts, and the star picture's
// bitmap stays inside the star.
TEST(PdfPictures, MetafileTextIsTextAndClipAreasClip) {
    Pass p;
    p.doc.media["label.emf"] = read_bytes("metafile/object_label.emf");
    p.doc.media["label.wmf"] = read_bytes("metafile/object_label.wmf");
    p.doc.media["star.emf"] = read_bytes("metafile/star_picture_save_as.emf");
    std::string pdf = page_with(
        [](Exporter& ex, writer::Surface& s) {
            ex.picture(s, {0, 0, 200, 200}, "star.emf", {0, 0, 0, 0}, 1);
            ex.picture(s, {100, 300, 137, 89}, "label.emf", {0, 0, 0, 0}, 1);
            ex.picture(s, {100, 500, 136.5f, 76.5f}, "label.wmf", {0, 0, 0, 0}, 0.5f);
        },
        p.ex);
    peers::TempPdf f(pdf);
    auto check = peers::run("qpdf --check " + f.path());
    EXPECT_EQ(check.code, 0) << check.out;
    auto text = peers::run("pdftotext " + f.path() + " -");
    EXPECT_NE(text.out.find("TestText.txt"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("CorelDRAW.csl"), std::string::npos) << text.out;
    auto fonts = peers::run("pdffonts " + f.path());
    EXPECT_NE(fonts.out.find("Identity-H"), std::string::npos) << fonts.out;

    // The star's square at 72 pixels per inch, grey: the corners of the square lie outside the
    // star, its middle inside.
    auto ppm =
        peers::run("pdftoppm -gray -r 72 -x 0 -y 0 -W 200 -H 200 -singlefile " + f.path() + " " + f.dir() + "/star");
    ASSERT_EQ(ppm.code, 0) << ppm.out;
    std::ifstream in(f.dir() + "/star.pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 200);
    std::vector<unsigned char> grey(std::size_t(w) * h);
    in.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
    auto at = [&](int x, int y) { return int(grey[std::size_t(y) * w + x]); };
    for (auto [x, y] : {std::pair{8, 8}, {192, 8}, {8, 192}, {192, 192}, {100, 185}})
        EXPECT_EQ(at(x, y), 255) << x << "," << y;
    EXPECT_LT(at(100, 110), 200);
}

// The page's own layers: the page colour under the page picture under the watermark; the
// picture tiles at 96 pixels per inch unless a tile is under a point or there would be more
// than 4,096 of them, and is otherwise stretched once over the page.
TEST(PdfPage, PageColourPictureAndWatermarkLayers) {
    struct Case {
        const char* file;
        const char* fill;
        std::size_t draws;
    };
    const Case cases[] = {
        {"pictures/testPNG.png", "Tile", 9 * 15},  // 75 × 56.25-point tiles: 9 columns, 15 rows
        {"pictures/testPNG.png", "stretch", 1},
        {"pictures/grey-10x10.png", "tile", 1},  // 7.5-point tiles: 82 × 106 would exceed 4,096
        {"pictures/missing.png", "tile", 0},     // not in the document: the grey placeholder
    };
    for (const Case& c : cases) {
        Pass p;
        if (std::string(c.file) != "pictures/missing.png") p.doc.media["bg.png"] = read_bytes(c.file);
        p.doc.settings.pageColor = doc::props::Rgb{255, 0, 255};
        p.doc.settings.pagePicture = doc::PagePicture{"bg.png", c.fill, ""};
        p.doc.settings.watermark = doc::Watermark{"DRAFT", "DejaVu Sans", {0, 0, 255}, false, true};
        layout::Page pg;
        std::string pdf = page_with([&](Exporter& ex, writer::Surface& s) { ex.page(s, pg, 612, 792); }, p.ex);
        EXPECT_EQ(count(pdf, " Do Q\n"), c.draws) << c.file << " " << c.fill;
        // Operators in the page's content stream (picture streams may hold the same bytes).
        const auto colour = pdf.find("\n1 0 1 rg\n"), text = pdf.find("\nBT\n", colour);
        const auto picture = c.draws ? pdf.find(" Do Q\n") : pdf.find("0.8157 0.8157 0.8157 rg");
        ASSERT_NE(colour, std::string::npos);
        ASSERT_NE(picture, std::string::npos);
        ASSERT_NE(text, std::string::npos) << "the watermark is drawn as text";
        EXPECT_LT(colour, picture);
        EXPECT_LT(picture, text);
        if (c.draws > 1) {
            // Tiles start at the page's top left and run past the right and bottom edges.
            EXPECT_NE(pdf.find("75 0 0 -56.25 0 56.25 cm"), std::string::npos) << "one tile's size";
        }
    }
    // A blank watermark, no colour and no picture: nothing at all on the page.
    Pass p;
    p.doc.settings.watermark = doc::Watermark{" \t ", "DejaVu Sans", {0, 0, 255}, true, false};
    layout::Page pg;
    std::string pdf = page_with([&](Exporter& ex, writer::Surface& s) { ex.page(s, pg, 612, 792); }, p.ex);
    EXPECT_EQ(pdf.find("\nBT\n"), std::string::npos);
    EXPECT_EQ(pdf.find(" re\n"), std::string::npos);
}

TEST(PdfFonts, OutlineFacesGetNoFontAndFontsAreMadeOnce) {
    Pass p;
    fonts::FaceRef face = fonts::word::resolve("DejaVu Sans", false, false).face;
    ASSERT_TRUE(face);
    auto a = p.ex.font(face), b = p.ex.font(face);
    EXPECT_TRUE(a);
    EXPECT_EQ(a, b);
    Pass q;
    q.outlined.insert(face->id);
    EXPECT_FALSE(q.ex.font(face));
    EXPECT_TRUE(q.ex.fonts.empty());
    auto map = p.ex.cmap(*face);
    EXPECT_EQ(map, p.ex.cmap(*face));
    EXPECT_EQ(map->find(face->glyph_for(U' ')).value_or(0), U' ');  // the space glyph keeps the smallest character
}

// A face's map is made once a pass: it is the face's, and the export's own while two exports
// run side by side, and for an export made where one before it was.
TEST(PdfFonts, CharacterMapsAreTheFacesOfTheirOwnExport) {
    fonts::FaceRef sans = fonts::word::resolve("DejaVu Sans", false, false).face;
    fonts::FaceRef serif = fonts::word::resolve("DejaVu Serif", false, false).face;
    ASSERT_TRUE(sans && serif);
    ASSERT_NE(sans->id, serif->id);
    std::optional<Pass> p, q;
    for (int round = 0; round < 2; ++round) {
        p.emplace();  // the second round's is likely made where the first one's was
        q.emplace();
        for (const auto& face : {sans, serif, serif, sans})
            for (Pass* pass : {&*p, &*q, &*p}) {
                auto map = pass->ex.cmap(*face);
                EXPECT_EQ(map, pass->ex.cmap(*face));
                EXPECT_NE(map, (pass == &*q ? &*p : &*q)->ex.cmap(*face)) << "each export's own map";
                EXPECT_EQ(map->find(face->glyph_for(U'a')).value_or(0), U'a');
            }
        p.reset();
        q.reset();
    }
}

// A face whose licence forbids embedding is found out when its font is made: the pass notes it
// for the export to write again with the face among the outline faces, where its runs are
// outlines, with no text and no font in the file.
// DejaVu Sans marked as a face its licence keeps out of files.
fonts::FaceRef restricted_face() {
    fonts::FaceRef dejavu = fonts::word::resolve("DejaVu Sans", false, false).face;
    if (!dejavu) return {};
    std::vector<uint8_t> bytes(dejavu->data.bytes().begin(), dejavu->data.bytes().end());
    const uint16_t tables = uint16_t(bytes[4] << 8 | bytes[5]);
    for (uint16_t i = 0; i < tables; ++i) {
        const std::size_t rec = 12 + i * 16;
        if (std::string(bytes.begin() + rec, bytes.begin() + rec + 4) != "OS/2") continue;
        const std::size_t off = std::size_t(bytes[rec + 8]) << 24 | std::size_t(bytes[rec + 9]) << 16 |
                                std::size_t(bytes[rec + 10]) << 8 | bytes[rec + 11];
        bytes[off + 8] = 0, bytes[off + 9] = 2;  // fsType: restricted-licence embedding
    }
    return fonts::FaceRef::of(
        fonts::make_face(fonts::FontBytes::from_vector(bytes), 0, "Restricted Sans", "Book", "", {}));
}

TEST(PdfFonts, FacesThatMayNotBeEmbeddedAreOutlinedInTheNextPass) {
    auto restricted = restricted_face();
    ASSERT_TRUE(restricted);
    {
        Pass first;
        testing::watch_warnings();
        EXPECT_FALSE(first.ex.font(restricted));
        ASSERT_TRUE(first.ex.refused);
        EXPECT_EQ(first.ex.refused->face, restricted->id);
        EXPECT_EQ(first.ex.refused->message,
                  "font Restricted Sans Book could not be embedded (its licence or its "
                  "outlines keep it out of a PDF)");
        EXPECT_FALSE(first.ex.outline_faces.contains(restricted->id)) << "the export decides, between passes";
        // The refusal is the face's answer for the rest of the pass: it is not made again.
        ASSERT_TRUE(first.ex.fonts.contains(restricted->id));
        EXPECT_FALSE(first.ex.fonts.at(restricted->id).second);
        EXPECT_FALSE(first.ex.font(restricted));
        EXPECT_TRUE(testing::warnings().empty()) << "the export warns when it writes again";
    }
    // The next pass, with the face among the outline faces.
    Pass p;
    p.outlined.insert(restricted->id);
    EXPECT_FALSE(p.ex.font(restricted));
    EXPECT_FALSE(p.ex.refused);
    Exporter::Run run;
    run.face = restricted;
    run.size = 24;
    run.text = "Hidden";
    float x = 72;
    for (char c : std::string_view("Hidden")) {
        uint32_t g = restricted->glyph_for(char32_t(c));
        run.glyphs.push_back({g, x, 100});
        x += float(restricted->advance(g) * 24 / restricted->units_per_em);
    }
    std::string pdf = page_with([&](Exporter& ex, writer::Surface& s) { ex.glyphs(s, run); }, p.ex);
    EXPECT_EQ(pdf.find("/Font"), std::string::npos);
    EXPECT_NE(pdf.find(" c\n"), std::string::npos) << "the glyphs' curves";
    peers::TempPdf f(pdf);
    EXPECT_EQ(peers::run("pdftotext " + f.path() + " -").out.find("Hidden"), std::string::npos);
}

// A run made ahead with its page keeps no glyphs of its own; when its face turns out to be one
// to outline, the page's glyphs command gives them.
TEST(PdfGlyphs, ARunMadeAheadIsOutlinedFromItsCommand) {
    auto restricted = restricted_face();
    ASSERT_TRUE(restricted);
    layout::display::Glyphs c;
    c.face = restricted;
    c.size = 24;
    c.text = "Hidden";
    float x = 72;
    for (std::size_t i = 0; i < c.text.size(); ++i) {
        uint32_t g = restricted->glyph_for(char32_t(c.text[i]));
        c.glyphs.push_back({g, x, 100});
        c.ranges.push_back({i, i + 1});
        x += float(restricted->advance(g) * 24 / restricted->units_per_em);
    }
    Pass p;
    p.outlined.insert(restricted->id);
    const layout::display::Draw command = c;
    std::string pdf = page_with([&](Exporter& ex, writer::Surface& s) { ex.draw(s, command); }, p.ex);
    EXPECT_EQ(pdf.find("/Font"), std::string::npos);
    EXPECT_GE(count(pdf, " c\n"), 6u) << "the curves of the six letters";
}

TEST(PdfGlyphs, RunsBecomeTextOrOutlines) {
    fonts::FaceRef face = fonts::word::resolve("DejaVu Sans", false, false).face;
    ASSERT_TRUE(face);
    auto run_of = [&](std::string_view text, float x, float y) {
        Exporter::Run r;
        r.face = face;
        r.size = 12;
        r.text = text;
        double pen = x;
        for (std::size_t i = 0; i < text.size(); ++i) {
            uint32_t g = face->glyph_for(char32_t(text[i]));
            r.glyphs.push_back({g, float(pen), y});
            r.clusters.push_back({i, i + 1});
            pen += face->advance(g) * 12 / face->units_per_em;
        }
        return r;
    };
    Pass text;
    std::string pdf = page_with(
        [&](Exporter& ex, writer::Surface& s) {
            auto r = run_of("Searchable", 72, 100);
            ex.glyphs(s, r);
            r = run_of("Slanted bold", 72, 130);
            r.italic = r.bold = true;
            ex.glyphs(s, r);
            auto bad = run_of("gone", 1e6f, 100);
            ex.glyphs(s, bad);  // out of range: left out
        },
        text.ex);
    peers::TempPdf f(pdf);
    auto t = peers::run("pdftotext " + f.path() + " -");
    EXPECT_NE(t.out.find("Searchable"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("Slanted bold"), std::string::npos) << t.out;
    EXPECT_EQ(t.out.find("gone"), std::string::npos) << t.out;
    EXPECT_NE(pdf.find("2 Tr"), std::string::npos);  // fill and stroke for synthetic bold

    Pass outlined;
    outlined.outlined.insert(face->id);
    std::string pdf2 =
        page_with([&](Exporter& ex, writer::Surface& s) { ex.glyphs(s, run_of("Shapes", 72, 100)); }, outlined.ex);
    peers::TempPdf f2(pdf2);
    auto t2 = peers::run("pdftotext " + f2.path() + " -");
    EXPECT_EQ(t2.out.find("Shapes"), std::string::npos);
    EXPECT_EQ(pdf2.find("/Font"), std::string::npos);
    EXPECT_NE(pdf2.find(" c\n"), std::string::npos);  // glyph curves
}

TEST(PdfLines, StylesWidthsAndBadCoordinates) {
    Pass p;
    std::string pdf = page_with(
        [](Exporter&, writer::Surface& s) {
            using L = Exporter::LineStyle;
            Exporter::line(s, 10, 10, 110, 10, {}, L::solid, 0, 1);           // 0.1 wide
            Exporter::line(s, 10, 20, 110, 20, {}, L::dotted, 500, 1);        // 100 wide, dash 100 200
            Exporter::line(s, 10, 30, 110, 30, {}, L::double_, 1, 1);         // two 0.6-wide strokes
            Exporter::line(s, 100, 40, 101, 40, {}, L::wavy, 1, 1);           // one curve to 101
            Exporter::line(s, 100, 50, 100, 50, {}, L::wavy, 1, 1);           // nothing
            Exporter::line(s, std::nanf(""), 60, 1, 60, {}, L::solid, 1, 1);  // nothing
        },
        p.ex);
    EXPECT_NE(pdf.find("0.1 w"), std::string::npos);
    EXPECT_NE(pdf.find("[100 200 ] 0 d"), std::string::npos);
    EXPECT_EQ(count(pdf, "0.6 w"), 1u);                   // in force for both strokes of the double line
    EXPECT_NE(pdf.find("10 30.9 m"), std::string::npos);  // the normal (0, 1) moves the copies by ±0.9
    EXPECT_NE(pdf.find("10 29.1 m"), std::string::npos);
    EXPECT_EQ(count(pdf, " c\n"), 1u);
    EXPECT_EQ(count(pdf, "\nS\n"), 5u);
}

TEST(PdfShapes, OutlinesOfThePresets) {
    using K = doc::para::ShapeKind;
    auto first = [](const std::optional<writer::Path>& p, std::size_t i) {
        auto e = p->elems()[i];
        return std::pair{e.op == writer::Path::Op::cubic ? e.p[4] : e.p[0],
                         e.op == writer::Path::Op::cubic ? e.p[5] : e.p[1]};
    };
    EXPECT_TRUE(shape_path(K::line, {0, 0, 100, 0}, std::nullopt));
    EXPECT_FALSE(shape_path(K::rectangle, {0, 0, 100, 0}, std::nullopt));
    EXPECT_FALSE(shape_path(K::rectangle, {0, 0, 1e6f, 10}, std::nullopt));
    auto rr = shape_path(K::roundedRectangle, {0, 0, 200, 100}, std::nullopt);
    EXPECT_EQ(first(rr, 0), (std::pair{16.0f, 0.0f}));
    EXPECT_EQ(first(shape_path(K::roundedRectangle, {0, 0, 200, 100}, 25000), 0), (std::pair{25.0f, 0.0f}));
    EXPECT_EQ(first(shape_path(K::roundedRectangle, {0, 0, 200, 100}, 80000), 0), (std::pair{50.0f, 0.0f}));
    auto el = shape_path(K::ellipse, {0, 0, 100, 50}, std::nullopt);
    EXPECT_EQ(first(el, 0), (std::pair{100.0f, 25.0f}));
    EXPECT_EQ(first(el, 1), (std::pair{50.0f, 50.0f}));
    auto star = shape_path(K::star, {0, 0, 100, 100}, std::nullopt);
    EXPECT_EQ(first(star, 0), (std::pair{50.0f, 0.0f}));
    EXPECT_NEAR(first(star, 1).first, 61.76f, 0.01f);
    EXPECT_NEAR(first(star, 1).second, 33.82f, 0.01f);
    auto arrow = shape_path(K::arrow, {0, 0, 200, 40}, std::nullopt);
    EXPECT_EQ(first(arrow, 0), (std::pair{0.0f, 12.0f}));
    EXPECT_EQ(first(arrow, 1), (std::pair{180.0f, 12.0f}));
}

TEST(PdfShapes, ShadowAndGlowBandsAreDrawnBeforeTheShape) {
    Pass p;
    doc::effects::ShapeEffects fx;
    fx.shadow = doc::effects::Shadow{{0, 0, 0}, std::nanf(""), 0, 10, 45, false};
    fx.glow = doc::effects::Glow{{255, 0, 0}, 5, 100};  // fully transparent: no bands
    std::string pdf = page_with(
        [&](Exporter&, writer::Surface& s) {
            shape_effects(s, doc::para::ShapeKind::rectangle, std::nullopt, {100, 100, 50, 50}, fx, 1, true, false);
        },
        p.ex);
    // One shadow band at 40 % opacity, offset by (7.07, 7.07).
    EXPECT_NE(pdf.find("/ca 0.4"), std::string::npos);
    EXPECT_NE(pdf.find("107.07 107.07 50 50 re"), std::string::npos) << pdf;
    EXPECT_EQ(count(pdf, "\nf\n"), 1u);
}

// The watermark takes seven tenths of the page's width (horizontal) or diagonal, at most 300
// points, centred on the page it is drawn on: a page widened by comment balloons is centred on
// its whole width, which the writer's markup scale then brings onto the paper.
TEST(PdfWatermark, SizedAndCentredOnThePage) {
    fonts::FaceRef face = fonts::word::resolve("DejaVu Sans", false, false).face;
    ASSERT_TRUE(face);
    auto em_of = [&](std::string_view text) {
        double em = 0;
        for (const auto& g : watermark_glyphs(*face, text)) em += g.glyph.x_advance;
        return em / face->units_per_em;
    };
    struct Case {
        const char* text;
        bool diagonal;
        float w, h;
    };
    const Case cases[] = {
        {"DRAFT", false, 612, 792},
        {"DRAFT", false, 828, 792},  // a page with a comment column beside the paper
        {"CONFIDENTIAL", true, 612, 792},
        {"CONFIDENTIAL", true, 612, 3000},  // the height counts up to 2,000 points
        {"X", true, 612, 792},              // one letter: 300 points, no larger
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.w) + " × " + std::to_string(c.h));
        Pass p;
        doc::Watermark wm{c.text, "DejaVu Sans", {0, 0, 0}, c.diagonal, false};
        std::string pdf = page_with([&](Exporter& ex, writer::Surface& s) { ex.watermark(s, wm, c.w, c.h); }, p.ex);
        const double P = c.w, H = std::min(c.h, 2000.0f), em = em_of(c.text);
        const double size = std::min((c.diagonal ? 0.7 * std::hypot(P, H) : 0.7 * P) / em, 300.0);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(pdf, m, std::regex("/F\\d+ ([0-9.]+) Tf"))) << pdf;
        EXPECT_NEAR(std::stod(m[1].str()), size, 0.01);
        // The middle of the baseline's run lies 0.35 × size below the paper's centre, across the
        // text: the transform's translation is that point moved back by half the text's width.
        const double a = c.diagonal ? -std::atan(H / P) : 0, G = -em * size / 2;
        const double tx = std::cos(a) * G - 0.35 * size * std::sin(a) + P / 2;
        const double ty = 0.35 * size * std::cos(a) + G * std::sin(a) + H / 2;
        // (After the page's own flip to y down.)
        ASSERT_TRUE(std::regex_search(
            pdf, m,
            std::regex("cm\n(?:q )?(-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) cm\n")))
            << pdf;
        EXPECT_NEAR(std::stod(m[5].str()), tx, 0.01);
        EXPECT_NEAR(std::stod(m[6].str()), ty, 0.01);
    }
}

TEST(PdfWatermark, RightToLeftTextIsDrawnInVisualOrder) {
    fonts::FaceRef face = fonts::word::resolve("DejaVu Sans", false, false).face;
    ASSERT_TRUE(face);
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // שלום
    auto g = watermark_glyphs(*face, hebrew);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g.front().start, 6u);  // ם, the last letter, stands leftmost
    EXPECT_EQ(g.back().start, 0u);
    auto mixed = watermark_glyphs(*face, "ab \xD7\xA9\xD7\x9C");
    ASSERT_EQ(mixed.size(), 5u);
    EXPECT_EQ(mixed[0].start, 0u);
    EXPECT_EQ(mixed[3].start, 5u);
    EXPECT_EQ(mixed[4].start, 3u);

    Pass p;
    doc::Watermark wm{hebrew + " DRAFT", "DejaVu Sans", {200, 0, 0}, true, true};
    std::string pdf = page_with([&](Exporter& ex, writer::Surface& s) { ex.watermark(s, wm, 612, 792); }, p.ex);
    // Rising from lower left to upper right: the rotation's sine is negative in page space.
    EXPECT_NE(pdf.find("0.6114 -0.7913 0.7913 0.6114"), std::string::npos);
    peers::TempPdf f(pdf);
    auto t = peers::run("pdftotext -raw " + f.path() + " -");
    std::erase(t.out, '\n');  // the turned letters come one a line
    EXPECT_NE(t.out.find("DRAFT"), std::string::npos) << t.out;
    // A family without the watermark's characters gives way to a face that has them, as on
    // the screen: the text is drawn with real glyphs, not empty boxes of the named face.
    Pass cjk;
    doc::Watermark secret{"\u4FDD\u5BC6", "DejaVu Sans", {255, 0, 0}, true, true};  // 保密
    std::string drawn = page_with([&](Exporter& ex, writer::Surface& s) { ex.watermark(s, secret, 612, 792); }, cjk.ex);
    ASSERT_EQ(cjk.ex.fonts.size(), 1u);
    const fonts::FaceRef& used = cjk.ex.fonts.begin()->second.first;
    EXPECT_TRUE(used->covers(U'\u4FDD') && used->covers(U'\u5BC6')) << used->family;
    peers::TempPdf secret_pdf(drawn);
    auto fonts_out = peers::run("pdffonts " + secret_pdf.path());
    EXPECT_EQ(fonts_out.out.find("DejaVuSans"), std::string::npos) << fonts_out.out;
    auto secret_text = peers::run("pdftotext -raw " + secret_pdf.path() + " -");
    std::erase(secret_text.out, '\n');
    EXPECT_NE(secret_text.out.find("\u4FDD\u5BC6"), std::string::npos) << secret_text.out;

    auto blank = doc::Watermark{"   ", "DejaVu Sans", {}, false, false};
    std::string none = page_with([&](Exporter& ex, writer::Surface& s) { ex.watermark(s, blank, 612, 792); }, p.ex);
    EXPECT_EQ(none.find("BT"), std::string::npos);
}

// The marked contents come back in the order added, each with its own page: runs of pages with
// pages between them that have none, a page of one mark, and a page met again after another.
TEST(PdfTagSpans, EachMarkComesBackWithItsPage) {
    using Added = std::tuple<std::uint32_t, std::uint32_t, int>;  // entry, page, id
    std::vector<Added> added;
    for (std::uint32_t page : {0u, 0u, 0u, 2u, 3u, 3u, 7u, 3u, 3u, 8u})
        added.emplace_back(std::uint32_t(added.size() * 3), page, int(added.size()) - 1);
    TagSpans spans;
    for (const auto& [entry, page, id] : added) spans.add(entry, page, id);
    EXPECT_EQ(spans.size(), added.size());
    std::vector<Added> got;
    spans.each([&](const TagSpan& sp, std::uint32_t page) { got.emplace_back(sp.entry, page, sp.id); });
    EXPECT_EQ(got, added);
}

}  // namespace
}  // namespace quirewell::pdf
