// Pictures from the pasteboard: raw images to PNG, picture-file names, and what a paste runs.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/paste_picture.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace pp = paste_picture;

// The refused inputs also fix the order of the checks. A 0 × 5 picture with no bytes has exactly
// the 0 bytes its size calls for, so emptiness needs a test of its own. The two oversized pictures
// come with no pixels either, yet must be reported as too large, so the limits have to be tested
// before the byte count.
TEST(PastePicture, RawImagesBecomePng) {
    EXPECT_EQ(pp::png_from_rgba(0, 5, {}).error(), "the clipboard picture is empty");
    // One row of 16001 pixels is small in total, so this refusal is about the length of a side.
    EXPECT_EQ(pp::png_from_rgba(16001, 1, {}).error(),
              "the clipboard picture is too large to paste (16001 \u00D7 1 pixels)");
    // Here both sides are well below 16001, but together they make 50,010,000 pixels, so the total
    // is limited as well as the side.
    EXPECT_EQ(pp::png_from_rgba(10000, 5001, {}).error(),
              "the clipboard picture is too large to paste (10000 \u00D7 5001 pixels)");
    // 2 × 2 pixels at 4 bytes each need 16 bytes; 15 is one short.
    EXPECT_EQ(pp::png_from_rgba(2, 2, std::vector<uint8_t>(15)).error(),
              "the clipboard picture is damaged (its size doesn't match its pixels)");
    // The fill value 200 goes into the alpha bytes too, so this picture is partly transparent,
    // unlike the opaque one below.
    auto png = pp::png_from_rgba(2, 2, std::vector<uint8_t>(16, 200));
    ASSERT_TRUE(png);
    // The PNG signature opens with a byte that is not a letter, so the letters start at offset 1.
    EXPECT_EQ(png->substr(1, 3), "PNG");
    // An opaque picture is 8-bit RGBA too: the header's bit depth 8 and colour type 6.
    auto opaque = pp::png_from_rgba(2, 2, std::vector<uint8_t>(16, 255));
    ASSERT_TRUE(opaque);
    // Offset 25 is read below, so at least 26 bytes must be there.
    ASSERT_GT(opaque->size(), 25u);
    // The signature takes 8 bytes, the chunk length and type 4 each, and width and height 4 each,
    // which puts the bit depth at offset 24 and the colour type at 25. The casts make a failure
    // print a number and not a character.
    EXPECT_EQ(static_cast<int>(static_cast<uint8_t>((*opaque)[24])), 8);
    EXPECT_EQ(static_cast<int>(static_cast<uint8_t>((*opaque)[25])), 6);
}

TEST(PastePicture, PictureFileNames) {
    // The extension counts whatever its case, and it must match as a whole, so "b.pngx" fails. A
    // name that is nothing but ".png" has no stem before the dot and is no picture file.
    const std::pair<const char*, bool> files[] = {{"/a/b.PNG", true}, {"x.jpeg", true}, {"/a/b.emf", true},
                                                  {"/a/.png", false}, {"/a/b", false},  {"/a/b.txt", false},
                                                  {"/", false},       {"/a/..", false}, {"b.pngx", false}};
    for (const auto& [path, want] : files) EXPECT_EQ(pp::is_picture_file(path), want) << path;
    EXPECT_TRUE(pp::names_picture_files("# copied\nfile:///home/a/b.png\n  /tmp/c.GIF  \n\n"));
    // One line that doesn't qualify spoils the whole list, here a relative path and below a text
    // file, so ordinary text that merely mentions a picture stays text.
    EXPECT_FALSE(pp::names_picture_files("file:///home/a/b.png\nrelative/c.gif"));
    EXPECT_FALSE(pp::names_picture_files("/home/a/b.png\n/home/a/notes.txt"));
    // With comments and blanks skipped no name is left, and an empty list must not count as "all
    // are pictures".
    EXPECT_FALSE(pp::names_picture_files("  \n# only a comment\n"));
    // Trimmed, this would be a single valid picture name; what refuses it is its length of 7 +
    // 65536 = 65543 bytes.
    EXPECT_FALSE(pp::names_picture_files("/a.png\n" + std::string(65536, ' ')));
}

