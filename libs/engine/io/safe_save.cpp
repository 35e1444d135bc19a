#include "engine/io/safe_save.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "engine/io/io.hpp"

namespace quirewell::engine::io::safe_save {

// A save that fails at a chosen step, for the tests of what each failure leaves behind.
namespace detail {
enum class Step { create, write, sync, rename, sync_folder };
// Answers an error number to fail the step with, or 0 to carry it out.
using Fault = std::function<int(Step)>;
std::expected<void, CmdError> write(const std::filesystem::path& destination, std::string_view bytes,
                                    const Fault& fault);
std::expected<void, CmdError> write_made(const std::filesystem::path& destination,
                                         const std::function<std::expected<void, CmdError>(const Put&)>& make,
                                         const Fault& fault);
}  // namespace detail
using detail::Fault;
using detail::Step;
namespace fs = std::filesystem;

namespace {

std::atomic<uint64_t> next_name{0};
// Bytes handed to one write call at most: the most one write on Linux takes is a little less.
constexpr std::size_t kPiece = 2'147'483'647;

// The temporary files this process is writing, by device and inode. A process of another
// namespace may carry this process's id, and one that ended may have had it before: its number
// alone does not make a temporary one of these. Held while one is made and while the folder is
// looked through, so that a file made here is never found before it is listed.
std::mutex in_flight_mutex;
std::set<std::pair<dev_t, ino_t>> in_flight;

// Deletes the temporary file unless the save committed it. While the save runs it holds an
// exclusive lock on the file, which tells every other process (of any namespace) that the file is
// being written; the lock goes when the file is closed, and with the process.
struct Temporary {
    fs::path path;
    int fd = -1;
    bool committed = false;
    std::optional<std::pair<dev_t, ino_t>> id;
    ~Temporary() {
        if (fd >= 0) ::close(fd);
        if (!committed && !path.empty()) ::unlink(path.c_str());
        if (id) {
            std::lock_guard lock(in_flight_mutex);
            in_flight.erase(*id);
        }
    }
};

constexpr std::string_view kPrefix = ".quirewell-save-";
constexpr std::string_view kSuffix = ".tmp";

bool all_digits(std::string_view text) {
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a temporary file's name: ".quirewell-save-<pid>-<n>.tmp"; none for any other name.
std::optional<pid_t> temporary_owner(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !all_digits(name.substr(0, dash)) || !all_digits(name.substr(dash + 1)))
        return std::nullopt;
    uint64_t pid = 0;
    for (char c : name.substr(0, dash)) {
        pid = pid * 10 + static_cast<uint64_t>(c - '0');
        if (pid > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
    }
    if (pid == 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Whether the process runs: one that may not be signalled (another user's) runs too.
bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

int inject(const Fault& fault, Step step) { return fault ? fault(step) : 0; }

std::unexpected<CmdError> sys(int err) { return fail(os_error(err)); }

int fsync_retry(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

std::expected<void, CmdError> write(const fs::path& destination, std::string_view bytes) {
    return detail::write(destination, bytes, {});
}

std::expected<void, CmdError> write_made(const fs::path& destination,
                                         const std::function<std::expected<void, CmdError>(const Put&)>& make) {
    return detail::write_made(destination, make, {});
}

std::expected<void, CmdError> detail::write(const fs::path& destination, std::string_view bytes, const Fault& fault) {
    return write_made(
        destination,
        [&](const Put& put) -> std::expected<void, CmdError> {
            put(bytes);
            return {};
        },
        fault);
}

std::expected<void, CmdError> detail::write_made(const fs::path& destination,
                                                 const std::function<std::expected<void, CmdError>(const Put&)>& make,
                                                 const Fault& fault) {
    struct stat st {};
    bool replaces = false;
    mode_t mode = 0;
    if (::stat(destination.c_str(), &st) == 0) {
        replaces = S_ISREG(st.st_mode);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return sys(errno);
    }
    const fs::path name = destination.filename();
    if (name.empty() || name == "." || name == "..") return fail("save destination needs a file name");
    const fs::path folder = destination.parent_path();

    Temporary tmp;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 128) return fail("could not create a save temporary file");
        fs::path name =
            folder / (".quirewell-save-" + std::to_string(::getpid()) + "-" + std::to_string(next_name++) + ".tmp");
        if (int err = inject(fault, Step::create)) return sys(err);
        std::lock_guard lock(in_flight_mutex);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, replaces ? 0600 : 0666);
        if (fd >= 0) {
            // From here the guard owns the file; a name that existed is someone else's. A file
            // system without locks leaves only the process id to tell others the file is in use.
            tmp.path = std::move(name);
            tmp.fd = fd;
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            struct stat made {};
            if (::fstat(fd, &made) == 0) {
                tmp.id = std::pair{made.st_dev, made.st_ino};
                in_flight.insert(*tmp.id);
            }
            break;
        }
        if (errno != EEXIST) return sys(errno);
    }

    // The first failed write's error; nothing is written after it.
    std::optional<std::unexpected<CmdError>> failed;
    const Put put = [&](std::string_view bytes) {
        std::size_t done = 0;
        while (!failed && done < bytes.size()) {
            if (int err = inject(fault, Step::write)) {
                failed = sys(err);
                break;
            }
            std::size_t piece = std::min<std::size_t>(bytes.size() - done, kPiece);
            ssize_t n = ::write(tmp.fd, bytes.data() + done, piece);
            if (n < 0) {
                if (errno == EINTR) continue;
                failed = sys(errno);
            } else if (n == 0) {
                failed = fail("failed to write whole buffer");
            } else {
                done += static_cast<std::size_t>(n);
            }
        }
        return !failed;
    };
    auto made = make(put);
    if (failed) return std::move(*failed);
    if (!made) return std::unexpected(std::move(made.error()));
    if (replaces) {
        while (::fchmod(tmp.fd, mode) != 0)
            if (errno != EINTR) return sys(errno);
    }
    if (int err = inject(fault, Step::sync)) return sys(err);
    if (int err = fsync_retry(tmp.fd)) return sys(err);
    int fd = tmp.fd;
    tmp.fd = -1;
    // A network file system may tell only here that what was written did not reach the server:
    // taken for success, the old file would be replaced by one that is not all there.
    if (::close(fd) != 0 && errno != EINTR) return sys(errno);
    if (int err = inject(fault, Step::rename)) return sys(err);
    if (::rename(tmp.path.c_str(), destination.c_str()) != 0) return sys(errno);
    tmp.committed = true;
    // Saves that a crash ended midway leave their temporaries beside the user's files; they go here.
    remove_dead_temporaries(folder);

    // The rename lives in the folder: flush it too, or a crash may bring the old file back.
    if (int err = inject(fault, Step::sync_folder)) return sys(err);
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return sys(errno);
    int err = fsync_retry(dir);
    ::close(dir);
    // Some file systems cannot flush a folder; the file itself is on stable storage then.
    if (err && err != EINVAL && err != EROFS) return sys(err);
    return {};
}

namespace {

// Whether a save may be writing the temporary file `name` of `dir`, as far as the file itself
// tells: its lock held by another open file (some process writing it), or a file system that
// cannot say. None when the file cannot be opened, is no regular file, or is this process's own.
enum class Use { free, written, unknown };
std::optional<Use> use_of(int dir, const char* name, struct stat& st) {
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<Use> use;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !in_flight.contains({st.st_dev, st.st_ino})) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            use = Use::free;
        else
            use = errno == EWOULDBLOCK ? Use::written : Use::unknown;
    }
    ::close(fd);
    return use;
}

}  // namespace

void remove_dead_temporaries(const fs::path& folder) {
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return;
    }
    const pid_t self = ::getpid();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        auto owner = temporary_owner(entry->d_name);
        if (!owner) continue;
        struct stat st {};
        // Only a file of its own: never a link or a folder that happens to carry the name.
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        std::lock_guard lock(in_flight_mutex);
        const std::optional<Use> use = use_of(dir, entry->d_name, st);
        if (!use || *use == Use::written) continue;
        // A save writes its file in well under this; one untouched for longer was left behind by a
        // process whose number another one took since.
        const bool abandoned = now - st.st_mtim.tv_sec > kAbandonedAfterSeconds;
        // Not written here and not locked: one this process's number made before it, in an
        // earlier run. Where the lock cannot tell, the number must be another's that has ended.
        const bool left = *use == Use::free ? *owner == self || abandoned || !running(*owner)
                                            : *owner != self && (abandoned || !running(*owner));
        if (!left) continue;
        struct stat now_there {};
        if (::fstatat(dir, entry->d_name, &now_there, AT_SYMLINK_NOFOLLOW) == 0 && now_there.st_dev == st.st_dev &&
            now_there.st_ino == st.st_ino)
            (void)::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace quirewell::engine::io::safe_save
