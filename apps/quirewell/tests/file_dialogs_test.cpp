// The system's file dialogs: the filters and names a panel shows, zenity's arguments, file URIs,
// and requests answered one each on their own threads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include <systemd/sd-bus.h>

#include "base/process.hpp"
#include "platform/file_dialogs.hpp"
#include "testing/files.hpp"
#include "testing/tools.hpp"

namespace quirewell::host::file_dialogs {

// The launcher's steps, which a test cannot reach through a dialog the user answers.
namespace detail {
// Tests the launcher in three rings: requests turned into panels and zenity arguments with no
// dialog at all, the request hook with a fake panel function, and system_panel against a shell
// script named zenity or a FileChooser served on a private bus. In the last ring panel_for makes a
// Panel from a request, and system_panel returns an Answer holding either an optional path, empty
// for a cancel, or a Failure with its text. The environment steers the launcher and is shared by
// the whole process, so each test restores what it sets. A portal case needs its bus, then the
// address variable, then the portal's name, in that order, before system_panel is called.
Panel panel_for(const FileDialogRequest& request, const std::string& parent);
// Blocks until there is an answer. The portal on the session bus comes first; with no bus to
// reach, the zenity found through PATH answers instead.
Answer system_panel(const Panel& panel);
// The result includes the program's name at index 0, so the mode, such as --save, sits at index 2,
// which a shell script sees as $2.
std::vector<std::string> zenity_arguments(const Panel& panel);
std::optional<std::string> path_of_uri(const std::string& uri);
}  // namespace detail

namespace file_dialogs_test {

using namespace detail;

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
    // The extension is matched without regard to case, so "DOCX" selects the docx filter. The size
    // is asserted first because the lines below index into the list.
    ASSERT_EQ(report.filters.size(), 14u);
    EXPECT_EQ(report.filters[0].label, "Dore Document (*.docx)");
    EXPECT_EQ(report.filters[0].extensions, std::vector<std::string>{"docx"});
    EXPECT_EQ(report.filters[1].label, "Dore Macro-Enabled Document (*.docm)");
    EXPECT_EQ(report.name, "Report.DOCX") << "the proposed name is kept as it is";
    // The name's own format moves to the front and docx, which otherwise leads, follows it.
    EXPECT_EQ(labels(panel_for(Save{"notes.md"}, "").filters)[0], "Markdown (*.md)");
    EXPECT_EQ(labels(panel_for(Save{"notes.md"}, "").filters)[1], "Dore Document (*.docx)");
    // None of these names selects a format: no dot, an extension that is not taken (gz), only a
    // leading dot, nothing after the dot, and dots alone. The list then starts with docx.
    for (const char* name : {"README", "archive.tar.gz", ".docx", "name.", ".."})
        EXPECT_EQ(save_exts(name).front(), "docx") << name;
    // An image extension goes in front without displacing anything: png, then the thirteen
    // document formats starting at docx.
    const auto exts = save_exts("x.png");
    EXPECT_EQ(exts, (std::vector<std::string>{"png", "docx", "docm", "dotx", "dotm", "pdf", "txt", "md", "html", "rtf",
                                              "odt", "tex", "json", "xml"}));
    // An extension without a name of its own is shown in capitals.
    EXPECT_EQ(format_name("xyz"), "XYZ");

    // The kind is matched by exact case: "Font" is not "font" and gets the document filters, while
    // "font" below gets a single filter with no "All files".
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
    // Only the exact value turns the switch on. Another case, a trailing space and an empty value
    // leave the system's dialogs in use, as does an unset variable, checked after the loop.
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
    // The name is joined to its option with "=" in one argument. Passed as an argument of its own,
    // "--help.docx" would be parsed as an option.
    EXPECT_EQ(args[3], "--filename=--help.docx") << "a name never becomes an option";
    // The label stands before the bar and the glob after it. The extension "*" becomes the glob
    // "*" and not "*.*", which would miss names without a dot.
    EXPECT_EQ(args[4], "--file-filter=Dore Document (*.docx) | *.docx");
    EXPECT_EQ(zenity_arguments(panel_for(Open{"recipients"}, "")).back(), "--file-filter=All files | *");

