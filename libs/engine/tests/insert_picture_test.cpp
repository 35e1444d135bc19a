// Pictures put in the text by `insert.picture` and by pasting a picture: sizes fitted to the
// text width, media shared by identical bytes, the readers' and the arguments' errors.
#include <filesystem>
#include <fstream>

#include "command_fixture.hpp"
#include "picture/picture.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using json = nlohmann::json;

namespace {

// Three bytes make a 24-bit group, cut into four 6-bit indexes into `k`. A short last group is
// filled with zero bits, and `=` stands where no input byte reached: the single byte 0x4D gives
// `TQ==`. Empty input gives an empty string.
std::string base64(const std::vector<std::uint8_t>& b) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        const std::uint32_t n =
            (b[i] << 16) | (i + 1 < b.size() ? b[i + 1] << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
        out += k[(n >> 18) & 63];
        out += k[(n >> 12) & 63];
        out += i + 1 < b.size() ? k[(n >> 6) & 63] : '=';
        out += i + 2 < b.size() ? k[n & 63] : '=';
    }
    return out;
}

// Every byte of the four per pixel gets `shade`, so two calls with equal sizes and different
// shades give pictures that differ only in content. The check is an EXPECT because a gtest ASSERT
// cannot be used in a function that returns a value.
std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, std::uint8_t shade = 0) {
    std::vector<std::uint8_t> px(std::size_t{4} * w * h, shade);
    auto r = picture::encode_png(w, h, px);
    EXPECT_TRUE(r.error.empty()) << r.error;
    return r.bytes;
}

class InsertPicture : public engine::testing::CommandTest {
protected:
    // The pointer leads into the current paragraph's objects, so fetch it anew after each command
    // or `load`. An index past the end gives null.
    const doc::para::obj::Image* image(std::size_t i = 0) const {
        const auto& p = para();
        return i < p.objects.size() ? p.objects[i].as<doc::para::obj::Image>() : nullptr;
    }
};

TEST_F(InsertPicture, SizesFollowTheWidthAndTheText) {
    const std::string data = base64(png(1000, 500));
    struct Case {
        // Null means that the argument is left out. The picture is 2:1, so a width of 100 gives a
        // height of 50; 1 and -20 are both raised to 4, giving 4 × 2.
        json width;
        float w, h;
    } cases[] = {
        {nullptr, 468, 234},                                            // 750 × 375 pt, shrunk to the text
        {100, 100, 50},      {1, 4, 2}, {-20, 4, 2}, {1000, 468, 234},  // 1,000 × 500, then shrunk
        {"200", 468, 234},                                              // not a number: no width
        {1e300, 468, 234},                                              // not a float: no width
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width.dump());
        // Loading afresh for each case keeps `image()` on the picture just inserted, not one left
        // by the case before.
        load("ab");
        caret(0, 1);
        json args{{"data", data}, {"alt", "a chart"}};
        if (!c.width.is_null()) args["width"] = c.width;
        const json r = run("insert.picture", args);
        EXPECT_FLOAT_EQ(r["width"].get<float>(), c.w);
        EXPECT_FLOAT_EQ(r["height"].get<float>(), c.h);
        ASSERT_NE(image(), nullptr);
        EXPECT_FLOAT_EQ(image()->w, c.w);
        EXPECT_FLOAT_EQ(image()->h, c.h);
        EXPECT_EQ(image()->alt, "a chart");
        EXPECT_FALSE(image()->float_.is_floating());
        EXPECT_EQ(image()->media, r["media"].get<std::string>());
        // The picture stands in the text as U+FFFC, three bytes in UTF-8. The literal is split
        // because `b` is a hex digit and would be read as part of the `\xBC` escape.
        EXPECT_EQ(para().text,
                  "a\xEF\xBF\xBC"
                  "b");
        // Offsets count bytes: 1 for `a` and 3 for the placeholder put the caret at 4, just after
        // the picture.
        EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 4)));
    }
}