TEST(PastePicture, PasteboardPicturesAreInserted) {
    Services hooks;
    std::string png = *pp::png_from_rgba(1, 1, {1, 2, 3, 255});
    // The hook takes a copy of the bytes, since it moves into the app while `png` is still needed
    // for the comparison below.
    hooks.clipboard_picture = [png] { return std::optional<pp::ClipboardPicture>(pp::Png{png}); };
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), std::move(hooks), nullptr);
    // With no text on the pasteboard, a paste inserts the picture.
    auto r = app.run("edit.paste", Json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(app.session->doc.media.size(), 1u);
    // Compared byte for byte: a PNG from the pasteboard is handed on unchanged.
    EXPECT_EQ(pp::clipboard_png(app.services), png);

    // The first picture file among those the pasteboard names is read for the paste commands'
    // arguments.
    const auto dir = std::filesystem::temp_directory_path() / "qw-paste-picture";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything reads the file. Binary mode keeps them as they are.
    std::ofstream(dir / "p.png", std::ios::binary) << png;
    std::ofstream(dir / "notes.txt") << "notes";
    Services named;
    // The text file stands first, so taking simply the first name would fail the check below.
    const std::vector<std::string> files{(dir / "notes.txt").string(), (dir / "p.png").string()};
    named.clipboard_picture = [files] { return std::optional<pp::ClipboardPicture>(pp::Files{files}); };
    ZuvaApp other(std::make_unique<engine::Session>(doc::Document{}), std::move(named), nullptr);
    EXPECT_EQ(pp::clipboard_png(other.services), png);
    const std::vector<std::string> no_picture{(dir / "notes.txt").string()};
    // The services now live in the app, so the hook is replaced there. The next call must ask the
    // new hook and not reuse an earlier answer.
    other.services.clipboard_picture = [no_picture] {
        return std::optional<pp::ClipboardPicture>(pp::Files{no_picture});
    };
    EXPECT_FALSE(pp::clipboard_png(other.services));
    std::filesystem::remove_all(dir);
}

// The picture paste reads the pasteboard through the host's picture reader alone: without it,
// neither the pasteboard's PNG nor a text naming picture files is taken for a picture, and the
// text pastes as the text it is.
TEST(PastePicture, WithoutThePictureReaderNothingIsAPicture) {
    const auto dir = std::filesystem::temp_directory_path() / "qw-paste-no-reader";
    std::filesystem::create_directories(dir);
    std::string png = *pp::png_from_rgba(1, 1, {1, 2, 3, 255});
    std::ofstream(dir / "p.png", std::ios::binary) << png;
    const std::string names = "file://" + (dir / "p.png").string();
    Services hooks;
    // Both hooks offer something that could pass for a picture: real PNG bytes, and the address of
    // a picture file that exists.
    hooks.clipboard_png = [png] { return std::optional<std::string>(png); };
    hooks.clipboard_text = [names] { return std::optional<std::string>(names); };
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), std::move(hooks), nullptr);
    // `paste` returns an optional around its result. No value means there was no picture to
    // handle, which lets edit.paste go on to the text; a failed paste would be a value holding an
    // error.
    EXPECT_FALSE(pp::paste(app));
    EXPECT_FALSE(pp::clipboard_png(app.services));
    auto r = app.run("edit.paste", Json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(app.session->doc.media.empty());
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), names);
    std::filesystem::remove_all(dir);
}

