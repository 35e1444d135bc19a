#include "base/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

namespace quirewell::base {
namespace {

std::string failure(const std::filesystem::path& path, int err) { return path.string() + ": " + std::strerror(err); }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        size_t chunk = std::min<size_t>(bytes.size(), 1u << 30);
        ssize_t n = ::write(fd, bytes.data(), chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int fsync_dir(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems refuse fsync on folders; that is not a failure of the write.
    return rc == EINVAL || rc == EROFS ? 0 : rc;
}

}  // namespace

std::expected<std::filesystem::path, int> through_links(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return at;
            return std::unexpected(errno);
        }
        if (!S_ISLNK(st.st_mode)) return at;
        if (links == 40) return std::unexpected(ELOOP);
        char buf[PATH_MAX];
        ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
        if (n < 0) return std::unexpected(errno);
        if (static_cast<size_t>(n) == sizeof buf) return std::unexpected(ENAMETOOLONG);
        std::filesystem::path target(std::string(buf, static_cast<size_t>(n)));
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
}

std::expected<void, OsError> write_file_atomic(const std::filesystem::path& given, std::string_view bytes,
                                               const WriteOptions& options) {
    auto resolved = through_links(given);
    if (!resolved) return std::unexpected(failure(given, resolved.error()));
    const std::filesystem::path& path = *resolved;
    std::filesystem::path dir = path.parent_path();
    std::string templ;
    int fd = -1;
    if (options.temp_name.empty()) {
        templ = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
        fd = ::mkostemp(templ.data(), O_CLOEXEC);
    } else {
        templ = (dir / options.temp_name).string();
        fd = ::open(templ.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0) return std::unexpected(failure(given, errno));

    auto fail = [&](int err) -> std::expected<void, OsError> {
        ::close(fd);
        ::unlink(templ.c_str());
        return std::unexpected(failure(given, err));
    };

    // mkstemp creates 0600; give the file the bits the target has, or the requested ones.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = options.mode & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);
    if (!write_all(fd, bytes)) return fail(errno);
    if (options.durable && ::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(templ.c_str());
        return std::unexpected(failure(given, err));
    }
    if (::rename(templ.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(templ.c_str());
        return std::unexpected(failure(given, err));
    }
    if (options.durable) {
        if (int err = fsync_dir(dir)) return std::unexpected(failure(dir, err));
    }
    return {};
}

std::expected<std::string, OsError> read_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure(path, errno));
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return std::unexpected(failure(path, err));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::expected<void, std::error_code> create_dirs(const std::filesystem::path& path, mode_t mode) {
    auto err = [](int e) { return std::unexpected(std::error_code(e, std::generic_category())); };
    if (path.empty()) return {};
    std::filesystem::path partial;
    for (const auto& piece : path) {
        partial /= piece;
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) return err(errno);
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return err(errno);
    if (!S_ISDIR(st.st_mode)) return err(ENOTDIR);
    return {};
}

}  // namespace quirewell::base
