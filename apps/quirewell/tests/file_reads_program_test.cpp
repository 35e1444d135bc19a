// The real program under a display reading a file that is slow to come: the window goes on
// answering and drawing while the file is read, says so once the read takes half a second, and
// then opens the document as it would have at once (the reply, the prompt about unsaved changes).
// The file is a named pipe that the test writes only when it wants the read to end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace file_reads_program_test {

using namespace quirewell::testing;

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A named pipe standing for a document: whoever opens it to read waits until `release` (or, at
// the latest, `limit` after it was made, so that a program that waits for it on its window's
// thread is let go) and then reads `bytes`.
class SlowFile {
public:
    SlowFile(fs::path path, std::string bytes, std::chrono::milliseconds limit = 4000ms)
        : path_(std::move(path)), bytes_(std::move(bytes)) {
        fs::remove(path_);
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_)
            writer_ = std::thread([this, limit] {
                // The bytes are held back from the moment the program opens the file (until then
                // a writer's open fails), so a slow start does not use up the hold; a reader that
                // never comes, or is gone, leaves no one to write to.
                int fd = -1;
                for (int after_release = 0; fd < 0;) {
                    fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
                    if (fd >= 0) break;
                    if (released_ && ++after_release > 400) return;
                    std::this_thread::sleep_for(5ms);
                }
                const auto until = std::chrono::steady_clock::now() + limit;
                while (!released_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                for (std::string_view left = bytes_; !left.empty();) {
                    const ssize_t w = ::write(fd, left.data(), left.size());
                    if (w <= 0) break;
                    left.remove_prefix(static_cast<std::size_t>(w));
                }
                ::close(fd);
            });
    }
    ~SlowFile() {
        released_ = true;
        if (writer_.joinable()) writer_.join();
        fs::remove(path_);
    }
    bool made() const { return made_; }
    void release() { released_ = true; }
    // Whether the writing is over (the reader has taken everything).
    void wait_written() {
        released_ = true;
        if (writer_.joinable()) writer_.join();
    }

private:
    fs::path path_;
    std::string bytes_;
    bool made_ = false;
    std::atomic<bool> released_{false};
    std::thread writer_;
};

// A request sent on a connection of its own, whose reply is read later.
struct Pending {
    int fd = -1;
    explicit Pending(Program& p, const std::string& method, const Json& params) : fd(p.open()) {
        if (fd >= 0) send_all(fd, Json{{"id", 1}, {"method", method}, {"params", params}}.dump() + "\n");
    }
    ~Pending() {
        if (fd >= 0) ::close(fd);
    }
    Json reply() {
        const auto line = fd >= 0 ? read_line(fd) : std::nullopt;
        return line ? Json::parse(*line) : Json(nullptr);
    }
};

// The window's answers once a read is asked for (a click on the window is taken in a coming
// frame) and while it is under way: each within a second, the last one that shows the read
// telling of itself in the status line (none when it never did).
Json told_while_reading(Program& p) {
    const auto start = std::chrono::steady_clock::now();
    bool began = false;
    while (std::chrono::steady_clock::now() - start < 3s) {
        const auto asked = std::chrono::steady_clock::now();
        const Json ui = p.call("ui.inspect")["result"];
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s) << "the window answers while the file is read";
        if (!ui["opening"].is_object()) {
            if (began) return nullptr;  // over before it told of itself
        } else if (began = true; ui["opening"]["shown"] == true) {
            return ui;
        }
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

TEST(FileReadsProgram, AScriptsOpenIsAnsweredOnceTheFileIsReadAndTheWindowAnswersMeanwhile) {
    REQUIRE_DISPLAY();
    Shots shots("file-reads");
    const fs::path source = fs::path(testdata_dir()) / "docx" / "Headers.docx";
    const fs::path slow = shots.dir / "slow.docx";
    SlowFile file(slow, bytes_of(source));
    ASSERT_TRUE(file.made());
    Program p;
    ASSERT_TRUE(p.started());
    const Json before = inspect_after_frame(p);

    Pending open(p, "file.open", {{"path", slow.string()}});
    const Json reading = told_while_reading(p);
    ASSERT_TRUE(reading.is_object()) << "the window tells of the read under way";
    EXPECT_EQ(reading["status"], "Opening slow.docx…");
    EXPECT_EQ(reading["opening"], (Json{{"path", slow.string()}, {"shown", true}, {"waiting", 0}}));
    EXPECT_EQ(reading["title"], before["title"]) << "the document shown stays until the file is read";
    // The window draws meanwhile: a picture of it comes.
    const auto shot = shots.take(p, "reading");
    ASSERT_TRUE(shot);

    file.release();
    const Json reply = open.reply();
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    // The reply is the one of an open read at once.
    const Json& r = reply["result"];
    EXPECT_EQ(r["path"], slow.string());
    EXPECT_EQ(r["encrypted"], false);
    EXPECT_GT(r["paragraphs"].get<uint64_t>(), 0u);
    EXPECT_GT(r["words"].get<uint64_t>(), 0u);
    Program q;
    ASSERT_TRUE(q.started());
    const Json at_once = q.call("file.open", {{"path", source.string()}});
    ASSERT_EQ(at_once["ok"], true);
    EXPECT_EQ(r["paragraphs"], at_once["result"]["paragraphs"]);
    EXPECT_EQ(r["words"], at_once["result"]["words"]);

    const Json after = inspect_after_frame(p);
    EXPECT_TRUE(after["opening"].is_null());
    EXPECT_TRUE(after["status"].is_null()) << "the status line no longer tells of the read: " << after["status"];
    EXPECT_EQ(after["title"], "slow");
    shots.keep("file-reads-", {"reading"});
}

// What a read that fails gives a script: the reader's error in the reply and the status line, the
// document shown left as it was; and opens asked for one after another go in that order.
TEST(FileReadsProgram, AFailedReadRepliesItsErrorAndOpensAfterItFollowInOrder) {
    REQUIRE_DISPLAY();
    Shots shots("file-reads-failed");
    const fs::path broken = shots.dir / "broken.docx";
    SlowFile file(broken, "PK\x03\x04 not a package at all");
    ASSERT_TRUE(file.made());
    const fs::path good = shots.dir / "good.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "Headers.docx", good);
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "Still here"}})["ok"], true);

    Pending first(p, "file.open", {{"path", broken.string()}});
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["opening"].is_object(); }));
    Pending second(p, "file.open", {{"path", good.string()}});
    Json ui;
    ASSERT_TRUE(until([&] {
        ui = p.call("ui.inspect")["result"];
        return ui["opening"]["waiting"] == 1;
    })) << ui["opening"].dump();
    EXPECT_EQ(ui["opening"]["path"], broken.string()) << "the first asked is read first";

    file.release();
    const Json failed = first.reply();
    ASSERT_EQ(failed["ok"], false) << failed.dump();
    EXPECT_FALSE(failed["error"].get<std::string>().empty());
    const Json opened = second.reply();
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_EQ(opened["result"]["path"], good.string());
    ui = inspect_after_frame(p);
    EXPECT_EQ(ui["title"], "good");
    EXPECT_TRUE(ui["opening"].is_null());
}

