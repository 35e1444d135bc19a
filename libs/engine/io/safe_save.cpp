#include "engine/io/safe_save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

#include "engine/cmd_error_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"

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

// Deletes the temporary file unless the save committed it.
struct Temporary {
    fs::path path;
    int fd = -1;
    bool committed = false;
    ~Temporary() {
        if (fd >= 0) ::close(fd);
        if (!committed && !path.empty()) ::unlink(path.c_str());
    }
};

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
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, replaces ? 0600 : 0666);
        if (fd >= 0) {
            // From here the guard owns the file; a name that existed is someone else's.
            tmp.path = std::move(name);
            tmp.fd = fd;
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

}  // namespace quirewell::engine::io::safe_save