    // Escapes are decoded byte by byte: %20 gives a space, and %C3%A9 gives the two UTF-8 bytes of
    // one letter. An empty host and "localhost" both mean this machine; another host or another
    // scheme gives no path.
    EXPECT_EQ(path_of_uri("file:///home/a%20b/c%C3%A9.docx"), std::optional<std::string>("/home/a b/c\u00e9.docx"));
    EXPECT_EQ(path_of_uri("file://localhost/tmp/x"), std::optional<std::string>("/tmp/x"));
    EXPECT_EQ(path_of_uri("file:///tmp/%FF"), std::optional<std::string>("/tmp/\xFF")) << "the name's own bytes";
    EXPECT_EQ(path_of_uri("file://server/share/x"), std::nullopt);
    EXPECT_EQ(path_of_uri("https://example.com/x"), std::nullopt);
}

TEST(FileDialogs, EachRequestGetsOneAnswerOnItsThread) {
    // The panel threads ask for a frame after they answer, so what they touch outlives this test.
    struct Seen {
        // Guards shown and repaints, which the panel threads write while the test reads them.
        std::mutex m;
        std::condition_variable changed;
        std::vector<std::string> shown;
        int repaints = 0;
        // Waits (at most ten seconds) until n frames were asked for.
        bool repainted(int n) {
            std::unique_lock lock(m);
            // The predicate is checked before waiting, so a frame asked for earlier still counts
            // and a spurious wakeup does not end the wait. The result is false when the time runs
            // out.
            return changed.wait_for(lock, std::chrono::seconds(10), [&] { return repaints >= n; });
        }
    };
    // Both callbacks capture the pointer by value, so whichever holder goes last frees the record.
    auto seen = std::make_shared<Seen>();
    auto [ask, launcher] = detail::hook_with(
        [seen] {
            std::lock_guard lock(seen->m);
            ++seen->repaints;
            seen->changed.notify_all();
        },
        [seen](const Panel& p) -> Answer {
            {
                std::lock_guard lock(seen->m);
                seen->shown.push_back(p.save ? p.name : p.filters.front().label);
            }
            // A save is answered with a path built from its name, an open with an empty optional,
            // which stands for a cancel. The two requests thus get answers that cannot be mistaken
            // for each other.
            if (p.save) return std::optional<std::string>("/tmp/" + p.name);
            return std::optional<std::string>();
        });
    // Both requests are made before the single show call, which has to start them both. Each
    // request has its own channel, so the answers arrive at the right receiver whichever thread
    // finishes first.
    auto first = ask(Save{"a.docx"});
    auto second = ask(Open{"picture"});
    launcher->show("x11:1");
    auto a = first->recv();
    auto b = second->recv();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::get<std::optional<std::string>>(*a), std::optional<std::string>("/tmp/a.docx"));
    EXPECT_EQ(std::get<std::optional<std::string>>(*b), std::nullopt) << "cancelled";
    EXPECT_FALSE(first->recv()) << "one answer, then the channel closes";
    // The frame is asked for after the answer is sent, so receiving both answers does not prove
    // that both frames were requested yet; hence the wait.
    EXPECT_TRUE(seen->repainted(2)) << "each answer asks for a frame";
    {
        std::lock_guard lock(seen->m);
        // Only the number is checked, since the two threads may record their panels in either
        // order.
        EXPECT_EQ(seen->shown.size(), 2u);
    }

    // With the switch set the panel is never shown.
    ::setenv("QUIREWELL_FILE_DIALOG", "builtin", 1);
    auto third = ask(Open{"document"});
    launcher->show("");
    auto c = third->recv();
    // The third frame request comes after the third answer, so the variable stays set until the
    // thread that depends on it has got that far.
    EXPECT_TRUE(seen->repainted(3));
    ::unsetenv("QUIREWELL_FILE_DIALOG");
    // Asserted only after the variable is unset, because a failing ASSERT returns at once and
    // would leave the switch on for later tests.
    ASSERT_TRUE(c);
    EXPECT_EQ(std::get<interface::file_dialogs::Failure>(*c).text, "QUIREWELL_FILE_DIALOG=builtin");
    std::lock_guard lock(seen->m);
    EXPECT_EQ(seen->shown.size(), 2u);
}

