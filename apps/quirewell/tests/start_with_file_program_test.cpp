// A document named on the real program's command line is read while the window is made: the
// first frames it draws are those a program started without it draws once it opens the same
// file, with the same settings, to the last pixel: the long document's first page with its
// spelling marks, and without the mark of a word the user's dictionary (read after the start)
// holds.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "window_shots.hpp"

namespace start_with_file_program_test {

using namespace quirewell::testing;
using namespace std::chrono_literals;

constexpr int kStatusLine = 32, kScrollBar = 24;  // pixels at the window's foot and right edge

struct Window {
    std::optional<Picture> picture;
    Json caret;
    Json opened;  // the document's path and text, as the session has them
};

// The window once its first frames are drawn (the long document is still being laid out: its
// first page is the one laid out where it was read), the caret and the document open.
Window first_frames(Program& p, Shots& shots, const std::string& name) {
    Window w;
    for (int i = 0; i < 12000; ++i) {
        const Json r = p.call("ui.inspect");
        if (r["ok"] != true) return w;
        if (r["result"]["opening"].is_null()) break;
        std::this_thread::sleep_for(5ms);
    }
    w.caret = p.inspect_after_frames(1)["caret"];
    w.picture = shots.take(p, name);
    w.opened = Json{{"path", run(p, "file.info")["result"]["path"]},
                    {"text", run(p, "document.text")["result"]["text"].get<std::string>().substr(0, 200)}};
    return w;
}

// The number of pixels two windows differ in, but for the caret's place (it blinks), the status
// line and the scroll bar (which count the pages laid out so far); -1 when one of them is
// missing or they differ in size or caret.
long differing(const Window& one, const Window& other) {
    const std::optional<Picture>&a = one.picture, &b = other.picture;
    if (!a || !b || a->width != b->width || a->height != b->height) return -1;
    if (!one.caret.is_object() || one.caret != other.caret) return -1;
    const double cx = one.caret["x"].get<double>(), cy = one.caret["y"].get<double>(),
                 ch = one.caret["h"].get<double>();
    long differ = 0;
    for (int y = 0; y < a->height - kStatusLine; ++y)
        for (int x = 0; x < a->width - kScrollBar; ++x)
            if (!(std::abs(x - cx) <= 3 && y >= cy - 2 && y <= cy + ch + 2) && a->at(x, y) != b->at(x, y)) ++differ;
    return differ;
}

TEST(StartWithFileProgram, TheDocumentNamedAtTheStartShowsAsWhenOpenedLater) {
    REQUIRE_DISPLAY();
    Shots shots("start-with-file");
    // Short lines on the first pages, "zorblat" marked misspelt in each unless the user's
    // dictionary holds it, then long paragraphs that keep the window laying them out behind its
    // first frames (the first pages are laid out where the file is read, soon after the start).
    const fs::path file = shots.dir / "long.txt";
    {
        std::ofstream out(file);
        for (int i = 0; i < 60; ++i)
            out << "Line " << i << " of the zorblat report, with a few more words to fill it out a little.\n";
        for (int i = 0; i < 12; ++i) {
            for (int k = 0; k < 2000; ++k) out << "Every word here is spelt as the dictionary has it. ";
            out << "\n";
        }
    }
    const fs::path plain = shots.dir / "plain", with_word = shots.dir / "with-word";
    fs::create_directories(plain);
    fs::create_directories(with_word);
    std::ofstream(with_word / "custom-dictionary.txt") << "zorblat\n";
    std::string text;
    {
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const Json opened{{"path", file.string()}, {"text", text.substr(0, 200)}};
    std::optional<Window> unmarked_window;
    for (const fs::path& settings : {plain, with_word}) {
        SCOPED_TRACE(settings.filename().string());
        const std::string name = settings.filename().string();
        Window started, later;
        {
            Program p({}, {file.string()}, settings);
            ASSERT_TRUE(p.started());
            started = first_frames(p, shots, name + "-started");
        }
        {
            Program p({}, {}, settings);
            ASSERT_TRUE(p.started());
            ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
            later = first_frames(p, shots, name + "-later");
        }
        EXPECT_EQ(started.opened, opened);
        EXPECT_EQ(later.opened, opened);
        EXPECT_EQ(differing(started, later), 0);
        if (settings == with_word) {
            ASSERT_TRUE(unmarked_window);
            // The marks under the word leave the page.
            EXPECT_GT(differing(*unmarked_window, started), 200);
        } else {
            unmarked_window = started;
        }
    }
    shots.keep("start-with-file-", {"plain-started", "plain-later", "with-word-started", "with-word-later"});
}

}  // namespace start_with_file_program_test
