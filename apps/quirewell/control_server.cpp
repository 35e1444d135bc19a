#include "control_server.hpp"

#include "control_server_internal.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/file_write.hpp"
#include "base/heap_retention.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "control_key/control_key.hpp"
#include "docjson/value_text.hpp"
#include "engine/session/password.hpp"

namespace quirewell::control_server {

namespace detail {

// How many connections may wait for their first accepted request when the process may open
// `descriptors` files: each takes two, and 256 (or half, of fewer) stay for the program's own
// files, so that connections from anyone on the machine cannot leave it unable to open or save
// a document. At least 8.
std::size_t waiting_connections_allowed(std::uint64_t descriptors) {
    const std::uint64_t kept = std::min<std::uint64_t>(256, descriptors / 2);
    return static_cast<std::size_t>(std::clamp<std::uint64_t>((descriptors - kept) / 2, 8, SIZE_MAX));
}

// Equal length and equal bytes, compared in time that does not depend on where they differ.
bool key_matches(std::string_view presented, std::string_view key) {
    if (key.empty() || presented.size() != key.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < key.size(); ++i)
        diff |= static_cast<unsigned char>(presented[i]) ^ static_cast<unsigned char>(key[i]);
    return diff == 0;
}

}  // namespace detail

namespace {

using engine::Json;
using Clock = std::chrono::steady_clock;
constexpr const char* kTarget = "quirewell::control_server";

std::string sys_error(int e) { return std::strerror(e); }

// The reading side of a connection: an optional deadline on every read.
class Timed {
public:
    explicit Timed(int fd) : fd_(fd) {}
    ~Timed() {
        if (fd_ >= 0) ::close(fd_);
    }
    void set_deadline(std::optional<Clock::time_point> d) {
        deadline_ = d;
        if (!d) {
            timeval tv{0, 0};
            (void)::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        }
    }
    // Bytes read, 0 at the end of the stream, -1 on an error or time-out.
    ssize_t read(char* buf, size_t n) {
        if (deadline_) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(*deadline_ - Clock::now());
            if (left.count() <= 0) return -1;
            timeval tv{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
            if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;
            if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return -1;
        }
        while (true) {
            ssize_t r = ::recv(fd_, buf, n, 0);
            if (r < 0 && errno == EINTR) continue;
            return r;
        }
    }

    // Whether something comes to be read within `wait`.
    bool readable_within(std::chrono::milliseconds wait) const {
        pollfd p{fd_, POLLIN, 0};
        while (true) {
            const int r = ::poll(&p, 1, int(wait.count()));
            if (r < 0 && errno == EINTR) continue;
            return r != 0;
        }
    }

private:
    int fd_;
    std::optional<Clock::time_point> deadline_;
};

// An 8,192-byte buffered reader over `Timed`.
class LineReader {
public:
    explicit LineReader(Timed& in) : in_(in) {}
    enum class Result { line, end, error };
    // Reads up to and including the next line feed, keeping at most `limit` bytes.
    Result read_line(std::string& line, size_t limit) {
        line.clear();
        while (true) {
            if (pos_ == len_) {
                ssize_t r = in_.read(buf_, sizeof buf_);
                if (r < 0) return Result::error;
                if (r == 0) return line.empty() ? Result::end : Result::line;
                pos_ = 0;
                len_ = static_cast<size_t>(r);
            }
            const char* start = buf_ + pos_;
            const char* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
            size_t take = nl ? static_cast<size_t>(nl - start) + 1 : len_ - pos_;
            size_t room = limit - line.size();
            if (take > room) {
                line.append(start, room);
                pos_ += room;
                return Result::line;
            }
            line.append(start, take);
            pos_ += take;
            if (nl) return Result::line;
            if (line.size() >= limit) return Result::line;
        }
    }
    // Whether bytes read are left past the lines handed out.
    bool holds_more() const { return pos_ < len_; }
    // Overwrites the bytes already handed out as lines with zeros: a request may carry a password.
    void forget_taken() noexcept { ::explicit_bzero(buf_, pos_); }
    // Discards bytes up to and including the next line feed, at most `limit` bytes.
    void drain(size_t limit) {
        size_t discarded = 0;
        while (discarded < limit) {
            if (pos_ == len_) {
                ssize_t r = in_.read(buf_, sizeof buf_);
                if (r <= 0) return;
                pos_ = 0;
                len_ = static_cast<size_t>(r);
            }
            const char* start = buf_ + pos_;
            const char* nl = static_cast<const char*>(std::memchr(start, '\n', len_ - pos_));
            if (nl) {
                pos_ += static_cast<size_t>(nl - start) + 1;
                return;
            }
            discarded += len_ - pos_;
            pos_ = len_;
        }
    }

private:
    Timed& in_;
    char buf_[8192];
    size_t pos_ = 0, len_ = 0;
};

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t w = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        text.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

bool write_reply(int fd, const Json& value) {
    std::string text = docjson::value_text(value);
    text += '\n';
    return write_all(fd, text);
}

Json error_reply(std::string text, const Json* id) {
    Json o = Json::object();
    o["ok"] = false;
    o["error"] = std::move(text);
    if (id) o["id"] = *id;
    return o;
}

// The most arrays and objects a request line may nest, the request object itself the first: what
// the control protocol promises its clients, whatever depth documents read from files reach.
constexpr int kMaxRequestNesting = 128;

// Where a line nests arrays and objects deeper than a request may: the 1-based column of the
// bracket that opens one level too many, counting outside strings only. The reader builds and
// the request is taken apart by recursion, so a line is measured before either sees it.
std::optional<size_t> too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxRequestNesting) return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// Finds where the reader gave up on a line: a reader that keeps nothing goes over it again and
// notes the place of the first error.
class ErrorPlace final : public nlohmann::json_sax<Json> {
public:
    std::optional<size_t> at;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(size_t position, const std::string&, const Json::exception&) override {
        at = position;
        return false;
    }
};

// The reader's description of why a line is no JSON value, with its line and column. Its syntax
// errors carry their place; a number beyond the range of a 64-bit float is reported without
// one, which is then looked for. The line holds no line feed, so the column counts its bytes.
std::string reader_error(const std::string& text, const Json::exception& e) {
    std::string what = e.what();
    if (auto at = what.find("] "); what.starts_with("[json.exception") && at != std::string::npos)
        what = what.substr(at + 2);
    if (what.starts_with("parse error")) return what;
    ErrorPlace place;
    (void)Json::sax_parse(text, &place);
    if (!place.at) return what;
    return "parse error at line 1, column " + std::to_string(*place.at) + ": " + what;
}

struct Shared {
    std::shared_ptr<interface::RequestChannel> requests;
    std::function<void()> wake;
    std::string key;
    detail::Limits limits;
};

}  // namespace