TEST_F(InsertPicture, NarrowPagesAndSharedMedia) {
    load("x");
    s.doc.lastSection.pageW = 100;  // 72 + 72 of margins leave nothing: 18 pt still
    // 40 × 20 pixels are 30 × 15 pt, which the 18 pt limit turns into 18 × 9. The second picture
    // has the same size but another shade, so it must get its own media entry.
    const std::string first = base64(png(40, 20)), second = base64(png(40, 20, 200));
    const json a = run("insert.picture", {{"data", first}});
    EXPECT_FLOAT_EQ(a["width"].get<float>(), 18);
    EXPECT_FLOAT_EQ(a["height"].get<float>(), 9);
    EXPECT_EQ(a["media"], "image1.png");
    EXPECT_EQ(run("insert.picture", {{"data", first}})["media"], "image1.png");
    EXPECT_EQ(run("insert.picture", {{"data", second}})["media"], "image2.png");
    // Three insertions, two distinct byte sequences: the repeated picture adds an object but no
    // media.
    EXPECT_EQ(s.doc.media.size(), 2u);
    EXPECT_EQ(para().objects.size(), 3u);
}

TEST_F(InsertPicture, PathsRequestsAndErrors) {
    quirewell::testing::TempFolder dir;
    const auto bytes = png(8, 4);
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a command reads it. Binary mode keeps newline bytes in the PNG from
        // being translated on Windows.
        std::ofstream(dir / "p.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::ofstream(dir / "t.txt") << "plain text";
    }
    load("x");
    // "data" that is not a string leaves the choice to "path"; both strings: "data" wins.
    EXPECT_FLOAT_EQ(run("insert.picture", {{"data", 5}, {"path", (dir / "p.png").string()}})["width"].get<float>(), 6);
    // The path names the picture that was just inserted without trouble, so this error shows that
    // `data` was the one read.
    EXPECT_EQ(fails("insert.picture", {{"data", ""}, {"path", (dir / "p.png").string()}}),
              "not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)");
    // `*` is outside the base64 alphabet, so this fails in decoding, with a different message from
    // bytes that decode but are no image.
    EXPECT_EQ(fails("insert.picture", {{"data", "iV*BOR"}}), "bad parameters: bad base64 data");
    EXPECT_EQ(fails("insert.picture", {{"path", (dir / "t.txt").string()}}),
              "not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)");
    // `rfind` with position 0 tests for a prefix: the message must begin with the path, and what
    // follows the colon is left open.
    EXPECT_EQ(
        fails("insert.picture", {{"path", (dir / "none.png").string()}}).rfind((dir / "none.png").string() + ": ", 0),
        0u);
    // A failed insertion leaves the document as it was.
    EXPECT_EQ(para().objects.size(), 1u);
    // The one entry comes from the successful insertion by path above.
    EXPECT_EQ(s.doc.media.size(), 1u);
    // Without data or a path: the chooser is asked for and nothing changes.
    s.ui_requests.clear();
    const json r = run("insert.picture", json::object());
    EXPECT_FALSE(r.contains("media"));
    // An ASSERT, since the next line indexes the first request.
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0]->dump(), R"({"open":"insertPicture"})");
    EXPECT_EQ(para().objects.size(), 1u);
}

TEST_F(InsertPicture, MetafilesAndPastedPictures) {
    const std::string emf = quirewell::testing::file_bytes(std::filesystem::path(quirewell::testing::testdata_dir()) /
                                                           "metafile" / "SimpleEMF_windows.emf");
    ASSERT_FALSE(emf.empty());
    load("x");
    // `file_bytes` gives a string, while `base64` takes a vector of unsigned bytes, hence the
    // copy.
    const json r = run("insert.picture", {{"data", base64(std::vector<std::uint8_t>(emf.begin(), emf.end()))}});
    EXPECT_EQ(r["media"], "image1.emf");
    EXPECT_GT(r["width"].get<float>(), 0);
    // A picture pasted in the picture form goes in through the same insertion.
    load("ab");
    // Selects `a`, which the pasted picture replaces: only the placeholder and `b` remain.
    select(0, 0, 0, 1);
    const json p = run("edit.pasteSpecial", {{"as", "PNG"}, {"picture", base64(png(4, 4))}});
    EXPECT_EQ(p["pastedAs"], "picture");
    // Numbering starts again at 1 because `load` replaced the document that held `image1.emf`.
    EXPECT_EQ(p["media"], "image1.png");
    EXPECT_EQ(para().text,
              "\xEF\xBF\xBC"
              "b");
}

}  // namespace
