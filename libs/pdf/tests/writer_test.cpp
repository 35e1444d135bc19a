// The PDF writer against other programs: qpdf checks the structure, poppler lists the fonts and
// extracts the text, mutool draws the pages; and byte-identical output for identical input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "base/utf8.hpp"
#include "fonts/face.hpp"
#include "pdf/exporter.hpp"
#include "pdf/tests/peers.hpp"
#include "pdf/writer/state.hpp"
#include "pdf/writer/syntax.hpp"
#include "pdf/writer/writer.hpp"
#include "picture/picture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::pdf::writer {

struct Testing {
    static std::size_t blocks_held(const Bodies& b) { return b.blocks_held(); }
};

namespace {

struct TestFace {
    fonts::FacePtr face;
    std::shared_ptr<Font> font;
};

TestFace load(const char* path, uint32_t index = 0, std::vector<fonts::Variation> location = {}) {
    auto bytes = fonts::FontBytes::map_file(path, 64u << 20);
    if (!bytes) return {};
    TestFace t;
    t.face = fonts::make_face(*bytes, index, "", "", "", location);
    auto f = Font::make(*bytes, index, location);
    if (f) t.font = *f;
    return t;
}

// The objects of a PDF file as qpdf reads them, by reference ("12 0 R": the value); none when
// qpdf gives no JSON.
std::map<std::string, nlohmann::json> qpdf_objects(const std::string& path) {
    const auto dump = peers::run("qpdf --json " + path);
    const auto json = nlohmann::json::parse(dump.out, nullptr, false);
    std::map<std::string, nlohmann::json> objects;
    if (json.is_discarded()) return objects;
    for (const auto& part : json["qpdf"])
        for (const auto& [key, obj] : part.items())
            if (key.starts_with("obj:") && obj.contains("value")) objects[key.substr(4)] = obj["value"];
    return objects;
}

// One glyph per character, laid out with the face's advances.
std::vector<Glyph> glyphs_of(const fonts::FontFace& face, std::string_view text) {
    std::vector<Glyph> out;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        Glyph g;
        g.id = face.glyph_for(d.cp);
        g.start = i;
        g.end = i + d.len;
        g.x_advance = float(face.advance(g.id) / face.units_per_em);
        out.push_back(g);
        i += d.len;
    }
    return out;
}

// A line of pdfinfo's report.
std::string field(std::string_view key, std::string_view value) {
    std::string line = std::string(key) + ":";
    while (line.size() < 17) line += ' ';
    return line + std::string(value);
}

// mutool's build reports that it has no colour management on every run.
std::string without_icc_notice(std::string out) {
    const std::string notice = "warning: ICC support is not available\n";
    for (auto at = out.find(notice); at != std::string::npos; at = out.find(notice)) out.erase(at, notice.size());
    return out;
}

std::string sample(bool tagged) {
    Document doc({.tagged = tagged, .compress = true});
    Metadata m;
    m.title = "Tests (of) the \\ writer";
    m.authors = {"Zoë Ångström"};
    m.keywords = {"one", "two"};
    m.language = "en-GB";
    m.creator = m.producer = "Velmarrow Dore";
    m.created = DateTime{2024, 2, 3, 4, 5, 6};
    doc.set_metadata(m);
    doc.set_outline({{"Première", {0, 72, 72}, {{"Child", {1, 72, 300}, {}}}}});
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    auto inter = load("/usr/share/fonts/opentype/inter/Inter-Regular.otf");
    auto cjk = load("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0);
    EXPECT_TRUE(dejavu.font && inter.font && cjk.font);

    Surface& s = doc.start_page(612, 792);
    s.begin_tagged({ContentKind::Kind::artifact});
    s.set_fill(Fill{Rgb{200, 220, 255}});
    s.draw_path(*rect_path(0, 0, 612, 60));
    s.end_tagged();
    s.set_fill(Fill{Rgb{0, 0, 0}});
    s.begin_tagged({ContentKind::Kind::span});
    auto g1 = glyphs_of(*dejavu.face, "Hello PDF world");
    s.draw_glyphs(72, 100, g1, dejavu.font, "Hello PDF world", 12);
    auto g2 = glyphs_of(*inter.face, "Grüße aus Köln");
    s.draw_glyphs(72, 130, g2, inter.font, "Grüße aus Köln", 14);
    auto g3 = glyphs_of(*cjk.face, "漢字テスト");
    s.draw_glyphs(72, 170, g3, cjk.font, "漢字テスト", 20);
    auto mcid = s.end_tagged();
    doc.add_link({72, 90, 150, 103, std::string("https://example.com/a b?q=ü"), "Example"});
    doc.add_link({72, 120, 150, 133, Destination{1, 72, 300}, "to page 2"});
    // A half-transparent gradient group with an image inside.
    s.push_opacity(0.5f);
    s.set_fill(
        Fill{LinearGradient{300, 300, 500, 300, {{0, {255, 0, 0}, 1}, {0.5f, {0, 255, 0}, 1}, {1, {0, 0, 255}, 1}}}});
    s.draw_path(*rect_path(300, 250, 200, 100));
    std::vector<uint8_t> px(4 * 4 * 4);
    for (std::size_t i = 0; i < 16; ++i) px[i * 4] = uint8_t(i * 16), px[i * 4 + 3] = uint8_t(i % 2 ? 255 : 128);
    s.push_transform(Transform::translate(300, 400));
    s.draw_image(Image::from_rgba(4, 4, px), 40, 40);
    s.pop();
    s.pop();
    s.set_fill(std::nullopt);
    s.set_stroke(Stroke{Rgb{0, 0, 128}, 2, 10, LineCap::round, LineJoin::round, 1, Dash{{4, 2}, 0}});
    PathBuilder b;
    b.move_to(72, 500);
    b.quad_to(150, 450, 250, 500);
    b.cubic_to(300, 550, 350, 450, 400, 500);
    s.draw_path(*b.finish());
    s.set_stroke(std::nullopt);
    doc.finish_page();

    Surface& s2 = doc.start_page(400, 300);
    s2.set_fill(Fill{Rgb{0, 0, 0}});
    s2.begin_tagged({ContentKind::Kind::span});
    auto g4 = glyphs_of(*dejavu.face, "Second page");
    s2.draw_glyphs(20, 40, g4, dejavu.font, "Second page", 10);
    auto mcid2 = s2.end_tagged();
    doc.finish_page();
    TagTree tree;
    tree.language = "en-GB";
    TagElement h{TagElement::Kind::H, 1, std::string("Hello"), std::nullopt, {}};
    if (mcid) h.children.push_back(*mcid);
    if (mcid2) h.children.push_back(*mcid2);
    tree.children.push_back(h);
    doc.set_tag_tree(tree);
    auto bytes = doc.finish();
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message);
    return bytes ? *bytes : std::string();
}

TEST(PdfWriter, FilePassesThePeersChecks) {
    std::string bytes = sample(true);
    peers::TempPdf f(bytes);
    auto check = peers::run("qpdf --check " + f.path());
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;

    auto fonts = peers::run("pdffonts " + f.path());
    ASSERT_EQ(fonts.code, 0) << fonts.out;
    int rows = 0;
    std::istringstream lines(fonts.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find('+') == std::string::npos) continue;
        ++rows;
        // name type encoding emb sub uni
        EXPECT_TRUE(std::regex_search(line, std::regex("Identity-H\\s+yes\\s+yes\\s+yes"))) << line;
    }
    EXPECT_EQ(rows, 3) << fonts.out;

    auto text = peers::run("pdftotext -layout " + f.path() + " -");
    EXPECT_NE(text.out.find("Hello PDF world"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Grüße aus Köln"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("漢字テスト"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Second page"), std::string::npos) << text.out;

    auto draw = peers::run("mutool draw -q -o " + f.dir() + "/p%d.png " + f.path());
    EXPECT_EQ(draw.code, 0) << draw.out;
    EXPECT_EQ(without_icc_notice(draw.out), "") << draw.out;
    auto ppm = peers::run("pdftoppm -r 20 -png " + f.path() + " " + f.dir() + "/pp");
    EXPECT_EQ(ppm.code, 0) << ppm.out;
    EXPECT_EQ(ppm.out, "") << ppm.out;

    auto info = peers::run("pdfinfo " + f.path());
    EXPECT_NE(info.out.find(field("Title", "Tests (of) the \\ writer")), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(field("Author", "Zoë Ångström")), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(field("Keywords", "one, two")), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(field("Tagged", "yes")), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(field("Pages", "2")), std::string::npos) << info.out;
    auto structure = peers::run("pdfinfo -struct-text " + f.path());
    EXPECT_NE(structure.out.find("H1"), std::string::npos) << structure.out;
    EXPECT_NE(structure.out.find("Hello PDF world"), std::string::npos) << structure.out;
    // The heading's content on its own page is named by number, that on the next by reference.
    EXPECT_NE(structure.out.find("Second page"), std::string::npos) << structure.out;

    auto outline = peers::run("mutool show " + f.path() + " outline");
    EXPECT_NE(outline.out.find("Première"), std::string::npos) << outline.out;
    EXPECT_NE(outline.out.find("Child"), std::string::npos) << outline.out;
    auto links = peers::run("mutool show " + f.path() + " grep");
    EXPECT_NE(links.out.find("https://example.com/a%20b?q=%C3%BC"), std::string::npos) << links.out;
}