// The pasteboard is the person's: a script's paste (which comes to `execute`) neither takes its
// picture nor has its failure explained by what the pasteboard holds; the window's paste does both.
TEST(PastePicture, OnlyThePersonsPasteTakesThePasteboard) {
    Services hooks;
    std::string png = *pp::png_from_rgba(1, 1, {1, 2, 3, 255});
    hooks.clipboard_picture = [png] { return std::optional<pp::ClipboardPicture>(pp::Png{png}); };
    hooks.clipboard_formats = [] { return std::vector<std::string>{"TARGETS", "text/x-moz-url"}; };
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), std::move(hooks), nullptr);
    // The same command on the same pasteboard goes first through `execute` and then through `run`,
    // so only the entry point can account for the different outcomes. The failed call must leave
    // the document without media, or the count of 1 after it would prove nothing.
    auto scripted = app.execute("edit.paste", Json::object());
    ASSERT_FALSE(scripted);
    EXPECT_EQ(scripted.error().message(), "the clipboard is empty");
    EXPECT_TRUE(app.session->doc.media.empty());
    auto pasted = app.run("edit.paste", Json::object());
    ASSERT_TRUE(pasted) << pasted.error().message();
    EXPECT_EQ(app.session->doc.media.size(), 1u);

    // Without the picture hook only the list of formats is left to explain a failure.
    app.services.clipboard_picture = nullptr;
    scripted = app.execute("edit.pasteText", Json::object());
    ASSERT_FALSE(scripted);
    EXPECT_EQ(scripted.error().message(), "the clipboard is empty");
    // The hook reports two formats but the message names one: TARGETS is the X11 entry for the
    // list of formats itself, not content that could be pasted.
    const std::string told = "nothing on the clipboard can be pasted here (it holds text/x-moz-url)";
    auto empty = app.run("edit.pasteText", Json::object());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), told);
    EXPECT_EQ(app.status_message, std::optional<std::string>(told));
}

TEST(PastePicture, FileNamesPasteAsPicturesExceptInsideAnEquation) {
    const auto dir = std::filesystem::temp_directory_path() / "qw-paste-names";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "p.png", std::ios::binary) << *pp::png_from_rgba(1, 1, {1, 2, 3, 255});
    const std::string names = "file://" + (dir / "p.png").string();
    // Each call builds an app of its own, so the media counts of the two cases don't mix. The
    // hooks copy `names` and `paths`; `paths` is local to the call and would be gone by the time a
    // paste runs.
    auto app_with_names = [&] {
        Services hooks;
        hooks.clipboard_text = [names] { return std::optional<std::string>(names); };
        // As the host's reader gives them when the pasteboard names files.
        const std::vector<std::string> paths{(dir / "p.png").string()};
        hooks.clipboard_picture = [paths] { return std::optional<pp::ClipboardPicture>(pp::Files{paths}); };
        return std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(doc::Document::from_text("ab")),
                                         std::move(hooks), nullptr);
    };
    auto plain = app_with_names();
    auto pasted = plain->run("edit.paste", Json::object());
    ASSERT_TRUE(pasted) << pasted.error().message();
    EXPECT_EQ(plain->session->doc.media.size(), 1u) << "the named picture is pasted";

    auto in_equation = app_with_names();
    // Puts the session into equation editing at offset 1 of the first body paragraph, between "a"
    // and "b". Services and pasteboard are the same as in the plain case, so this state alone
    // changes what the paste does.
    in_equation->session->math = engine::MathEdit{doc::Pos::body(0, 1), {}};
    (void)in_equation->run("edit.paste", Json::object());
    EXPECT_TRUE(in_equation->session->doc.media.empty()) << "inside an equation the names are text";
    std::filesystem::remove_all(dir);
}

TEST(PastePicture, TheHostsPictureReaderComesBeforeThePng) {
    const auto dir = std::filesystem::temp_directory_path() / "qw-paste-picture-files";
    std::filesystem::create_directories(dir);
    // The two files differ in their pixels, so the count of 2 below doesn't depend on how equal
    // pictures would be stored.
    std::ofstream(dir / "a.png", std::ios::binary) << *pp::png_from_rgba(1, 1, {9, 9, 9, 255});
    std::ofstream(dir / "b.png", std::ios::binary) << *pp::png_from_rgba(1, 1, {7, 7, 7, 255});
    Services hooks;
    std::string icon = *pp::png_from_rgba(1, 1, {1, 2, 3, 255});
    hooks.clipboard_png = [icon] { return std::optional<std::string>(icon); };
    const std::vector<std::string> paths{(dir / "a.png").string(), (dir / "b.png").string()};
    hooks.clipboard_picture = [paths] { return std::optional<pp::ClipboardPicture>(pp::Files{paths}); };
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), std::move(hooks), nullptr);
    auto r = app.run("edit.paste", Json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(app.session->doc.media.size(), 2u) << "the two files, not the icon";

    // A reader that finds nothing is not passed over for the PNG.
    app.services.clipboard_picture = [] { return std::optional<pp::ClipboardPicture>(); };
    // The `clipboard_png` hook still offers the icon here, so an empty answer shows that a reader
    // which is present has the last word.
    EXPECT_FALSE(pp::paste(app));
    EXPECT_FALSE(pp::clipboard_png(app.services));
    std::filesystem::remove_all(dir);
}

