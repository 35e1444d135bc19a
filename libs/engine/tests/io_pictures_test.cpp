// Pictures on opening lightweight formats: inline pictures fitted to the text width, and the
// pictures an HTML file takes from files beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "doc/model/block.hpp"
#include "engine/io/fit_pictures.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/io/local_images.hpp"
#include "engine/io/save.hpp"
#include "geom/region.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

// The copy of a document with its metafiles drawn, which a save shows only inside the file.
namespace quirewell::engine::io::detail {
std::optional<doc::Document> metafiles_as_png(const doc::Document& document);
}  // namespace quirewell::engine::io::detail

// A resolver with a small size limit and budget, so that the charging shows with small files.
namespace quirewell::engine::io {
struct Testing {
    static LocalImages limited(const std::filesystem::path& folder, uint64_t max_picture, uint64_t budget) {
        return LocalImages(folder, {.max_picture = max_picture, .budget = budget});
    }
};
}  // namespace quirewell::engine::io

using namespace quirewell;
using namespace quirewell::engine;
namespace fs = std::filesystem;

namespace {

doc::para::InlineObject fit_picture(float w, float h, doc::para::Wrap wrap = doc::para::Wrap::inline_) {
    doc::para::obj::Image img;
    img.w = w;
    img.h = h;
    img.float_.wrap = wrap;
    return img;
}

doc::para::Paragraph para_with_pictures(std::vector<doc::para::InlineObject> objects) {
    doc::para::Paragraph p;
    for (auto& o : objects) EXPECT_TRUE(p.insert_object(p.text.size(), std::move(o), {}).has_value());
    return p;
}

const doc::para::obj::Image& fitted_image(const doc::para::Paragraph& p, std::size_t i) {
    return *p.objects.at(i).as<doc::para::obj::Image>();
}

// A Letter page with 1-inch side margins: 468 pt of text.
doc::Document letter_page() {
    doc::Document d;
    d.lastSection.pageW = 612;
    d.lastSection.marginLeft = 72;
    d.lastSection.marginRight = 72;
    d.lastSection.gutter = 0;
    d.body.clear();
    return d;
}

}  // namespace

TEST(FitPictures, WidthLimitIsTheNarrowestSectionClamped) {
    doc::Document d = letter_page();
    d.body.push_back(doc::para_block({}));
    EXPECT_FLOAT_EQ(io::picture_width_limit(d), 468);

    // A narrower earlier section wins; a gutter counts.
    doc::para::Paragraph ends;
    doc::section::SectionProps narrow = d.lastSection;
    narrow.marginLeft = 200;
    narrow.gutter = 12;
    ends.section = narrow;
    d.body.insert(d.body.begin(), doc::para_block(std::move(ends)));
    EXPECT_FLOAT_EQ(io::picture_width_limit(d), 612 - 200 - 72 - 12);

    // A page with no text width still gives 36 pt; a huge page at most 4,000 pt.
    doc::Document tiny = letter_page();
    tiny.lastSection.pageW = 100;
    EXPECT_FLOAT_EQ(io::picture_width_limit(tiny), 36);
    doc::Document huge = letter_page();
    huge.lastSection.pageW = 20000;
    EXPECT_FLOAT_EQ(io::picture_width_limit(huge), 4000);
}

TEST(FitPictures, OnlyInlinePicturesWiderThanTheTextShrink) {
    struct Case {
        float w, h;
        doc::para::Wrap wrap;
        float want_w, want_h;
    } cases[] = {
        {936, 300, doc::para::Wrap::inline_, 468, 150},   // halved, proportions kept
        {468, 300, doc::para::Wrap::inline_, 468, 300},   // exactly as wide as the text: kept
        {100, 50, doc::para::Wrap::inline_, 100, 50},     // narrower: kept
        {4680, 2, doc::para::Wrap::inline_, 468, 1},      // very flat: at least 1 pt high
        {2000, 500, doc::para::Wrap::square, 2000, 500},  // floating: any width kept
        {2000, 500, doc::para::Wrap::behindText, 2000, 500},
    };
    for (const auto& c : cases) {
        doc::Document d = letter_page();
        d.body.push_back(doc::para_block(para_with_pictures({fit_picture(c.w, c.h, c.wrap)})));
        const auto stamp = d.body[0]->para()->rev;
        io::fit_pictures(d);
        const auto& p = *std::as_const(d.body)[0]->para();
        EXPECT_FLOAT_EQ(fitted_image(p, 0).w, c.want_w) << c.w;
        EXPECT_FLOAT_EQ(fitted_image(p, 0).h, c.want_h) << c.w;
        // A paragraph whose picture changed takes a new stamp, so no cached layout is reused.
        EXPECT_EQ(p.rev != stamp, c.want_w != c.w) << c.w;
    }
}

