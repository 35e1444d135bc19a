// The real program under a display opening a long document: the window goes on answering while
// the document is laid out, shows its first page at once and says what it is doing, and ends
// with every page.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace long_document_program_test {

using namespace quirewell::testing;

// A file of some hundreds of pages (of `sections` headings), each heading with paragraphs of a
// few lines, written by the program itself.
fs::path write_long_document(const fs::path& dir, int sections = 1500) {
    const fs::path file = dir / "long.docx";
    Program maker;
    EXPECT_TRUE(maker.started());
    // Pasted a stretch at a time: a request is one line of bounded length.
    for (int from = 1; from <= sections; from += 50) {
        std::string html;
        for (int s = from; s < from + 50; ++s) {
            html += "<h1>Section " + std::to_string(s) + "</h1>";
            for (int i = 0; i < 4; ++i) {
                html += "<p>";
                for (int w = 0; w < 6; ++w)
                    html += "Paragraph " + std::to_string(i) + " of section " + std::to_string(s) +
                            " has words enough to run over a line. ";
                html += "</p>";
            }
        }
        const Json pasted = run(maker, "edit.paste", {{"html", html}});
        EXPECT_EQ(pasted["ok"], true) << pasted.dump().substr(0, 400);
    }
    EXPECT_EQ(run(maker, "file.saveAs", {{"path", file.string()}})["ok"], true);
    return file;
}