TEST(FileDialogs, ZenityAnswersWhenThereIsNoPortal) {
    quirewell::testing::TempFolder folder("qw_zenity_");
    const fs::path script = folder / "zenity";
    {
        // The inner scope closes the script before it is run. That flushes its text, and Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream f(script);
        // Appends each argument on a line of its own to the file "args", then looks at the mode in
        // $2. A save prints a path holding the byte 0xFF (octal 377) and a newline, which the
        // launcher must strip; anything else exits with 1 and no output, zenity's way of reporting
        // a cancel.
        f << "#!/bin/sh\n"
             "for a in \"$@\"; do echo \"$a\" >> \""
          << (folder / "args").string()
          << "\"; done\n"
             "case \"$2\" in --save) printf '/tmp/picked \\377.docx\\n'; exit 0;; esac\n"
             "exit 1\n";
    }
    ::chmod(script.c_str(), 0755);
    // The values are copied into strings because a later setenv may invalidate the pointers getenv
    // returned.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("PATH", (folder.path().string() + ":" + path).c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder / "no-bus").string()).c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    // The bus address names a socket nobody listens on, and the runtime folder holds no bus
    // either, so the portal cannot be reached and the script, first on PATH, answers.
    Answer saved = system_panel(panel_for(Save{"x.docx"}, ""));
    Answer cancelled = system_panel(panel_for(Open{"document"}, ""));
    ::setenv("PATH", folder.path().c_str(), 1);
    ::unlink(script.c_str());
    // PATH now holds only the temporary folder and the script is deleted, so neither a portal nor
    // a zenity is left to ask.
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

    // The checks wait until the environment is restored, since a failing ASSERT leaves the test at
    // once.
    ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(saved));
    // The picked name's own bytes, not a readable form naming another file (the interface refuses it).
    EXPECT_EQ(std::get<std::optional<std::string>>(saved), std::optional<std::string>("/tmp/picked \xFF.docx"));
    ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(cancelled));
    EXPECT_EQ(std::get<std::optional<std::string>>(cancelled), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<interface::file_dialogs::Failure>(none));
    const std::string args = quirewell::testing::file_bytes(folder / "args");
    // The newline in the searched text pins the end of the argument, so a longer name starting
    // with "x.docx" would not match.
    EXPECT_NE(args.find("--filename=x.docx\n"), std::string::npos) << args;
}

// ---- the desktop portal, on a private session bus ----

