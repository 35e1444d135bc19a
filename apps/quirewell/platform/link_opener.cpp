#include "link_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace quirewell::platform {

namespace {

constexpr const char* kOpener = "xdg-open";

// Why an opener that ended with `status` (as `waitpid` gives it) did not open the address; empty
// when it worked.
std::string opener_failure(int status) {
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0:
            return {};
        case 3:  // xdg-open: a program it needs is missing
            return "no program on this computer is set up to open it";
        case 4:  // xdg-open: the program it started failed
            return "the program set up to open it failed";
        default:
            return "the desktop's opener (" + std::string(kOpener) + ") ended with status " +
                   std::to_string(WEXITSTATUS(status));
        }
    }
    if (WIFSIGNALED(status))
        return "the desktop's opener (" + std::string(kOpener) + ") was stopped by signal " +
               std::to_string(WTERMSIG(status));
    return "the desktop's opener (" + std::string(kOpener) + ") failed";
}

}  // namespace

void open_address(const std::string& address, std::function<void(std::string reason)> failed,
                  std::chrono::milliseconds watch) {
    std::string program = kOpener, argument = address;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (const int rc = ::posix_spawnp(&pid, kOpener, nullptr, nullptr, argv.data(), environ); rc != 0) {
        if (failed)
            failed(rc == ENOENT
                       ? "the desktop's opener (" + std::string(kOpener) + ") isn't installed"
                       : "the desktop's opener (" + std::string(kOpener) + ") couldn't start: " + std::strerror(rc));
        return;
    }
    std::thread([pid, failed = std::move(failed), watch] {
        const auto until = std::chrono::steady_clock::now() + watch;
        int status = 0;
        while (true) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                if (std::string why = opener_failure(status); !why.empty() && failed) failed(std::move(why));
                return;
            }
            if (r < 0 && errno != EINTR) return;
            if (std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still running: it is waited for without a word, so that it leaves nothing behind.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

}  // namespace quirewell::platform