// What a paste does with each kind of pasteboard picture: the picture files among the files named
// (at most 20) go in and the last is selected; files that are no pictures leave the paste to the
// text; a picture that could not be read, or a raw image that does not add up, is an error shown
// in the status line.
TEST(PastePicture, EachKindOfPasteboardPicture) {
    const auto dir = std::filesystem::temp_directory_path() / "qw-paste-kinds";
    std::filesystem::create_directories(dir);
    std::vector<std::string> pictures;
    // The index becomes the red value, which makes all 25 files different and lets the media count
    // stand for the number of pictures pasted.
    for (uint8_t i = 0; i < 25; ++i) {
        pictures.push_back((dir / ("p" + std::to_string(i) + ".png")).string());
        std::ofstream(pictures.back(), std::ios::binary) << *pp::png_from_rgba(1, 1, {i, 2, 3, 255});
    }
    const std::string notes = (dir / "notes.txt").string();
    std::ofstream(notes) << "words";
    // `error` selects the check: empty means the paste succeeds, "?" means it fails with wording
    // that is not compared, and other text is the exact message. `media` is checked in every case,
    // so a failed paste must also leave nothing behind.
    struct Case {
        const char* what;
        pp::ClipboardPicture board;
        bool pasted;  // paste() gave a result
        std::string error;
        std::size_t media;
    };
    // The raw image of 10 × 10 needs 400 bytes and gets 399, one short.
    const std::vector<Case> cases = {
        {"only the second of three is a picture", pp::Files{{notes, pictures[0], (dir / "x.doc").string()}}, true, "",
         1},
        {"25 pictures: the first 20", pp::Files{pictures}, true, "", 20},
        {"no picture among the files", pp::Files{{notes}}, false, "", 0},
        {"a picture that couldn't be read", pp::Failed{"no converter"}, true,
         "the picture on the clipboard couldn't be read: no converter", 0},
        {"a raw image", pp::Rgba{1, 1, {1, 2, 3, 255}}, true, "", 1},
        {"a raw image short of its pixels", pp::Rgba{10, 10, std::vector<uint8_t>(399)}, true,
         "the clipboard picture is damaged (its size doesn't match its pixels)", 0},
        {"a raw image too wide", pp::Rgba{16001, 1, {}}, true,
         "the clipboard picture is too large to paste (16001 \u00D7 1 pixels)", 0},
        {"a missing picture file", pp::Files{{(dir / "gone.png").string()}}, true, "?", 0},
    };
    for (const Case& c : cases) {
        Services hooks;
        hooks.clipboard_picture = [board = c.board] { return std::optional<pp::ClipboardPicture>(board); };
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), std::move(hooks), nullptr);
        const auto r = pp::paste(app);
        ASSERT_EQ(r.has_value(), c.pasted) << c.what;
        EXPECT_EQ(app.session->doc.media.size(), c.media) << c.what;
        // Nothing was taken for a picture, so there is neither an outcome nor a selection to look
        // at.
        if (!r) continue;
        if (c.error.empty()) {
            ASSERT_TRUE(*r) << c.what << ": " << r->error().message();
            // The picture just put in is selected.
            const engine::Selection& sel = app.session->selection;
            const auto [start, end] = sel.ordered();
            // The selection spans three offsets, with the image found at the first of them. After
            // 20 pictures it must still cover just one, not the whole run.
            EXPECT_EQ(end.off, start.off + 3) << c.what;
            const auto* para = app.session->doc.para(start.story, start.path);
            ASSERT_TRUE(para);
            const auto* object = para->object_at(start.off);
            EXPECT_TRUE(object && object->as<doc::para::obj::Image>()) << c.what;
        } else if (c.error == "?") {
            EXPECT_FALSE(*r) << c.what << " fails as the command reports it";
        } else {
            ASSERT_FALSE(*r) << c.what;
            EXPECT_EQ(r->error().message(), c.error) << c.what;
            // `paste` is called directly here and not through `run`, so it has to put the message
            // into the status line itself.
            EXPECT_EQ(app.status_message, std::optional<std::string>(c.error)) << c.what;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quirewell::interface
