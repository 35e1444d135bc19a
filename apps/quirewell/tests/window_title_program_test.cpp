// The real program under a display: the title the window manager shows follows the document,
// its name and the mark of unsaved changes, as the X server holds it in the window's properties.
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "host.hpp"
#include "host_detail.hpp"
#include "program_driver.hpp"
#include "x_windows.hpp"

namespace window_title_program_test {

using namespace quirewell::testing;

// The titles of the top-level window of process `pid`: its _NET_WM_NAME and its WM_NAME, both as
// UTF-8; none while that process shows no window.
struct Titles {
    std::string net_wm_name;
    std::string wm_name;
};
std::optional<Titles> titles_of(pid_t pid) {
    std::optional<Titles> found;
    each_window_of(pid, nullptr, [&](Display* display, Window window) {
        const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        Titles t;
        if (XGetWindowProperty(display, window, net_name, 0, 4096, False, utf8, &type, &format, &items, &after,
                               &data) == Success &&
            data && type == utf8)
            t.net_wm_name.assign(reinterpret_cast<const char*>(data), items);
        if (data) XFree(data);
        // WM_NAME: STRING is Latin-1, UTF8_STRING is UTF-8.
        data = nullptr;
        if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 4096, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 8) {
            if (type == utf8)
                t.wm_name.assign(reinterpret_cast<const char*>(data), items);
            else if (type == XA_STRING)
                for (unsigned long k = 0; k < items; ++k) {
                    const unsigned char c = data[k];
                    if (c < 0x80) {
                        t.wm_name += static_cast<char>(c);
                    } else {
                        t.wm_name += static_cast<char>(0xC0 | (c >> 6));
                        t.wm_name += static_cast<char>(0x80 | (c & 0x3F));
                    }
                }
        }
        if (data) XFree(data);
        found = t;
        return true;
    });
    return found;
}

// Typing marks the title with " •" in the window manager's title too; saving takes the mark
// away and names the file.
TEST(WindowTitleProgram, TheWindowManagersTitleCarriesTheUnsavedChangesMark) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const auto is = [&](const std::string& want) {
        std::optional<Titles> t;
        Json shown;
        const bool same = until([&] {
            shown = inspect_after_frame(p)["windowTitle"];
            t = titles_of(p.pid());
            return t && t->net_wm_name == want && t->wm_name == want;
        });
        EXPECT_TRUE(same) << "wanted \"" << want << "\", the window has \"" << (t ? t->net_wm_name : "(none)")
                          << "\" and \"" << (t ? t->wm_name : "(none)") << "\", the program shows " << shown;
    };
    is("Document1 - Velmarrow Dore");
    ASSERT_EQ(p.call("text.insert", {{"text", "Hello"}})["ok"], true);
    EXPECT_EQ(inspect_after_frame(p)["windowTitle"], "Document1 \u2022 - Velmarrow Dore");
    is("Document1 \u2022 - Velmarrow Dore");
    const fs::path dir = fs::temp_directory_path() / ("qw-window-title-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ASSERT_EQ(p.call("file.saveAs", {{"path", (dir / "Réunion.docx").string()}})["ok"], true);
    is("R\u00e9union - Velmarrow Dore");
    ASSERT_EQ(p.call("text.insert", {{"text", "!"}})["ok"], true);
    is("R\u00e9union \u2022 - Velmarrow Dore");
    fs::remove_all(dir);
}

// A document named with symbols that only a colour emoji face draws: the caption's fonts are
// rebuilt without that face, and the program goes on drawing its window.
TEST(WindowTitleProgram, AFileNamedWithEmojiKeepsTheProgramRunning) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("text.insert", {{"text", "Hello"}})["ok"], true);
    const fs::path dir = fs::temp_directory_path() / ("qw-window-emoji-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string name = "Plan \u231A\u23F0\u2705\u274C";
    ASSERT_EQ(p.call("file.saveAs", {{"path", (dir / (name + ".docx")).string()}})["ok"], true);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(p.call("ui.screenshot")["ok"], true) << "drawn after the rename";
    EXPECT_TRUE(p.running());
    EXPECT_EQ(inspect_after_frame(p)["windowTitle"], name + " - Velmarrow Dore");
    fs::remove_all(dir);
}

// The window carries the program's icon (_NET_WM_ICON: width, height, then ARGB pixels), the
// picture linked into the program.
TEST(WindowTitleProgram, TheWindowCarriesTheProgramsIcon) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const auto icon = quirewell::host::detail::app_icon(quirewell::host::detail::app_icon_png());
    ASSERT_TRUE(icon) << icon.error();
    std::optional<std::pair<unsigned long, unsigned long>> size;
    const bool shown = until([&] {
        each_window_of(p.pid(), nullptr, [&](Display* display, Window window) {
            const Atom net_icon = XInternAtom(display, "_NET_WM_ICON", False);
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window, net_icon, 0, 2, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) == Success &&
                data && format == 32 && items == 2) {
                const auto* words = reinterpret_cast<const unsigned long*>(data);
                size = std::pair{words[0], words[1]};
            }
            if (data) XFree(data);
            return true;
        });
        return size.has_value();
    });
    ASSERT_TRUE(shown) << "the window has no _NET_WM_ICON";
    EXPECT_EQ(size->first, icon->w);
    EXPECT_EQ(size->second, icon->h);
}

}  // namespace window_title_program_test
