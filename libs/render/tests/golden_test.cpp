// Golden pictures checked by eye: renderings compared with stored PNGs within a tolerance that
// survives anti-aliasing differences. QW_UPDATE_EXPECTED=1 rewrites the stored files.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "docx/read/read.hpp"
#include "layout/display/draw.hpp"
#include "layout/page/entry.hpp"
#include "picture/picture.hpp"
#include "render/icon_lib/icon_lib.hpp"
#include "render/render.hpp"
#include "testing/testdata.hpp"

namespace quirewell::render {
namespace {

const icon_lib::Icon& icon(std::string_view id) {
    for (const icon_lib::Icon& i : icon_lib::ICONS)
        if (i.id == id) return i;
    ADD_FAILURE() << "no icon " << id;
    return icon_lib::ICONS.front();
}

namespace fs = std::filesystem;

fs::path golden_dir() { return fs::path(testing::testdata_dir()) / "render"; }

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Straight RGBA of a rendering, as its PNG holds it.
std::vector<std::uint8_t> straight(const Rendered& r) {
    auto img = picture::decode(r.to_png());
    return img ? img->px : std::vector<std::uint8_t>{};
}

void expect_golden(const std::string& name, const Rendered& r) {
    fs::path p = golden_dir() / (name + ".png");
    if (std::getenv("QW_UPDATE_EXPECTED")) {
        auto png = r.to_png();
        fs::create_directories(golden_dir());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return;
    }
    auto want = picture::decode(read_file(p));
    ASSERT_TRUE(want) << "missing golden picture " << p;
    ASSERT_EQ(want->w, r.width);
    ASSERT_EQ(want->h, r.height);
    auto got = straight(r);
    ASSERT_EQ(got.size(), want->px.size());
    double sum = 0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        int d = std::abs(int(got[i]) - int(want->px[i]));
        sum += d;
        far += d > 64;
    }
    EXPECT_LT(sum / double(got.size()), 2.0) << name << ": mean difference per channel";
    EXPECT_LT(double(far) / double(got.size()), 0.005) << name << ": share of channels far off";
}

Rendered metafile(const std::string& file, float w, float h) {
    doc::Document d;
    d.media["m"] = read_file(fs::path(testing::testdata_dir()) / "metafile" / file);
    return render_items(d, {layout::display::Image{"m", "", {0, 0, w, h}, {0, 0, 0, 0}, 1}}, RenderOptions{}, 0, 0, w,
                        h, 1);
}

TEST(RenderGolden, Metafiles) {
    expect_golden("santa.wmf", metafile("santa.wmf", 300, 323));
    expect_golden("vector_image.emf", metafile("vector_image.emf", 300, 300));
    // Text records and clip areas: embedded-object labels, and a bitmap kept inside a star.
    expect_golden("object_label.emf", metafile("object_label.emf", 274, 178));
    expect_golden("object_label.wmf", metafile("object_label.wmf", 273, 153));
    expect_golden("star_picture_save_as.emf", metafile("star_picture_save_as.emf", 200, 200));
    // The same star as a WMF, cut out of excluded strips; a chart whose hatched bars carry
    // pattern brushes (drawn unfilled, their labels showing).
    expect_golden("star_picture_save_as.wmf", metafile("star_picture_save_as.wmf", 200, 183));
    expect_golden("60677.wmf", metafile("60677.wmf", 600, 405));
}

// The first page of a corpus document at 48 dpi, laid out as the program lays it out.
Rendered first_page(const std::string& file) {
    std::ifstream in(fs::path(testing::testdata_dir()) / "docx" / file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto d = docx::read::read(bytes);
    if (!d) return {};
    layout::LayoutCache cache;
    auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
    if (laid.pages.empty()) return {};
    return render_page(*d, laid.pages.front(), 48.0 / 72.0, RenderOptions{});
}

// Pages looked at next to the reference renderings: raster and metafile pictures on one page
// (JPEG, PNG, WMF and EMF), and a cover page of filled boxes over a gradient panel.
TEST(RenderGolden, Pages) {
    expect_golden("page_VariousPictures", first_page("VariousPictures.docx"));
    expect_golden("page_test_2006ml", first_page("test_2006ml.docx"));
}

TEST(RenderGolden, Icons) {
    expect_golden("icon_mail", icon_lib::render(icon("mail"), 64, {43, 87, 154}));
    expect_golden("icon_calendar", icon_lib::render(icon("calendar"), 64, {0, 0, 0}));
}

}  // namespace
}  // namespace quirewell::render
