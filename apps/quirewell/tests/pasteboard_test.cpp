// The X11 pasteboard between two connections to the display: one program's copy is what the
// other reads, in every form and whatever its size; pictures and file lists another program holds.
// GoogleTest comes before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

#include "clipboard_turn.hpp"
#include "pasteboard_testing.hpp"
#include "picture/picture.hpp"
#include "platform/x11_pasteboard.hpp"

namespace quirewell::platform {

// The reading of a URI list, which the pasteboard's own answers show only for the lists other
// programs happen to offer.
namespace detail {
std::vector<std::string> file_paths(std::string_view uri_list);
}  // namespace detail

namespace pasteboard_test {

using detail::file_paths;

using testing::ClipboardTurn;

// A display server that lost its last client resets and turns connections away meanwhile: the
// tests wait for it a little.
template <class Open>
auto connect(Open open) {
    auto c = open();
    for (int i = 0; i < 40 && !c; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c = open();
    }
    return c;
}

TEST(X11Pasteboard, AnotherProgramReadsWhatWasCopied) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    ClipboardTurn turn;
    auto owner = connect(X11Pasteboard::open);
    auto other = connect(X11Pasteboard::open);
    ASSERT_TRUE(owner && other);
    ASSERT_TRUE(owner->set({"Grüße, 世界", std::string("<p>Grüße</p>")}));
    EXPECT_EQ(other->read(text_forms()), "Grüße, 世界");
    EXPECT_EQ(other->read(html_forms()), "<p>Grüße</p>");
    EXPECT_EQ(other->read(png_forms()), std::nullopt) << "a form the owner does not offer";
    EXPECT_EQ(owner->read(html_forms()), "<p>Grüße</p>") << "the owner answers itself";
    auto targets = Testing::targets(*other);
    for (const char* want : {"TARGETS", "UTF8_STRING", "text/html"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), want), targets.end()) << want;
    EXPECT_EQ(std::find(targets.begin(), targets.end(), "image/png"), targets.end());

    // Pasted HTML stops at 16 MiB: exactly that much is taken, one byte more is none.
    std::string html(X11Pasteboard::kMaxHtml, 'h');
    ASSERT_TRUE(owner->set({"long", html}));
    auto most = other->read_html();
    ASSERT_TRUE(most);
    EXPECT_EQ(most->size(), html.size());
    html.push_back('!');
    ASSERT_TRUE(owner->set({"longer", html}));
    EXPECT_EQ(other->read_html(), std::nullopt);
    EXPECT_EQ(other->read(text_forms()), "longer") << "the text beside it still reads";

    // Copied HTML goes out as a small UTF-8 document around the fragment, beside its text; what
    // the pasteboard held before is gone.
    EXPECT_EQ(html_document("<b>Grüße</b>"),
              "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
              "<body><b>Grüße</b></body></html>");
    ASSERT_TRUE(owner->set({"Grüße", html_document("<b>Grüße</b>")}));
    EXPECT_EQ(other->read_html(), html_document("<b>Grüße</b>"));
    EXPECT_EQ(other->read(text_forms()), "Grüße");
    EXPECT_EQ(other->read(png_forms()), std::nullopt);

    // A later copy by the other program takes the pasteboard over.
    ASSERT_TRUE(other->set({"theirs", std::nullopt}));
    EXPECT_EQ(owner->read(text_forms()), "theirs");
    EXPECT_EQ(owner->read(html_forms()), std::nullopt);
    // Without a clipboard manager there is no one to hand over to.
    EXPECT_FALSE(other->hand_over(std::chrono::milliseconds(300)));
}

namespace pp = interface::paste_picture;
using Forms = std::map<std::string, std::string>;

