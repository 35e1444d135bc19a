// The control server on its own, without a window: requests reach its channel, where the test
// answers them as the interface thread would.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "control_server.hpp"
#include "control_server_internal.hpp"
#include "interface/control.hpp"
#include "program_driver.hpp"

// How many connections may wait, which the server's own limits cannot show on their own.
namespace quirewell::control_server::detail {
std::size_t waiting_connections_allowed(std::uint64_t descriptors);
}  // namespace quirewell::control_server::detail

namespace quirewell {
namespace control_server_test {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::string read_key(const fs::path& path) {
    std::ifstream in(path);
    std::string key;
    std::getline(in, key);
    return key;
}

// The nesting of a value: 0 for a scalar, 1 for an empty array or object.
int depth_of(const Json& v) {
    int inner = 0;
    if (v.is_array() || v.is_object())
        for (const auto& item : v) inner = std::max(inner, depth_of(item));
    return v.is_array() || v.is_object() ? inner + 1 : 0;
}

// What a connection ends with: each line it is sent, then whether the server closed it (rather
// than the read running out of time).
struct Ending {
    std::vector<std::string> lines;
    bool closed = false;
};
Ending read_to_end(int fd, std::chrono::seconds limit) {
    Ending end;
    std::string line;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        const ssize_t r = ::recv(fd, &c, 1, 0);
        if (r <= 0) {
            end.closed = r == 0;
            break;
        }
        if (c == '\n')
            end.lines.push_back(std::exchange(line, {}));
        else
            line += c;
    }
    return end;
}

// A server in a folder of its own, whose requests are answered with the depth of their params
// (or, for "echo", with the params themselves).
class ControlConnection : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qw-control-server-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        port_ = testing::free_port();
        server_ = control_server::detail::start(port_, dir_, {}, limits());
        ASSERT_TRUE(server_);
        ASSERT_TRUE(server_->key_file);
        key_ = read_key(server_->key_file->path);
        ASSERT_EQ(key_.size(), 64u);
        answering_ = std::thread([this] {
            while (running_) {
                auto request = server_->requests->recv_timeout(50ms);
                if (!request) continue;
                // "echo" answers with its params, so that a test sees how a result is written.
                Json result = request->method == "echo"
                                  ? request->params.get()
                                  : Json{{"method", request->method}, {"depth", depth_of(request->params.get())}};
                request->reply.send(engine::JsonBox(interface::control::ok(result)));
            }
        });
    }
    // The limits the server starts with.
    virtual control_server::detail::Limits limits() const { return {}; }
    void TearDown() override {
        running_ = false;
        if (answering_.joinable()) answering_.join();
        if (server_) server_->stop();
        fs::remove_all(dir_);
    }
    // One line on a fresh connection: the replies until the server closes it or a second passes.
    Ending exchange(const std::string& line) {
        const int fd = testing::connect_to(port_);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(testing::send_all(fd, line));
        // Every line these tests send ends the connection; the limit only stops a server that
        // never answers, and leaves a loaded machine time to answer.
        Ending end = read_to_end(fd, 15s);
        ::close(fd);
        return end;
    }
    // Whether a client that authenticates is served.
    bool served() {
        const int fd = testing::connect_to(port_);
        if (fd < 0) return false;
        testing::send_all(fd, Json{{"id", 1}, {"method", "auth"}, {"params", {{"key", key_}}}}.dump() + "\n");
        auto line = testing::read_line(fd);
        ::close(fd);
        return line && Json::parse(*line) == Json{{"id", 1}, {"ok", true}, {"result", Json::object()}};
    }

    fs::path dir_;
    uint16_t port_ = 0;
    std::optional<control_server::Server> server_;
    std::string key_;
    std::atomic<bool> running_{true};
    std::thread answering_;
};

// A value `levels` deep: arrays in arrays, or objects each holding the next one as "a".
std::string nested(bool objects, int levels) {
    std::string s;
    for (int i = 1; i < levels; ++i) s += objects ? "{\"a\":" : "[";
    s += objects ? "{}" : "[]";
    for (int i = 1; i < levels; ++i) s += objects ? '}' : ']';
    return s;
}

bool is_bad_json(const std::string& line) {
    Json r = Json::parse(line);
    if (r.contains("id") || r["ok"] != false || !r["error"].is_string()) return false;
    const std::string e = r["error"];
    return e.starts_with("bad JSON: ") && e.ends_with("; closing the connection");
}