TEST(FitPictures, ReachesTableCellsAndCopiesOnlyWhatChanges) {
    doc::Document d = letter_page();
    d.body.push_back(doc::para_block(para_with_pictures({fit_picture(50, 50)})));
    doc::table::Table t(1, 2, 400);
    t.rows[0].cells[1].blocks = {doc::para_block(para_with_pictures({fit_picture(1000, 100)}))};
    d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
    // A text box with a wide picture is not visited.
    const auto box =
        d.add_part(doc::PartKind::textBox, {doc::para_block(para_with_pictures({fit_picture(1000, 100)}))});

    const doc::Document before = d;
    io::fit_pictures(d);

    const auto& cell = std::as_const(d.body)[1]->table()->rows[0].cells[1];
    EXPECT_FLOAT_EQ(fitted_image(*cell.blocks[0]->para(), 0).w, 468);
    EXPECT_FLOAT_EQ(fitted_image(*cell.blocks[0]->para(), 0).h, 46.8f);
    EXPECT_FLOAT_EQ(fitted_image(*d.parts.at(box).blocks[0]->para(), 0).w, 1000);
    // The copy taken before keeps its picture; the untouched paragraph is still shared.
    EXPECT_FLOAT_EQ(fitted_image(*std::as_const(before.body)[1]->table()->rows[0].cells[1].blocks[0]->para(), 0).w,
                    1000);
    EXPECT_TRUE(doc::SharedBlock::ptr_eq(std::as_const(d.body)[0], std::as_const(before.body)[0]));
    EXPECT_FALSE(doc::SharedBlock::ptr_eq(std::as_const(d.body)[1], std::as_const(before.body)[1]));
}

namespace {

struct PictureFolder {
    quirewell::testing::TempFolder tmp;
    fs::path doc = fs::path(tmp.path()) / "site";
    fs::path outside = fs::path(tmp.path()) / "elsewhere";