// Another program holding the CLIPBOARD with content in the forms given (MIME type to bytes),
// answered from its own connection and thread, as a file manager or an image viewer would.
class OtherProgram {
public:
    explicit OtherProgram(std::map<std::string, std::string> forms) : forms_(std::move(forms)) {
        dpy_ = connect([] { return XOpenDisplay(nullptr); });
        if (!dpy_) throw std::runtime_error("no display");
        win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
        targets_ = XInternAtom(dpy_, "TARGETS", False);
        XSetSelectionOwner(dpy_, clipboard_, win_, CurrentTime);
        owning_ = XGetSelectionOwner(dpy_, clipboard_) == win_;
        XFlush(dpy_);
        thread_ = std::thread([this] { serve(); });
    }
    ~OtherProgram() {
        stop_ = true;
        thread_.join();
        XDestroyWindow(dpy_, win_);
        XCloseDisplay(dpy_);
    }
    bool owning() const { return owning_; }

private:
    void serve() {
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        while (!stop_) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == SelectionRequest) answer(e.xselectionrequest);
            }
            ::poll(&fd, 1, 20);
        }
    }
    void answer(const XSelectionRequestEvent& req) {
        XEvent reply{};
        reply.xselection = {SelectionNotify, 0,          True, req.display, req.requestor,
                            req.selection,   req.target, None, req.time};
        if (req.target == targets_) {
            std::vector<Atom> list{targets_};
            for (const auto& [name, bytes] : forms_) list.push_back(XInternAtom(dpy_, name.c_str(), False));
            XChangeProperty(dpy_, req.requestor, req.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
            reply.xselection.property = req.property;
        } else if (char* name = XGetAtomName(dpy_, req.target)) {
            if (auto it = forms_.find(name); it != forms_.end()) {
                XChangeProperty(dpy_, req.requestor, req.property, req.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(it->second.data()),
                                static_cast<int>(it->second.size()));
                reply.xselection.property = req.property;
            }
            XFree(name);
        }
        XSendEvent(dpy_, req.requestor, False, NoEventMask, &reply);
        XFlush(dpy_);
    }

    std::map<std::string, std::string> forms_;
    Display* dpy_ = nullptr;
    Window win_ = 0;
    Atom clipboard_{}, targets_{};
    bool owning_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

std::string picture_png(uint32_t w, uint32_t h) {
    std::vector<uint8_t> px(size_t{w} * h * 4, 0x80);
    auto png = picture::encode_png(w, h, px);
    return std::string(png.bytes.begin(), png.bytes.end());
}

TEST(X11Pasteboard, FileListsNameLocalFilesOnly) {
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"file:///home/a/b.png\r\nfile:///home/a/c.jpg\r\n", {"/home/a/b.png", "/home/a/c.jpg"}},
        {"# copied by the file manager\r\nfile:///tmp/x.png", {"/tmp/x.png"}},
        {"file:///tmp/My%20Pictures/sea%2Bsky%25.png\n", {"/tmp/My Pictures/sea+sky%.png"}},
        {"file:///tmp/Gr%C3%BC%C3%9Fe.png", {"/tmp/Grüße.png"}},
        {"FILE://LocalHost/tmp/a.png\r\nfile:/tmp/b.png", {"/tmp/a.png", "/tmp/b.png"}},
        {"https://example.com/a.png\r\nfile://server/share/b.png\r\nfile:///tmp/c.png", {"/tmp/c.png"}},
        {"file:///tmp/a.png#part\r\nfile:///tmp/b.png?x=1", {"/tmp/a.png", "/tmp/b.png"}},
        {"file:///tmp/a%2.png\r\nfile:///tmp/b%zz.png\r\nfile:///tmp/c%00.png\r\nfile:///tmp/d.png%",
         {}},  // broken escapes and a NUL
        {"file:relative.png\r\nfile://\r\n  \r\n#file:///tmp/commented.png", {}},
        {"", {}},
    };
    for (const auto& [list, want] : cases) EXPECT_EQ(file_paths(list), want) << list;
}

TEST(X11Pasteboard, WithoutAPasteboardThePictureSaysWhy) {
    auto got = unopened_picture();
    ASSERT_TRUE(std::holds_alternative<pp::Failed>(got));
    EXPECT_EQ(std::get<pp::Failed>(got).reason,
              "the system clipboard couldn't be opened (The selected clipboard is not supported with the current "
              "system configuration.)");
}

TEST(X11Pasteboard, PicturesAnotherProgramHolds) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    ClipboardTurn turn;
    auto board = connect(X11Pasteboard::open);
    ASSERT_TRUE(board);
    const std::string icon = picture_png(3, 2);
    {
        // Two picture files copied together with an icon of them: the files, in their order.
        OtherProgram files({{"text/uri-list",
                             "# two pictures\r\nfile:///home/ana/Holiday%20Pictures/beach.png\r\n"
                             "https://example.com/online.png\r\nfile:///home/ana/sea.jpg\r\n"},
                            {"image/png", icon},
                            {"UTF8_STRING", "/home/ana/Holiday Pictures/beach.png\n/home/ana/sea.jpg"}});
        ASSERT_TRUE(files.owning());
        auto got = board->picture();
        ASSERT_TRUE(got && std::holds_alternative<pp::Files>(*got));
        EXPECT_EQ(std::get<pp::Files>(*got).paths,
                  (std::vector<std::string>{"/home/ana/Holiday Pictures/beach.png", "/home/ana/sea.jpg"}));
    }
    {
        // A list of no local file is passed over for the picture.
        OtherProgram links({{"text/uri-list", "https://example.com/a.png\r\n"}, {"image/png", icon}});
        ASSERT_TRUE(links.owning());
        auto got = board->picture();
        ASSERT_TRUE(got && std::holds_alternative<pp::Rgba>(*got));
        const auto& image = std::get<pp::Rgba>(*got);
        EXPECT_EQ(image.width, 3u);
        EXPECT_EQ(image.height, 2u);
        EXPECT_EQ(image.pixels, std::vector<uint8_t>(24, 0x80));
        EXPECT_FALSE(board->read(text_forms())) << "an image and no text";
        EXPECT_FALSE(board->read_html());
    }
    {
        // Picture data that does not decode, whatever the decoder would say.
        std::string broken = icon.substr(0, icon.size() / 2);
        for (const std::string& data : {broken, std::string("GIF89a not really")}) {
            OtherProgram corrupt(Forms{{"image/png", data}});
            ASSERT_TRUE(corrupt.owning());
            auto got = board->picture();
            ASSERT_TRUE(got && std::holds_alternative<pp::Failed>(*got));
            EXPECT_EQ(std::get<pp::Failed>(*got).reason, "Velmarrow Dore can't decode its format");
        }
    }
    {
        OtherProgram words(Forms{{"UTF8_STRING", "just words"}});
        ASSERT_TRUE(words.owning());
        EXPECT_FALSE(board->picture()) << "no picture and no files";
    }
}

}  // namespace pasteboard_test
}  // namespace quirewell::platform