// Dark pixels of a page drawn by pdftoppm in grey at 72 dpi.
std::size_t dark_pixels(const peers::TempPdf& f) {
    auto r = peers::run("pdftoppm -gray -r 72 -singlefile " + f.path() + " " + f.dir() + "/g");
    EXPECT_EQ(r.out, "") << r.out;
    std::ifstream in(f.dir() + "/g.pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::size_t n = 0;
    for (int i = 0; i < w * h; ++i) n += in.get() < 128;
    return n;
}

// An East Asian CID-keyed CFF face goes in as a bare CFF subset of its used glyphs, which the
// readers find by CID: a few kilobytes instead of an entry for each of the face's 65,535 glyph
// ids, and drawn by poppler as by mutool.
TEST(PdfWriter, CidKeyedCffSubsetHoldsOnlyItsGlyphs) {
    auto cjk = load("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0);
    ASSERT_TRUE(cjk.font);
    Document doc({.tagged = false, .compress = false});
    Surface& s = doc.start_page(200, 100);
    s.set_fill(Fill{Rgb{0, 0, 0}});
    auto g = glyphs_of(*cjk.face, "漢字");
    s.draw_glyphs(20, 70, g, cjk.font, "漢字", 48);
    doc.finish_page();
    auto bytes = doc.finish();
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("/Subtype /CIDFontType0C"), std::string::npos);
    EXPECT_LT(bytes->size(), 30000u);
    peers::TempPdf f(*bytes);
    EXPECT_GT(dark_pixels(f), 200u) << "the glyphs are drawn";
    auto text = peers::run("pdftotext " + f.path() + " -");
    EXPECT_NE(text.out.find("漢字"), std::string::npos) << text.out;
    auto draw = peers::run("mutool draw -q -o " + f.dir() + "/m.png " + f.path());
    EXPECT_EQ(without_icc_notice(draw.out), "") << draw.out;
}

// One page drawn by poppler at 72 dpi in grey, a byte a pixel.
std::vector<uint8_t> grey_page(const peers::TempPdf& f, int page) {
    const std::string n = std::to_string(page);
    auto r =
        peers::run("pdftoppm -gray -r 72 -f " + n + " -l " + n + " -singlefile " + f.path() + " " + f.dir() + "/p" + n);
    EXPECT_EQ(r.out, "") << r.out;
    std::ifstream in(f.dir() + "/p" + n + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    std::vector<uint8_t> px(std::size_t(std::max(w, 0)) * std::max(h, 0));
    in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    return px;
}

// TrueType faces go in as subsets of their used glyphs, packed, with a map from the glyph ids
// the page names to the subset's: the glyphs drawn are the face's own (the page of text looks
// like the same glyphs drawn as outlines), the text comes back, and an East Asian face of
// 12,000 glyphs takes a few kilobytes.
TEST(PdfWriter, TrueTypeSubsetsHoldOnlyTheirGlyphs) {
    struct Case {
        const char* path;
        const char* text;
        std::size_t most_bytes;
    };
    for (const Case& c : {Case{"/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf", "漢字テスト、明朝体", 30000},
                          Case{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Wolf & Ähre ﬁx", 30000}}) {
        SCOPED_TRACE(c.path);
        auto face = load(c.path);
        ASSERT_TRUE(face.font);
        Document doc({.tagged = false, .compress = false});
        auto g = glyphs_of(*face.face, c.text);
        Surface& s = doc.start_page(400, 100);
        s.set_fill(Fill{Rgb{0, 0, 0}});
        s.draw_glyphs(20, 70, g, face.font, c.text, 36);
        doc.finish_page();
        Surface& o = doc.start_page(400, 100);
        std::vector<PlacedGlyph> placed;
        float x = 20;
        for (const auto& gl : g) placed.push_back({gl.id, x, 70}), x += gl.x_advance * 36;
        auto outlines = glyph_outlines(*face.face, placed, 36);
        ASSERT_TRUE(outlines);
        o.set_fill(Fill{Rgb{0, 0, 0}});
        o.draw_path(*outlines);
        doc.finish_page();
        auto bytes = doc.finish();
        ASSERT_TRUE(bytes);
        EXPECT_LT(bytes->size(), c.most_bytes);
        EXPECT_NE(bytes->find("/CIDToGIDMap "), std::string::npos);
        EXPECT_EQ(bytes->find("/CIDToGIDMap /Identity"), std::string::npos);
        peers::TempPdf f(*bytes);
        auto check = peers::run("qpdf --check " + f.path());
        EXPECT_EQ(check.code, 0) << check.out;
        auto fonts = peers::run("pdffonts " + f.path());
        EXPECT_NE(fonts.out.find("yes yes yes"), std::string::npos) << fonts.out;
        auto text = peers::run("pdftotext -f 1 -l 1 " + f.path() + " -");
        EXPECT_NE(text.out.find(std::string(c.text).substr(0, 6)), std::string::npos) << text.out;
        auto as_text = grey_page(f, 1), as_paths = grey_page(f, 2);
        ASSERT_EQ(as_text.size(), as_paths.size());
        std::size_t ink = 0, differ = 0;
        for (std::size_t i = 0; i < as_text.size(); ++i) {
            ink += as_paths[i] < 128;
            differ += (as_text[i] < 128) != (as_paths[i] < 128);
        }
        EXPECT_GT(ink, 500u);
        // Hinted text and filled outlines part at the glyphs' edges; other glyphs part everywhere.
        EXPECT_LT(differ * 3, ink) << "the text draws the face's own glyphs";
        auto draw = peers::run("mutool draw -q -o " + f.dir() + "/m.png " + f.path());
        EXPECT_EQ(without_icc_notice(draw.out), "") << draw.out;
    }
}

// A face of a variable TrueType font goes in as the instance that layout measured: a reader that
// knows nothing of variations draws a thin face thin and a black face black, with the widths
// the layout used.
TEST(PdfWriter, VariableFacesGoInAsTheirInstance) {
    const std::string path = std::string(testing::testdata_dir()) + "/fonts/InterVariable-subset.ttf";
    const uint32_t wght = 'w' << 24 | 'g' << 16 | 'h' << 8 | 't';
    const std::string text = "Hamburg was a window";
    std::vector<std::size_t> ink;
    std::vector<float> widths;
    for (float weight : {100.0f, 900.0f}) {
        SCOPED_TRACE(weight);
        auto face = load(path.c_str(), 0, {{wght, weight}});
        ASSERT_TRUE(face.font);
        Document doc({.tagged = false, .compress = true});
        auto g = glyphs_of(*face.face, text);
        float width = 0;
        for (const auto& gl : g) width += gl.x_advance;
        widths.push_back(width);
        Surface& s = doc.start_page(700, 100);
        s.set_fill(Fill{Rgb{0, 0, 0}});
        s.draw_glyphs(20, 70, g, face.font, text, 48);
        doc.finish_page();
        auto bytes = doc.finish();
        ASSERT_TRUE(bytes);
        peers::TempPdf f(*bytes);
        EXPECT_EQ(peers::run("qpdf --check " + f.path()).code, 0);
        auto fonts = peers::run("pdffonts " + f.path());
        EXPECT_TRUE(
            std::regex_search(fonts.out, std::regex("\\+Inter\\S*\\s+CID TrueType\\s+Identity-H\\s+yes yes yes")))
            << fonts.out;
        EXPECT_NE(peers::run("pdftotext " + f.path() + " -").out.find(text), std::string::npos);
        // The same page drawn from the glyph outlines of the instance: the text's ink.
        Document outlined({.tagged = false, .compress = true});
        Surface& o = outlined.start_page(700, 100);
        std::vector<PlacedGlyph> placed;
        float x = 20;
        for (const auto& gl : g) placed.push_back({gl.id, x, 70}), x += gl.x_advance * 48;
        o.set_fill(Fill{Rgb{0, 0, 0}});
        o.draw_path(*glyph_outlines(*face.face, placed, 48));
        outlined.finish_page();
        peers::TempPdf fo(*outlined.finish());
        const std::size_t as_text = dark_pixels(f), as_paths = dark_pixels(fo);
        EXPECT_NEAR(double(as_text), double(as_paths), 0.1 * double(as_paths)) << "the instance's own outlines";
        ink.push_back(as_text);
    }
    ASSERT_EQ(ink.size(), 2u);
    EXPECT_GT(widths[1], widths[0] * 1.05f) << "the black instance is wider";
    EXPECT_GT(ink[1], ink[0] * 2) << "thin and black come out as they are";
}

// The page's content stream, uncompressed.
std::string page_content(const std::function<void(Surface&)>& draw) {
    Document doc({.tagged = true, .compress = false});
    draw(doc.start_page(200, 200));
    doc.finish_page();
    auto bytes = doc.finish();
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    auto at = bytes->find("stream\n1 0 0 -1 0 200 cm\n");
    return at == std::string::npos ? std::string() : bytes->substr(at + 7, bytes->find("endstream", at) - at - 7);
}

std::size_t count(std::string_view s, std::string_view what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string_view::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

// Glyphs land where layout put them, within 1.5 thousandths of an em, however long the line:
// laid-out advances a little off the font's rounded widths cost an adjustment only now and then,
// and a glyph far from where the one before leaves off gets one of its own.
TEST(PdfWriter, GlyphsLandWhereLayoutPutThem) {
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    const std::string text = "the quick brown fox jumps over the lazy dog and on";
    auto g = glyphs_of(*dejavu.face, text);
    const float size = 10;
    std::vector<double> place;  // where layout puts each glyph
    double x = 10;
    for (std::size_t i = 0; i < g.size(); ++i) {
        g[i].x_advance += 0.0004f;             // a little wider than the font says
        if (i == 20) g[i].x_advance += 0.02f;  // and a gap after the 21st glyph
        place.push_back(x);
        x += double(g[i].x_advance) * size;
    }
    std::string o = page_content([&](Surface& s) {
        s.set_fill(Fill{Rgb{0, 0, 0}});
        s.draw_glyphs(10, 20, g, dejavu.font, text, size);
    });
    // Replays the TJ array: each glyph at the pen, which moves by the glyph's width and back by
    // each adjustment.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o, m, std::regex("Tm \\[(.*)\\] TJ"))) << o;
    const std::string tj = m[1].str();
    std::vector<double> drawn;
    double pen = 10;
    std::size_t adjustments = 0;
    for (std::size_t i = 0; i < tj.size();) {
        if (tj[i] == '<') {
            const std::size_t end = tj.find('>', i);
            for (std::size_t k = i + 1; k + 4 <= end; k += 4) {
                const uint32_t id = std::stoul(tj.substr(k, 4), nullptr, 16);
                drawn.push_back(pen);
                pen += dejavu.font->width(id) / 1000.0 * size;
            }
            i = end + 1;
        } else if (tj[i] == '-' || std::isdigit(static_cast<unsigned char>(tj[i]))) {
            std::size_t used = 0;
            pen -= std::stod(tj.substr(i), &used) / 1000.0 * size;
            ++adjustments;
            i += used;
        } else {
            ++i;
        }
    }
    ASSERT_EQ(drawn.size(), place.size());
    double worst = 0;
    for (std::size_t i = 0; i < place.size(); ++i) worst = std::max(worst, std::abs(drawn[i] - place[i]));
    EXPECT_LE(worst, 0.0015 * size + 1e-4);
    EXPECT_GE(adjustments, 2u) << "the drift is caught up now and then, and the gap";
    EXPECT_LE(adjustments, g.size() / 5) << tj;
}

// A glyph's text in the font's map is the first it is drawn for; drawn for another text after
// that (another character, more characters, a character past ASCII) it carries that text in an
// ActualText span, and drawn for the first text again none. A glyph drawn for the text of two
// glyphs carries it too.
TEST(PdfWriter, AGlyphDrawnForAnotherTextCarriesItsOwn) {
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    const std::uint32_t a = dejavu.face->glyph_for(U'a');
    struct Case {
        std::string text;
        std::size_t glyphs;  // that share the text
        const char* span;    // the ActualText, if any
    };
    const Case cases[] = {
        {"a", 1, nullptr},           {"b", 1, "<FEFF0062>"}, {"a", 1, nullptr},           {"\u00E9", 1, "<FEFF00E9>"},
        {"ab", 1, "<FEFF00610062>"}, {"c", 2, "<FEFF0063>"}, {"\u00E9", 2, "<FEFF00E9>"},
    };
    std::string o = page_content([&](Surface& s) {
        s.set_fill(Fill{Rgb{0, 0, 0}});
        float y = 20;
        for (const Case& c : cases) {
            std::vector<Glyph> g(c.glyphs);
            for (Glyph& one : g) one = {a, 0, std::uint32_t(c.text.size()), 0.5f, 0, 0, 0};
            s.draw_glyphs(10, y, g, dejavu.font, c.text, 10);
            y += 20;
        }
    });
    std::size_t spans = 0;
    for (const Case& c : cases)
        if (c.span) {
            ++spans;
            EXPECT_NE(o.find(std::string("/ActualText ") + c.span), std::string::npos) << c.text;
        }
    EXPECT_EQ(count(o, "/ActualText"), spans) << o;
    EXPECT_EQ(o.find("/ActualText <FEFF0061>"), std::string::npos) << o;
}

TEST(PdfWriter, ContentStreamWritesOnlyWhatChanges) {
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    auto a = glyphs_of(*dejavu.face, "ab"), c = glyphs_of(*dejavu.face, "cd");
    const float after_ab = 10 + 10 * (a[0].x_advance + a[1].x_advance);
    std::string o = page_content([&](Surface& s) {
        // Runs along one line and the next: one text object, one text matrix a line.
        s.set_fill(Fill{Rgb{0, 0, 0}});
        s.begin_tagged({ContentKind::Kind::span});
        s.draw_glyphs(10, 20, a, dejavu.font, "ab", 10);
        s.draw_glyphs(after_ab, 20, c, dejavu.font, "cd", 10);
        s.draw_glyphs(10, 40, c, dejavu.font, "cd", 10);
        s.end_tagged();
        // Artifacts one after the other are one; a colour in force is not set again, but after
        // a restore (Q) the colour in force is the earlier one.
        s.set_fill(Fill{Rgb{255, 0, 0}});
        for (int i = 0; i < 2; ++i) {
            s.begin_tagged({ContentKind::Kind::artifact});
            s.draw_path(*rect_path(10, 50 + 10 * i, 5, 5));
            s.end_tagged();
        }
        s.push_transform(Transform::translate(1, 1));
        s.set_fill(Fill{Rgb{0, 0, 255}});
        s.draw_path(*rect_path(10, 80, 5, 5));
        s.pop();
        s.draw_path(*rect_path(10, 90, 5, 5));  // still blue
        // A translucent fill sets its opacity; an opaque one after it sets it back.
        s.set_fill(Fill{Rgb{0, 0, 255}, 0.5f});
        s.draw_path(*rect_path(10, 100, 5, 5));
        s.set_fill(Fill{Rgb{0, 0, 255}});
        s.draw_path(*rect_path(10, 110, 5, 5));
    });
    EXPECT_EQ(count(o, "BT\n"), 1u) << o;
    EXPECT_EQ(count(o, "ET\n"), 1u) << o;
    EXPECT_EQ(count(o, " Tm "), 2u) << o;
    EXPECT_EQ(count(o, " Tf\n"), 1u) << o;
    EXPECT_LT(o.find("ET\n"), o.find("EMC\n")) << "the text object ends inside its marked content";
    EXPECT_EQ(count(o, "/Artifact BMC"), 1u) << o;
    EXPECT_EQ(count(o, "1 0 0 rg"), 1u) << o;
    EXPECT_NE(o.find("10 50 5 5 re\nf\n10 60 5 5 re\nf\n"), std::string::npos) << o;
    EXPECT_NE(o.find("Q\n0 0 1 rg\n10 90 5 5 re"), std::string::npos) << "blue again after the restore\n" << o;
    EXPECT_NE(o.find("gs\n10 100 5 5 re"), std::string::npos) << o;
    EXPECT_NE(o.find("gs\n10 110 5 5 re"), std::string::npos) << o;

    peers::TempPdf f([&] {
        Document doc({.tagged = false, .compress = true});
        Surface& s = doc.start_page(200, 200);
        s.set_fill(Fill{Rgb{0, 0, 0}});
        s.draw_glyphs(10, 20, a, dejavu.font, "ab", 10);
        s.draw_glyphs(after_ab, 20, c, dejavu.font, "cd", 10);
        doc.finish_page();
        return *doc.finish();
    }());
    EXPECT_NE(peers::run("pdftotext " + f.path() + " -").out.find("abcd"), std::string::npos);
    EXPECT_EQ(peers::run("qpdf --check " + f.path()).code, 0);
}

// Path coordinates are written to a hundredth of a point where user space is no larger than the
// page's, and to four decimals where a transform enlarges it.
TEST(PdfWriter, PathsAreWrittenAsPreciselyAsThePageNeeds) {
    std::string content = page_content([](Surface& s) {
        s.set_fill(Fill{Rgb{0, 0, 0}});
        PathBuilder b;
        b.move_to(10.12345f, 20.5f);
        b.line_to(30.006f, 40.004f);
        b.line_to(10.12345f, 40.004f);
        b.close();
        const Path path = *b.finish();
        s.draw_path(path);
        s.push_transform({0.5f, 0, 0, 0.5f, 0, 0});  // smaller: hundredths still do
        s.draw_path(path);
        s.pop();
        s.push_transform({100, 0, 0, 100, 0, 0});  // a hundredth here would be a point
        s.draw_path(path);
        s.pop();
    });
    EXPECT_EQ(count(content, "10.12 20.5 m\n30.01 40 l\n10.12 40 l\n"), 2u) << content;
    EXPECT_NE(content.find("10.1235 20.5 m\n30.006 40.004 l\n"), std::string::npos) << content;
}

TEST(PdfWriter, SameInputGivesTheSameBytes) {
    std::string a = sample(false), b = sample(false);
    EXPECT_EQ(a, b);
    peers::TempPdf f(a);
    EXPECT_NE(peers::run("pdfinfo -isodates " + f.path()).out.find("2024-02-03T04:05:06"), std::string::npos);
}

// A file handed on as it is put together is, piece after piece, the file made whole: here one of
// a few mebibytes, with a stream larger than a piece, which alone goes in a piece of its own; once
// a piece is refused, no more are handed on and the document says that its file could not be
// written.
TEST(PdfWriter, AFileHandedOnInPiecesIsTheFileMadeWhole) {
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    const auto g = glyphs_of(*dejavu.face, "x");
    // The fourth page's content alone is larger than a piece.
    auto make = [&](Document& doc) {
        for (std::size_t p = 0; p < 30; ++p) {
            Surface& s = doc.start_page(300, 300);
            s.set_fill(Fill{Rgb{0, 0, 0}});
            for (std::size_t k = 0; k < (p == 3 ? 80000u : 2000u); ++k)
                s.draw_glyphs(float(k % 40) * 7, float(k / 40 % 50) * 6, g, dejavu.font, "x", float(5 + k % 3));
            doc.finish_page();
        }
    };
    Document whole({.tagged = false, .compress = false});
    make(whole);
    const auto bytes = whole.finish();
    ASSERT_TRUE(bytes) << bytes.error().message;
    ASSERT_GT(bytes->size(), 3u << 20);

    Document pieces({.tagged = false, .compress = false});
    make(pieces);
    std::vector<std::string> taken;
    ASSERT_TRUE(pieces.finish([&](std::string_view piece) {
        taken.emplace_back(piece);
        return true;
    }));
    EXPECT_GT(taken.size(), 2u);
    std::string joined;
    std::size_t large = 0;  // pieces of more than 256 KiB: the one stream larger than that alone
    for (const std::string& piece : taken) {
        EXPECT_FALSE(piece.empty());
        if (piece.size() > (256u << 10)) {
            ++large;
            EXPECT_TRUE(piece.starts_with("<< /Length ")) << piece.substr(0, 40);
        }
        joined += piece;
    }
    EXPECT_EQ(large, 1u);
    EXPECT_EQ(joined.size(), bytes->size());
    EXPECT_TRUE(joined == *bytes);

    Document refused({.tagged = false, .compress = false});
    make(refused);
    int handed = 0;
    const auto r = refused.finish([&](std::string_view) {
        ++handed;
        return false;
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "the file could not be written");
    EXPECT_EQ(handed, 1);
}

// Finished streams that wait for the file in a folder (in a file without a name, gone with the
// document) make the file they make in memory; a folder that cannot hold them keeps them in memory.
TEST(PdfWriter, StreamsWaitingInAFolderMakeTheFileMadeInMemory) {
    if (std::thread::hardware_concurrency() <= 2) GTEST_SKIP() << "no workers finish streams before the end";
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    const auto g = glyphs_of(*dejavu.face, "x");
    // Glyphs strewn over the page, so that the streams, compressed, are more than the spill
    // holds in memory before it writes.
    auto page = [&](Document& doc, std::size_t p) {
        Surface& s = doc.start_page(300, 300);
        s.set_fill(Fill{Rgb{0, 0, 0}});
        std::uint32_t r = 12345 + std::uint32_t(p);
        auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
        for (std::size_t k = 0; k < 2000; ++k)
            s.draw_glyphs(float(next() % 29000) / 100, float(next() % 29000) / 100, g, dejavu.font, "x",
                          float(5 + next() % 300 / 100.0));
        doc.finish_page();
    };
    Document whole({.tagged = false, .compress = true});
    for (std::size_t p = 0; p < 41; ++p) page(whole, p);
    const auto bytes = whole.finish();
    ASSERT_TRUE(bytes) << bytes.error().message;

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-pdf-spill-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "a folder" : "no such folder");
        Document spilled({.tagged = false, .compress = true});
        spilled.spill_to((there ? dir : dir / "missing").string());
        for (std::size_t p = 0; p < 40; ++p) page(spilled, p);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the workers finish what waits
        page(spilled, 40);                                            // and its streams are taken
        EXPECT_EQ(spilled.state().spill.held() > 20, there) << spilled.state().spill.held();
        std::string joined;
        ASSERT_TRUE(spilled.finish([&](std::string_view piece) {
            joined += piece;
            return true;
        }));
        EXPECT_TRUE(joined == *bytes) << "the file differs from the one made in memory";
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
    std::filesystem::remove_all(dir);
}

// Waiting for the pages' streams lets go of the threads that compressed them, and the file is the
// one made without waiting; pages after it start them again.
TEST(PdfWriter, FinishingTheStreamsLetsTheirWorkersGo) {
    if (std::thread::hardware_concurrency() <= 2) GTEST_SKIP() << "the streams have no workers";
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    const auto g = glyphs_of(*dejavu.face, "x");
    auto pages = [&](Document& doc, std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            Surface& s = doc.start_page(300, 300);
            for (std::size_t k = 0; k < 50; ++k)
                s.draw_glyphs(float(k * 5 % 290), float((k * 37 + p) % 290), g, dejavu.font, "x", 8);
            doc.finish_page();
        }
    };
    Document whole({.tagged = false, .compress = true});
    pages(whole, 0, 30);
    const auto bytes = whole.finish();
    ASSERT_TRUE(bytes) << bytes.error().message;

    Document waited({.tagged = false, .compress = true});
    pages(waited, 0, 20);
    EXPECT_GT(waited.state().later.workers(), 0u);
    waited.finish_streams();
    EXPECT_EQ(waited.state().later.workers(), 0u);
    EXPECT_EQ(waited.state().later.held(), 0u);
    pages(waited, 20, 30);
    EXPECT_GT(waited.state().later.workers(), 0u);
    const auto again = waited.finish();
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_TRUE(*again == *bytes) << "the file differs from the one made without waiting";
}

// Every row of the cross-reference stream finds its object: an object in the file at its offset,
// an object in an object stream at its index there, in a tagged document whose objects fill
// several object streams, the last one in part, among page streams that stand in the file.
TEST(PdfWriter, EveryCrossReferenceRowFindsItsObject) {
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    const auto g = glyphs_of(*dejavu.face, "x");
    Document doc({.tagged = true});
    FlatTagTree tree;
    for (std::uint32_t p = 0; p < 17; ++p) {
        Surface& s = doc.start_page(300, 300);
        for (int k = 0; k < 70; ++k) {
            s.begin_tagged({ContentKind::Kind::span});
            s.draw_glyphs(10 + float(k % 10) * 12, 20 + float(k / 10) * 20, g, dejavu.font, "x", 10);
            auto id = s.end_tagged();
            ASSERT_TRUE(id);
            tree.elements.push_back({TagElement::Kind::P, 1, FlatTagTree::kTop, std::uint32_t(tree.marks.size()),
                                     std::uint32_t(tree.marks.size() + 1)});
            tree.marks.push_back(*id);
        }
        doc.finish_page();
    }
    doc.set_tag_tree(std::move(tree));
    const auto bytes = doc.finish();
    ASSERT_TRUE(bytes) << bytes.error().message;
    peers::TempPdf f(*bytes);
    const auto xref = peers::run("qpdf --show-xref " + f.path());
    ASSERT_EQ(xref.code, 0) << xref.out;
    const std::regex direct(R"((\d+)/0: uncompressed; offset = (\d+))"),
        packed(R"((\d+)/0: compressed; stream = (\d+), index = (\d+))");
    std::map<int, std::vector<int>> in_stream;  // object stream: its objects by index
    std::size_t rows = 0, at_offset = 0;
    std::istringstream lines(xref.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        ++rows;
        if (std::regex_search(line, m, direct)) {
            ++at_offset;
            const std::size_t offset = std::stoul(m[2]);
            EXPECT_EQ(bytes->compare(offset, m[1].length() + 6, m[1].str() + " 0 obj"), 0) << line;
        } else if (std::regex_search(line, m, packed)) {
            auto& objects = in_stream[std::stoi(m[2])];
            const std::size_t index = std::stoul(m[3]);
            if (objects.size() <= index) objects.resize(index + 1, 0);
            objects[index] = std::stoi(m[1]);
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_GT(in_stream.size(), 5u);
    EXPECT_GT(at_offset, 17u + in_stream.size());
    std::size_t compressed = 0;
    for (const auto& [stream, objects] : in_stream) {
        const auto data =
            peers::run("qpdf --show-object=" + std::to_string(stream) + " --filtered-stream-data " + f.path());
        ASSERT_EQ(data.code, 0);
        std::istringstream head(data.out);
        for (std::size_t k = 0; k < objects.size(); ++k) {
            int number = 0, offset = 0;
            head >> number >> offset;
            EXPECT_EQ(number, objects[k]) << "object stream " << stream << ", index " << k;
            ++compressed;
        }
    }
    EXPECT_EQ(compressed + at_offset, rows);
}

// Links are held apart from their pages while the pages are written: each page's annotations
// are its own links, in the order given, pages without any between them and at the ends.
TEST(PdfWriter, EachPageHasItsOwnLinks) {
    const std::vector<std::vector<std::string>> pages = {{}, {"a", "b"}, {}, {"c"}, {"d", "e", "f"}, {}, {"g"}};
    Document doc({.tagged = true});
    for (const auto& names : pages) {
        doc.start_page(300, 300);
        float y = 10;
        for (const std::string& name : names) {
            doc.add_link({10, y, 100, y + 12, std::string("https://example.com/") + name, name});
            y += 20;
        }
        doc.finish_page();
    }
    const auto bytes = doc.finish();
    ASSERT_TRUE(bytes) << bytes.error().message;
    peers::TempPdf f(*bytes);
    auto objects = qpdf_objects(f.path());
    ASSERT_FALSE(objects.empty());
    const nlohmann::json* kids = nullptr;
    for (const auto& [ref, v] : objects)
        if (v.is_object() && v.value("/Type", "") == "/Pages") kids = &v["/Kids"];
    ASSERT_TRUE(kids);
    ASSERT_EQ(kids->size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const nlohmann::json& page = objects[(*kids)[p].get<std::string>()];
        std::vector<std::string> names;
        if (page.contains("/Annots"))
            for (const auto& a : page["/Annots"]) {
                const nlohmann::json& annot = objects[a.get<std::string>()];
                EXPECT_EQ(annot["/P"], (*kids)[p]);
                names.push_back(annot["/Contents"].get<std::string>().substr(2));  // "u:…"
            }
        EXPECT_EQ(names, pages[p]) << "page " << p + 1;
    }
}

// The bodies waiting for the file: small ones share blocks, large ones keep strings of their own;
// each reads back as it was set, a body set again reads as the new one, and a block's room goes
// once every body in it has been let go, except the block still being filled.
TEST(PdfWriter, ObjectBodiesReadBackAndTheirBlocksGo) {
    constexpr std::size_t kBlock = Bodies::kBlock, kSmall = Bodies::kSmall;
    const auto text = [](std::size_t i, std::size_t size) {
        std::string t(size, 'a');
        for (std::size_t k = 0; k < size; ++k) t[k] = char('a' + (i * 7 + k) % 26);
        return t;
    };
    // Sizes from none to either side of the largest small body, so that the end of a block comes
    // with room left that the next body does not fit.
    const std::vector<std::size_t> sizes = {0, 1, 17, kSmall, kSmall + 1, 100, kBlock - kSmall - 118, 2 * kSmall, 3000};
    Bodies b;
    std::vector<std::string> want;
    for (std::size_t i = 0; i < 400; ++i) {
        b.add();
        want.push_back(text(i, sizes[i % sizes.size()]));
        b.set(i, want.back());
    }
    const auto all_read_back = [&] {
        for (std::size_t i = 0; i < want.size(); ++i)
            if (b.get(i) != want[i]) return ::testing::AssertionFailure() << "body " << i;
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(all_read_back());
    const std::size_t blocks = Testing::blocks_held(b);
    EXPECT_GT(blocks, 4u);

    // Set again, larger and smaller, small and large, and emptied.
    for (std::size_t i = 0; i < want.size(); i += 3) {
        want[i] = text(i + 1, sizes[(i + 4) % sizes.size()]);
        b.set(i, want[i]);
    }
    EXPECT_TRUE(all_read_back());

    // Letting go of every body but the last few frees every block but the ones they are in.
    for (std::size_t i = 0; i + 3 < want.size(); ++i) {
        b.let_go(i);
        want[i].clear();
    }
    EXPECT_TRUE(all_read_back());
    EXPECT_LE(Testing::blocks_held(b), 2u);
    for (std::size_t i = want.size() - 3; i < want.size(); ++i) {
        b.let_go(i);
        want[i].clear();
    }
    EXPECT_TRUE(all_read_back());
    EXPECT_EQ(Testing::blocks_held(b), 1u) << "the block being filled stays";

    // The one that stays is filled on, and the next block begins when a body does not fit.
    for (std::size_t k = 0; k <= kBlock / kSmall; ++k) {
        b.add();
        want.push_back(text(k, kSmall));
        b.set(want.size() - 1, want.back());
    }
    EXPECT_TRUE(all_read_back());
    EXPECT_EQ(Testing::blocks_held(b), 2u);
}

// A tagged document of thousands of elements, enough for the file's objects to fill more object
// streams than are compressed at once, read back through qpdf: the parent tree names for every
// marked content of every page an element that holds it (by its number on its own page, by a
// reference naming the page elsewhere), figures sit in their Div, and titles and replacement
// texts come through.
TEST(PdfWriter, EveryMarkedContentOfALargeTagTreeFindsItsElement) {
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    constexpr std::size_t kPages = 40, kPerPage = 200;
    Document doc({.tagged = true});
    std::vector<std::vector<Mcid>> marks(kPages);
    const auto g = glyphs_of(*dejavu.face, "x");
    for (std::size_t p = 0; p < kPages; ++p) {
        Surface& s = doc.start_page(300, 300);
        for (std::size_t k = 0; k < kPerPage; ++k) {
            s.begin_tagged({ContentKind::Kind::span});
            s.draw_glyphs(10 + float(k % 20) * 12, 20 + float(k / 20) * 20, g, dejavu.font, "x", 10);
            auto id = s.end_tagged();
            ASSERT_TRUE(id);
            marks[p].push_back(*id);
        }
        doc.finish_page();
    }
    // Each mark its own paragraph, but the last of each page shares one with the next page's
    // first, every 50th is a figure in a Div, and every 7th paragraph a titled heading.
    TagTree tree;
    std::size_t figures = 0, elements = 1;  // the Document element
    for (std::size_t p = 0; p < kPages; ++p)
        for (std::size_t k = 0; k < kPerPage; ++k) {
            if (p > 0 && k == 0) continue;  // in the paragraph of the page before
            const std::size_t n = p * kPerPage + k;
            TagElement e;
            if (n % 50 == 25) {
                e.kind = TagElement::Kind::Div;
                TagElement fig{TagElement::Kind::Figure, 1, std::nullopt, "figure " + std::to_string(n), {}};
                fig.children.emplace_back(marks[p][k]);
                e.children.emplace_back(std::move(fig));
                ++figures;
                elements += 2;
            } else {
                if (n % 7 == 0)
                    e = TagElement{TagElement::Kind::H, 2, "heading " + std::to_string(n), std::nullopt, {}};
                e.children.emplace_back(marks[p][k]);
                if (k + 1 == kPerPage && p + 1 < kPages) e.children.emplace_back(marks[p + 1][0]);
                ++elements;
            }
            tree.children.emplace_back(std::move(e));
        }
    doc.set_tag_tree(std::move(tree));
    auto bytes = doc.finish();
    ASSERT_TRUE(bytes) << bytes.error().message;
    peers::TempPdf f(*bytes);
    auto check = peers::run("qpdf --check " + f.path());
    ASSERT_EQ(check.code, 0) << check.out;

    auto objects = qpdf_objects(f.path());
    ASSERT_FALSE(objects.empty());
    const nlohmann::json* root = nullptr;
    const nlohmann::json* kids = nullptr;
    std::size_t struct_elements = 0;
    for (const auto& [ref, v] : objects) {
        if (!v.is_object()) continue;
        if (v.value("/Type", "") == "/StructTreeRoot") root = &v;
        if (v.value("/Type", "") == "/StructElem") ++struct_elements;
        if (v.value("/Type", "") == "/Pages") kids = &v["/Kids"];
    }
    ASSERT_TRUE(root && kids);
    ASSERT_EQ(kids->size(), kPages);
    EXPECT_EQ(struct_elements, elements);
    const nlohmann::json& nums = objects[(*root)["/ParentTree"].get<std::string>()]["/Nums"];
    ASSERT_EQ(nums.size(), 2 * kPages);
    std::size_t figures_seen = 0;
    for (std::size_t p = 0; p < kPages; ++p) {
        ASSERT_EQ(nums[2 * p].get<std::size_t>(), p);
        const nlohmann::json& owners = nums[2 * p + 1];
        ASSERT_EQ(owners.size(), kPerPage);
        const std::string page = (*kids)[p].get<std::string>();
        for (std::size_t k = 0; k < kPerPage; ++k) {
            SCOPED_TRACE("page " + std::to_string(p) + ", mark " + std::to_string(k));
            const nlohmann::json& e = objects[owners[k].get<std::string>()];
            ASSERT_EQ(e.value("/Type", ""), "/StructElem");
            const int id = marks[p][k].id;
            bool held = false;
            for (const auto& kid : e["/K"]) {
                if (kid.is_number()) held = held || (kid.get<int>() == id && e.value("/Pg", "") == page);
                if (kid.is_object()) held = held || (kid.value("/MCID", -1) == id && kid.value("/Pg", "") == page);
            }
            EXPECT_TRUE(held) << e.dump();
            const std::size_t n = p * kPerPage + k;
            if (e.value("/S", "") == "/Figure") {
                ++figures_seen;
                EXPECT_EQ(e.value("/Alt", ""), "u:figure " + std::to_string(n));
                const nlohmann::json& div = objects[e["/P"].get<std::string>()];
                EXPECT_EQ(div.value("/S", ""), "/Div");
                EXPECT_EQ(div["/K"], nlohmann::json::array({owners[k]}));
            } else if (k > 0 && n % 7 == 0) {
                EXPECT_EQ(e.value("/S", ""), "/H2");
                EXPECT_EQ(e.value("/T", ""), "u:heading " + std::to_string(n));
            } else if (k > 0) {
                EXPECT_EQ(e.value("/S", ""), "/P");
            }
        }
    }
    EXPECT_EQ(figures_seen, figures);
}

// The flat form of a tree writes the same file as the nested one: marks before the elements
// below, parents named by their place, elements of the top level and below it, titles and
// replacement texts, a mark on a page the document does not have left out; and a flat tree
// whose parents and ranges point past what it holds is written without them.
TEST(PdfWriter, AFlatTagTreeWritesWhatTheNestedOneDoes) {
    auto dejavu = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(dejavu.font);
    const auto g = glyphs_of(*dejavu.face, "x");
    auto file = [&](auto&& give_tree) {
        Document doc({.tagged = true});
        for (int p = 0; p < 2; ++p) {
            Surface& s = doc.start_page(200, 200);
            for (int k = 0; k < 3; ++k) {
                s.begin_tagged({ContentKind::Kind::span});
                s.draw_glyphs(10 + float(k) * 12, 20, g, dejavu.font, "x", 10);
                EXPECT_TRUE(s.end_tagged());
            }
            doc.finish_page();
        }
        give_tree(doc);
        auto bytes = doc.finish();
        EXPECT_TRUE(bytes);
        return bytes ? *bytes : std::string();
    };
    using K = TagElement::Kind;
    const std::string nested = file([](Document& doc) {
        TagTree t;
        t.language = "de";
        TagElement h{K::H, 3, std::string("Title"), std::nullopt, {}};
        h.children.emplace_back(Mcid{0, 0});
        h.children.emplace_back(Mcid{1, 0});
        TagElement div{K::Div, 1, std::nullopt, std::nullopt, {}};
        TagElement fig{K::Figure, 1, std::string("Figure 1"), std::string("A picture"), {}};
        fig.children.emplace_back(Mcid{0, 1});
        TagElement inner{K::P, 1, std::nullopt, std::nullopt, {}};
        inner.children.emplace_back(Mcid{7, 0});  // no such page
        fig.children.emplace_back(std::move(inner));
        div.children.emplace_back(Mcid{0, 2});
        div.children.emplace_back(std::move(fig));
        TagElement p{K::P, 1, std::string("Last"), std::nullopt, {}};
        p.children.emplace_back(Mcid{1, 1});
        p.children.emplace_back(Mcid{1, 2});
        t.children.emplace_back(Mcid{1, 1});  // a mark at the top level is not an element
        for (auto* e : {&h, &div, &p}) t.children.emplace_back(std::move(*e));
        doc.set_tag_tree(std::move(t));
    });
    auto flat_tree = [] {
        using E = FlatTagTree::Element;
        FlatTagTree t;
        t.language = "de";
        t.marks = {{0, 0}, {1, 0}, {0, 2}, {0, 1}, {7, 0}, {1, 1}, {1, 2}};
        t.elements.push_back(E{K::H, 3, FlatTagTree::kTop, 0, 2});
        t.elements.push_back(E{K::Div, 1, FlatTagTree::kTop, 2, 3});
        t.elements.push_back(E{K::Figure, 1, 1, 3, 4});
        t.elements.push_back(E{K::P, 1, 2, 4, 5});
        t.elements.push_back(E{K::P, 1, FlatTagTree::kTop, 5, 7});
        t.titles = {{0, "Title"}, {2, "Figure 1"}, {4, "Last"}};
        t.alts = {{2, "A picture"}};
        return t;
    };
    const std::string flat = file([&](Document& doc) { doc.set_tag_tree(flat_tree()); });
    EXPECT_FALSE(nested.empty());
    EXPECT_EQ(flat, nested);
    peers::TempPdf f(flat);
    EXPECT_EQ(peers::run("qpdf --check " + f.path()).code, 0);
    const std::string plain = peers::run("qpdf --qdf --object-streams=disable " + f.path() + " -").out;
    for (const char* text : {"/T (Title)", "/T (Figure 1)", "/Alt (A picture)", "/T (Last)"})
        EXPECT_NE(plain.find(text), std::string::npos) << text;

    // Texts given in any order come to their elements; a second text for an element, and texts
    // for elements the tree does not have, are left out.
    const std::vector<std::pair<const char*, std::function<void(FlatTagTree&)>>> orders = {
        {"reversed", [](FlatTagTree& t) { std::reverse(t.titles.begin(), t.titles.end()); }},
        {"a second title, after",
         [](FlatTagTree& t) {
             t.titles.push_back({2, "Other"});
         }},
        {"texts past the elements",
         [](FlatTagTree& t) {
             t.titles.insert(t.titles.begin(), {5, "None"});
             t.alts.push_back({FlatTagTree::kTop, "None"});
         }},
    };
    for (const auto& [name, change] : orders) {
        SCOPED_TRACE(name);
        const std::string given = file([&](Document& doc) {
            FlatTagTree t = flat_tree();
            change(t);
            doc.set_tag_tree(std::move(t));
        });
        EXPECT_TRUE(given == nested);
    }

    // Parents that do not come before their element stand at the top level; ranges past the
    // marks end where the marks do.
    const std::string fixed = file([&](Document& doc) {
        FlatTagTree t = flat_tree();
        t.elements[2].parent = 2;
        t.elements[3].parent = 9;
        t.elements[4].marks_end = 99;
        t.elements.push_back(FlatTagTree::Element{K::P, 1, FlatTagTree::kTop, 50, 60});
        doc.set_tag_tree(std::move(t));
    });
    peers::TempPdf g2(fixed);
    auto check = peers::run("qpdf --check " + g2.path());
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(fixed, nested);
}

TEST(PdfWriter, SyntaxEscapesWhatItWrites) {
    EXPECT_EQ(syntax::literal("a(b)\\c\n"), "(a\\(b\\)\\\\c\\012)");
    EXPECT_EQ(syntax::text("é"), "<FEFF00E9>");
    EXPECT_EQ(syntax::text("😀"), "<FEFFD83DDE00>");
    EXPECT_EQ(syntax::name("A B#/"), "/A#20B#23#2F");
    EXPECT_EQ(syntax::xml("<a & \"b\">\x01"), "&lt;a &amp; &quot;b&quot;&gt;");
    EXPECT_EQ(syntax::uri("http://x/ä b)"), "http://x/%C3%A4%20b)");
    EXPECT_EQ(syntax::num(1.0), "1");
    EXPECT_EQ(syntax::num(-0.00001), "0");
    EXPECT_EQ(syntax::num(2.50005), "2.5001");
    EXPECT_EQ(syntax::num(std::nan("")), "0");
}

TEST(PdfWriter, PathBuilderFollowsTheSubPathRules) {
    PathBuilder b;
    EXPECT_FALSE(b.finish());
    b.move_to(1, 1);
    b.move_to(2, 2);  // replaces the first move
    b.line_to(3, 3);
    b.close();
    b.line_to(4, 4);  // starts again at (2, 2)
    auto p = b.finish();
    ASSERT_TRUE(p);
    auto e = p->elems();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].op, Path::Op::move);
    EXPECT_EQ(e[0].p[0], 2);
    EXPECT_EQ(e[2].op, Path::Op::close);
    EXPECT_EQ(e[3].op, Path::Op::move);
    EXPECT_EQ(e[3].p[0], 2);
    EXPECT_FALSE(rect_path(0, 0, 0, 5));
    EXPECT_FALSE(rect_path(0, 0, std::nanf(""), 5));
}

TEST(PdfWriter, FontsThatMayNotBeEmbeddedAreRefused) {
    auto bytes = fonts::FontBytes::map_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 64u << 20);
    ASSERT_TRUE(bytes);
    std::vector<uint8_t> copy(bytes->bytes().begin(), bytes->bytes().end());
    // Find the OS/2 table and set fsType to restricted-licence embedding.
    uint16_t tables = uint16_t(copy[4] << 8 | copy[5]);
    for (uint16_t i = 0; i < tables; ++i) {
        std::size_t rec = 12 + i * 16;
        if (std::string(copy.begin() + rec, copy.begin() + rec + 4) != "OS/2") continue;
        std::size_t off = std::size_t(copy[rec + 8]) << 24 | std::size_t(copy[rec + 9]) << 16 |
                          std::size_t(copy[rec + 10]) << 8 | copy[rec + 11];
        copy[off + 8] = 0;
        copy[off + 9] = 2;
    }
    auto refused = Font::make(fonts::FontBytes::from_vector(copy), 0, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), Font::Refusal::notEmbeddable);
    auto garbage = Font::make(
        fonts::FontBytes::from_vector(std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}), 0, {});
    ASSERT_FALSE(garbage);
    EXPECT_EQ(garbage.error(), Font::Refusal::unreadable);
}

// A font HarfBuzz cannot subset (here: its horizontal metrics table cut to nothing) is made and
// drawn; finishing the document fails and names it, so the export draws its text as outlines.
TEST(PdfWriter, AFontThatCannotBeSubsetIsNamedWhenTheDocumentIsFinished) {
    auto bytes = fonts::FontBytes::map_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 64u << 20);
    ASSERT_TRUE(bytes);
    std::vector<uint8_t> copy(bytes->bytes().begin(), bytes->bytes().end());
    const uint16_t tables = uint16_t(copy[4] << 8 | copy[5]);
    bool cut = false;
    for (uint16_t i = 0; i < tables; ++i) {
        const std::size_t rec = 12 + i * 16;
        if (std::string(copy.begin() + rec, copy.begin() + rec + 4) != "hmtx") continue;
        std::fill(copy.begin() + rec + 12, copy.begin() + rec + 16, 0);
        cut = true;
    }
    ASSERT_TRUE(cut);
    auto broken = Font::make(fonts::FontBytes::from_vector(copy), 0, {});
    ASSERT_TRUE(broken);
    auto fine = Font::make(*bytes, 0, {});
    ASSERT_TRUE(fine);
    Document doc({.tagged = false, .compress = true});
    Surface& s = doc.start_page(200, 100);
    s.set_fill(Fill{Rgb{0, 0, 0}});
    const Glyph g[] = {{36, 0, 1, 0.6f, 0, 0, 0}};
    s.draw_glyphs(10, 50, g, *fine, "A", 12);
    s.draw_glyphs(10, 80, g, *broken, "A", 12);
    doc.finish_page();
    auto done = doc.finish();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().font, *broken);
}

