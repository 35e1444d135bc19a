// The real program under a display, driven through its control channel: start-up, the key,
// requests, screenshots and quitting, and clients that misbehave.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <png.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

std::optional<Picture> read_png(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return std::nullopt;
    return p;
}

int connect_to(uint16_t port) {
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

bool send_all(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t w = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
        if (w <= 0) return false;
        s.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

// One reply line, or none at the end of the stream.
std::optional<std::string> read_line(int fd) {
    std::string line;
    char c;
    while (true) {
        ssize_t r = ::recv(fd, &c, 1, 0);
        if (r <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n') return line;
        line += c;
    }
}

bool closed_by_peer(int fd) {
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
}

class Program {
public:
    explicit Program(std::vector<std::string> extra_env = {}) {
        profile_ = fs::temp_directory_path() / ("qw-program-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        fs::remove_all(profile_);
        fs::create_directories(profile_);
        port_ = static_cast<uint16_t>(20000 + (::getpid() * 7 + count_ * 131) % 30000);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("QUIREWELL_PROFILE_DIR", profile_.c_str(), 1);
            ::setenv("QUIREWELL_LANGUAGE", "en", 1);
            ::unsetenv("QUIREWELL_CONTROL_PORT");
            for (const auto& e : extra_env) ::putenv(const_cast<char*>(e.c_str()));
            std::string port = std::to_string(port_);
            ::execl(QW_PROGRAM, QW_PROGRAM, "--control", port.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        key_path_ = profile_ / ("control-key.local-" + std::to_string(port_));
        for (int i = 0; i < 400 && !fs::exists(key_path_); ++i) std::this_thread::sleep_for(50ms);
        std::ifstream f(key_path_);
        std::getline(f, key_);
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(profile_, ec);
    }
    bool started() const { return key_.size() == 64; }
    uint16_t port() const { return port_; }
    const std::string& key() const { return key_; }
    const fs::path& profile() const { return profile_; }
    const fs::path& key_path() const { return key_path_; }

    // A connection that has authenticated.
    int open() {
        int fd = connect_to(port_);
        if (fd < 0) return -1;
        send_all(fd, Json{{"id", 0}, {"method", "auth"}, {"params", {{"key", key_}}}}.dump() + "\n");
        auto line = read_line(fd);
        if (!line || Json::parse(*line)["ok"] != true) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    Json call(const std::string& method, Json params = Json::object()) {
        if (fd_ < 0) fd_ = open();
        send_all(fd_, Json{{"id", ++seq_}, {"method", method}, {"params", params}}.dump() + "\n");
        auto line = read_line(fd_);
        return line ? Json::parse(*line) : Json(nullptr);
    }
    // The exit status once the program ends by itself.
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    bool running() {
        int status = 0;
        return ::waitpid(pid_, &status, WNOHANG) == 0;
    }

private:
    static inline int count_ = 0;
    fs::path profile_;
    fs::path key_path_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    std::string key_;
    int fd_ = -1;
    int seq_ = 0;
    bool exited_ = false;
};

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

#define REQUIRE_DISPLAY()                                                   \
    if (!have_display()) GTEST_SKIP() << "no display (run under xvfb-run)"

TEST(Program, StartsDrivesAndQuits) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    EXPECT_EQ(fs::status(p.key_path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    Json inspect = p.call("ui.inspect");
    ASSERT_EQ(inspect["ok"], true) << inspect.dump();
    EXPECT_EQ(inspect["id"], 1);
    EXPECT_EQ(inspect["result"]["window"], Json::array({1440, 920}));
    EXPECT_EQ(inspect["result"]["title"], "Document1");
    EXPECT_EQ(inspect["result"]["dirty"], false);
    EXPECT_EQ(inspect["result"]["ui"]["theme"], "light");

    Json set = p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", "Hello there"}}}});
    EXPECT_EQ(set["ok"], true) << set.dump();
    Json text = p.call("document.text");
    EXPECT_NE(text.dump().find("Hello there"), std::string::npos) << text.dump();
    EXPECT_EQ(p.call("ui.inspect")["result"]["dirty"], true);

    // Unknown methods run as commands and say so; missing members are named.
    EXPECT_EQ(p.call("format.noSuchThing")["error"], "unknown command `format.noSuchThing`");
    EXPECT_EQ(p.call("engine.execute", Json::object())["error"], "missing `command`");
    EXPECT_EQ(p.call("ui.drag", {{"x", 1}, {"y", 2}})["error"], "missing x/y/toX/toY");
    EXPECT_EQ(p.call("ui.key", {{"key", "Ctrl"}})["error"], "unknown key");
    EXPECT_EQ(p.call("ui.key", {{"key", "RETURN"}})["result"]["queued"], true);
    EXPECT_EQ(p.call("ui.theme", {{"value", "blue"}})["error"], "unknown theme \"blue\"; use light, dark or system");

    // Quitting with unsaved changes needs {"force": true}; closing too.
    Json quit = p.call("app.quit");
    EXPECT_EQ(quit["ok"], false);
    EXPECT_NE(quit["error"].get<std::string>().find("unsaved changes"), std::string::npos);
    EXPECT_EQ(p.call("engine.execute", {{"command", "file.close"}})["ok"], false);
    EXPECT_TRUE(p.running());
    Json forced = p.call("app.quit", {{"force", true}});
    EXPECT_EQ(forced, (Json{{"id", forced["id"]}, {"ok", true}, {"result", Json::object()}}));
    EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(p.key_path()));
    ASSERT_TRUE(fs::exists(p.profile() / "ui.json"));
    std::ifstream f(p.profile() / "ui.json");
    Json saved = Json::parse(f);
    EXPECT_EQ(saved["window"]["width"], 1440);
    EXPECT_EQ(saved["window"]["height"], 920);
}

TEST(Program, ScreenshotsShowTheThemes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const fs::path dir = fs::temp_directory_path() / ("qw-shots-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* theme;
        uint32_t title_bar, workspace, status_bar;
    };
    for (const Case& c : {Case{"light", 0xF0F0F0, 0xE6E6E6, 0xF0F0F0}, Case{"dark", 0x1F1F1F, 0x141414, 0x1F1F1F}}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", c.theme}})["ok"], true);
        const fs::path shot = dir / (std::string(c.theme) + ".png");
        Json r = p.call("ui.screenshot", {{"path", shot.string()}});
        ASSERT_EQ(r["ok"], true) << r.dump();
        EXPECT_EQ(r["result"]["width"], 1440);
        auto pic = read_png(shot);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->at(2, 2), c.title_bar) << c.theme;
        EXPECT_EQ(pic->at(20, 300), c.workspace) << c.theme;
        EXPECT_EQ(pic->at(2, pic->height - 3), c.status_bar) << c.theme;
        EXPECT_EQ(pic->at(pic->width / 2, 300), 0xFFFFFFu) << "the empty page";
    }
    // Pictures go only where scripts may write.
    Json outside = p.call("ui.screenshot", {{"path", "/etc/qw-not-allowed.png"}});
    EXPECT_EQ(outside["ok"], false);
    EXPECT_NE(outside["error"].get<std::string>().find("outside the write root"), std::string::npos);
    // Without a path the picture comes back as base64 text.
    Json inline_shot = p.call("ui.screenshot");
    EXPECT_EQ(inline_shot["ok"], true);
    EXPECT_GT(inline_shot["result"]["png"].get<std::string>().size(), 1000u);
    fs::remove_all(dir);
}

TEST(Program, HostileClientsLeaveItRunning) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto one_shot = [&](const std::string& bytes) {
        int fd = connect_to(p.port());
        send_all(fd, bytes);
        auto line = read_line(fd);
        bool closed = closed_by_peer(fd);
        ::close(fd);
        return std::make_pair(line ? Json::parse(*line) : Json(nullptr), closed);
    };
    std::string wrong = p.key();
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    struct Case {
        std::string bytes;
        Json want;
    };
    const Case cases[] = {
        {Json{{"id", 1}, {"method", "ui.inspect"}, {"key", wrong}}.dump() + "\n",
         {{"error", "unauthorized"}, {"id", 1}, {"ok", false}}},
        {Json{{"id", 2}, {"method", "ui.inspect"}}.dump() + "\n", {{"error", "unauthorized"}, {"id", 2}, {"ok", false}}},
        {Json{{"method", "ui.inspect"}, {"key", p.key().substr(0, 63)}}.dump() + "\n",
         {{"error", "unauthorized"}, {"id", nullptr}, {"ok", false}}},
        {std::string("{\"id\":\"\xff\"}\n"), {{"error", "not UTF-8"}, {"ok", false}}},
        {std::string(1048576, ' ') + "\n", {{"error", "line too long"}, {"ok", false}}},
    };
    for (const auto& c : cases) {
        auto [reply, closed] = one_shot(c.bytes);
        EXPECT_EQ(reply, c.want) << c.bytes.substr(0, 80);
        EXPECT_TRUE(closed);
    }
    auto [bad_json, closed] = one_shot("{nope\n");
    EXPECT_TRUE(bad_json["error"].get<std::string>().starts_with("bad JSON: "));
    EXPECT_TRUE(bad_json["error"].get<std::string>().ends_with("; closing the connection"));
    // A line of 1,048,575 bytes and its line feed is read.
    {
        int fd = p.open();
        std::string req = Json{{"id", 9}, {"method", "ui.inspect"}}.dump();
        req += std::string(1048575 - req.size(), ' ') + "\n";
        send_all(fd, req);
        auto line = read_line(fd);
        ASSERT_TRUE(line);
        EXPECT_EQ(Json::parse(*line)["ok"], true);
        ::close(fd);
    }
    // A half-sent line and a hundred connections at once do not stop the next good client.
    int half = connect_to(p.port());
    send_all(half, "{\"method\": \"ui.ins");
    std::vector<int> crowd;
    for (int i = 0; i < 100; ++i) crowd.push_back(connect_to(p.port()));
    int refused = 0;
    for (int fd : crowd) {
        timeval tv{0, 200000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (auto line = read_line(fd); line && Json::parse(*line)["error"] == "too many connections; try again later")
            ++refused;
    }
    EXPECT_GE(refused, 80);
    for (int fd : crowd) ::close(fd);
    ::close(half);
    std::this_thread::sleep_for(200ms);
    Json after = p.call("ui.inspect");
    EXPECT_EQ(after["ok"], true) << after.dump();
    EXPECT_TRUE(p.running());
}

}  // namespace
