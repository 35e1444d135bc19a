// The real program under a display: what goes wrong is told in the status line, once, and goes
// when the next thing done works. Typing into a protected
// document, a command that fails (its dialog still opens), and a web link the desktop cannot
// open.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "screenshot.hpp"
#include "testing/testdata.hpp"

namespace failure_reports_program_test {

using namespace quirewell::testing;

Json status(Program& p) { return inspect_after_frame(p)["status"]; }

Json body_pos(int off) { return {{"story", "body"}, {"path", {0}}, {"off", off}}; }

// The status bar's strip of a screenshot of the window, and whether it holds pixels of the
// message's colour (the accent) anywhere left of the view buttons.
bool status_bar_shows_text(Program& p, const fs::path& file) {
    const Json shot = p.call("ui.screenshot", {{"path", file.string()}});
    if (shot["ok"] != true) return false;
    const auto png = read_png(file);
    if (!png) return false;
    // The word and language items take the left part; the message starts after them.
    int coloured = 0;
    for (int y = png->height - 22; y < png->height - 4; ++y)
        for (int x = 300; x < png->width / 2; ++x) {
            const uint32_t px = png->at(x, y);
            const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            if (b > r + 40 && b > g + 20) ++coloured;  // the blue accent, not grey text
        }
    return coloured > 20;
}

// Typing into a protected document changes nothing and says why in the status line, once for
// all the keys typed; the next thing that works takes the message away.
TEST(FailureReportsProgram, TypingIntoAProtectedDocumentSaysWhyAndChangesNothing) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* what;
        Json restrict;
        bool region;  // "world" is a region everyone may edit; the caret stands outside it
        const char* says;
    };
    const Case cases[] = {
        {"read only",
         {{"mode", "readOnly"}},
         false,
         "not available: text.insert: the document is protected (read only)"},
        {"comments only",
         {{"mode", "comments"}},
         false,
         "not available: text.insert: only comments are allowed in this document"},
        {"outside the editable region",
         {{"mode", "readOnly"}},
         true,
         "not available: text.insert: only the editable regions of this protected document can change"},
    };
    const fs::path dir = fs::temp_directory_path() / ("qw-protected-typing-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("document.setText", {{"text", "Hello world"}})["ok"], true);
        if (c.region) {
            ASSERT_EQ(p.call("select.range", {{"anchor", body_pos(6)}, {"focus", body_pos(11)}})["ok"], true);
            ASSERT_EQ(p.call("review.restrict", {{"exception", "add"}})["ok"], true);
        }
        const Json started = p.call("review.restrict", c.restrict);
        ASSERT_EQ(started["ok"], true) << started.dump();
        ASSERT_EQ(p.call("caret.set", {{"pos", body_pos(0)}})["ok"], true);
        ASSERT_EQ(p.call("ui.focus")["ok"], true);
        for (const char* key : {"a", "b", "c"}) ASSERT_EQ(p.call("ui.text", {{"text", key}})["ok"], true);
        EXPECT_EQ(status(p), c.says);
        EXPECT_EQ(p.call("document.text")["result"]["text"], "Hello world");
        EXPECT_TRUE(status_bar_shows_text(p, dir / "protected.png")) << "the message shows in the status bar";
        // A move of the caret works, and the refusal is no longer so.
        ASSERT_EQ(p.call("ui.key", {{"key", "End"}})["ok"], true);
        EXPECT_EQ(status(p), nullptr);
        EXPECT_EQ(p.call("document.text")["result"]["text"], "Hello world");
    }
    fs::remove_all(dir);
}