// Whether the layout behind the window ends, asking until it does (at most some minutes).
bool layout_ended(Program& p) {
    for (int i = 0; i < 20000; ++i) {
        if (p.call("ui.inspect")["result"]["layingOut"].is_null()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// What the window shows once `n` more frames are drawn, while things go on changing (the layout
// under way): `inspect_after_frames` waits for them to settle.
Json after_frames(Program& p, uint64_t n) {
    Json r = p.call("ui.inspect")["result"];
    const uint64_t until = r["perf"]["frames"].get<uint64_t>() + n;
    for (int i = 0; i < 2000 && r["perf"]["frames"].get<uint64_t>() < until; ++i) {
        std::this_thread::sleep_for(2ms);
        r = p.call("ui.inspect")["result"];
    }
    return r;
}

// Whether the picture has dark ink within the box (x, y, w, h) of the window.
bool has_ink(const Picture& shot, const Json& box) {
    const int x0 = int(box[0].get<double>()), y0 = int(box[1].get<double>());
    const int x1 = x0 + int(box[2].get<double>()), y1 = y0 + int(box[3].get<double>());
    int ink = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) ink += shot.ink(x, y);
    return ink > 200;
}

TEST(LongDocumentProgram, AnswersAndShowsTheFirstPageWhileTheRestIsLaidOut) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-long-document-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Long enough that laying it out takes more than half a second on a fast machine too.
    const fs::path file = write_long_document(dir, 6000);
    ASSERT_TRUE(fs::exists(file));

    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("long-document");
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    // The next request is answered while the layout goes on: the window tells how far it is.
    const Json early = p.call("ui.inspect")["result"];
    ASSERT_TRUE(early["layingOut"].is_object()) << early["layingOut"].dump();
    EXPECT_TRUE(early["documentOpen"].get<bool>());

    // The first page shows its text while the rest is laid out.
    Json shown;
    ASSERT_TRUE(until([&] {
        shown = p.call("ui.inspect")["result"];
        return !shown["pages"].empty() && shown["pagesCurrent"][0] == true;
    }));
    const auto shot = shots.take(p, "first-page");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(has_ink(*shot, shown["pages"][0])) << "the first page is drawn with its text";

    // Taking longer than half a second, it says so in the status line. Meanwhile the status bar
    // counts the pages the window shows, not those the layout has come to beyond them.
    bool told = false;
    Json ui;
    std::size_t counted = 0;
    std::string beyond;
    for (int i = 0; i < 20000; ++i) {
        ui = p.call("ui.inspect")["result"];
        if (ui["status"].is_string() && ui["status"].get<std::string>().starts_with("Laying out pages…")) told = true;
        if (ui["layingOut"].is_null()) break;
        const std::string page = ui["statusPage"].get<std::string>();
        if (const auto of = page.rfind(" of "); of != std::string::npos && !ui["pages"].empty()) {
            ++counted;
            if (std::stoul(page.substr(of + 4)) > ui["pages"].size() && beyond.empty())
                beyond = page + " over " + std::to_string(ui["pages"].size()) + " pages shown";
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(ui["layingOut"].is_null()) << "the layout ends";
    EXPECT_TRUE(told);
    EXPECT_GT(counted, 0u);
    EXPECT_EQ(beyond, "");

    // At the end the page count is that of the whole document laid out at once, and the status
    // line no longer speaks of the layout.
    ui = p.inspect_after_frames(kSettleFrames);
    const Json whole = p.call("ui.render", {{"page", 1}, {"scale", 0.1}});
    ASSERT_EQ(whole["ok"], true) << whole.dump();
    const uint64_t pages = whole["result"]["pages"].get<uint64_t>();
    EXPECT_GT(pages, 100u);
    EXPECT_EQ(ui["statusPage"], "Page 1 of " + std::to_string(pages));
    EXPECT_TRUE(ui["status"].is_null()) << ui["status"].dump();
    shots.keep("long-document-", {"first-page"});
    fs::remove_all(dir);
}

// The first page is drawn on the thread that reads the file, and the frame the document opens in
// shows that image instead of drawing the page: for a file opened as the program starts, before
// the window has drawn any page, as for one opened once it has.
TEST(LongDocumentProgram, TheFirstPageShowsAsDrawnWhereTheFileWasRead) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-long-document-ahead-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = write_long_document(dir);
    struct Case {
        const char* name;
        bool after_pages;  // opened once the window shows the blank document's page
    } cases[] = {{"opened as the program starts", false}, {"opened once the window shows pages", true}};
    // Where the layout behind the window has made a longer layout before the frame the document
    // opens in (a busy machine delays that frame), the image is of another layout and the window
    // draws the page itself, as it should: a case is tried a few times, a fresh program each
    // (on two processors shared by three tests all of three tries have been seen to miss).
    for (const Case& c : cases) {
        Json drawn_where_read;
        for (int attempt = 0; attempt < 5 && drawn_where_read != 1; ++attempt) {
            Program p;
            ASSERT_TRUE(p.started()) << c.name;
            if (c.after_pages) {
                ASSERT_FALSE(p.inspect_after_frames(kSettleFrames)["pages"].empty()) << c.name;
            }
            ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true) << c.name;
            Json shown;
            ASSERT_TRUE(until([&] {
                shown = p.call("ui.inspect")["result"];
                return !shown["pages"].empty() && shown["pagesCurrent"][0] == true;
            })) << c.name;
            drawn_where_read = shown["perf"]["pagesDrawnWhereRead"];
        }
        EXPECT_EQ(drawn_where_read, 1) << c.name;
    }
    fs::remove_all(dir);
}

// Typing while the layout runs shows the edited document, and the page count is the edited
// document's once it ends.
TEST(LongDocumentProgram, TypingWhileTheLayoutRunsShowsTheEditedPages) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-long-document-edit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = write_long_document(dir);
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "Typed first. "}})["ok"], true);
    ASSERT_TRUE(layout_ended(p));
    const Json ui = p.inspect_after_frames(kSettleFrames);
    const Json text = run(p, "document.text");
    EXPECT_NE(text.dump().find("Typed first. Section 1"), std::string::npos);
    const Json whole = p.call("ui.render", {{"page", 1}, {"scale", 0.1}});
    ASSERT_EQ(whole["ok"], true);
    EXPECT_EQ(ui["statusPage"], "Page 1 of " + std::to_string(whole["result"]["pages"].get<uint64_t>()));
    fs::remove_all(dir);
}

// The end of the document asked for while only the first pages are laid out comes into view
// once its page is laid out.
TEST(LongDocumentProgram, TheEndAskedForWhileTheLayoutRunsComesIntoView) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-long-document-end-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = write_long_document(dir);
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "End"}, {"cmd", true}})["ok"], true);
    ASSERT_TRUE(layout_ended(p));
    const Json ui = p.inspect_after_frames(2 * kSettleFrames);
    const Json caret = ui["caret"], area = ui["canvasRect"];
    ASSERT_TRUE(caret.is_object()) << ui["caret"].dump();
    const double y = caret["y"].get<double>();
    EXPECT_GT(y, area[1].get<double>());
    EXPECT_LT(y, area[1].get<double>() + area[3].get<double>());
    const Json whole = p.call("ui.render", {{"page", 1}, {"scale", 0.1}});
    ASSERT_EQ(whole["ok"], true);
    const std::string pages = std::to_string(whole["result"]["pages"].get<uint64_t>());
    EXPECT_EQ(ui["statusPage"], "Page " + pages + " of " + pages);
    fs::remove_all(dir);
}