// A line nested deeper than 128 levels is refused as bad JSON before its key is looked at; one
// of 128 levels is read whole. The server goes on serving after either.
TEST_F(ControlConnection, LinesNestedTooDeepAreRefusedAsBadJson) {
    for (const bool objects : {false, true}) {
        for (const int levels : {127, 128, 129, 100000}) {
            SCOPED_TRACE((objects ? "objects " : "arrays ") + std::to_string(levels));
            // Without a key the line is the deep value itself.
            Ending bare = exchange(nested(objects, levels) + "\n");
            ASSERT_EQ(bare.lines.size(), 1u);
            EXPECT_TRUE(bare.closed);
            if (levels <= 128)
                EXPECT_EQ(Json::parse(bare.lines[0]), Json::parse(R"({"error":"unauthorized","id":null,"ok":false})"));
            else
                EXPECT_TRUE(is_bad_json(bare.lines[0])) << bare.lines[0].substr(0, 200);
            // With the key, the request object is the outermost level.
            const int fd = testing::connect_to(port_);
            ASSERT_GE(fd, 0);
            testing::send_all(fd, "{\"id\":7,\"key\":\"" + key_ +
                                      "\",\"method\":\"probe\",\"params\":" + nested(objects, levels - 1) + "}\n");
            auto line = testing::read_line(fd);
            ASSERT_TRUE(line);
            if (levels <= 128) {
                EXPECT_EQ(Json::parse(*line),
                          (Json{{"id", 7}, {"ok", true}, {"result", {{"depth", levels - 1}, {"method", "probe"}}}}));
            } else {
                EXPECT_TRUE(is_bad_json(*line)) << line->substr(0, 200);
                EXPECT_TRUE(testing::closed_by_peer(fd));
            }
            ::close(fd);
        }
    }
    // Brackets that are never closed, and brackets inside a string, which do not nest.
    Ending open = exchange(std::string(100000, '[') + "\n");
    ASSERT_EQ(open.lines.size(), 1u);
    EXPECT_TRUE(is_bad_json(open.lines[0]));
    Ending quoted = exchange("{\"id\":\"" + std::string(100000, '[') + "\"}\n");
    ASSERT_EQ(quoted.lines.size(), 1u);
    EXPECT_EQ(Json::parse(quoted.lines[0])["error"], "unauthorized");
    EXPECT_TRUE(served());
}

// A reply is one line whose numbers are written as the document form writes 64-bit floats:
// positional from 0.00001 to below 10^16, with an exponent of no leading zeros outside.
TEST_F(ControlConnection, RepliesWriteFloatsInTheDocumentNumberText) {
    const int fd = testing::connect_to(port_);
    ASSERT_GE(fd, 0);
    testing::send_all(fd, Json{{"id", 1}, {"method", "auth"}, {"params", {{"key", key_}}}}.dump() + "\n");
    ASSERT_TRUE(testing::read_line(fd));
    testing::send_all(fd, R"({"id":2,"method":"echo","params":{"n":[0.00001,0.0000025,1e15,1e16,12,12.0,-0.5]}})"
                          "\n");
    auto line = testing::read_line(fd);
    ::close(fd);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, R"({"id":2,"ok":true,"result":{"n":[0.00001,2.5e-6,1000000000000000.0,1e+16,12,12.0,-0.5]}})");
}

// A connection has thirty seconds for its first request that passes the key check: one that
// has sent nothing for longer than a couple of seconds is still served, and once authenticated a
// connection may stay idle as long as it likes.
TEST_F(ControlConnection, AConnectionHasThirtySecondsForItsFirstRequest) {
    EXPECT_EQ(control_server::detail::Limits{}.first_request, 30s);
    const int fd = testing::connect_to(port_);
    ASSERT_GE(fd, 0);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 3000), 0) << "the connection was closed before its first request";
    testing::send_all(fd, Json{{"id", 1}, {"method", "auth"}, {"params", {{"key", key_}}}}.dump() + "\n");
    auto line = testing::read_line(fd);
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line), (Json{{"id", 1}, {"ok", true}, {"result", Json::object()}}));
    ::close(fd);
}

// The names the kernel holds for this process's threads.
std::vector<std::string> thread_names() {
    std::vector<std::string> out;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        out.push_back(name);
    }
    return out;
}

// The server's threads, the accept loop's and a served connection's, take no names of their own:
// while a connection is open every thread of the process still bears the name it started with.
TEST_F(ControlConnection, TheServersThreadsTakeNoNamesOfTheirOwn) {
    std::string process;
    std::getline(std::ifstream("/proc/self/comm"), process);
    const int fd = testing::connect_to(port_);
    ASSERT_GE(fd, 0);
    testing::send_all(fd, Json{{"id", 1}, {"method", "auth"}, {"params", {{"key", key_}}}}.dump() + "\n");
    ASSERT_TRUE(testing::read_line(fd));
    const std::vector<std::string> names = thread_names();
    EXPECT_GE(names.size(), 4u) << "the test, its answering thread, the accept loop and the connection";
    for (const std::string& name : names) EXPECT_EQ(name, process);
    ::close(fd);
}