    PictureFolder() {
        fs::create_directories(doc / "img");
        fs::create_directories(outside);
        put_picture(doc / "img" / "a.png", "PNGA");
        put_picture(doc / "b c.png", "PNGBC");
        put_picture(doc / "é.png", "PNGE");
        put_picture(outside / "secret.png", "SECRET");
    }
    static void put_picture(const fs::path& p, std::string_view bytes) {
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

std::string picture_text(const std::optional<doc::Bytes>& b) {
    return b ? std::string((*b)->begin(), (*b)->end()) : std::string("<none>");
}

}  // namespace

TEST(LocalImages, ResolvesRelativeSourcesInsideThePictureFolderOnly) {
    PictureFolder f;
    fs::create_directory_symlink(f.outside, f.doc / "out");
    fs::create_symlink(f.outside / "secret.png", f.doc / "link.png");
    fs::create_symlink(f.doc / "img" / "a.png", f.doc / "inner.png");
    ::mkfifo((f.doc / "pipe.png").c_str(), 0600);

    const std::pair<std::string, std::string> cases[] = {
        {"img/a.png", "PNGA"},
        {"img/a.png?v=2", "PNGA"},
        {"img/a.png#top", "PNGA"},
        {"./img/../img/a.png", "PNGA"},
        {"b%20c.png", "PNGBC"},
        {"%C3%A9.png", "PNGE"},
        {"inner.png", "PNGA"},  // a link that stays inside
        {"", "<none>"},
        {"?v=1", "<none>"},
        {"http://example.com/a.png", "<none>"},
        {"file:///etc/passwd", "<none>"},
        {"//example.com/img/a.png", "<none>"},
        {":img/a.png", "<none>"},
        {"C:\\pics\\a.png", "<none>"},
        {(f.doc / "img" / "a.png").string(), "<none>"},  // absolute, though inside
        {"../elsewhere/secret.png", "<none>"},
        {"img/../../elsewhere/secret.png", "<none>"},
        {"%2E%2E/elsewhere/secret.png", "<none>"},
        {"out/secret.png", "<none>"},  // a folder link leading out
        {"link.png", "<none>"},        // a file link leading out
        {"missing.png", "<none>"},
        {"img", "<none>"},       // a folder
        {"pipe.png", "<none>"},  // not a regular file (and never blocks)
        {"%FF.png", "<none>"},   // not UTF-8 once decoded
    };
    io::LocalImages images(f.doc);
    ASSERT_TRUE(images.root());
    for (const auto& [source, want] : cases) EXPECT_EQ(picture_text(images.resolve(source)), want) << source;
}

TEST(LocalImages, APictureFolderThatDoesNotResolveFindsNothing) {
    PictureFolder f;
    io::LocalImages images(f.doc / "gone");
    EXPECT_FALSE(images.root());
    EXPECT_EQ(picture_text(images.resolve("img/a.png")), "<none>");
    EXPECT_EQ(picture_text(images.resolve("../site/img/a.png")), "<none>");
}

TEST(LocalImages, SizeLimitAndBudgetAreChargedAtEveryUse) {
    PictureFolder f;
    PictureFolder::put_picture(f.doc / "big.png", std::string(11, 'x'));
    // Pictures up to 10 bytes, 24 bytes in all.
    io::LocalImages images = io::Testing::limited(f.doc, 10, 24);
    EXPECT_EQ(picture_text(images.resolve("big.png")), "<none>");  // 11 bytes read, over the limit
    EXPECT_EQ(images.budget(), 24u - 11u);
    const auto first = images.resolve("img/a.png");
    EXPECT_EQ(picture_text(first), "PNGA");
    EXPECT_EQ(images.budget(), 9u);
    // Named again (another spelling of the same file): the same bytes, charged again.
    const auto again = images.resolve("img/../img/a.png?x");
    ASSERT_TRUE(first && again);
    EXPECT_TRUE(doc::Bytes::ptr_eq(*first, *again));
    EXPECT_EQ(images.budget(), 5u);
    // The budget runs out: 5 bytes of picture against 5 left is fine, then nothing more.
    EXPECT_EQ(picture_text(images.resolve("b%20c.png")), "PNGBC");
    EXPECT_EQ(images.budget(), 0u);
    EXPECT_EQ(picture_text(images.resolve("img/a.png")), "<none>");
    EXPECT_EQ(picture_text(images.resolve("%C3%A9.png")), "<none>");
}

TEST(LocalImages, ACachedPictureOverTheBudgetEmptiesIt) {
    PictureFolder f;
    io::LocalImages images = io::Testing::limited(f.doc, 10, 6);
    EXPECT_EQ(picture_text(images.resolve("img/a.png")), "PNGA");
    EXPECT_EQ(images.budget(), 2u);
    EXPECT_EQ(picture_text(images.resolve("img/a.png")), "<none>");
    EXPECT_EQ(images.budget(), 0u);
}

TEST(LocalImages, AnHtmlFileOpenedFromDiskShowsThePicturesBesideIt) {
    PictureFolder f;
    fs::copy_file(fs::path(quirewell::testing::testdata_dir()) / "pictures/grey-10x10.png", f.doc / "img" / "grey.png");
    PictureFolder::put_picture(f.doc / "page.html",
                               "<p>x<img src='img/grey.png' alt='Grey'><img src='../elsewhere/secret.png' alt='Out'>"
                               "<img src='img/grey.png' width=2000 height=200></p>");
    auto opened = io::open_path_in(f.doc / "page.html", std::nullopt, geom::Region::from_tag("de_DE"));
    ASSERT_TRUE(opened) << opened.error().message();
    const doc::Document& d = opened->document;
    const auto& s = d.lastSection;
    EXPECT_NEAR(s.pageW, 595.3, 0.5) << "the region's paper";
    const auto* p = std::as_const(d.body)[0]->para();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->plain_text().find("Grey"), std::string::npos) << "the picture, not its alternative text";
    EXPECT_NE(p->plain_text().find("Out"), std::string::npos) << "a file outside the folder is not read";
    ASSERT_EQ(p->objects.size(), 2u);
    const auto& small = fitted_image(*p, 0);
    EXPECT_EQ(small.alt, "Grey");
    EXPECT_FLOAT_EQ(small.w, 7.5f);
    ASSERT_TRUE(d.media.contains(small.media));
    EXPECT_EQ(d.media.at(small.media)->size(), fs::file_size(f.doc / "img" / "grey.png"));
    // A picture wider than the text is fitted to the page's text width.
    EXPECT_FLOAT_EQ(fitted_image(*p, 1).w, s.pageW - s.marginLeft - s.marginRight - s.gutter);
}

namespace {

// Metafiles saved as HTML: browsers show no EMF or WMF, so each is drawn as a PNG picture; a
// raster picture goes as it is.
TEST(SavePictures, HtmlGetsMetafilesDrawnAsPng) {
    doc::Document d;
    auto read = [](const char* name) {
        std::ifstream in(fs::path(quirewell::testing::testdata_dir()) / "metafile" / name, std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
    };
    std::vector<doc::para::InlineObject> objects;
    for (const auto& [file, ext] : {std::pair{"object_label.emf", "emf"}, std::pair{"object_label.wmf", "wmf"}}) {
        doc::para::obj::Image img;
        img.media = d.add_media(read(file), ext);
        img.w = 72;
        img.h = 36;
        objects.emplace_back(img);
    }
    d.body = doc::Blocks({doc::para_block(para_with_pictures(std::move(objects)))});
    const auto html = io::save_bytes_with("page.html", d, std::nullopt, {});
    ASSERT_TRUE(html) << html.error().message();
    std::size_t pngs = 0;
    for (std::size_t at = html->find("data:image/png;base64,"); at != std::string::npos;
         at = html->find("data:image/png;base64,", at + 1))
        ++pngs;
    EXPECT_EQ(pngs, 2u);
    EXPECT_EQ(html->find("application/octet-stream"), std::string::npos);
    // The document itself keeps its metafiles.
    for (const auto& [name, bytes] : d.media) EXPECT_NE(bytes->at(0), 0x89) << name;
    const auto copy = io::detail::metafiles_as_png(d);
    ASSERT_TRUE(copy);
    for (const auto& [name, bytes] : copy->media) EXPECT_EQ(bytes->at(0), 0x89) << name;
    EXPECT_FALSE(io::detail::metafiles_as_png(doc::Document::from_text("no pictures")));
}

}  // namespace