// The server's threads: the accept loop and one per connection. A connection's thread marks
// itself done before it closes its socket, so the socket of an entry not done is still open.
// Connections are listed in the order they arrived.
struct Threads {
    struct Connection {
        int fd = -1;
        bool done = false;
        bool authorised = false;  // a request of it passed the key check
        bool evicted = false;     // its reading ended to make room for a newer connection before that
        std::thread thread;
    };
    std::mutex mutex;
    bool stopping = false;
    int listener = -1;
    std::list<Connection> connections;
    std::thread accept;
    // Joins the threads of the connections that ended (the accept thread, before it adds one).
    void reap() {
        std::list<Connection> ended;
        {
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                auto next = std::next(it);
                if (it->done) ended.splice(ended.end(), connections, it);
                it = next;
            }
        }
        for (auto& c : ended) c.thread.join();
    }
    void authorise(Connection& c) {
        std::lock_guard lock(mutex);
        c.authorised = true;
    }
};

namespace {

// Requests this far apart end a burst of them.
constexpr std::chrono::milliseconds kBurstOver{500};

void serve(int fd, const std::shared_ptr<Shared>& shared, Threads& threads, Threads::Connection& self) {
    const detail::Limits& limits = shared->limits;
    int rfd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (rfd < 0) return;
    Timed timed(rfd);
    timed.set_deadline(Clock::now() + limits.first_request);
    LineReader reader(timed);
    bool authorised_once = false;
    std::optional<std::string> remembered;
    std::string line;
    bool served = false;  // a request since the last time the thread gave back its heap's top
    while (true) {
        // Replies are made into text here, and requests read, in this thread's heap arena: what
        // a burst of them freed stays at its top, resident, unless it is given back once they stop.
        if (served && !reader.holds_more() && !timed.readable_within(kBurstOver)) {
            base::give_back_thread_heap_top();
            served = false;
        }
        auto r = reader.read_line(line, limits.max_line + 1);
        if (r != LineReader::Result::line) return;
        if (line.size() > limits.max_line) {
            if (!write_reply(fd, error_reply("line too long", nullptr))) return;
            timed.set_deadline(Clock::now() + std::chrono::seconds(2));
            reader.drain(64u * 1024u * 1024u);
            return;
        }
        if (!base::utf8::valid(line)) {
            write_reply(fd, error_reply("not UTF-8", nullptr));
            return;
        }
        std::string text(base::trim_white_space(line));
        if (text.empty()) continue;
        auto bad_json = [&](const std::string& what) {
            write_reply(fd, error_reply("bad JSON: " + what + "; closing the connection", nullptr));
        };
        if (auto column = too_deep(text)) {
            bad_json("parse error at line 1, column " + std::to_string(*column) + ": nested deeper than " +
                     std::to_string(kMaxRequestNesting) + " levels");
            return;
        }
        Json request;
        try {
            request = Json::parse(text);
        } catch (const Json::exception& e) {
            bad_json(reader_error(text, e));
            return;
        }
        // The key is checked before anything of the request is copied.
        Json* id = nullptr;
        Json* params = nullptr;
        std::string method;
        const std::string* key = nullptr;
        if (request.is_object()) {
            if (auto it = request.find("id"); it != request.end()) id = &*it;
            if (auto it = request.find("method"); it != request.end() && it->is_string())
                method = it->get<std::string>();
            if (auto it = request.find("params"); it != request.end()) params = &*it;
            if (auto it = request.find("key"); it != request.end() && it->is_string())
                key = it->get_ptr<const std::string*>();
        }
        if (!key && method == "auth" && params && params->is_object())
            if (auto it = params->find("key"); it != params->end() && it->is_string())
                key = it->get_ptr<const std::string*>();
        const Json null_id = nullptr;
        const Json& id_value = id ? *id : null_id;
        std::string presented = key ? *key : remembered.value_or(std::string());
        if (!detail::key_matches(presented, shared->key)) {
            write_reply(fd, error_reply("unauthorized", &id_value));
            return;
        }
        if (!authorised_once) {
            threads.authorise(self);
            timed.set_deadline(std::nullopt);
        }
        if (method == "auth") {
            remembered = presented;
            authorised_once = true;
            Json o = Json::object();
            o["id"] = id_value;
            o["ok"] = true;
            o["result"] = Json::object();
            if (!write_reply(fd, o)) return;
            continue;
        }
        auto channel = std::make_shared<interface::ReplyChannel>();
        interface::ControlRequest req {
            method, engine::JsonBox(params ? std::move(*params) : Json::object()), interface::ReplySender(channel)
        };
        if (!shared->requests->send(std::move(req))) return;
        if (shared->wake) shared->wake();
        auto answer = channel->recv_timeout(limits.reply_wait);
        Json reply;
        if (answer) {
            reply = std::move(answer->get());
            if (reply.is_object()) reply["id"] = id_value;
        } else {
            channel->close();  // an answer coming later is not waited for at quit
            reply = error_reply("timeout", &id_value);
        }
        const bool written = write_reply(fd, reply);
        served = true;
        if (answer) interface::control::reply_written();
        // A password the request carried stays in none of the copies of its text.
        ::explicit_bzero(line.data(), line.size());
        engine::wipe_string(text);
        reader.forget_taken();
        if (!written) return;
        authorised_once = true;
    }
}

// Runs a server thread's work; what escapes it is logged, naming `place`. The server's threads
// take no names of their own.
template <class Work>
void guarded(const char* place, Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        QW_LOG_ERROR(kTarget, "panic at {}: {}", place, e.what());
    } catch (...) {
        QW_LOG_ERROR(kTarget, "panic at {}: unknown exception", place);
    }
}

