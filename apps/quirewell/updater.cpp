#include "updater.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <string>
#include <system_error>

#include "cli.hpp"

namespace quirewell::app {

namespace fs = std::filesystem;

namespace detail {

// The updater for the program file `program`: "velmarrow-update" in the program's folder, else
// "../lib/quirewell/velmarrow-update" from there; the first of them that is a regular file (a
// symbolic link counts as what it leads to). None when neither is.
std::optional<fs::path> updater_for(const fs::path& program) {
    if (!program.has_parent_path()) return std::nullopt;
    const fs::path folder = program.parent_path();
    for (const fs::path& candidate : {folder / "velmarrow-update", folder / "../lib/quirewell/velmarrow-update"}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

}  // namespace detail

void start_updater() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return;
    const auto updater = detail::updater_for(self);
    if (!updater) return;
    const std::string file = updater->string(), version(kVersion);
    const char* argv[] = {file.c_str(), "--background", "--app", "quirewell", "--version", version.c_str(), nullptr};
    // Started through a child that ends at once, so that the updater belongs to the system and
    // leaves nothing behind for this process to collect.
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        if (::fork() == 0) {
            // The stop signals this program holds back are the updater's to take.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execv(argv[0], const_cast<char* const*>(argv));
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace quirewell::app
