/*
 * Carries out one citation command as a conversation over a TCP socket: the command goes out as
 * one frame, then the peer sends calls and gets a reply to each. The connection is opened without
 * blocking so the wait can be bounded, then switched to blocking reads with their own time-out.
 * Each parsed call goes to the handler, whose failures are collected in the outcome while the
 * conversation goes on. Link failures and exceeded caps end it with an error instead.
 */
#include "zotero/client.hpp"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/ascii.hpp"
#include "base/log.hpp"

namespace quirewell::zotero::client {
namespace {

constexpr const char* kLog = "quirewell_zotero::client";

bool is_loopback(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        if (IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) return v6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

std::string errno_text(int e) { return std::strerror(e); }

// Opens the connection, waiting at most the time-out.
std::expected<int, LinkError> connect_to(const LinkConfig& config) {
    // The port takes commands from whoever connects, unauthenticated: another machine's address
    // would hand the document's citations to a stranger, so none but this computer's is used.
    if (!is_loopback(config.addr))
        return std::unexpected(LinkError::connect("Zotero is reached only through this computer's loopback address"));
    const socklen_t len = config.addr.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    int fd = ::socket(config.addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::unexpected(LinkError::connect(errno_text(errno)));
    // Takes the error number by value, because close may overwrite errno before the text is made.
    auto fail = [&](int e) {
        ::close(fd);
        return std::unexpected(LinkError::connect(errno_text(e)));
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&config.addr), len) != 0) {
        if (errno != EINPROGRESS) return fail(errno);
        // A non-blocking connect is still under way here; the socket turns writable once it has
        // succeeded or failed, so SO_ERROR must be read afterwards to tell which.
        pollfd p{fd, POLLOUT, 0};
        int r;
        do {
            r = ::poll(&p, 1, static_cast<int>(config.connect_timeout.count()));
        } while (r < 0 && errno == EINTR);
        if (r == 0) return fail(ETIMEDOUT);
        if (r < 0) return fail(errno);
        int err = 0;
        socklen_t el = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) != 0) return fail(errno);
        if (err != 0) return fail(err);
    }
    // Later reads rely on blocking mode: SO_RCVTIMEO has no effect on a non-blocking socket.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
    return fd;
}

}  // namespace

std::optional<Command> from_name(std::string_view text) {
    // The index becomes the enum value, so kCommandNames must keep the order of Command.
    for (std::size_t i = 0; i < kCommandNames.size(); ++i)
        if (base::ascii_iequal(text, kCommandNames[i])) return static_cast<Command>(i);
    return std::nullopt;
}

std::string_view name_of(Command command) { return kCommandNames[static_cast<std::size_t>(command)]; }

LinkConfig::LinkConfig() {
    auto& v4 = reinterpret_cast<sockaddr_in&>(addr);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(23116);
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

std::expected<Outcome, LinkError> run_command(const LinkConfig& config, Command command, const Handler& handler) {
    auto opened = connect_to(config);
    if (!opened) return std::unexpected(opened.error());
    const int fd = *opened;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    int one = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A zero timeval would mean waiting without limit, so zero and negative durations are refused
    // before the conversion.
    if (config.read_timeout.count() <= 0) return std::unexpected(LinkError::io("cannot set a 0 duration timeout"));
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(config.read_timeout.count() / 1000);
    // The remainder below a second goes in as microseconds: 1500 ms becomes 1 s and 500000 µs.
    tv.tv_usec = static_cast<suseconds_t>((config.read_timeout.count() % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        return std::unexpected(LinkError::io(errno_text(errno)));

    wire::FdStream stream(fd);
    const auto payload = wire::command_payload(name_of(command));
    if (auto w = wire::write_frame(stream, 0, payload); !w) return std::unexpected(w.error());

    Outcome outcome;
    std::uint64_t frames = 0, bytes = 0;
    for (;;) {
        auto frame = wire::read_frame(stream);
        if (!frame) return std::unexpected(frame.error());
        // The peer closed the connection without a Document_complete, so the outcome goes back
        // with completed still false.
        if (!*frame) return outcome;
        // Counted before a frame with id 0 is dropped: unanswered frames cost as much to read.
        bytes += 8 + (*frame)->payload.size();
        if (bytes > config.max_bytes)
            return std::unexpected(
                LinkError::protocol(fmt::format("more than {} bytes in one command", config.max_bytes)));
        if (++frames > config.max_frames)
            return std::unexpected(
                LinkError::protocol(fmt::format("more than {} frames in one command", config.max_frames)));
        // A frame with id 0 is neither parsed nor counted as a call.
        if ((*frame)->id == 0) continue;
        ++outcome.calls;
        Reply reply;
        bool last = false;
        // A payload that does not parse still gets an error reply under its frame id, so the peer
        // is not left waiting.
        if (auto call = wire::Call::parse((*frame)->payload); !call) {
            reply = std::unexpected(call.error());
        } else {
            QW_LOG_DEBUG(kLog, "Zotero → {}", call->method);
            reply = handler(*call);
            last = call->method == "Document_complete";
        }
        if (!reply) {
            QW_LOG_WARN(kLog, "Zotero call failed: {}", reply.error());
            outcome.errors.push_back(reply.error());
        }
        if (auto w = wire::write_frame(stream, (*frame)->id, wire::encode_reply(reply)); !w)
            return std::unexpected(w.error());
        // Checked only after the reply is written, so the peer gets its answer to the last call
        // before the socket closes.
        if (last) {
            outcome.completed = true;
            return outcome;
        }
    }
}

}  // namespace quirewell::zotero::client
