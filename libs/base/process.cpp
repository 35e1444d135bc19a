/*
 * Starts a program on three pipes and carries its input and outputs at the same time.
 * start_program hands back our pipe ends in a Child, and exchange uses them up: one thread writes
 * the input while the calling thread polls both outputs. Doing these in turn could deadlock, with
 * the program blocked on a full output pipe while we are blocked on its full input pipe.
 * Afterwards the program is reaped and the thread joined, and only then are the thread's results
 * read.
 */
#include "base/process.hpp"
#include "base/thread_entry.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

extern char** environ;

namespace quirewell::base {

// On success the caller owns the process and the three descriptors, and passes them on to
// exchange.
std::expected<Child, OsError> start_program(const std::vector<std::string>& argv,
                                            const std::vector<std::string>& extra_env) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps our ends out of the program. If it inherited in[1], it would hold its
    // own input open and never see the end of it. The copies dup2 makes as 0, 1 and 2 do not carry
    // the flag and stay open.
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
        // Names are compared whole, up to the "=": an extra "LANG=C" drops "LANG=de_DE" but keeps
        // "LANGUAGE=de".
        for (const auto& x : extra_env) replaced |= entry.substr(0, entry.find('=')) == x.substr(0, x.find('='));
        if (!replaced) env_text.emplace_back(entry);
    }
    for (const auto& e : extra_env) env_text.push_back(e);
    // Pointers are taken only once env_text is complete, because its growth could move the
    // strings.
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    // The program's ends are closed here whether or not it started. While we held out[1] or
    // err[1], reading the outputs would never reach an end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    // posix_spawnp returns the error number itself, so rc is read rather than errno.
    if (rc != 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return std::unexpected(std::string(std::strerror(rc)));
    }
    return Child{static_cast<int>(pid), in[1], out[0], err[0]};
}

Ran exchange(Child child, std::string_view input, const char* feeder_name) {
    const pid_t pid = child.pid;
    // A spooler that stops reading makes the write fail with EPIPE: SIGPIPE is blocked on the
    // feeding thread, and one that became pending is taken before the thread ends.
    std::string input_error;
    bool aborted = false;
    std::thread feeder;
    // Nothing to give: the program's standard input is closed at once, with no thread to feed it.
    if (input.empty()) {
        ::close(child.in);
    } else {
        try {
            // The view is copied, not its bytes, and both result variables are held by reference.
            // That works because exchange joins the thread before it returns.
            feeder = std::thread([fd = child.in, input, &input_error, &aborted, feeder_name] {
                base::thread_entry(
                    feeder_name,
                    [&] {
                        sigset_t pipe_signal;
                        sigemptyset(&pipe_signal);
                        sigaddset(&pipe_signal, SIGPIPE);
                        ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
                        std::size_t done = 0;
                        while (done < input.size()) {
                            ssize_t n = ::write(fd, input.data() + done, input.size() - done);
                            if (n < 0 && errno == EINTR) continue;
                            if (n <= 0) {
                                input_error = n < 0 ? std::strerror(errno) : "failed to write whole buffer";
                                if (n < 0 && errno == EPIPE) {
                                    timespec none{};
                                    (void)::sigtimedwait(&pipe_signal, nullptr, &none);
                                }
                                break;
                            }
                            // A pipe may take only part of the data: of 100000 bytes, a write that
                            // returns 65536 leaves 34464 for the next round.
                            done += static_cast<std::size_t>(n);
                        }
                    },
                    [&] { aborted = true; });
                ::close(fd);
            });
        } catch (const std::system_error& e) {
            // No thread to feed it: the program must not wait for input that never comes.
            Ran ran;
            ran.feeder_error = e.code().message();
            ::kill(pid, SIGKILL);
            // Waiting after the kill reaps the process, so no zombie remains.
            while (::waitpid(pid, &ran.status, 0) < 0 && errno == EINTR) {}
            ::close(child.in), ::close(child.out), ::close(child.err);
            return ran;
        }
    }
    Ran ran;
    pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN. It is read all the same, and the
            // read's 0 marks the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? ran.out : ran.err).append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other output is read on alone until open
                // reaches 0.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Both outputs read to their ends: the program is waited for, then the feeding thread joined.
    while (::waitpid(pid, &ran.status, 0) < 0) {
        if (errno == EINTR) continue;
        ran.wait_error = std::strerror(errno);
        break;
    }
    // The thread writes input_error and aborted without a lock, so they are read only after the
    // join.
    if (feeder.joinable()) feeder.join();
    ran.input_error = std::move(input_error);
    ran.input_aborted = aborted;
    return ran;
}

// Only a failed start gives an error here; a bad exit status or a failed input is found in Ran.
std::expected<Ran, OsError> run_program(const std::vector<std::string>& argv, std::string_view input,
                                        const std::vector<std::string>& extra_env, const char* feeder) {
    auto child = start_program(argv, extra_env);
    if (!child) return std::unexpected(child.error());
    return exchange(*child, input, feeder);
}

}  // namespace quirewell::base