// The images of a PDF file as poppler's pdfimages writes them out (colour and soft masks, in the
// order of the file), each decoded; none for one that does not decode.
std::vector<std::optional<picture::Image>> pictures_in(const peers::TempPdf& f) {
    std::vector<std::optional<picture::Image>> out;
    if (peers::run("pdfimages -png " + f.path() + " " + f.dir() + "/img").code != 0) return out;
    for (int i = 0;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/img-%03d.png", i);
        std::ifstream in(f.dir() + name, std::ios::binary);
        if (!in) return out;
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        out.push_back(picture::decode(b));
    }
}

TEST(PdfWriter, ImagesAreCheckedWhenMade) {
    EXPECT_FALSE(Image::from_rgba(2, 2, std::vector<uint8_t>(15)));
    EXPECT_FALSE(Image::from_rgba(0, 2, {}));
    EXPECT_FALSE(Image::from_jpeg(base::Shared<std::vector<uint8_t>>(std::vector<uint8_t>{0xFF, 0xD8, 0xFF}), true));
}

// Pixel pictures go in losslessly through PNG row filters: poppler's pdfimages gives back the very
// colour, grey and alpha samples, for pixels that favour each filter (noise, runs across, columns
// down, gradients), and a photograph-like picture takes far less room than its raw samples.
TEST(PdfWriter, PixelPicturesComeBackSampleForSample) {
    const uint32_t w = 61, h = 37;
    std::vector<uint8_t> colour(std::size_t(w) * h * 4), grey(colour.size());
    uint32_t seed = 12345;
    auto noise = [&] { return uint8_t((seed = seed * 1103515245 + 12345) >> 24); };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &colour[(std::size_t(y) * w + x) * 4];
            const uint8_t band = y < 10 ? noise() : y < 20 ? uint8_t(x * 4) : y < 30 ? uint8_t(y * 7) : uint8_t(x + y);
            p[0] = band, p[1] = uint8_t(255 - band), p[2] = uint8_t(x * y), p[3] = x < 20 ? 255 : uint8_t(x * 3 + y);
            uint8_t* g = &grey[(std::size_t(y) * w + x) * 4];
            g[0] = g[1] = g[2] = band, g[3] = 255;
        }
    Document doc({.tagged = false, .compress = true});
    Surface& s = doc.start_page(200, 100);
    s.draw_image(Image::from_rgba(w, h, colour), 61, 37);
    s.push_transform(Transform::translate(100, 0));
    s.draw_image(Image::from_rgba(w, h, grey), 61, 37);
    s.pop();
    doc.finish_page();
    auto bytes = doc.finish();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(count(*bytes, "/Predictor 15"), 3u) << "colour, its soft mask and the grey picture";
    peers::TempPdf f(*bytes);
    auto check = peers::run("qpdf --check " + f.path());
    EXPECT_EQ(check.code, 0) << check.out;
    const auto images = pictures_in(f);
    ASSERT_EQ(images.size(), 3u);
    const auto &rgb = images[0], &alpha = images[1], &g = images[2];
    ASSERT_TRUE(rgb && alpha && g);
    ASSERT_EQ(rgb->w, w);
    ASSERT_EQ(rgb->h, h);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        for (int c = 0; c < 3; ++c) wrong += rgb->px[i * 4 + c] != colour[i * 4 + c];
        wrong += alpha->px[i * 4] != colour[i * 4 + 3];
        wrong += g->px[i * 4] != grey[i * 4];
    }
    EXPECT_EQ(wrong, 0u);

    // A smooth 300 × 300 picture: its rows predict each other well.
    std::vector<uint8_t> smooth(300 * 300 * 4);
    for (uint32_t y = 0; y < 300; ++y)
        for (uint32_t x = 0; x < 300; ++x) {
            uint8_t* p = &smooth[(std::size_t(y) * 300 + x) * 4];
            p[0] = uint8_t(x * 255 / 299), p[1] = uint8_t(y * 255 / 299), p[2] = uint8_t((x + y) / 3 + (noise() & 3));
            p[3] = 255;
        }
    Document big({.tagged = false, .compress = true});
    big.start_page(300, 300).draw_image(Image::from_rgba(300, 300, smooth), 300, 300);
    big.finish_page();
    auto big_bytes = big.finish();
    ASSERT_TRUE(big_bytes);
    std::vector<uint8_t> plain(300 * 300 * 3);
    for (std::size_t i = 0; i < 300 * 300; ++i) std::copy_n(&smooth[i * 4], 3, &plain[i * 3]);
    EXPECT_LT(big_bytes->size() * 2, syntax::deflate(plain).size()) << "rows filtered before compression";
}

