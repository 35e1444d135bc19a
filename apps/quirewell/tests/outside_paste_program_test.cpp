// What another program put on the clipboard, pasted with Ctrl+V into the real program: xclip
// holding one form answers a request for any form with what it holds, and the paste takes only
// the forms it offers, so its plain text keeps its line breaks and tabs and its HTML is read as
// HTML.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "frame_waits.hpp"
#include "pasteboard_testing.hpp"
#include "platform/x11_pasteboard.hpp"
#include "program_driver.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace outside_paste_program_test {

using namespace quirewell::testing;

// xclip holding `bytes` on the CLIPBOARD as the one form `target`, until it is ended.
class Xclip {
public:
    Xclip(const std::string& target, const std::string& bytes) {
        int in[2];
        if (::pipe(in) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::close(in[0]);
            ::close(in[1]);
            const int quiet = ::open("/dev/null", O_WRONLY);  // it tells of every request it serves
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            // -quiet keeps it in the foreground, serving the selection, so that it can be ended.
            ::execlp("xclip", "xclip", "-selection", "clipboard", "-t", target.c_str(), "-i", "-quiet", nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        send_all_to(in[1], bytes);
        ::close(in[1]);
    }
    ~Xclip() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Xclip(const Xclip&) = delete;
    Xclip& operator=(const Xclip&) = delete;

private:
    static void send_all_to(int fd, std::string_view s) {
        while (!s.empty()) {
            const ssize_t w = ::write(fd, s.data(), s.size());
            if (w <= 0) return;
            s.remove_prefix(static_cast<std::size_t>(w));
        }
    }
    pid_t pid_ = -1;
};

// Whether the clipboard comes to offer the form `target`, asking until it does.
bool clipboard_offers(auto& board, const std::string& target) {
    return until([&] {
        const auto forms = quirewell::platform::Testing::targets(board);
        return std::find(forms.begin(), forms.end(), target) != forms.end();
    });
}

// Only a person's paste reads the clipboard: a script's paste takes what the script gives and the
// program's own copy, and fails plainly without them, while Ctrl+V pastes another program's text,
// or its picture, which is then selected.
TEST(OutsidePaste, CtrlVTakesOnlyTheFormsTheOtherProgramOffers) {
    REQUIRE_DISPLAY();
    QW_NEED_TOOL(have_program("xclip"), "xclip");
    std::ifstream png_file(std::string(testdata_dir()) + "/pictures/testPNG.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(png_file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    struct Case {
        const char* target;
        std::string bytes;
        std::string text;  // the document's text after the paste
        bool picture;      // the paste puts in a picture instead
    };
    const Case cases[] = {
        {"UTF8_STRING", "Line A\nLine B\tcol2", "Line A\nLine B\tcol2", false},
        {"text/html", "<p>First <b>bold</b></p><p>Second</p>", "First bold\nSecond", false},
        {"image/png", png, "", true},
    };
    Program p;
    ASSERT_TRUE(p.started());
    auto board = quirewell::platform::X11Pasteboard::open();
    ASSERT_TRUE(board);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ClipboardTurn turn;
        ASSERT_EQ(p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", ""}}}})["ok"], true);
        Xclip holder(c.target, c.bytes);
        ASSERT_TRUE(clipboard_offers(*board, c.target)) << "xclip holds the clipboard";
        const Json scripted = p.call("engine.execute", {{"command", "edit.paste"}});
        EXPECT_EQ(scripted["error"], "the clipboard is empty") << scripted.dump();
        EXPECT_EQ(p.call("document.text")["result"]["text"], "");
        EXPECT_EQ(p.call("document.inspect")["result"]["blocks"][0]["objects"], nullptr);

        ASSERT_EQ(p.call("ui.key", {{"key", "V"}, {"ctrl", true}})["ok"], true);
        Json text, objects;
        EXPECT_TRUE(until([&] {
            inspect_after_frame(p);
            text = p.call("document.text")["result"]["text"];
            objects = p.call("document.inspect")["result"]["blocks"][0]["objects"];
            return c.picture ? objects.is_array() && objects.size() == 1 : text == c.text;
        })) << text.dump()
            << " " << objects.dump();
        if (!c.picture) continue;
        EXPECT_EQ(objects[0]["type"], "image") << objects.dump();
        const Json sel = p.call("document.selection")["result"];
        EXPECT_EQ(sel["anchor"]["off"], 0) << "the pasted picture is selected: " << sel.dump();
        EXPECT_EQ(sel["focus"]["off"], 3) << sel.dump();
    }
}

// Another program's RTF is not read, and the dialog's note does not list what the clipboard
// holds: with only RTF on it, Paste Special offers no form and Ctrl+V pastes nothing.
TEST(OutsidePaste, RtfAloneOffersNothingToPaste) {
    REQUIRE_DISPLAY();
    QW_NEED_TOOL(have_program("xclip"), "xclip");
    Program p;
    ASSERT_TRUE(p.started());
    auto board = quirewell::platform::X11Pasteboard::open();
    ASSERT_TRUE(board);
    ClipboardTurn turn;
    ASSERT_EQ(p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", ""}}}})["ok"], true);
    Xclip holder("text/rtf", "{\\rtf1\\ansi {\\b Bold} words\\par}");
    ASSERT_TRUE(clipboard_offers(*board, "text/rtf")) << "xclip holds the clipboard";
    ASSERT_EQ(p.call("engine.execute", {{"command", "edit.pasteSpecial"}})["ok"], true);
    inspect_after_frame(p);
    const Json d = dialog_now(p);
    ASSERT_EQ(d["dialog"], "pasteSpecial") << d.dump();
    EXPECT_EQ(d["formats"], Json::array()) << d.dump();
    EXPECT_EQ(p.call("document.text")["result"]["text"], "");
}

}  // namespace outside_paste_program_test