// The failed read alone: the document shown stays, and the status line says why.
TEST(FileReadsProgram, AFailedReadLeavesTheDocumentAndSaysWhy) {
    REQUIRE_DISPLAY();
    Shots shots("file-reads-failed-alone");
    const fs::path broken = shots.dir / "broken.docx";
    SlowFile file(broken, "PK\x03\x04 not a package at all");
    ASSERT_TRUE(file.made());
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "Still here"}})["ok"], true);
    Pending open(p, "file.open", {{"path", broken.string()}});
    ASSERT_TRUE(told_while_reading(p).is_object());
    file.release();
    const Json failed = open.reply();
    ASSERT_EQ(failed["ok"], false) << failed.dump();
    const Json ui = inspect_after_frame(p);
    EXPECT_EQ(ui["status"], failed["error"]);
    EXPECT_TRUE(ui["opening"].is_null());
    EXPECT_EQ(p.call("document.text")["result"]["text"], "Still here");
    EXPECT_EQ(ui["dirty"], true);
}

// The top of row `n` (from 0) of the recent list on File › Open, from its icon's accent colour
// in the page column, or -1.
int recent_row(const Picture& pic, int n) {
    int since = 1000;  // rows since the last one with the accent
    for (int y = 60; y < pic.height; ++y) {
        bool accent = false;
        for (int x = 247; x <= 269 && !accent; ++x) accent = pic.at(x, y) == 0x3B5BDBu;
        if (accent && since > 12 && n-- == 0) return y - 9;
        since = accent ? 0 : since + 1;
    }
    return -1;
}
int first_recent_row(const Picture& pic) { return recent_row(pic, 0); }

