// The system's file dialogs: the filters and names a panel shows, zenity's arguments, file URIs,
// and requests answered one each on their own threads.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/file_dialogs.hpp"
#include "testing/files.hpp"

namespace quirewell::host::file_dialogs {
namespace {

namespace fs = std::filesystem;
using interface::file_dialogs::Open;
using interface::file_dialogs::Save;

std::vector<std::string> labels(const std::vector<Filter>& filters) {
    std::vector<std::string> out;
    for (const auto& f : filters) out.push_back(f.label);
    return out;
}

TEST(FileDialogs, SavePanelsPutTheNamesFormatFirst) {
    auto report = panel_for(Save{"Report.DOCX"}, "");
    ASSERT_EQ(report.filters.size(), 14u);
    EXPECT_EQ(report.filters[0].label, "Dore Document (*.docx)");
    EXPECT_EQ(report.filters[0].extensions, std::vector<std::string>{"docx"});
    EXPECT_EQ(report.filters[1].label, "Dore Macro-Enabled Document (*.docm)");
    EXPECT_EQ(report.name, "Report.DOCX") << "the proposed name is kept as it is";
    EXPECT_EQ(labels(panel_for(Save{"notes.md"}, "").filters)[0], "Markdown (*.md)");
    EXPECT_EQ(labels(panel_for(Save{"notes.md"}, "").filters)[1], "Dore Document (*.docx)");
    for (const char* name : {"README", "archive.tar.gz", ".docx", "name.", ".."})
        EXPECT_EQ(save_exts(name).front(), "docx") << name;
    const auto exts = save_exts("x.png");
    EXPECT_EQ(exts, (std::vector<std::string>{"png", "docx", "docm", "dotx", "dotm", "pdf", "txt", "md", "html", "rtf",
                                              "odt", "tex", "json", "xml"}));
    EXPECT_EQ(format_name("xyz"), "XYZ");

    EXPECT_EQ(labels(panel_for(Open{"Font"}, "").filters),
              (std::vector<std::string>{"Documents", "Dore document", "All files"}));
    EXPECT_EQ(labels(panel_for(Open{"recipients"}, "").filters),
              (std::vector<std::string>{"Recipient lists", "All files"}));
    EXPECT_EQ(labels(panel_for(Open{"font"}, "").filters), (std::vector<std::string>{"Fonts"}));
}

TEST(FileDialogs, BuiltinSwitchZenityAndUris) {
    struct Case {
        const char* value;
        bool builtin;
    };
    for (const Case c : {Case{"builtin", true}, Case{"Builtin", false}, Case{"builtin ", false}, Case{"", false}}) {
        ::setenv("QUIREWELL_FILE_DIALOG", c.value, 1);
        EXPECT_EQ(no_system_dialog().has_value(), c.builtin) << '"' << c.value << '"';
    }
    ::unsetenv("QUIREWELL_FILE_DIALOG");
    EXPECT_FALSE(no_system_dialog());

    Panel save = panel_for(Save{"--help.docx"}, "");
    auto args = zenity_arguments(save);
    ASSERT_GE(args.size(), 5u);
    EXPECT_EQ(args[0], "zenity");
    EXPECT_EQ(args[2], "--save");
    EXPECT_EQ(args[3], "--filename=--help.docx") << "a name never becomes an option";
    EXPECT_EQ(args[4], "--file-filter=Dore Document (*.docx) | *.docx");
    EXPECT_EQ(zenity_arguments(panel_for(Open{"recipients"}, "")).back(), "--file-filter=All files | *");

    EXPECT_EQ(path_of_uri("file:///home/a%20b/c%C3%A9.docx"), std::optional<std::string>("/home/a b/c\u00e9.docx"));
    EXPECT_EQ(path_of_uri("file://localhost/tmp/x"), std::optional<std::string>("/tmp/x"));
    EXPECT_EQ(path_of_uri("file:///tmp/%FF"), std::optional<std::string>("/tmp/\xEF\xBF\xBD"));
    EXPECT_EQ(path_of_uri("file://server/share/x"), std::nullopt);
    EXPECT_EQ(path_of_uri("https://example.com/x"), std::nullopt);
}

TEST(FileDialogs, EachRequestGetsOneAnswerOnItsThread) {
    std::mutex m;
    std::vector<std::string> shown;
    int repaints = 0;
    auto [ask, launcher] = hook(
        [&] {
            std::lock_guard lock(m);
            ++repaints;
        },
        [&](const Panel& p) -> Answer {
            {
                std::lock_guard lock(m);
                shown.push_back(p.save ? p.name : p.filters.front().label);
            }
            if (p.save) return std::optional<std::string>("/tmp/" + p.name);
            return std::optional<std::string>();
        });
    auto first = ask(Save{"a.docx"});
    auto second = ask(Open{"picture"});
    launcher->show("x11:1");
    auto a = first->recv();
    auto b = second->recv();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::get<std::optional<std::string>>(*a), std::optional<std::string>("/tmp/a.docx"));
    EXPECT_EQ(std::get<std::optional<std::string>>(*b), std::nullopt) << "cancelled";
    EXPECT_FALSE(first->recv()) << "one answer, then the channel closes";
    std::lock_guard lock(m);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_GE(repaints, 1);

    // With the switch set the panel is never shown.
    ::setenv("QUIREWELL_FILE_DIALOG", "builtin", 1);
    auto third = ask(Open{"document"});
    launcher->show("");
    auto c = third->recv();
    ::unsetenv("QUIREWELL_FILE_DIALOG");
    ASSERT_TRUE(c);
    EXPECT_EQ(std::get<interface::file_dialogs::Failure>(*c).text, "QUIREWELL_FILE_DIALOG=builtin");
    EXPECT_EQ(shown.size(), 2u);
}

TEST(FileDialogs, ZenityAnswersWhenThereIsNoPortal) {
    quirewell::testing::TempFolder folder("qw_zenity_");
    const fs::path script = folder / "zenity";
    {
        std::ofstream f(script);
        f << "#!/bin/sh\n"
             "for a in \"$@\"; do echo \"$a\" >> \""
          << (folder / "args").string()
          << "\"; done\n"
             "case \"$2\" in --save) printf '/tmp/picked \\377.docx\\n'; exit 0;; esac\n"
             "exit 1\n";
    }
    ::chmod(script.c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("PATH", (folder.path().string() + ":" + path).c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder / "no-bus").string()).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    Answer saved = system_panel(panel_for(Save{"x.docx"}, ""));
    Answer cancelled = system_panel(panel_for(Open{"document"}, ""));
    ::setenv("PATH", folder.path().c_str(), 1);
    ::unlink(script.c_str());
    Answer none = system_panel(panel_for(Open{"document"}, ""));
    ::setenv("PATH", path.c_str(), 1);
    if (bus.empty())
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    if (runtime.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(saved));
    EXPECT_EQ(std::get<std::optional<std::string>>(saved), std::optional<std::string>("/tmp/picked \uFFFD.docx"));
    ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(cancelled));
    EXPECT_EQ(std::get<std::optional<std::string>>(cancelled), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<interface::file_dialogs::Failure>(none));
    const std::string args = quirewell::testing::file_bytes(folder / "args");
    EXPECT_NE(args.find("--filename=x.docx\n"), std::string::npos) << args;
}

}  // namespace
}  // namespace quirewell::host::file_dialogs