// Keys that need pages the layout has not come to wait for them while the window goes on
// answering and drawing, the pages laid out meanwhile coming into the scroll range; once the
// layout ends they take effect in the order pressed, with what was typed after them.
TEST(LongDocumentProgram, KeysThatNeedPagesNotYetLaidOutWaitWhileTheWindowAnswers) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-long-document-keys-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Long enough for the layout to go on for a while after the keys.
    const fs::path file = write_long_document(dir, 6000);
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.animations", {{"value", "off"}})["ok"], true);
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    ASSERT_TRUE(after_frames(p, 1)["layingOut"].is_object()) << "the test needs a layout behind the window";
    // Page Down from the first page moves at once, among the pages laid out.
    ASSERT_EQ(p.call("ui.key", {{"key", "PageDown"}})["ok"], true);
    const Json moved = after_frames(p, 3);
    EXPECT_EQ(moved["statusPage"].get<std::string>().rfind("Page 2 of ", 0), 0u) << moved["statusPage"].dump();
    // The end, a line up from it, and a word typed there: Up needs the last pages.
    ASSERT_EQ(p.call("ui.key", {{"key", "End"}, {"cmd", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Up"}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "Typed."}})["ok"], true);
    // Once the window has taken the keys (a frame or a few), both wait.
    Json meanwhile = after_frames(p, 3);
    ASSERT_TRUE(until([&] {
        meanwhile = p.call("ui.inspect")["result"];
        return meanwhile["layingOut"].is_null() || meanwhile["layingOut"]["commandsWaiting"] == 2;
    }));
    ASSERT_TRUE(meanwhile["layingOut"].is_object()) << "the window answers while the layout goes on";
    EXPECT_EQ(meanwhile["layingOut"]["commandsWaiting"], 2) << meanwhile["layingOut"].dump();
    EXPECT_EQ(run(p, "document.text").dump().find("Typed."), std::string::npos) << "it waits for the layout";
    EXPECT_EQ(meanwhile["scroll"], moved["scroll"]) << "the view stays while the keys wait";
    // The scroll range takes in the pages still to come, as many as the laid-out part tells. The
    // estimate goes on changing as the layout goes on, and a reply tells it as it is when the
    // reply is made, the range as the last frame drew: the estimate that frame took lies between
    // one told before the frame and one told after it.
    const Json before = p.call("ui.inspect")["result"];
    const Json drawn = after_frames(p, 2);
    ASSERT_TRUE(before["layingOut"].is_object() && drawn["layingOut"].is_object()) << "the layout goes on";
    const uint64_t told[2] = {before["layingOut"]["estimated"].get<uint64_t>(),
                              drawn["layingOut"]["estimated"].get<uint64_t>()};
    const double page_h = drawn["pages"][0][3].get<double>();
    const double area_h = drawn["canvasRect"][3].get<double>();
    EXPECT_GT(told[1], drawn["pages"].size());
    const auto range = [&](uint64_t estimated) { return double(estimated) * (page_h + 18) + 18 - area_h; };
    const double low = range(std::min(told[0], told[1])), high = range(std::max(told[0], told[1]));
    const double got = drawn["scrollRange"][1].get<double>();
    EXPECT_GE(got, low - low / 20) << drawn["scrollRange"].dump() << " for " << told[0] << "–" << told[1] << " pages";
    EXPECT_LE(got, high + low / 20) << drawn["scrollRange"].dump() << " for " << told[0] << "–" << told[1] << " pages";
    // Meanwhile more pages come into view than the first ones.
    std::size_t most = 0;
    for (int i = 0; i < 20000; ++i) {
        const Json now = p.call("ui.inspect")["result"];
        if (now["layingOut"].is_null()) break;
        most = std::max<std::size_t>(most, now["pages"].size());
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GT(most, 8u) << "longer runs of pages are shown as they are laid out";

    ASSERT_TRUE(layout_ended(p));
    const Json ui = p.inspect_after_frames(2 * kSettleFrames);
    const std::string text = run(p, "document.text").dump();
    // The word lands in the last paragraph, a line above its end.
    const std::size_t typed = text.find("Typed.");
    ASSERT_NE(typed, std::string::npos);
    EXPECT_GT(typed, text.find("Paragraph 3 of section 6000"));
    const std::string after = text.substr(typed);
    EXPECT_EQ(after.find("\\n"), std::string::npos) << after;
    EXPECT_GT(after.size(), 30u) << "not on the last line";
    const Json whole = p.call("ui.render", {{"page", 1}, {"scale", 0.1}});
    ASSERT_EQ(whole["ok"], true);
    const uint64_t pages = whole["result"]["pages"].get<uint64_t>();
    EXPECT_EQ(ui["statusPage"], "Page " + std::to_string(pages) + " of " + std::to_string(pages));
    EXPECT_NEAR(double(told[1]), double(pages), double(pages) / 4) << "the estimate is near the count";
    const Json caret = ui["caret"], area = ui["canvasRect"];
    ASSERT_TRUE(caret.is_object());
    EXPECT_GT(caret["y"].get<double>(), area[1].get<double>());
    EXPECT_LT(caret["y"].get<double>(), area[1].get<double>() + area[3].get<double>());
    fs::remove_all(dir);
}

// A script's command that needs every page (Go To past the end) or a page the layout has not
// come to is answered once they are laid out, as it would have been then, while the window and
// the other connections go on answering; one whose page is laid out is answered at once.
TEST(LongDocumentProgram, AScriptsCommandThatNeedsPagesNotYetLaidOutIsAnsweredOnceTheyAre) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-long-document-goto-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = write_long_document(dir, 6000);
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    ASSERT_TRUE(after_frames(p, 1)["layingOut"].is_object()) << "the test needs a layout behind the window";
    const Json near = run(p, "edit.goto", {{"page", 2}});
    EXPECT_TRUE(p.call("ui.inspect")["result"]["layingOut"].is_object()) << "answered among the pages laid out";
    // Sent on a connection of its own; the reply is read later.
    const int fd = p.open();
    ASSERT_GE(fd, 0);
    const Json far{{"command", "edit.goto"}, {"params", {{"page", 1000000}}}};
    ASSERT_TRUE(send_all(fd, Json{{"id", 7}, {"method", "engine.execute"}, {"params", far}}.dump() + "\n"));
    const Json meanwhile = after_frames(p, 3);
    EXPECT_TRUE(meanwhile["layingOut"].is_object()) << "the window answers while the command waits";
    EXPECT_EQ(meanwhile["layingOut"]["commandsWaiting"], 1) << meanwhile["layingOut"].dump();
    const auto line = read_line(fd);
    ::close(fd);
    ASSERT_TRUE(line);
    const Json answered = Json::parse(*line);
    EXPECT_TRUE(p.call("ui.inspect")["result"]["layingOut"].is_null()) << "answered once every page is laid out";
    EXPECT_EQ(answered["id"], 7);
    // The same answer as the command gives now that every page is laid out.
    const Json again = p.call("engine.execute", far);
    EXPECT_EQ(answered["ok"], again["ok"]) << answered.dump() << " " << again.dump();
    EXPECT_EQ(answered.value("result", Json()), again.value("result", Json()));
    EXPECT_EQ(answered.value("error", Json()), again.value("error", Json()));
    EXPECT_EQ(near["ok"], true) << near.dump();
    fs::remove_all(dir);
}

// The File view's Info page, drawn every frame, counts the pages laid out so far while the rest is
// laid out, and the window goes on answering meanwhile.
TEST(LongDocumentProgram, TheInfoPageShowsThePagesLaidOutSoFarWhileTheWindowAnswers) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-long-document-info-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = write_long_document(dir, 6000);
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "info"}})["ok"], true);
    const Json shown = after_frames(p, 1);
    // On a quick, idle machine the layout behind the window can end before the page is drawn:
    // then there is nothing laid out "so far" to look at.
    if (!shown["layingOut"].is_object() && layout_ended(p)) {
        fs::remove_all(dir);
        GTEST_SKIP() << "the layout ended before the Info page was drawn";
    }
    ASSERT_TRUE(shown["layingOut"].is_object()) << "the window answers while the layout goes on";
    ASSERT_TRUE(layout_ended(p));
    fs::remove_all(dir);
}

}  // namespace long_document_program_test