// A profile folder in `dir` whose recent list names `file` alone.
fs::path profile_recalling(const fs::path& dir, const fs::path& file) {
    const fs::path settings = dir / "profile";
    fs::create_directories(settings);
    std::ofstream(settings / "ui.json") << Json{{"recent", {file.string()}}}.dump();
    return settings;
}

// An open from the window's own recent list on File › Open: the window goes on taking keys while
// the file is read, and what was typed meanwhile is asked about before the document read replaces
// it; Don't Save then opens the document read, without reading the file again.
TEST(FileReadsProgram, TheWindowAsksAboutWhatWasTypedWhileTheFileWasRead) {
    REQUIRE_DISPLAY();
    Shots shots("file-reads-window");
    const fs::path slow = shots.dir / "slow.docx";
    // Read once: reading it a second time would wait for a writer that never comes.
    SlowFile file(slow, bytes_of(fs::path(testdata_dir()) / "docx" / "Headers.docx"));
    ASSERT_TRUE(file.made());
    const fs::path settings = profile_recalling(shots.dir, slow);
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"}, {}, settings);
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "open"}})["ok"], true);
    frames(p);
    const auto pic = shots.take(p, "open-page");
    ASSERT_TRUE(pic);
    const int top = first_recent_row(*pic);
    ASSERT_GT(top, 0) << "the recent row is drawn";
    p.call("ui.click", {{"x", 400}, {"y", top + 20}});

    const Json reading = told_while_reading(p);
    ASSERT_TRUE(reading.is_object()) << "the window tells of the read under way";
    EXPECT_EQ(reading["status"], "Opening slow.docx…");
    EXPECT_EQ(reading["ui"]["backstage"], false);
    ASSERT_EQ(p.call("ui.text", {{"text", "Typed meanwhile"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["dirty"] == true; }));

    file.wait_written();
    Json ui;
    ASSERT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return ui["dialog"].is_object();
    }));
    EXPECT_EQ(ui["dialog"]["dialog"], "saveChanges") << ui["dialog"].dump();
    EXPECT_EQ(ui["dialog"]["then"], "file.open");
    EXPECT_EQ(p.call("document.text")["result"]["text"], "Typed meanwhile") << "nothing is replaced before the answer";
    const Json answered = p.call("ui.saveChanges", {{"answer", "dontSave"}});
    ASSERT_EQ(answered["ok"], true) << answered.dump();
    EXPECT_EQ(answered["result"]["done"], true);
    EXPECT_EQ(answered["result"]["result"]["path"], slow.string());
    ui = inspect_after_frame(p);
    EXPECT_EQ(ui["title"], "slow");
    EXPECT_EQ(ui["dirty"], false);
}