// A command that fails still opens the dialog it asked for before it failed, says why in the
// status line, and that message goes when the next command works (a query of the document
// leaves it).
TEST(FailureReportsProgram, AFailedCommandOpensItsDialogSaysWhyUntilTheNextCommandWorks) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const Json steps = Json::array({Json{{"command", "format.fontDialog"}, {"params", Json::object()}},
                                    Json{{"command", "table.deleteRow"}, {"params", Json::object()}}});
    ASSERT_EQ(p.call("tools.macros", {{"define", {{"name", "Broken"}, {"steps", steps}}}})["ok"], true);
    const Json ran = p.call("tools.macros", {{"run", "Broken"}});
    ASSERT_EQ(ran["ok"], false) << ran.dump();
    const std::string error = ran["error"];
    EXPECT_NE(error.find("the cursor isn't in a table"), std::string::npos) << error;
    Json now = inspect_after_frame(p);
    EXPECT_EQ(now["status"], error);
    ASSERT_TRUE(now["dialog"].is_object()) << "the Font dialog the first step asked for";
    EXPECT_EQ(now["dialog"]["dialog"], "font");
    ASSERT_EQ(p.call("ui.closeDialog")["ok"], true);

    // A plain failure from a script shows too; a query leaves it, a working command clears it.
    const Json refused = p.call("table.deleteRow");
    ASSERT_EQ(refused["ok"], false);
    EXPECT_EQ(status(p), refused["error"]);
    ASSERT_EQ(p.call("document.text")["ok"], true);
    EXPECT_EQ(status(p), refused["error"]);
    ASSERT_EQ(p.call("view.zoom", {{"percent", 120}})["ok"], true);
    EXPECT_EQ(status(p), nullptr);
}

// The desktop's opener, standing in for xdg-open: it writes its arguments to a file and ends
// with the given status.
struct Opener {
    fs::path dir;
    fs::path log;
    explicit Opener(std::optional<int> status) {
        dir = fs::temp_directory_path() / ("qw-failing-opener-" + std::to_string(::getpid()) + "-" +
                                           (status ? std::to_string(*status) : std::string("none")));
        log = dir / "opened.txt";
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (!status) return;  // no opener on the path at all
        std::ofstream(dir / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                        << log.string() << "'\nexit " << *status << "\n";
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    }
    ~Opener() { fs::remove_all(dir); }
    // Only this folder on the path: without a stand-in, no opener is found.
    std::string path_variable() const { return "PATH=" + dir.string(); }
    std::string opened() const {
        std::ifstream f(log);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

// Ctrl+click on a web link whose opener is missing or fails says so in the status line; one
// that works says nothing.
TEST(FailureReportsProgram, ALinkTheDesktopCannotOpenIsReported) {
    REQUIRE_DISPLAY();
    struct Case {
        std::optional<int> status;
        std::optional<std::string> says;  // none: nothing is said
    };
    const std::string link = "Couldn't open the link http://tika.apache.org/: ";
    const Case cases[] = {
        {std::nullopt, link + "the desktop's opener (xdg-open) isn't installed."},
        {3, link + "no program on this computer is set up to open it."},
        {4, link + "the program set up to open it failed."},
        {1, link + "the desktop's opener (xdg-open) ended with status 1."},
        {0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? "opener ending with " + std::to_string(*c.status) : "no opener");
        Opener opener(c.status);
        ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "test_various.docx", "failing-links",
                          {"QUIREWELL_CARET_GLIDE_MS=0", opener.path_variable()});
        ASSERT_TRUE(p.ready()) << p.opened().dump();
        ASSERT_EQ(p.call("edit.findNext", {{"text", "This is a hyperlink"}})["ok"], true);
        Json at = p.call("document.selection")["result"]["anchor"];
        const Json focus = p.call("document.selection")["result"]["focus"];
        if (at["off"] > focus["off"]) at = focus;
        at["off"] = at["off"].get<int>() + 3;
        ASSERT_EQ(p.call("caret.set", {{"pos", at}})["ok"], true);
        Json now;
        ASSERT_TRUE(until([&] { return (now = inspect_after_frame(p))["caret"].is_object(); }));
        const float x = now["caret"]["x"].get<float>() + 2,
                    y = now["caret"]["y"].get<float>() + now["caret"]["h"].get<float>() / 2;
        ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"ctrl", true}})["ok"], true);
        if (c.says) {
            ASSERT_TRUE(until([&] { return status(p).is_string(); })) << "the failure is told";
            EXPECT_EQ(status(p), *c.says);
        } else {
            ASSERT_TRUE(until([&] { return !opener.opened().empty(); })) << "the opener ran";
            inspect_after_frame(p);
            EXPECT_EQ(status(p), nullptr);
        }
        if (c.status) {
            ASSERT_TRUE(until([&] { return !opener.opened().empty(); }));
            EXPECT_EQ(opener.opened(), "http://tika.apache.org/\n") << "the address is its one argument";
        }
    }
}

}  // namespace failure_reports_program_test
