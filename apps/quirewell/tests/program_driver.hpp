#pragma once
// Starts the real program with a control port and a fresh settings folder, and talks to it
// over the control channel. QW_PROGRAM names the program file; a benchmark may start another
// build's program instead, named by the variable QW_BENCH_PROGRAM (for paired runs). A program
// still running at the end of a test is asked to quit (its changes dropped), so that it ends as a
// user's would and a sanitizer build checks it for leaks; it is killed only when it does not end
// in time, and an exit status other than 0 fails the test. The program leads a process group of
// its own, which ends with it: a process it started and left behind (a helper forked by a library
// that never came to run its program) is killed too.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#define REQUIRE_DISPLAY() \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)"

namespace quirewell::testing {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

inline int connect_to(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    timeval tv{70, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// A loopback port nobody listens on now: the kernel's choice, so that programs started by tests
// running side by side (and other programs' connections) do not meet on one port.
inline uint16_t free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

inline bool send_all(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t w = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
        if (w <= 0) return false;
        s.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

// One reply line, or none at the end of the stream. Nothing after the line is taken from the
// socket: the bytes are looked at first and only the line and its newline are read, so a reply
// of a megabyte (a screenshot) costs a few calls, not one per byte.
inline std::optional<std::string> read_line(int fd) {
    std::string line;
    char chunk[65536];
    while (true) {
        const ssize_t seen = ::recv(fd, chunk, sizeof chunk, MSG_PEEK);
        if (seen <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        const auto* end = static_cast<const char*>(std::memchr(chunk, '\n', static_cast<size_t>(seen)));
        const size_t take = end ? static_cast<size_t>(end - chunk) + 1 : static_cast<size_t>(seen);
        const ssize_t got = ::recv(fd, chunk, take, 0);
        if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (end && static_cast<size_t>(got) == take) {
            line.append(chunk, take - 1);
            return line;
        }
        line.append(chunk, static_cast<size_t>(got));
    }
}

// The number of an X display in [from, to) that no server holds now; 0 when every one is held.
inline int free_display_number(int from, int to) {
    for (int k = from; k < to; ++k)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(k)) && !fs::exists("/tmp/.X" + std::to_string(k) + "-lock"))
            return k;
    return 0;
}

// Starts an Xvfb server of 1280 by 800 pixels as display `name` (":N"); its process, 0 when it
// could not be started.
inline pid_t start_xvfb(const std::string& name) {
    std::vector<std::string> words{"Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    return ::posix_spawnp(&server, "Xvfb", nullptr, nullptr, argv.data(), environ) == 0 ? server : 0;
}

inline bool closed_by_peer(int fd) {
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
}

// The frames a test gives the program, once its scripted input is taken, to draw what the input
// and the requests did: what a click opens is laid out and drawn in the next frames, and a
// window that sizes itself to its contents takes one or two more.
inline constexpr uint64_t kSettleFrames = 4;

class Program {
public:
    // `settings`, when given, names a folder whose files the fresh settings folder starts with
    // (the settings file of an earlier run, say).
    explicit Program(std::vector<std::string> extra_env = {}, std::vector<std::string> args = {},
                     const fs::path& settings = {}) {
        profile_ =
            fs::temp_directory_path() / ("qw-program-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        // The port is free when chosen, but another process may take it before the program binds
        // it (an outgoing connection's port, a program of a test beside this one): the program
        // then runs without its control server, and is started again on another port.
        for (int attempt = 0; attempt < 4; ++attempt) {
            fs::remove_all(profile_);
            fs::create_directories(profile_);
            if (!settings.empty()) fs::copy(settings, profile_, fs::copy_options::recursive);
            if (launch(extra_env, args)) break;
            end_group();
        }
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            const std::optional<int> status = quit();
            if (status && *status != 0) {
#ifdef ADD_FAILURE  // in tests
                ADD_FAILURE() << "the program ended with status " << *status << " at quit";
#else
                std::fprintf(stderr, "the program ended with status %d at quit\n", *status);
#endif
            }
        }
        std::error_code ec;
        fs::remove_all(profile_, ec);
    }
    // Asks a running program to quit, dropping unsaved changes, and waits for it: its exit status,
    // or none when it had to be killed. The reply is not waited for (the program may end first).
    std::optional<int> quit(std::chrono::milliseconds limit = 20s) {
        if (exited_) return std::nullopt;
        if (running() && started()) {
            if (fd_ < 0) fd_ = open();
            if (fd_ >= 0)
                send_all(fd_,
                         Json{{"id", ++seq_}, {"method", "app.quit"}, {"params", {{"force", true}}}}.dump() + "\n");
        }
        const std::optional<int> status = wait_exit(limit);
        if (!status && !exited_) {
            end_group();
            exited_ = true;
        }
        return status;
    }
    // The program file the next programs start from, when not the one the build made (a copy of
    // it elsewhere, say); empty: that one.
    static inline std::string program_file;
    bool started() const { return key_.size() == 64; }
    uint16_t port() const { return port_; }
    const std::string& key() const { return key_; }
    const fs::path& profile() const { return profile_; }
    const fs::path& key_path() const { return key_path_; }

    // The three calls that read the program's replies are compiled once, optimised, in
    // program_driver.cpp: read by each test file's own copy, compiled for debugging like the
    // rest of the tests, the replies took a tenth of the program tests' processor time.

    // A connection that has authenticated.
    int open();
    Json call(const std::string& method, Json params = Json::object());
    // The interface's inspection (the reply's "result") once the program has taken the scripted
    // input queued before, run `n` frames more, and come to rest: the program takes at most one
    // queued event a frame, so the wait gives it a frame for each event queued since the last
    // wait and `n` more to draw what they did, and then goes on until what the inspection shows
    // (its frame times aside) stayed the same for two frames, so that a smooth scroll or an
    // animation has ended. Each inspection wakes a frame, so the wait lasts as long as the
    // frames take; it ends after ten seconds of change. Null when the program stops answering.
    Json inspect_after_frames(uint64_t n);
    // The exit status once the program ends by itself. What it left running in its process
    // group is killed then, while the ended program still holds its number (the group's).
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (!running() && !exited_) {
                ::kill(-pid_, SIGKILL);
                int status = 0;
                if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(2ms);
        }
        return std::nullopt;
    }
    pid_t pid() const { return pid_; }
    // Whether the program has not ended; an ended one is left for `wait_exit` to collect.
    bool running() {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

private:
    // The input events a request queues, as the program makes them: a pointer move before each
    // pointer request, a press and a release per click or key.
    static uint64_t scripted_events(const std::string& method, const Json& params) {
        const auto number = [&](const char* name, uint64_t fallback, uint64_t most) {
            const Json& v = params.is_object() && params.contains(name) ? params[name] : Json();
            return v.is_number() ? static_cast<uint64_t>(std::clamp<double>(v.get<double>(), 1, most)) : fallback;
        };
        if (method == "ui.click" || method == "ui.clickText") return 1 + 2 * number("count", 1, 3);
        if (method == "ui.drag") return 3 + number("steps", 8, 100);
        if (method == "ui.press" || method == "ui.release" || method == "ui.wheel" || method == "ui.key") return 2;
        if (method == "ui.move" || method == "ui.text") return 1;
        return 0;
    }

    // Kills the program's process group, the program with every process it started, and waits
    // for the program.
    void end_group() {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    // Starts the program and waits for its control key; false when its control server could not
    // bind the port.
    bool launch(const std::vector<std::string>& extra_env, const std::vector<std::string>& args) {
        port_ = free_port();
        if (port_ == 0) port_ = static_cast<uint16_t>(20000 + (::getpid() * 7 + count_ * 131) % 30000);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::setenv("QUIREWELL_PROFILE_DIR", profile_.c_str(), 1);
            ::setenv("QUIREWELL_LANGUAGE", "en", 1);
            // What the program's libraries keep in a cache folder stays in the test's own folder too.
            ::setenv("XDG_CACHE_HOME", (profile_ / "cache").c_str(), 1);
            // The tests find their way by everything the window drew, not only what a script sees.
            ::setenv("QUIREWELL_TESTING", "1", 1);
            ::unsetenv("QUIREWELL_CONTROL_PORT");
            for (const auto& e : extra_env) ::putenv(const_cast<char*>(e.c_str()));
            std::string port = std::to_string(port_);
            const char* exe = program_file.empty() ? QW_PROGRAM : program_file.c_str();
#ifdef QW_PROGRAM_BENCH  // benchmarks only
            if (const char* other = std::getenv("QW_BENCH_PROGRAM")) exe = other;
#endif
            std::vector<std::string> argv_text{exe, "--control", port};
            argv_text.insert(argv_text.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : argv_text) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe, argv.data());
            ::_exit(127);
        }
        // Made the group's leader here too, so that the group is there whichever runs first.
        ::setpgid(pid_, pid_);
        key_path_ = profile_ / ("control-key.local-" + std::to_string(port_));
        const fs::path log = profile_ / "logs" / "quirewell.log";
        // Looked for every 5 ms for twenty seconds: the program writes it a quarter of a second
        // after its start.
        for (int i = 0; i < 4000 && key_.size() != 64; ++i) {
            if (i > 0) std::this_thread::sleep_for(5ms);
            std::ifstream f(key_path_);
            key_.clear();
            std::getline(f, key_);
            if (key_.size() == 64) break;
            std::ifstream logged(log);
            const std::string text((std::istreambuf_iterator<char>(logged)), std::istreambuf_iterator<char>());
            if (text.find("control server failed to bind") != std::string::npos) return false;
        }
        return true;
    }

    static inline int count_ = 0;
    fs::path profile_;
    fs::path key_path_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    std::string key_;
    int fd_ = -1;
    int seq_ = 0;
    uint64_t queued_events_ = 0;  // scripted input events queued since the last wait
    bool exited_ = false;
};

// A program started with a copy of a test file open. Scripts open files only under the temporary
// and the working folder, and a test may save over its file: the copy lives in a folder of this
// run's own, removed with it.
class ProgramWithFile : public Program {
public:
    ProgramWithFile(const fs::path& source, const std::string& name, std::vector<std::string> extra_env = {})
        : Program(std::move(extra_env)),
          dir_(fs::temp_directory_path() / ("qw-" + name + "-" + std::to_string(::getpid()))),
          file_(dir_ / source.filename()) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::error_code ec;
        fs::copy_file(source, file_, ec);
        if (!ec && started()) opened_ = call("file.open", {{"path", file_.string()}});
    }
    ~ProgramWithFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Whether the program runs with the file open.
    bool ready() const { return started() && opened_.is_object() && opened_.value("ok", false); }
    // The reply to the opening, for messages.
    const Json& opened() const { return opened_; }
    const fs::path& dir() const { return dir_; }
    const fs::path& file() const { return file_; }

private:
    fs::path dir_;
    fs::path file_;
    Json opened_;
};

}  // namespace quirewell::testing
