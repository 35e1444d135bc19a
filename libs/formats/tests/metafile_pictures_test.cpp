// Metafile pictures in the writers: RTF carries enhanced and Windows metafiles as they are, and
// Markdown names every picture apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "formats/hub/dispatch.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats {
namespace {

std::vector<std::uint8_t> fixture(const char* name) {
    std::ifstream in(std::filesystem::path(testing::testdata_dir()) / "metafile" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string hex(const std::uint8_t* b, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

// Two enhanced metafiles and a placeable Windows metafile, in one paragraph.
struct Pictures {
    std::vector<std::uint8_t> emf = fixture("object_label.emf");
    std::vector<std::uint8_t> wmf = fixture("object_label.wmf");
    doc::Document d;
    // `emf_ext` and `wmf_ext`: the names the media are kept under.
    explicit Pictures(const char* emf_ext = "emf", const char* wmf_ext = "wmf") {
        const std::vector<std::string> media = {
            d.add_media(emf, emf_ext), d.add_media(fixture("vector_image.emf"), emf_ext), d.add_media(wmf, wmf_ext)};
        auto p = doc::para::Paragraph::with_text("", {});
        for (const auto& m : media) {
            doc::para::obj::Image img;
            img.media = m;
            img.w = 72;
            img.h = 36;
            p.objects.emplace_back(img);
            p.text += "\uFFFC";
        }
        p.runs = {{p.text.size(), {}}};
        d.body = doc::Blocks({doc::para_block(std::move(p))});
    }
};

TEST(MetafilePictures, RtfCarriesEnhancedAndWindowsMetafiles) {
    const Pictures pics;
    ASSERT_GT(pics.emf.size(), 64u);
    ASSERT_GT(pics.wmf.size(), 64u);
    const auto out = export_("rtf", pics.d);
    ASSERT_TRUE(out && *out);
    const std::string& rtf = **out;
    // 72 × 36 pt: 2540 × 1270 hundredths of a millimetre, 1440 × 720 twips.
    const std::size_t emf_at = rtf.find("{\\pict\\emfblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720\n");
    ASSERT_NE(emf_at, std::string::npos) << rtf.substr(0, 2000);
    EXPECT_EQ(rtf.compare(rtf.find('\n', emf_at) + 1, 64, hex(pics.emf.data(), 32)), 0);
    EXPECT_NE(rtf.find("\\emfblip", emf_at + 1), std::string::npos) << "the second one too";
    // The Windows metafile without its 22-byte placeable header.
    const std::size_t wmf_at = rtf.find("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720\n");
    ASSERT_NE(wmf_at, std::string::npos);
    EXPECT_EQ(rtf.compare(rtf.find('\n', wmf_at) + 1, 64, hex(pics.wmf.data() + 22, 32)), 0);
}

// Metafiles kept under a name that does not say so (Word's strict files name them ".bin") are
// known by their headers: RTF carries them as metafiles, Markdown names them so; the clip art of
// such a file another program wrote is in its RTF copy.
TEST(MetafilePictures, MetafilesUnderOtherNamesAreKnownByTheirHeaders) {
    const Pictures pics("bin", "bin");
    const auto rtf = export_("rtf", pics.d);
    ASSERT_TRUE(rtf && *rtf);
    EXPECT_NE((**rtf).find("{\\pict\\emfblip\\picw2540"), std::string::npos);
    EXPECT_NE((**rtf).find("{\\pict\\wmetafile8\\picw2540"), std::string::npos);
    const auto md = export_("md", pics.d);
    ASSERT_TRUE(md && *md);
    EXPECT_EQ(**md, "![](image.emf)![](image.emf)![](image.wmf)\n");

    std::ifstream in(std::filesystem::path(testing::testdata_dir()) / "docx" / "Strict01.docx", std::ios::binary);
    auto word = docx::read::read(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(word) << word.error().message();
    const auto copy = export_("rtf", *word);
    ASSERT_TRUE(copy && *copy);
    EXPECT_NE((**copy).find("{\\pict\\wmetafile8"), std::string::npos);
}

// Markdown names a picture by its format alone: "image." and the format's word.
TEST(MetafilePictures, MarkdownNamesEachPictureByItsFormat) {
    const auto out = export_("md", Pictures().d);
    ASSERT_TRUE(out && *out);
    EXPECT_EQ(**out, "![](image.emf)![](image.emf)![](image.wmf)\n");
}

}  // namespace
}  // namespace quirewell::formats