// A picture given row by row is compressed in bands on worker threads: what pdfimages gives back
// is the very pixels, grey only when every band is grey, with a soft mask when a pixel of any band
// is not opaque (the opaque bands' alpha made afterwards), and none when all are opaque.
TEST(PdfWriter, PicturesGivenRowByRowComeBackSampleForSample) {
    const uint32_t w = 1024, h = 700;  // bands of 256 rows: three
    struct Case {
        const char* name;
        uint32_t colour_from;  // the first row not grey; h: grey throughout
        uint32_t clear_row;    // the one row not opaque; h: none
        const char* colour_space;
    } cases[] = {{"colour below grey rows, clear in the last band", 300, 650, "rgb"},
                 {"grey, clear in the first band", h, 10, "gray"},
                 {"opaque colour", 0, h, "rgb"},
                 {"opaque grey", h, h, "gray"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> px(std::size_t(w) * h * 4);
        uint32_t seed = 99;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
                const uint8_t v =
                    (x / 8 + y / 4) % 3 == 0 ? uint8_t((seed = seed * 1103515245 + 12345) >> 24) : uint8_t(x * 3 + y);
                p[0] = p[1] = p[2] = v;
                if (y >= c.colour_from) p[1] = uint8_t(255 - v), p[2] = uint8_t(x ^ y);
                p[3] = y == c.clear_row ? uint8_t(x) : 255;
            }
        ImageRows rows(w, h);
        EXPECT_FALSE(rows.finish()) << c.name << ": no rows yet";
        for (uint32_t y = 0; y < h; ++y) rows.row(&px[std::size_t(y) * w * 4]);
        auto image = rows.finish();
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->width(), w);
        EXPECT_EQ(image->height(), h);
        Document doc({.tagged = false, .compress = true});
        doc.start_page(300, 300).draw_image(image, 256, 175);
        doc.finish_page();
        auto bytes = doc.finish();
        ASSERT_TRUE(bytes) << c.name;
        peers::TempPdf f(*bytes);
        auto check = peers::run("qpdf --check " + f.path());
        EXPECT_EQ(check.code, 0) << c.name << ": " << check.out;
        const auto list = peers::run("pdfimages -list " + f.path());
        EXPECT_NE(list.out.find(c.colour_space), std::string::npos) << c.name << ": " << list.out;
        const bool clear = c.clear_row < h;
        EXPECT_EQ(list.out.find("smask") != std::string::npos, clear) << c.name << ": " << list.out;
        const auto images = pictures_in(f);
        ASSERT_EQ(images.size(), clear ? 2u : 1u) << c.name;
        const auto& colour = images[0];
        ASSERT_TRUE(colour) << c.name;
        ASSERT_EQ(colour->w, w);
        ASSERT_EQ(colour->h, h);
        const auto alpha = clear ? images[1] : std::nullopt;
        ASSERT_EQ(bool(alpha), clear) << c.name;
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
            for (int k = 0; k < 3; ++k) wrong += colour->px[i * 4 + k] != px[i * 4 + k];
            if (alpha) wrong += alpha->px[i * 4] != px[i * 4 + 3];
        }
        EXPECT_EQ(wrong, 0u) << c.name;
    }
}

// Writes the sample file for a look: QW_PDF_DUMP=/tmp/sample.pdf pdf_tests --gtest_filter=*Dump*
TEST(PdfWriter, DumpSample) {
    const char* path = std::getenv("QW_PDF_DUMP");
    if (!path) GTEST_SKIP();
    std::ofstream(path, std::ios::binary) << sample(true);
}

}  // namespace
}  // namespace quirewell::pdf::writer