void connection_thread(int fd, std::shared_ptr<Shared> shared, Threads* threads, Threads::Connection* self) {
    guarded("control connection", [&] { serve(fd, shared, *threads, *self); });
    {
        std::lock_guard lock(threads->mutex);
        self->done = true;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void accept_loop(int listener, std::shared_ptr<Shared> shared, Threads* threads) {
    while (true) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        threads->reap();
        {
            std::lock_guard lock(threads->mutex);
            if (threads->stopping) {
                if (fd >= 0) ::close(fd);
                return;
            }
        }
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        std::lock_guard lock(threads->mutex);
        // Every connection is served. Those that have not yet shown the key hold two descriptors
        // and a thread each for up to the first-request window, and anyone on the machine can
        // open them: past as many as the process can spare, the one that has waited longest
        // ends as its window's end would end it, so that they neither use up the descriptors
        // the program opens and saves documents with nor keep a client with the key out.
        size_t waiting = 0;
        Threads::Connection* oldest = nullptr;
        for (auto& c : threads->connections) {
            if (c.done || c.authorised || c.evicted) continue;
            ++waiting;
            if (!oldest) oldest = &c;
        }
        if (oldest && waiting >= shared->limits.max_waiting) {
            oldest->evicted = true;
            ::shutdown(oldest->fd, SHUT_RD);
        }
        Threads::Connection& c = threads->connections.emplace_back();
        c.fd = fd;
        try {
            c.thread = std::thread(connection_thread, fd, shared, threads, &c);
        } catch (const std::exception&) {
            threads->connections.pop_back();
            ::close(fd);
        }
    }
}

// Any file already at the path goes first; the key file is then created afresh, private to the
// user, so that no earlier file's owner or permissions carry over.
std::expected<void, base::OsError> write_key_file(const std::filesystem::path& path, const std::string& key) {
    std::error_code ec;
    if (path.has_parent_path()) {
        if (auto r = base::create_dirs(path.parent_path()); !r)
            return std::unexpected("cannot create " + path.parent_path().string() + ": " + r.error().message());
    }
    std::filesystem::remove(path, ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected("cannot write " + path.string() + ": " + sys_error(errno));
    std::string_view rest = key;
    std::string failure;
    while (!rest.empty()) {
        ssize_t w = ::write(fd, rest.data(), rest.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failure = w == 0 ? "failed to write whole buffer" : sys_error(errno);
            break;
        }
        rest.remove_prefix(static_cast<size_t>(w));
    }
    ::close(fd);
    if (failure.empty()) return {};
    return std::unexpected("cannot write " + path.string() + ": " + failure);
}

}  // namespace

void Server::stop() {
    if (!threads) return;
    {
        std::lock_guard lock(threads->mutex);
        threads->stopping = true;
        // Wakes the accept thread and ends each connection's reading; a connection waiting for
        // the interface's answer ends once the waiting requests are dropped below.
        if (threads->listener >= 0) ::shutdown(threads->listener, SHUT_RDWR);
        for (auto& c : threads->connections)
            if (!c.done) ::shutdown(c.fd, SHUT_RDWR);
    }
    if (requests) {
        requests->close();
        while (requests->try_recv()) {}
    }
    if (threads->accept.joinable()) threads->accept.join();
    for (auto& c : threads->connections) c.thread.join();
    threads->connections.clear();
    if (threads->listener >= 0) ::close(threads->listener);
    threads->listener = -1;
    threads.reset();
}

void KeyFile::remove() const {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::expected<std::string, base::OsError> random_key() {
    unsigned char bytes[32];
    if (::getentropy(bytes, sizeof bytes) != 0) return std::unexpected(sys_error(errno));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

namespace detail {

std::optional<Server> start(uint16_t port, const std::optional<std::filesystem::path>& settings,
                            std::function<void()> wake, Limits limits) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    if (listener >= 0) (void)::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 64) != 0) {
        QW_LOG_ERROR(kTarget, "control server failed to bind 127.0.0.1:{}: {}", port, sys_error(errno));
        if (listener >= 0) ::close(listener);
        return std::nullopt;
    }
    auto key = random_key();
    if (!key) {
        QW_LOG_ERROR(kTarget, "control server off: no random key ({})", key.error().message());
        ::close(listener);
        return std::nullopt;
    }
    Server server;
    if (!settings) {
        QW_LOG_ERROR(kTarget, "no settings folder for the control key file: requests will be refused");
    } else {
        auto path = control_key::key_path(*settings, port);
        if (auto written = write_key_file(path, *key); !written)
            QW_LOG_ERROR(kTarget, "control key file not written ({}): requests will be refused",
                         written.error().message());
        else
            server.key_file = KeyFile{path};
    }
    if (server.key_file)
        QW_LOG_INFO(kTarget, "control server listening on 127.0.0.1:{}, key in {}", port,
                    server.key_file->path.string());
    else
        QW_LOG_INFO(kTarget, "control server listening on 127.0.0.1:{}", port);
    auto shared = std::make_shared<Shared>();
    shared->requests = std::make_shared<interface::RequestChannel>();
    shared->wake = std::move(wake);
    shared->key = std::move(*key);
    shared->limits = limits;
    if (shared->limits.max_waiting == 0) {
        rlimit files{};
        const std::uint64_t descriptors =
            ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY ? files.rlim_cur : 1u << 20;
        shared->limits.max_waiting = detail::waiting_connections_allowed(descriptors);
    }
    server.requests = shared->requests;
    server.threads = std::make_shared<Threads>();
    server.threads->listener = listener;
    try {
        server.threads->accept = std::thread([listener, shared, threads = server.threads.get()] {
            guarded("control accept", [&] { accept_loop(listener, shared, threads); });
        });
    } catch (const std::exception& e) {
        QW_LOG_ERROR(kTarget, "control server off: {}", e.what());
        ::close(listener);
        return std::nullopt;
    }
    return server;
}

}  // namespace detail

std::optional<Server> start(uint16_t port, const std::optional<std::filesystem::path>& settings,
                            std::function<void()> wake) {
    return detail::start(port, settings, std::move(wake), {});
}

}  // namespace quirewell::control_server
