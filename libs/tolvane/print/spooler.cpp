#include "tolvane/print/spooler.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <thread>

extern char** environ;

namespace tolvane::print {

namespace {

struct Ran {
    int status = -1;
    std::string out, err;
};

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Runs a program with an argument vector, feeding `input` to its standard input from a thread
// of its own while its output is read here. The error is the reason it could not start.
std::expected<Ran, std::string> run(const std::vector<std::string>& argv, std::string_view input,
                                    const std::vector<std::string>& extra_env = {}) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]), ::close(in[1]);
        return std::unexpected(std::string(std::strerror(errno)));
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
        return std::unexpected(std::string(std::strerror(errno)));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const auto& x : extra_env) replaced |= entry.substr(0, entry.find('=')) == x.substr(0, x.find('='));
        if (!replaced) env_text.emplace_back(entry);
    }
    for (const auto& e : extra_env) env_text.push_back(e);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    if (rc != 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return std::unexpected(std::string(std::strerror(rc)));
    }
    // A spooler that stops reading makes the write fail with EPIPE: SIGPIPE is blocked on the
    // feeding thread, and one that became pending is taken before the thread ends.
    std::thread feeder([fd = in[1], input] {
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        std::size_t done = 0;
        while (done < input.size()) {
            ssize_t n = ::write(fd, input.data() + done, input.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0 && errno == EPIPE) {
                    timespec none{};
                    (void)::sigtimedwait(&pipe_signal, nullptr, &none);
                }
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    Ran ran;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? ran.out : ran.err).append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    feeder.join();
    while (::waitpid(pid, &ran.status, 0) < 0 && errno == EINTR) {}
    return ran;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

Commands& commands() {
    static Commands c;
    return c;
}

std::expected<std::vector<std::string>, std::string> lp_arguments(const Job& job) {
    std::vector<std::string> a{commands().lp};
    if (job.printer) {
        if (job.printer->empty() || job.printer->front() == '-')
            return std::unexpected("the printer name `" + *job.printer + "` is not valid");
        a.insert(a.end(), {"-d", *job.printer});
    }
    a.insert(a.end(), {"-t", job.title});
    a.insert(a.end(), {"-n", std::to_string(std::clamp<uint32_t>(job.copies, 1, 999))});
    a.insert(a.end(), {"-o", job.collate ? "collate=true" : "collate=false"});
    if (job.scale_to_fit) a.insert(a.end(), {"-o", "fit-to-page"});
    if (job.grayscale) a.insert(a.end(), {"-o", "print-color-mode=monochrome"});
    if (job.sides) {
        const char* side = *job.sides == Sides::one_sided   ? "sides=one-sided"
                           : *job.sides == Sides::long_edge ? "sides=two-sided-long-edge"
                                                            : "sides=two-sided-short-edge";
        a.insert(a.end(), {"-o", side});
    }
    for (const auto& [name, value] : job.options) {
        if (name.empty() || name.front() == '-')
            return std::unexpected("the spooler option `" + name + "` is not valid");
        a.insert(a.end(), {"-o", name + "=" + value});
    }
    a.push_back("--");  // the job comes on standard input
    return a;
}

std::expected<std::string, std::string> submit_with_progress(std::string_view pdf, const Job& job) {
    auto argv = lp_arguments(job);
    if (!argv) return std::unexpected(std::move(argv.error()));
    auto ran = run(*argv, pdf);
    if (!ran) return std::unexpected("the print spooler is not available: " + ran.error());
    if (WIFEXITED(ran->status) && WEXITSTATUS(ran->status) == 0) return trimmed(ran->out);
    std::string why = trimmed(ran->err);
    if (why.empty()) return std::unexpected(std::string("the print job was refused"));
    return std::unexpected(why);
}

std::vector<Printer> parse_lpstat(std::string_view text) {
    std::vector<Printer> out;
    std::string def;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.starts_with("printer ")) {
            std::string_view rest = line.substr(8);
            std::string name(rest.substr(0, rest.find(' ')));
            if (!name.empty()) out.push_back({name, false});
        } else if (line.starts_with("system default destination: ")) {
            def = trimmed(line.substr(28));
        }
    }
    for (auto& p : out) p.is_default = p.name == def;
    return out;
}

std::vector<Printer> printers() {
    auto ran = run({commands().lpstat, "-p", "-d"}, {}, {"LC_ALL=C", "LANG=C"});
    if (!ran) return {};
    return parse_lpstat(ran->out);
}

}  // namespace tolvane::print
