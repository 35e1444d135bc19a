// A copy saved through a lightweight writer: the pictures the RTF copy carries, and what the
// writers keep reaches the office suite.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "docx/read/read.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"
#include "testing/office_suite.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
// Its own namespace: these helpers would clash with the other tests' in one unit.
namespace lossy_copy_test {

using nlohmann::json;
namespace fs = std::filesystem;

std::string testdata(std::string_view name) {
    return (fs::path(quirewell::testing::testdata_dir()) / "docx" / name).string();
}

// The bytes of a test file.
doc::Bytes picture_bytes(std::string_view folder, std::string_view name) {
    const std::string b = quirewell::testing::file_bytes(fs::path(quirewell::testing::testdata_dir()) / folder / name);
    return doc::Bytes(std::vector<std::uint8_t>(b.begin(), b.end()));
}

doc::Bytes text_bytes(std::string_view text) { return doc::Bytes(std::vector<std::uint8_t>(text.begin(), text.end())); }

// How often `piece` stands in `text`.
std::size_t occurrences(std::string_view text, std::string_view piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// RTF carries PNG, JPEG and metafiles, and any other picture that decodes as a PNG of its pixels:
// a picture of other bytes is left out of the copy, whatever the picture's media is named.
TEST(LossyCopy, TheRtfCopyCarriesThePicturesItCanShow) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
    struct Case {
        const char* media;
        doc::Bytes bytes;
        bool floating;
        bool kept;
        bool in_header = false;
    };
    const Case cases[] = {
        {"image1.png", picture_bytes("pictures", "testPNG.png"), false, true},
        {"image1.jpeg", picture_bytes("pictures", "testJPEG_EXIF.jpg"), false, true},
        {"image1.gif", picture_bytes("pictures", "testGIF.gif"), false, true},
        {"image1.tif", picture_bytes("pictures", "testTIFF.tif"), false, true},
        {"image1.emf", picture_bytes("metafile", "SimpleEMF_windows.emf"), false, true},
        {"image1.wmf", picture_bytes("metafile", "60677.wmf"), false, true},
        {"image1.svg", text_bytes(svg), false, false},
        {"image1.bin", text_bytes(svg), false, false},
        // Named for a form its bytes are not in.
        {"image1.png", text_bytes(svg), false, false},
        {"image1.emf", text_bytes("not a metafile"), false, false},
        {"image1", text_bytes("no picture at all"), false, false},
        // A picture apart from the text that is left out loses more than its place.
        {"image1.svg", text_bytes(svg), true, false},
        // The headers are written too.
        {"image1.svg", text_bytes(svg), false, false, true},
        {"image1.gif", picture_bytes("pictures", "testGIF.gif"), false, true, true},
    };
    quirewell::testing::TempFolder folder("qw_lossy_picture_");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.media) + (c.kept ? " kept" : " left out") + (c.floating ? ", floating" : "") +
                     (c.in_header ? ", in the header" : ""));
        doc::Document d = doc::Document::from_text("before after");
        d.media.emplace(c.media, c.bytes);
        doc::para::obj::Image img;
        img.media = c.media;
        img.w = 72;
        img.h = 36;
        if (c.floating) img.float_.wrap = doc::para::Wrap::square;
        doc::Blocks* story = &d.body;
        if (c.in_header) {
            d.parts.emplace(7, doc::Part{doc::PartKind::header, doc::Document::from_text("head").body, {}});
            d.lastSection.headers.default_ = 7;
            story = &d.parts.at(7).blocks;
        }
        ASSERT_TRUE(doc::unshare((*story)[0]).para()->insert_object(2, img, {}));
        Session s{std::move(d)};
        const fs::path path = folder / "copy.rtf";
        auto r = s.run("file.saveAs", json{{"path", path.string()}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(occurrences(quirewell::testing::file_bytes(path), "{\\pict"), c.kept ? 1u : 0u);
    }
}

// Whether the words, where they first stand in the body, show in small capitals (0/1), or -1
// when the body does not hold them.
int small_caps_at(const doc::Document& d, std::string_view words) {
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        const std::size_t at = p->text.find(words);
        if (at == std::string::npos) continue;
        std::size_t offset = 0;
        for (const auto& run : p->runs) {
            if (at < offset + run.len) {
                const auto look = d.styles.resolve_char_in(p->props->style, nullptr, run.props.get());
                return look.smallCaps && !look.caps ? 1 : 0;
            }
            offset += run.len;
        }
    }
    return -1;
}

// The office suite, reading the OpenDocument and RTF copies and writing them as .docx, shows
// the small capitals where the document had them.
TEST(LossyCopy, TheOfficeSuiteReadsTheSmallCapitalsOfTheCopies) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    quirewell::testing::TempFolder folder("qw_lossy_caps_");
    Session s{doc::Document::from_text("x")};
    ASSERT_TRUE(s.run("file.open", json{{"path", testdata("SmallCapsOffice.docx")}}));
    for (const char* ext : {"odt", "rtf"}) {
        SCOPED_TRACE(ext);
        const std::string name = std::string("copy_") + ext;
        ASSERT_TRUE(s.run("file.saveAs", json{{"path", (folder / (name + "." + ext)).string()}}));
        ASSERT_EQ(quirewell::testing::office_convert({folder.path(), "docx", {name + "." + ext}}), "");
        auto back = docx::read::read(quirewell::testing::file_bytes(folder / (name + ".docx")));
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(small_caps_at(*back, "Small Capital Words"), 1);
        EXPECT_EQ(small_caps_at(*back, "Signed by the Author"), 1);
        EXPECT_EQ(small_caps_at(*back, "Plain words"), 0);
    }
}

// The office suite, reading the RTF copy of a table of contents, sets its page numbers at the
// right margin behind dot leaders, as the document had them.
TEST(LossyCopy, TheOfficeSuiteReadsTheContentsLeadersOfTheRtfCopy) {
    QW_NEED_TOOL(quirewell::testing::have_program("soffice"), "soffice");
    quirewell::testing::TempFolder folder("qw_lossy_toc_");
    Session s{doc::Document::from_text("x")};
    ASSERT_TRUE(s.run("file.open", json{{"path", testdata("toc.docx")}}));
    ASSERT_TRUE(s.run("file.saveAs", json{{"path", (folder / "contents.rtf").string()}}));
    ASSERT_EQ(quirewell::testing::office_convert({folder.path(), "docx", {"contents.rtf"}}), "");
    auto back = docx::read::read(quirewell::testing::file_bytes(folder / "contents.docx"));
    ASSERT_TRUE(back) << back.error().message();
    // The eleven entries, each with its stop; no other paragraph has one.
    std::size_t entries = 0;
    for (const auto& b : back->body) {
        const auto* p = b->para();
        if (!p) continue;
        const auto tabs = back->styles.resolve_para_in(p->props.get()).tabs;
        entries += std::any_of(tabs.begin(), tabs.end(), [](const doc::props::TabStop& t) {
            return t.align == doc::props::TabAlign::right && t.leader == doc::props::TabLeader::dot &&
                   std::abs(t.pos - 481.45f) < 0.5f;
        });
    }
    EXPECT_EQ(entries, 11u);
}

}  // namespace lossy_copy_test
}  // namespace quirewell::engine