// Unsaved changes asked about before the read: the answer that lets the open go on is replied
// to once the file is read, with the open's result, and the window answers meanwhile. Don't Save
// opens the document read; Save saves the changes first; what is typed while the file is read
// after a Don't Save is asked about again before it is replaced.
TEST(FileReadsProgram, TheAnswerToThePromptIsRepliedOnceTheFileIsReadBesideTheWindow) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* name;
        const char* answer;
        bool type_meanwhile;
    };
    for (const Case c :
         {Case{"dontSave", "dontSave", false}, Case{"save", "save", false}, Case{"typed", "dontSave", true}}) {
        SCOPED_TRACE(c.name);
        Shots shots(std::string("file-reads-answered-") + c.name);
        const fs::path slow = shots.dir / "slow.docx";
        SlowFile file(slow, bytes_of(fs::path(testdata_dir()) / "docx" / "Headers.docx"));
        ASSERT_TRUE(file.made());
        const fs::path settings = profile_recalling(shots.dir, slow);
        const fs::path saved = shots.dir / "unsaved.docx";
        const bool save = std::string(c.answer) == "save";
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"}, {}, settings);
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("text.insert", {{"text", "Unsaved"}})["ok"], true);
        if (save) {
            ASSERT_EQ(p.call("file.saveAs", {{"path", saved.string()}})["ok"], true);
            ASSERT_EQ(p.call("text.insert", {{"text", " more"}})["ok"], true);
        }
        ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
        ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "open"}})["ok"], true);
        frames(p);
        const auto pic = shots.take(p, "open-page");
        ASSERT_TRUE(pic);
        // The document saved is the first recent one, the slow file the next.
        const int top = recent_row(*pic, save ? 1 : 0);
        ASSERT_GT(top, 0) << "the recent row is drawn";
        p.call("ui.click", {{"x", 400}, {"y", top + 20}});
        Json ui;
        ASSERT_TRUE(until([&] {
            ui = inspect_after_frame(p);
            return ui["dialog"].is_object();
        }));
        EXPECT_EQ(ui["dialog"]["dialog"], "saveChanges") << ui["dialog"].dump();
        EXPECT_TRUE(ui["opening"].is_null()) << "nothing is read before the answer";

        Pending answered(p, "ui.saveChanges", {{"answer", c.answer}});
        const Json reading = told_while_reading(p);
        ASSERT_TRUE(reading.is_object()) << "the window tells of the read under way";
        EXPECT_EQ(reading["status"], "Opening slow.docx…");
        EXPECT_TRUE(reading["dialog"].is_null()) << reading["dialog"].dump();
        if (c.type_meanwhile) {
            ASSERT_EQ(p.call("text.insert", {{"text", " and more"}})["ok"], true);
        }

        file.release();
        const Json reply = answered.reply();
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_EQ(reply["result"]["done"], true);
        ui = inspect_after_frame(p);
        EXPECT_TRUE(ui["opening"].is_null());
        if (c.type_meanwhile) {
            EXPECT_EQ(reply["result"]["result"], (Json{{"pending", "saveChanges"}})) << reply.dump();
            EXPECT_EQ(ui["dialog"]["dialog"], "saveChanges") << ui["dialog"].dump();
            EXPECT_EQ(p.call("document.text")["result"]["text"], "Unsaved and more") << "nothing typed is lost";
            const Json again = p.call("ui.saveChanges", {{"answer", "dontSave"}});
            ASSERT_EQ(again["ok"], true) << again.dump();
            EXPECT_EQ(again["result"]["result"]["path"], slow.string()) << "the document read opens, not read again";
            ui = inspect_after_frame(p);
        } else {
            EXPECT_EQ(reply["result"]["result"]["path"], slow.string()) << reply.dump();
            EXPECT_GT(reply["result"]["result"]["paragraphs"].get<uint64_t>(), 0u);
            EXPECT_TRUE(ui["dialog"].is_null()) << ui["dialog"].dump();
        }
        EXPECT_EQ(ui["title"], "slow");
        EXPECT_EQ(ui["dirty"], false);
        if (save) {
            Program q;
            ASSERT_TRUE(q.started());
            ASSERT_EQ(q.call("file.open", {{"path", saved.string()}})["ok"], true);
            EXPECT_EQ(q.call("document.text")["result"]["text"], "Unsaved more") << "the changes were saved first";
        }
    }
}

// Quitting while a file is being read that never comes: the program ends all the same.
TEST(FileReadsProgram, QuittingWhileAFileIsReadEnds) {
    REQUIRE_DISPLAY();
    Shots shots("file-reads-quit");
    const fs::path never = shots.dir / "never.docx";
    SlowFile file(never, "", 60000ms);
    ASSERT_TRUE(file.made());
    Program p;
    ASSERT_TRUE(p.started());
    Pending open(p, "file.open", {{"path", never.string()}});
    ASSERT_TRUE(until([&] { return p.call("ui.inspect")["result"]["opening"].is_object(); }));
    EXPECT_EQ(p.quit(), std::optional<int>(0));
}

}  // namespace file_reads_program_test