// A session bus of our own: dbus-daemon with a configuration that allows everything and
// activates nothing, stopped when the test ends.
class PrivateBus {
public:
    // Returns once the daemon has printed its address, which means it is listening. Every failure
    // ends with an empty address(), which the caller must check before using the bus.
    PrivateBus() {
        {
            std::ofstream conf(folder_ / "bus.conf");
            conf << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir="
                 << folder_.path().string()
                 << "</listen><auth>EXTERNAL</auth>"
                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        }
        // The daemon is a child that the kernel stops when this test program ends, however it ends.
        int out[2];
        // Both ends are close-on-exec, and the child clears that flag on the write end alone, so
        // the daemon inherits just the descriptor it prints to.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        const std::string conf = "--config-file=" + (folder_ / "bus.conf").string();
        // The option takes a descriptor number: if out[1] is 7, the argument is
        // "--print-address=7".
        const std::string print = "--print-address=" + std::to_string(out[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::fcntl(out[1], F_SETFD, 0);
            ::execlp("dbus-daemon", "dbus-daemon", conf.c_str(), "--nofork", print.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // Reads one byte at a time up to the newline. The parent has closed its own write end, so
        // a daemon that dies or never starts gives end of file here; with that end still open the
        // read would block forever.
        char c = 0;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(out[0]);
        if (pid_ <= 0 || address_.empty()) {
            stop();
            address_.clear();
        }
    }
    // May be called twice: the constructor calls it on failure and the destructor calls it again,
    // when pid_ is already -1. The guard matters because kill with 0 or -1 signals whole groups of
    // processes. waitpid reaps the child so that no zombie stays behind.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ~PrivateBus() { stop(); }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

private:
    // Being a member, the folder is removed only after the destructor's body has stopped the
    // daemon, whose configuration and socket live in it.
    quirewell::testing::TempFolder folder_{"qw_bus_"};
    std::string address_;
    pid_t pid_ = -1;
};

// Gives the caller a started connection that it owns and must close, or null on any failure.
sd_bus* connect(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    // Marking the connection as a bus client makes sd-bus send the Hello call on start, which
    // gives it a unique name; without that it could neither own a name nor be routed to.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

// What the stand-in portal answers: the response code and URIs; `vanish` leaves the bus
// after handing out the request instead of answering; `own_handle` hands out a request path of
// its own choosing, as portals before version 0.9 did.
struct PortalBehaviour {
    // 0 means the user picked; the cases below use 1 and 2 for requests that ended without a
    // choice. The cases fill this struct by position, so the order of its fields must stay.
    uint32_t code = 0;
    std::vector<std::string> uris;
    bool vanish = false;
    bool own_handle = false;
};

// What the stand-in portal was asked.
struct PortalCall {
    std::string method, parent, token, current_name;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
};

// A FileChooser on the private bus under the portal's name, serving calls on a thread until
// it is destroyed or vanishes.
class StandInPortal {
public:
    // The object is registered before the name is requested, so a caller that finds the name also
    // finds the object. The thread starts last, when the name is held, so a call made after
    // construction can be served. On failure bus_ is null and no thread runs.
    StandInPortal(const std::string& address, PortalBehaviour behaviour) : behaviour_(std::move(behaviour)) {
        bus_ = connect(address);
        if (!bus_) return;
        if (sd_bus_add_object(bus_, nullptr, "/org/freedesktop/portal/desktop", on_call, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0) < 0) {
            sd_bus_flush_close_unref(bus_);
            bus_ = nullptr;
            return;
        }
        // From here on this thread alone uses the connection, because an sd-bus connection must
        // not be used from two threads at once. It also closes it at the end.
        thread_ = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested() && !gone_) {
                int r = sd_bus_process(bus_, nullptr);
                if (r < 0) break;
                // Waits at most 20,000 microseconds, or 20 ms, so a stop request or a delayed
                // answer that has come due is noticed soon even when the bus is silent.
                if (r == 0) sd_bus_wait(bus_, 20'000);
                if (delayed_ && std::chrono::steady_clock::now() >= delayed_->second) {
                    respond(delayed_->first);
                    delayed_.reset();
                }
            }
            // Flushing sends a reply still in the queue before the connection closes. In the
            // vanishing case the caller therefore gets its request path first and then sees the
            // name lose its owner.
            sd_bus_flush_close_unref(bus_);
        });
    }
    ~StandInPortal() {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        } else if (bus_) {
            sd_bus_flush_close_unref(bus_);
        }
    }
    // Tells whether the setup succeeded; it stays true after the portal has vanished.
    bool running() const { return bus_ != nullptr; }
    std::vector<PortalCall> calls() {
        std::lock_guard lock(m_);
        return calls_;
    }

private:
    static int on_call(sd_bus_message* m, void* self, sd_bus_error*) {
        return static_cast<StandInPortal*>(self)->serve(m);
    }

    // Runs on the portal's thread, inside sd_bus_process. Returning 0 leaves a message to sd-bus's
    // default handling, 1 marks it as handled, and a negative value becomes an error reply.
    int serve(sd_bus_message* m) {
        PortalCall call;
        if (sd_bus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "OpenFile"))
            call.method = "OpenFile";
        else if (sd_bus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "SaveFile"))
            call.method = "SaveFile";
        else
            return 0;
        const char* parent = nullptr;
        const char* title = nullptr;
        if (sd_bus_message_read(m, "ss", &parent, &title) < 0) return -EINVAL;
        call.parent = parent;
        read_options(m, call);
        // The request path is built from the caller's unique name without its colon and with dots
        // replaced: ":1.42" gives "1_42". The caller can work out the same path from its token and
        // listen before it calls, so an answer sent right after the reply is not missed.
        std::string sender = sd_bus_message_get_sender(m) + 1;
        for (char& c : sender)
            if (c == '.') c = '_';
        const std::string handle = behaviour_.own_handle
                                       ? "/org/freedesktop/portal/desktop/request/old/1"
                                       : "/org/freedesktop/portal/desktop/request/" + sender + "/" + call.token;
        {
            // The call is recorded before the reply goes out, so once the caller has its answer,
            // calls() already contains it.
            std::lock_guard lock(m_);
            calls_.push_back(call);
        }
        sd_bus_reply_method_return(m, "o", handle.c_str());
        if (behaviour_.vanish)
            gone_ = true;
        else if (behaviour_.own_handle)
            // A portal that picks its own path answers after the user has chosen, by which time
            // the caller listens on that path too.
            delayed_ = {handle, std::chrono::steady_clock::now() + std::chrono::milliseconds(300)};
        else
            respond(handle);
        return 1;
    }

    // Sends the Response signal with the signature "ua{sv}": the code, then a dictionary.
    // Containers must be closed in the reverse order of opening: the string array, its variant,
    // the dictionary entry and the dictionary.
    void respond(const std::string& handle) {
        sd_bus_message* signal = nullptr;
        sd_bus_message_new_signal(bus_, &signal, handle.c_str(), "org.freedesktop.portal.Request", "Response");
        sd_bus_message_append(signal, "u", behaviour_.code);
        sd_bus_message_open_container(signal, 'a', "{sv}");
        sd_bus_message_open_container(signal, 'e', "sv");
        sd_bus_message_append(signal, "s", "choices");
        // The count 0 makes an empty list, so the answer carries an entry before "uris" that the
        // reader has to get past.
        sd_bus_message_append(signal, "v", "a(ss)", 0);
        sd_bus_message_close_container(signal);
        sd_bus_message_open_container(signal, 'e', "sv");
        sd_bus_message_append(signal, "s", "uris");
        sd_bus_message_open_container(signal, 'v', "as");
        sd_bus_message_open_container(signal, 'a', "s");
        for (const std::string& uri : behaviour_.uris) sd_bus_message_append(signal, "s", uri.c_str());
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
        sd_bus_send(bus_, signal, nullptr);
        sd_bus_message_unref(signal);
    }

    // Reads the options in any order. sd-bus refuses to leave a container that still has unread
    // content, so values of other keys are skipped and each level entered is left again, innermost
    // first.
    static void read_options(sd_bus_message* m, PortalCall& call) {
        if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return;
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            const std::string_view k = key ? key : "";
            const char* text = nullptr;
            if (k == "handle_token" && sd_bus_message_read(m, "v", "s", &text) >= 0) {
                call.token = text;
            } else if (k == "current_name" && sd_bus_message_read(m, "v", "s", &text) >= 0) {
                call.current_name = text;
            } else if (k == "filters" && sd_bus_message_enter_container(m, 'v', "a(sa(us))") >= 0) {
                sd_bus_message_enter_container(m, 'a', "(sa(us))");
                while (sd_bus_message_enter_container(m, 'r', "sa(us)") > 0) {
                    const char* label = nullptr;
                    sd_bus_message_read(m, "s", &label);
                    std::vector<std::string> globs;
                    sd_bus_message_enter_container(m, 'a', "(us)");
                    uint32_t kind = 0;
                    const char* glob = nullptr;
                    while (sd_bus_message_read(m, "(us)", &kind, &glob) > 0) globs.emplace_back(glob);
                    // Leaves the list of globs, then the struct of this filter, which puts the
                    // reader at the next filter.
                    sd_bus_message_exit_container(m);
                    sd_bus_message_exit_container(m);
                    call.filters.emplace_back(label, std::move(globs));
                }
                sd_bus_message_exit_container(m);
                sd_bus_message_exit_container(m);
            } else {
                sd_bus_message_skip(m, "v");
            }
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
    }

    PortalBehaviour behaviour_;
    sd_bus* bus_ = nullptr;
    std::atomic<bool> gone_ = false;
    // Set by serve and cleared by the loop, both on the portal's thread, so it needs no lock.
    std::optional<std::pair<std::string, std::chrono::steady_clock::time_point>> delayed_;
    std::mutex m_;
    std::vector<PortalCall> calls_;
    // Declared last, so the members the thread uses are built before it starts and destroyed after
    // it has been joined.
    std::jthread thread_;
};

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copied before setenv replaces it. A variable set to an empty string is kept as such, and
        // only one that was not set stays without a value and is unset again at the end.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FileDialogs, TheDesktopPortalAnswersOnTheSessionBus) {
    QW_NEED_TOOL(base::run_program({"dbus-daemon", "--version"}, {}).has_value(), "dbus-daemon");
    // Started while PATH is still whole, because execlp looks up dbus-daemon there. At the end of
    // the test the objects go in reverse order, so the variables are restored before the bus
    // stops.
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());
    // With no zenity on PATH a portal that fails shows as the final failure.
    quirewell::testing::TempFolder empty("qw_nopath_");
    ScopedEnv path("PATH", empty.path().string());

    using Failure = interface::file_dialogs::Failure;
    using Picked = std::optional<std::string>;
    struct Case {
        const char* what;
        PortalBehaviour behaviour;
        bool save;
        Answer expected;
    };
    // Code 0 gives the path of the first URI, even when several come. Codes 1 and 2 count as a
    // cancel, even with a URI attached, and so does code 0 with an empty list. Only a URI that is
    // not local and a portal that leaves the bus are failures.
    const Case cases[] = {
        {"open", {0, {"file:///home/u/a%20b.docx"}}, false, Picked("/home/u/a b.docx")},
        {"save", {0, {"file:///tmp/Report.docx", "file:///tmp/other"}}, true, Picked("/tmp/Report.docx")},
        {"cancelled", {1, {}}, false, Picked()},
        {"ended another way", {2, {"file:///tmp/x"}}, true, Picked()},
        {"nothing picked", {0, {}}, false, Picked()},
        {"not local",
         {0, {"sftp://host/x.docx"}},
         false,
         Failure{"the desktop portal picked a file that is not local"}},
        {"own request path", {0, {"file:///tmp/old.docx"}, false, true}, false, Picked("/tmp/old.docx")},
        {"vanished", {0, {}, true}, true, Failure{"the desktop portal went away"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new portal, whose destructor joins the thread and so closes the
        // connection before the next one asks for the same name.
        StandInPortal portal(bus.address(), c.behaviour);
        ASSERT_TRUE(portal.running());
        // The cast gives both branches of the conditional a common type, since Save and Open are
        // different types.
        const Panel panel = panel_for(c.save ? FileDialogRequest(Save{"Report.docx"}) : Open{"document"}, "x11:2a");
        const Answer got = system_panel(panel);
        // Both answers must hold the same alternative, or std::get below would throw.
        ASSERT_EQ(got.index(), c.expected.index());
        if (const auto* failure = std::get_if<Failure>(&got))
            EXPECT_EQ(failure->text, std::get<Failure>(c.expected).text);
        else
            EXPECT_EQ(std::get<Picked>(got), std::get<Picked>(c.expected));

        const auto calls = portal.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.save ? "SaveFile" : "OpenFile");
        EXPECT_EQ(calls[0].parent, "x11:2a");
        EXPECT_TRUE(calls[0].token.starts_with("quirewell")) << calls[0].token;
        EXPECT_EQ(calls[0].current_name, c.save ? "Report.docx" : "");
        ASSERT_EQ(calls[0].filters.size(), panel.filters.size());
        for (std::size_t i = 0; i < panel.filters.size(); ++i) {
            EXPECT_EQ(calls[0].filters[i].first, panel.filters[i].label);
            ASSERT_FALSE(calls[0].filters[i].second.empty());
            // The portal gets globs rather than extensions: "docx" is sent as "*.docx", while "*"
            // stays "*".
            const std::string& ext = panel.filters[i].extensions.front();
            EXPECT_EQ(calls[0].filters[i].second.front(), ext == "*" ? "*" : "*." + ext);
        }
    }

    // No portal on the bus and no zenity: the failure says so.
    const Answer none = system_panel(panel_for(Open{"document"}, ""));
    // The bus still runs here, but the last portal went with the loop's scope, so nobody owns the
    // portal's name.
    ASSERT_TRUE(std::holds_alternative<Failure>(none));
    EXPECT_EQ(std::get<Failure>(none).text,
              "no desktop file dialog: no desktop portal answers and zenity is not installed");
}

}  // namespace file_dialogs_test
}  // namespace quirewell::host::file_dialogs
