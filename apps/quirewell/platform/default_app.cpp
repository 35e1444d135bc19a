#include "platform/default_app.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/file_write.hpp"
#include "base/utf8.hpp"

extern char** environ;

namespace quirewell::platform::default_app {

namespace {

constexpr const char* kTool = "xdg-mime";

constexpr std::array<std::string_view, 8> kMediaTypes{
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.ms-word.document.macroEnabled.12",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template",
    "application/vnd.ms-word.template.macroEnabled.12",
    "application/msword",
    "application/rtf",
    "text/rtf",
    "application/vnd.oasis.opendocument.text",
};

// The program's path as the one argument of an entry's Exec line: quoted, with the characters
// that quoting keeps special escaped, a percent sign doubled, and every backslash of that doubled
// again, as the line's own escapes read it.
std::string exec_argument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string tool_failure(int status) {
    if (WIFEXITED(status))
        return std::string("the desktop's ") + kTool + " ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("the desktop's ") + kTool + " was stopped by signal " + std::to_string(WTERMSIG(status));
    return std::string("the desktop's ") + kTool + " failed";
}

}  // namespace

std::span<const std::string_view> media_types() { return kMediaTypes; }

std::filesystem::path applications_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "applications";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".local" / "share" / "applications";
    return {};
}

std::expected<std::string, std::string> desktop_entry(const std::filesystem::path& program) {
    const std::string path = program.string();
    if (!base::utf8::valid(path) || path.find_first_of("\r\n") != std::string::npos ||
        path.find('\0') != std::string::npos)
        return std::unexpected("the program's path can't be written in a desktop entry");
    std::string types;
    for (std::string_view t : kMediaTypes) (types += t) += ';';
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Velmarrow Dore\n"
           "GenericName=Word Processor\n"
           "Exec=" +
           exec_argument(path) +
           " %F\n"
           "Terminal=false\n"
           "Categories=Office;WordProcessor;\n"
           "MimeType=" +
           types + "\n";
}

std::expected<bool, std::string> make_default(const std::filesystem::path& program) {
    const std::filesystem::path folder = applications_folder();
    if (folder.empty()) return std::unexpected("neither XDG_DATA_HOME nor HOME names a folder for desktop entries");
    std::expected<std::string, std::string> entry = desktop_entry(program);
    if (!entry) return std::unexpected(entry.error());
    if (auto made = base::create_dirs(folder, 0755); !made)
        return std::unexpected(folder.string() + ": " + made.error().message());
    if (auto written = base::write_file_atomic(folder / kEntryName, *entry, {0644}); !written)
        return std::unexpected(written.error().message());

    std::vector<std::string> words{kTool, "default", std::string(kEntryName)};
    for (std::string_view t : kMediaTypes) words.emplace_back(t);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int rc = ::posix_spawnp(&pid, kTool, nullptr, nullptr, argv.data(), environ); rc != 0)
        return std::unexpected(rc == ENOENT
                                   ? std::string("the desktop's ") + kTool + " isn't installed (xdg-utils)"
                                   : std::string("the desktop's ") + kTool + " couldn't start: " + std::strerror(rc));
    // It writes a line of the user's settings and ends; one that hangs is stopped after ten seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (true) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return std::unexpected(std::string("the desktop's ") + kTool + " was lost");
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return std::unexpected(std::string("the desktop's ") + kTool + " did not finish in ten seconds");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected(tool_failure(status));
    return true;
}

}  // namespace quirewell::platform::default_app