// Two hundred clients with the key, connected at once, are all served.
TEST_F(ControlConnection, EveryClientWithTheKeyIsServed) {
    std::vector<int> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(testing::connect_to(port_));
        ASSERT_GE(clients.back(), 0);
    }
    for (std::size_t i = 0; i < clients.size(); ++i)
        testing::send_all(
            clients[i], Json{{"id", i}, {"key", key_}, {"method", "probe"}, {"params", Json::object()}}.dump() + "\n");
    std::size_t served = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        auto line = testing::read_line(clients[i]);
        if (line &&
            Json::parse(*line) == Json{{"id", i}, {"ok", true}, {"result", {{"depth", 1}, {"method", "probe"}}}})
            ++served;
        else
            ADD_FAILURE() << "client " << i << ": " << line.value_or("no reply");
        ::close(clients[i]);
    }
    EXPECT_EQ(served, clients.size());
}

// As many connections may wait for their first request as the process has descriptors to spare.
TEST(ControlLimits, WaitingConnectionsLeaveDescriptorsForThePrograms) {
    EXPECT_EQ(control_server::detail::waiting_connections_allowed(1024), 384u);
    EXPECT_EQ(control_server::detail::waiting_connections_allowed(20000), 9872u);
    EXPECT_EQ(control_server::detail::waiting_connections_allowed(100), 25u);
    EXPECT_EQ(control_server::detail::waiting_connections_allowed(4), 8u);
}

// A server that may keep four connections waiting for their first request, with a window of
// two seconds for it.
class FewWaitingConnections : public ControlConnection {
protected:
    control_server::detail::Limits limits() const override {
        control_server::detail::Limits l;
        l.max_waiting = 4;
        l.first_request = 2s;
        return l;
    }
};

// Connections that send nothing cannot crowd out a client: past the waiting ones the process can
// spare, the one that has waited longest ends without a reply, as its window's end would end it,
// and each of the others ends so at the end of its window. A client with the key is served
// meanwhile, and a connection that has authenticated keeps its place.
TEST_F(FewWaitingConnections, IdleConnectionsGiveWayAndEndWithoutAReply) {
    const int authorised = testing::connect_to(port_);
    ASSERT_GE(authorised, 0);
    testing::send_all(authorised, Json{{"id", 1}, {"method", "auth"}, {"params", {{"key", key_}}}}.dump() + "\n");
    ASSERT_TRUE(testing::read_line(authorised));
    const auto opened = std::chrono::steady_clock::now();
    std::vector<int> idle;
    for (int i = 0; i < 6; ++i) idle.push_back(testing::connect_to(port_));
    EXPECT_TRUE(served()) << "a client with the key is served while the idle ones wait";
    // On a machine so slow that the first ones ran out of time before the last arrived, fewer
    // had to give way.
    const bool all_waited = std::chrono::steady_clock::now() - opened < limits().first_request / 2;
    std::size_t early = 0;
    for (int fd : idle) {
        const Ending end = read_to_end(fd, 15s);
        EXPECT_TRUE(end.closed);
        EXPECT_TRUE(end.lines.empty()) << end.lines.front();
        if (std::chrono::steady_clock::now() - opened < limits().first_request) ++early;
        ::close(fd);
    }
    if (all_waited) {
        EXPECT_EQ(early, 3u) << "the three that waited longest gave way to the newer ones";
    }
    EXPECT_GE(std::chrono::steady_clock::now() - opened, limits().first_request);
    testing::send_all(authorised, "{\"id\":2,\"method\":\"probe\"}\n");
    auto line = testing::read_line(authorised);
    ASSERT_TRUE(line);
    EXPECT_EQ(Json::parse(*line)["result"]["method"], "probe") << "the authorised connection kept its place";
    ::close(authorised);
}

// Starting writes its own key file and touches no other: the file an earlier run left for a port
// no one listens on any more stays as it was, and a key file already at its own path is replaced
// by a new one, private to the user.
TEST(ControlKeyFiles, StartingWritesOnlyItsOwnFile) {
    const fs::path dir = fs::temp_directory_path() / ("qw-key-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto key_name = [](uint16_t port) { return "control-key.local-" + std::to_string(port); };
    const fs::path left = dir / key_name(testing::free_port());
    std::ofstream(left) << std::string(64, 'a');
    const uint16_t port = testing::free_port();
    std::ofstream(dir / key_name(port)) << "an old key";
    // Only the key file's own path is written: a folder beside it of any name stays as it was.
    const fs::path beside = dir / (key_name(port) + ".new-" + std::to_string(::getpid()));
    fs::create_directories(beside);
    std::ofstream(beside / "kept") << "kept";
    auto server = control_server::start(port, dir, {});
    ASSERT_TRUE(server && server->key_file);
    EXPECT_EQ(server->key_file->path, dir / key_name(port));
    const std::string key = read_key(server->key_file->path);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ((fs::status(server->key_file->path).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(fs::exists(left));
    EXPECT_EQ(read_key(left), std::string(64, 'a'));
    EXPECT_EQ(read_key(beside / "kept"), "kept");
    server->stop();
    fs::remove_all(dir);
}

}  // namespace control_server_test
}  // namespace quirewell
