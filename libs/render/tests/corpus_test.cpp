// Real documents other programs wrote, rendered: the first laid-out page of every DOCX fixture
// renders at 96 dpi with the page's pixel size and ink where its text is, and pngcheck finds
// nothing wrong with the PNG files written of them. QW_RENDER_OUT=<folder> also keeps the pages
// as PNG files for a look next to the reference renderings.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "doc/drawing/effects.hpp"
#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "layout/display/page.hpp"
#include "layout/page/entry.hpp"
#include "metafile/metafile.hpp"
#include "render/background.hpp"
#include "render/media.hpp"
#include "render/render.hpp"
#include "render/render_internal.hpp"
#include "testing/testdata.hpp"

namespace quirewell::render {
namespace {

namespace fs = std::filesystem;

// pngcheck's verdict on every PNG file of the folder: its output, empty when all pass.
std::string pngcheck(const fs::path& dir) {
    std::string out;
    if (FILE* f = popen(("pngcheck -q '" + dir.string() + "'/*.png 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        if (pclose(f) != 0 && out.empty()) out = "pngcheck failed";
    }
    return out;
}

TEST(RenderCorpus, FirstPagesRender) {
    char tmpl[] = "/tmp/qwrenderpngXXXXXX";
    const fs::path checked = mkdtemp(tmpl);
    const char* out_dir = std::getenv("QW_RENDER_OUT");
    // QW_RENDER_IN names another folder of documents to render (to look at them, not to test).
    const char* in_dir = std::getenv("QW_RENDER_IN");
    int rendered = 0, coloured = 0;
    for (const auto& entry :
         fs::directory_iterator(in_dir ? fs::path(in_dir) : fs::path(testing::testdata_dir()) / "docx")) {
        if (entry.path().extension() != ".docx") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        auto d = docx::read::read(bytes);
        if (!d) continue;  // encrypted fixtures
        layout::LayoutCache cache;
        auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
        ASSERT_FALSE(laid.pages.empty());
        const layout::Page& page = laid.pages.front();
        const float pw = page.w, ph = page.h;
        RenderOptions opts;
        opts.display.markup = true;  // as the reference renderings show tracked changes
        auto draws = layout::display::page_display(*d, page, opts.display);
        const double s = 96.0 / 72.0;
        auto r = render_page(*d, page, s, opts);
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(r.width, clamp_side(pw * s));
        EXPECT_EQ(r.height, clamp_side(ph * s));
        ASSERT_EQ(r.data.size(), std::size_t(r.width) * r.height * 4);
        // Ink under the first glyph run.
        for (const auto& cmd : draws) {
            const auto* g = std::get_if<layout::display::Glyphs>(&cmd);
            if (!g || g->glyphs.empty() || !g->face || g->text.find_first_not_of(" \t") == std::string::npos) continue;
            std::uint32_t x0 = std::uint32_t(g->glyphs.front().x * s), y1 = std::uint32_t(g->glyphs.front().y * s);
            std::uint32_t y0 = std::uint32_t(std::max(0.0, (g->glyphs.front().y - g->size) * s));
            int dark = 0;
            for (std::uint32_t y = y0; y <= y1 && y < r.height; ++y)
                for (std::uint32_t x = x0; x < x0 + std::uint32_t(g->size * 4 * s) && x < r.width; ++x) {
                    std::size_t i = (std::size_t(y) * r.width + x) * 4;
                    dark += r.data[i] + r.data[i + 1] + r.data[i + 2] < 600;
                }
            EXPECT_GT(dark, 0) << "no ink under \"" << g->text.substr(0, 20) << "\"";
            break;
        }
        // The colour of the largest plain filled rectangle of the page that is not paper white (a
        // highlight, a shading, a shape of one colour) holds over most of it: what is drawn over it
        // covers little.
        {
            const geom::Rect* best = nullptr;
            Rgb want{};
            auto consider = [&](const geom::Rect& rect, Rgb colour) {
                if (rect.w < 4 || rect.h < 4 || colour.r + colour.g + colour.b > 720) return;
                if (rect.w * rect.h > (best ? best->w * best->h : 0.0f)) best = &rect, want = colour;
            };
            // Top-level commands and those inside clips (which keep page coordinates).
            std::vector<const layout::display::Draw*> todo;
            for (const auto& cmd : draws) todo.push_back(&cmd);
            while (!todo.empty()) {
                const auto& cmd = *todo.back();
                todo.pop_back();
                if (const auto* f = std::get_if<layout::display::Fill>(&cmd); f && f->opacity >= 1)
                    consider(f->rect, f->color);
                else if (const auto* sh = std::get_if<layout::display::Shape>(&cmd);
                         sh && sh->fill && !sh->gradient && sh->effects == doc::effects::ShapeEffects{} &&
                         sh->kind == doc::para::ShapeKind::rectangle)
                    consider(sh->rect, *sh->fill);
                else if (const auto* c = std::get_if<layout::display::Clip>(&cmd))
                    for (const auto& child : c->items) todo.push_back(&child);
            }
            if (best) {
                std::size_t near = 0, all = 0;
                for (double y = best->y + 1; y < best->y + best->h - 1; y += 1 / s)
                    for (double x = best->x + 1; x < best->x + best->w - 1; x += 1 / s) {
                        const auto px = std::uint32_t(x * s), py = std::uint32_t(y * s);
                        if (px >= r.width || py >= r.height) continue;
                        const std::uint8_t* p = &r.data[(std::size_t(py) * r.width + px) * 4];
                        ++all;
                        near += std::abs(p[0] - want.r) <= 8 && std::abs(p[1] - want.g) <= 8 &&
                                std::abs(p[2] - want.b) <= 8;
                    }
                if (all > 0) {
                    EXPECT_GT(double(near) / double(all), 0.3) << "the colour of a filled rectangle";
                }
                ++coloured;
            }
        }
        auto png = r.to_png();
        for (const fs::path& dir : {checked, fs::path(out_dir ? out_dir : "")})
            if (!dir.empty())
                std::ofstream(dir / (entry.path().stem().string() + ".png"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // QW_RENDER_ALL_PAGES with QW_RENDER_OUT writes every later page as <name>-<n>.png too.
        if (out_dir && std::getenv("QW_RENDER_ALL_PAGES"))
            for (std::size_t n = 1; n < laid.pages.size(); ++n) {
                auto more = render_page(*d, laid.pages[n], s, opts).to_png();
                std::ofstream(fs::path(out_dir) / (entry.path().stem().string() + "-" + std::to_string(n + 1) + ".png"),
                              std::ios::binary)
                    .write(reinterpret_cast<const char*>(more.data()), std::streamsize(more.size()));
            }
        ++rendered;
    }
    if (!in_dir) {
        EXPECT_GT(rendered, 10);
        EXPECT_GE(coloured, 4) << "pages with a filled rectangle to check";
    }
    EXPECT_EQ(pngcheck(checked), "");
    fs::remove_all(checked);
}

}  // namespace
}  // namespace quirewell::render

namespace quirewell::render {
namespace {

// How many pixels of a page's rendering stand apart from the same page drawn without the
// watermark (more than 4 levels in a channel: a level or two is the bands' rounding).
std::size_t watermark_pixels(const doc::Document& d, const layout::Page& page) {
    const double scale = 0.5;
    const std::uint32_t w = clamp_side(page.w * scale), h = clamp_side(page.h * scale);
    const Affine view = Affine::scale(scale, scale);
    const Rendered shown = render_region(d, page, w, h, view, RenderOptions{});
    const Rendered bare = render_list(d, layout::display::page_display(d, page, {}), w, h, view, RenderOptions{}, 0,
                                      page.w, page.h, page.markup_w, false);
    std::size_t apart = 0;
    for (std::size_t i = 0; i + 3 < shown.data.size() && i + 3 < bare.data.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(shown.data[i + c]) - int(bare.data[i + c])) > 4) {
                ++apart;
                break;
            }
    return apart;
}

// Strict01's "CONFIDENTIAL" is drawn by the default header of its first section alone: the
// first page shows it, the ninth (a later section, whose header has none) does not. The same
// watermark with no parts known, as one made in the program is, shows on both.
TEST(RenderWatermark, AFileWatermarkShowsOnlyWithTheHeadersThatCarryIt) {
    std::ifstream in(fs::path(testing::testdata_dir()) / "docx" / "Strict01.docx", std::ios::binary);
    auto d = docx::read::read(std::string((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(d && d->settings.watermark);
    EXPECT_EQ(d->settings.watermark->text, "CONFIDENTIAL");
    layout::LayoutCache cache;
    auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
    ASSERT_GE(laid.pages.size(), 9u);
    const layout::Page &first = laid.pages[0], &ninth = laid.pages[8];
    ASSERT_TRUE(first.header);
    EXPECT_EQ(d->settings.watermark->parts, std::vector<std::uint32_t>{*first.header});
    EXPECT_NE(ninth.header, first.header);
    EXPECT_GT(watermark_pixels(*d, first), 500u);
    EXPECT_EQ(watermark_pixels(*d, ninth), 0u);
    d->settings.watermark->parts.clear();
    EXPECT_GT(watermark_pixels(*d, first), 500u);
    EXPECT_GT(watermark_pixels(*d, ninth), 500u);
}

// Text in automatic colour contrasts only with its own shading or highlight: on a paragraph's
// shading, its cell's or the cell's from the table style's header row, dark or light, it is
// black; text with a colour of its own keeps it.
TEST(RenderShading, AutomaticTextColourIsBlackOnParagraphAndCellShading) {
    std::ifstream in(fs::path(testing::testdata_dir()) / "render" / "automatic_colour.docx", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto d = docx::read::read(bytes);
    ASSERT_TRUE(d);
    layout::LayoutCache cache;
    auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
    ASSERT_FALSE(laid.pages.empty());
    auto draws = layout::display::page_display(*d, laid.pages.front(), {});
    std::vector<std::pair<std::string, Rgb>> runs;
    std::vector<const layout::display::Draw*> todo;
    for (const auto& cmd : draws) todo.push_back(&cmd);
    while (!todo.empty()) {
        const auto& cmd = *todo.back();
        todo.pop_back();
        if (const auto* g = std::get_if<layout::display::Glyphs>(&cmd))
            runs.emplace_back(g->text, g->color);
        else if (const auto* c = std::get_if<layout::display::Clip>(&cmd))
            for (const auto& child : c->items) todo.push_back(&child);
    }
    const Rgb black{0, 0, 0};
    const struct {
        const char* text;
        Rgb colour;
    } cases[] = {
        {"dark paragraph automatic", black},
        {"light paragraph automatic", black},
        {"dark paragraph red", {255, 0, 0}},
        {"dark paragraph auto value", black},
        {"solid pattern automatic", black},
        {"highlight on dark paragraph", black},
        {"header automatic", black},
        {"header green", {0, 0xB0, 0x50}},
        {"header own light", black},
        {"cell dark automatic", black},
        {"light paragraph in dark cell", black},
        {"cell light automatic", black},
        {"cell dark red", {255, 0, 0}},
        {"after the table", black},
    };
    for (const auto& c : cases) {
        auto it = std::find_if(runs.begin(), runs.end(), [&](const auto& r) { return r.first == c.text; });
        ASSERT_NE(it, runs.end()) << c.text;
        EXPECT_EQ(it->second, c.colour) << c.text;
    }
}

// The background under a point (what the caret's colour follows) is the one the whole page's
// display list gives there, at points all over the first pages of the DOCX fixtures, light
// and dark: looking only at the lines near the point leaves out nothing that paints under it.
// On the page of shadings and highlights some points lie on dark backgrounds, among them one
// under the highlighted line itself.
TEST(RenderBackground, UnderAPointIsWhatTheWholePageShowsThere) {
    int pages = 0, dark_points = 0;
    bool under_highlight = false;
    for (const auto& entry : fs::directory_iterator(fs::path(testing::testdata_dir()) / "docx")) {
        if (entry.path().extension() != ".docx") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        auto d = docx::read::read(std::string((std::istreambuf_iterator<char>(in)), {}));
        if (!d) continue;  // encrypted fixtures
        layout::LayoutCache cache;
        const auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
        ASSERT_FALSE(laid.pages.empty());
        SCOPED_TRACE(entry.path().filename().string());
        const layout::Page& page = laid.pages.front();
        for (bool dark : {false, true}) {
            RenderOptions o;
            o.dark = dark;
            const Rgb base = o.ink(d->settings.pageColor.value_or(o.paper));
            const auto whole = layout::display::page_display(*d, page, o.display);
            for (float y = 4; y < page.h; y += 9)
                for (float x = 6; x < page.w; x += 40)
                    ASSERT_EQ(background_at(*d, page, o, x, y), background_of(whole, base, o, x, y)) << x << "," << y;
        }
        ++pages;
    }
    EXPECT_GT(pages, 10);
    std::ifstream in(fs::path(testing::testdata_dir()) / "render" / "automatic_colour.docx", std::ios::binary);
    auto d = docx::read::read(std::string((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(d);
    layout::LayoutCache cache;
    const auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
    ASSERT_FALSE(laid.pages.empty());
    const layout::Page& page = laid.pages.front();
    const RenderOptions o;
    const auto whole = layout::display::page_display(*d, page, o.display);
    for (float y = 1; y < page.h; y += 3)
        for (float x = 2; x < page.w; x += 8) {
            const Rgb bg = background_at(*d, page, o, x, y);
            ASSERT_EQ(bg, background_of(whole, o.paper, o, x, y)) << x << "," << y;
            dark_points += bg.r + bg.g + bg.b < 300;
        }
    // Under the highlighted words the highlight shows, which the page without its lines of text
    // does not: the lines near the point are looked at.
    layout::Page bare = page;
    std::vector<layout::Placed> shapes;
    for (const auto& it : page.items)
        if (!it.get<layout::placed::Lines>()) shapes.push_back(it);
    bare.items = std::move(shapes);
    const auto without_text = layout::display::page_display(*d, bare, o.display);
    for (const auto& cmd : whole)
        if (const auto* g = std::get_if<layout::display::Glyphs>(&cmd);
            g && g->text == "highlight on dark paragraph" && !g->glyphs.empty()) {
            const float x = g->glyphs.front().x + 2, y = g->glyphs.front().y - g->size / 3;
            const Rgb bg = background_at(*d, page, o, x, y);
            under_highlight =
                bg == background_of(whole, o.paper, o, x, y) && bg != background_of(without_text, o.paper, o, x, y);
        }
    EXPECT_GT(dark_points, 100);
    EXPECT_TRUE(under_highlight);
}

// Every metafile fixture plays into a 300-pixel-wide picture with ink in it.
TEST(RenderCorpus, MetafilesDraw) {
    const char* out_dir = std::getenv("QW_RENDER_OUT");
    int drawn = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(testing::testdata_dir()) / "metafile")) {
        auto ext = entry.path().extension();
        if (ext != ".emf" && ext != ".wmf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto size = metafile_size(bytes);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->ext, ext.string().substr(1));
        doc::Document d;
        d.media["m"] = bytes;
        float w = 300, h = std::clamp(300 * size->height / size->width, 10.0f, 1000.0f);
        auto r = render_items(d, {layout::display::Image{"m", "", {0, 0, w, h}, {0, 0, 0, 0}, 1}}, RenderOptions{}, 0,
                              0, w, h, 1);
        std::size_t ink = 0;
        for (std::size_t i = 3; i < r.data.size(); i += 4) ink += r.data[i] > 0;
        if (!metafile::parse(bytes)->items.empty()) {
            EXPECT_GT(ink, 100u);  // text-only pictures draw nothing
        }
        bool placeholder = r.data[0] == 0xD0 && r.data[1] == 0xD0 && r.data[2] == 0xD0;
        EXPECT_FALSE(placeholder && r.data[r.data.size() - 4] == 0xD0) << "drawn as a metafile, not the placeholder";
        if (out_dir) {
            auto png = r.to_png();
            std::ofstream(fs::path(out_dir) / ("mf_" + entry.path().filename().string() + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        }
        ++drawn;
    }
    EXPECT_GE(drawn, 10);
}

}  // namespace
}  // namespace quirewell::render

#include "docx/common/container.hpp"

namespace quirewell::render {
namespace {

// VML gradient fills are painted as they blend: a red-to-blue fill turned round by its focus is
// red at the top of its square and blue at the bottom, one at -90 degrees red at the left and
// blue at the right, and a radial one blue at its centre and red in its corners.
TEST(RenderVml, GradientFillsRunAsTheirFillSays) {
    const std::string ns =
        R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
        R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office")";
    auto square = [](int left, const std::string& fill) {
        return R"(<w:p><w:r><w:pict><v:rect style="position:absolute;left:0;margin-left:)" + std::to_string(left) +
               R"(pt;margin-top:100pt;width:100pt;height:100pt;z-index:1;mso-position-horizontal-relative:page;)"
               R"(mso-position-vertical-relative:page" fillcolor="red" stroked="f">)" +
               fill + "</v:rect></w:pict></w:r></w:p>";
    };
    docx::Package p;
    p.parts["[Content_Types].xml"] =
        R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
    p.parts["_rels/.rels"] =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    p.parts["word/document.xml"] =
        "<w:document" + ns + "><w:body>" + square(50, R"(<v:fill type="gradient" color2="blue" focus="100%"/>)") +
        square(200, R"(<v:fill type="gradient" color2="blue" angle="-90"/>)") +
        square(350, R"(<v:fill type="gradientRadial" color2="blue" focusposition=".5,.5"/>)") +
        R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:body></w:document>)";
    auto d = docx::read::read_opened(p);
    ASSERT_TRUE(d);
    layout::LayoutCache cache;
    auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
    ASSERT_FALSE(laid.pages.empty());
    const double s = 1;
    auto r = render_page(*d, laid.pages.front(), s, RenderOptions{});
    auto at = [&](double x, double y) {
        const std::uint8_t* px = &r.data[(std::size_t(y * s) * r.width + std::size_t(x * s)) * 4];
        return Rgb{px[0], px[1], px[2]};
    };
    enum class Seen { red, blue, between };
    struct Probe {
        double x, y;
        Seen want;
    };
    const Probe probes[] = {
        // Top to bottom, as much red as blue half-way down.
        {100, 104, Seen::red},
        {100, 196, Seen::blue},
        {54, 150, Seen::between},
        {146, 150, Seen::between},
        // Left to right.
        {204, 150, Seen::red},
        {296, 150, Seen::blue},
        {204, 104, Seen::red},
        {296, 196, Seen::blue},
        // Outward from the centre.
        {400, 150, Seen::blue},
        {353, 103, Seen::red},
        {447, 197, Seen::red},
    };
    for (const auto& pr : probes) {
        const Rgb c = at(pr.x, pr.y);
        SCOPED_TRACE(std::to_string(pr.x) + "," + std::to_string(pr.y) + ": " + std::to_string(c.r) + " " +
                     std::to_string(c.g) + " " + std::to_string(c.b));
        const Seen seen = c.r > 200 && c.b < 60   ? Seen::red
                          : c.b > 200 && c.r < 60 ? Seen::blue
                          : c.r > 60 && c.b > 60  ? Seen::between
                                                  : Seen(-1);
        EXPECT_EQ(int(seen), int(pr.want));
    }
    if (const char* out = std::getenv("QW_RENDER_OUT")) {
        auto png = r.to_png();
        std::ofstream(fs::path(out) / "vml_gradients.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

}  // namespace
}  // namespace quirewell::render
