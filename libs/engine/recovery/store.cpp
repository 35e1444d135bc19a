#include "engine/recovery/store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <spanstream>
#include <system_error>
#include <utility>

#include "base/ascii.hpp"
#include "base/file_write.hpp"
#include "base/log.hpp"
#include "base/try.hpp"
#include "docjson/limited.hpp"
#include "docjson/snapshot.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/recovery/listing_internal.hpp"
#include "engine/recovery/messages.hpp"

namespace quirewell::engine::recovery::desktop {
namespace fs = std::filesystem;

namespace detail {
bool valid_id(std::string_view id);
}  // namespace detail
using detail::valid_id;

namespace {

CmdError sys(int err) { return CmdError::plain(io::os_error(err)); }

bool hex(char c) { return base::hex_digit(c) >= 0; }

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

namespace detail {

// How a listed entry's own type is read (links not followed); tests put a failing one in its place.
fs::file_status (*entry_status)(const fs::directory_entry&, std::error_code&) =
    [](const fs::directory_entry& e, std::error_code& ec) { return e.symlink_status(ec); };

}  // namespace detail

namespace {

// Entries of a folder with their own type (links not followed).
std::expected<std::vector<std::pair<fs::path, fs::file_type>>, CmdError> entries(const fs::path& folder) {
    std::vector<std::pair<fs::path, fs::file_type>> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(sys(ec.value()));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::unexpected(sys(ec.value()));
        fs::file_status st = detail::entry_status(*it, ec);
        // Gone since the folder was read (its owner pruned it): failing would also fail this
        // program's own snapshot, which totals the files of every record.
        if (ec == std::errc::no_such_file_or_directory) {
            ec.clear();
            continue;
        }
        if (ec) return std::unexpected(sys(ec.value()));
        out.emplace_back(it->path(), st.type());
    }
    if (ec) return std::unexpected(sys(ec.value()));
    return out;
}

}  // namespace

namespace detail {

// 32 hexadecimal digits, either case.
bool valid_id(std::string_view id) { return id.size() == 32 && std::all_of(id.begin(), id.end(), hex); }

// The snapshot file name of a generation: "snapshot-" and 20 digits and ".json".
std::string snapshot_name(uint64_t generation) {
    std::string digits = std::to_string(generation);
    return "snapshot-" + std::string(20 - digits.size(), '0') + digits + ".json";
}

}  // namespace detail

namespace {

// Whether a file name is a pending name: "pending-", 32 hexadecimal digits, ".tmp".
bool is_pending_name(std::string_view name) {
    return name.size() == 44 && name.starts_with("pending-") && name.ends_with(".tmp") && valid_id(name.substr(8, 32));
}

}  // namespace

int sync_dir(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
    }
    ::close(fd);
    return err == EINVAL ? 0 : err;
}

namespace {

// A snapshot file mapped where it lies: the pages read are then the file's own, not the heap's,
// and leave the process's resident memory as the reader moves past them (`drop_before`); one
// needed again (to word a failure, or a record read twice) is read from the file again. Where the
// system cannot map the file it is read through an 8 KiB buffer (`SnapshotFile`).
// Read through the buffer everywhere, a copy's write and check would peak 28 % higher resident
// (bug65649.docx; 12 % for 5,000 pages) and take 9 % longer, and the start's scan of it 41 % (90 %)
// higher.
class MappedSnapshot : public std::spanbuf {
public:
    MappedSnapshot(int fd, char* base, std::size_t size)
        : std::spanbuf(std::span<char>(base, size), std::ios_base::in), fd_(fd), base_(base), size_(size) {}
    MappedSnapshot(const MappedSnapshot&) = delete;
    MappedSnapshot& operator=(const MappedSnapshot&) = delete;
    ~MappedSnapshot() override {
        ::munmap(base_, size_);
        ::close(fd_);
    }
    // Lets the mapped pages wholly before `at`, but the last 64 KiB, go.
    void drop_before(const char* at) {
        constexpr std::size_t kStep = std::size_t{1} << 20, kKeep = std::size_t{64} << 10;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t read = static_cast<std::size_t>(at - base_);
        if (read < dropped_ + kStep + kKeep) return;
        const std::size_t to = (read - kKeep) / page * page;
        ::madvise(base_ + dropped_, to - dropped_, MADV_DONTNEED);
        dropped_ = to;
    }

private:
    int fd_;
    char* base_;
    std::size_t size_;
    std::size_t dropped_ = 0;
};

// A failed read, worded as the system's other errors are.
struct ReadFailure : std::system_error {
    explicit ReadFailure(int err) : std::system_error(err, std::generic_category()), text(io::os_error(err)) {}
    const char* what() const noexcept override { return text.c_str(); }
    std::string text;
};

// A snapshot file read through an 8 KiB buffer, up to `limit` bytes; a failed read throws the
// system's error.
class SnapshotFile : public std::streambuf {
public:
    SnapshotFile(int fd, std::size_t limit) : fd_(fd), left_(limit) {}
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;
    ~SnapshotFile() override { ::close(fd_); }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        while (left_ > 0) {
            const ssize_t n = ::read(fd_, buf_, std::min(sizeof buf_, left_));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw ReadFailure(errno);
            }
            if (n == 0) break;
            left_ -= static_cast<std::size_t>(n);
            setg(buf_, buf_, buf_ + n);
            return traits_type::to_int_type(*gptr());
        }
        return traits_type::eof();
    }

private:
    int fd_;
    std::size_t left_;
    char buf_[8192];
};

}  // namespace

std::expected<docjson::Snapshot, CmdError> read_snapshot(const fs::path& path, docjson::StoryLists* written) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(sys(errno));
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxSnapshotFile)
        return fail(messages::kNotRegularOrLarge);
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (f.fd < 0) return std::unexpected(sys(errno));
    if (::fstat(f.fd, &st) != 0) return std::unexpected(sys(errno));
    if (!S_ISREG(st.st_mode)) return fail(messages::kNotRegular);
    // At most one byte past the largest snapshot is read, as through a buffer that stops there.
    // The file is read where it lies: records are read only with their lock held, so nothing
    // changes the file meanwhile.
    const auto size =
        static_cast<std::size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), kMaxSnapshotFile + 1));
    docjson::StoryLists alone;
    docjson::StoryLists& stories = written ? *written : alone;
    std::unique_ptr<std::streambuf> in;
    void* map = size == 0 ? MAP_FAILED : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, f.fd, 0);
    if (map != MAP_FAILED) {
        ::madvise(map, size, MADV_SEQUENTIAL);
        auto mapped = std::make_unique<MappedSnapshot>(std::exchange(f.fd, -1), static_cast<char*>(map), size);
        stories.passed = [file = mapped.get()](const char* at) { file->drop_before(at); };
        in = std::move(mapped);
    } else {
        in = std::make_unique<SnapshotFile>(std::exchange(f.fd, -1), kMaxSnapshotFile + 1);
    }
    auto snapshot = docjson::snapshot_from_json(std::move(in), &stories);
    stories.passed = nullptr;
    if (!snapshot) return std::unexpected(CmdError::plain(snapshot.error().text()));
    if (snapshot->version != 1 || !valid_id(snapshot->info.id)) return fail(messages::kUnsupported);
    return std::move(*snapshot);
}

namespace {

// A snapshot file that is only looked at: its document is read whole and checked as
// `read_snapshot` does, but its stories' blocks and its styles are dropped as they are read.
std::expected<docjson::Snapshot, CmdError> check_snapshot(const fs::path& path) {
    docjson::StoryLists looking;
    looking.keep = false;
    return read_snapshot(path, &looking);
}

}  // namespace

LockFile& LockFile::operator=(LockFile&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

LockFile::~LockFile() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

CmdError locked(bool would_block) {
    return CmdError::plain(std::string(messages::kLocked) + ": " +
                           std::string(would_block ? messages::kLockWouldBlock : messages::kLockIoError));
}

// Locks the lock file at `path`. A lock taken on a file that is no longer the one at its path (its
// record was removed or moved away meanwhile) is no lock on the record: it counts as held
// elsewhere, as the record is, until it is gone.
std::expected<LockFile, CmdError> lock_path(const fs::path& path, bool create) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return std::unexpected(sys(errno));
    LockFile file(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return std::unexpected(locked(errno == EWOULDBLOCK));
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0) return std::unexpected(sys(errno));
    if (::lstat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return std::unexpected(locked(true));
    return file;
}

}  // namespace

std::expected<LockFile, CmdError> Store::lock(const fs::path& root, std::string_view id) {
    if (!valid_id(id)) return fail(messages::kInvalidId);
    return lock_path(root / std::string(id) / "owner.lock", true);
}

std::expected<void, CmdError> Store::acquire(const std::string& id) {
    if (held_.contains(id)) return {};
    auto file = QW_TRY(lock(root_, id));
    held_.emplace(id, std::move(file));
    return {};
}

std::expected<std::vector<fs::path>, CmdError> Store::directories(const fs::path& root) {
    auto all = QW_TRY(entries(root));
    std::vector<fs::path> out;
    for (auto& [path, type] : all) {
        if (type != fs::file_type::directory || !valid_id(path.filename().native())) continue;
        if (out.size() == kMaxRecords) return fail(messages::kTooManyRecords);
        out.push_back(std::move(path));
    }
    return out;
}

std::expected<std::vector<fs::path>, CmdError> Store::files(const fs::path& folder) {
    auto all = QW_TRY(entries(folder));
    std::vector<fs::path> out;
    for (auto& [path, type] : all) {
        if (type != fs::file_type::regular || !generation(path)) continue;
        if (out.size() == kMaxGenerations) return fail(messages::kTooManyGenerations);
        out.push_back(std::move(path));
    }
    sort_newest_first(out);
    return out;
}

std::expected<void, CmdError> Store::write_snapshot(docjson::Snapshot& snapshot) {
    auto written = [&]() -> std::expected<void, CmdError> {
        const std::string& id = snapshot.info.id;
        const fs::path folder = root_ / id;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) {
            auto dirs = QW_TRY(directories(root_));
            if (dirs.size() >= kMaxRecords) return fail(messages::kFolderFull);
            if (auto made = base::create_dirs(folder, 0700); !made) return std::unexpected(sys(made.error().value()));
        }
        if (auto held = acquire(id); !held) return held;
        auto existing = QW_TRY(files(folder));
        if (existing.size() >= kMaxGenerations) return fail(messages::kNotPruned);
        uint64_t next = 1;
        if (!existing.empty()) {
            uint64_t top = *generation(existing.front());
            if (top == UINT64_MAX) return fail(messages::kGenerationOverflow);
            next = top + 1;
        }
        snapshot.generation = next;
        std::optional<fs::path> previous;
        if (auto it = listing_.find(id); it != listing_.end()) previous = it->second.path;

        uint64_t total = 0;
        auto dirs = QW_TRY(directories(root_));
        for (const auto& dir : dirs) {
            auto list = QW_TRY(files(dir));
            for (const auto& f : list) {
                struct stat fst {};
                if (::lstat(f.c_str(), &fst) != 0) return std::unexpected(sys(errno));
                uint64_t size = static_cast<uint64_t>(fst.st_size);
                total = total > UINT64_MAX - size ? UINT64_MAX : total + size;
            }
        }
        const uint64_t allowance = std::min(kMaxSnapshotFile, total >= kMaxAllSnapshots ? 0 : kMaxAllSnapshots - total);

        auto token = QW_TRY(new_id());
        const fs::path pending = folder / ("pending-" + token + ".tmp");
        const fs::path final_path = folder / detail::snapshot_name(next);
        const int fd = ::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return std::unexpected(sys(errno));
        struct RemovePending {
            const fs::path& path;
            bool keep = false;
            ~RemovePending() {
                if (!keep) ::unlink(path.c_str());
            }
        } remove_pending{pending};

        // The read-back below takes the written document's blocks where they read equal, so that
        // checking the copy holds apart only what differs: read apart, a copy of bug65649.docx peaks
        // 165 % higher resident and takes 34 % longer (5,000 pages: 186 %, 96 %).
        docjson::StoryLists stories;
        {
            // Released (its buffered bytes handed to the file, the file closed) before the file is
            // read back or removed; its bytes are on the disk once synced, before it is closed.
            docjson::Limited out(fd, allowance);
            if (auto w =
                    docjson::write_snapshot(out, snapshot.version, snapshot.info, next, snapshot.document, &stories);
                !w)
                return std::unexpected(CmdError::plain(std::move(w.error().message)));
            if (auto flushed = out.flush(); !flushed) return std::unexpected(CmdError::plain(flushed.error().message));
            while (::fsync(out.fd()) != 0)
                if (errno != EINTR) return std::unexpected(sys(errno));
        }

        auto back = QW_TRY(read_snapshot(pending, &stories));
        if (!(back.document == snapshot.document)) return fail(messages::kNotPreserved);
        if (::rename(pending.c_str(), final_path.c_str()) != 0) return std::unexpected(sys(errno));
        remove_pending.keep = true;
        if (int err = sync_dir(folder)) return std::unexpected(sys(err));
        listing_[id] = Entry{snapshot.info, final_path};

        auto now = QW_TRY(files(folder));
        for (const auto& old : now) {
            if (old == final_path || (previous && old == *previous)) continue;
            if (::unlink(old.c_str()) != 0)
                QW_LOG_WARN(kLogTarget, "recovery: cannot prune old generation: {}", io::os_error(errno));
        }
        return {};
    }();
    if (!written) {
        // A record left without any snapshot file (its first write failed) is of no use.
        if (auto left = files(root_ / snapshot.info.id); left && left->empty())
            if (auto d = discard(snapshot.info.id); !d)
                QW_LOG_WARN(kLogTarget, "recovery: cannot remove failed empty record: {}", d.error().message());
    }
    return written;
}

std::expected<void, CmdError> Store::discard(const std::string& id) {
    if (!valid_id(id)) return fail(messages::kInvalidId);
    const fs::path folder = root_ / id;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        listing_.erase(id);
        return {};
    }
    if (auto held = acquire(id); !held) return held;
    auto all = QW_TRY(entries(folder));
    for (const auto& [path, type] : all) {
        const std::string name = path.filename().native();
        bool known = name == "owner.lock" || generation(path) || is_pending_name(name);
        if (type != fs::file_type::regular || !known) return fail(messages::kUnexpectedEntry);
    }
    auto snaps = QW_TRY(files(folder));
    for (const auto& f : snaps)
        if (::unlink(f.c_str()) != 0) return std::unexpected(sys(errno));
    auto again = QW_TRY(entries(folder));
    for (const auto& [path, type] : again)
        if (is_pending_name(path.filename().native()) && ::unlink(path.c_str()) != 0)
            return std::unexpected(sys(errno));
    if (int err = sync_dir(folder)) return std::unexpected(sys(err));
    listing_.erase(id);
    held_.erase(id);
    if (::unlink((folder / "owner.lock").c_str()) != 0) return std::unexpected(sys(errno));
    if (::rmdir(folder.c_str()) != 0) return std::unexpected(sys(errno));
    if (int err = sync_dir(root_)) return std::unexpected(sys(err));
    return {};
}

std::expected<void, CmdError> Store::scan() {
    auto dirs = QW_TRY(directories(root_));
    std::map<std::string, Entry> fresh;
    bool unreadable = false;
    for (const auto& folder : dirs) {
        const std::string id = folder.filename().native();
        std::optional<LockFile> taken;
        if (!held_.contains(id)) {
            auto file = lock(root_, id);
            if (!file) {
                QW_LOG_DEBUG(kLogTarget, "recovery: {}", file.error().message());
                continue;
            }
            taken = std::move(*file);
        }
        auto all = QW_TRY(entries(folder));
        for (const auto& [path, type] : all)
            if (type == fs::file_type::regular && is_pending_name(path.filename().native()) &&
                ::unlink(path.c_str()) != 0)
                return std::unexpected(sys(errno));
        auto snaps = QW_TRY(files(folder));
        for (const auto& f : snaps) {
            auto snapshot = check_snapshot(f);
            if (!snapshot) {
                QW_LOG_WARN(kLogTarget, "recovery: unreadable {}: {}", f.string(), snapshot.error().message());
                unreadable = true;
                continue;
            }
            if (snapshot->info.id != id || generation(f) != snapshot->generation) {
                QW_LOG_WARN(kLogTarget, "recovery: mismatched record {}", f.string());
                unreadable = true;
                continue;
            }
            fresh[id] = Entry{snapshot->info, f};
            break;
        }
        // The record is let go once it has been looked at; a record left without snapshot files
        // is then removed under a lock of the removal's own.
        taken.reset();
        auto left = QW_TRY(files(folder));
        if (left.empty()) {
            if (auto d = discard(id); !d)
                QW_LOG_WARN(kLogTarget, "recovery: cannot remove empty record: {}", d.error().message());
        }
    }
    listing_ = std::move(fresh);
    if (unreadable) return fail(messages::kUnreadable);
    return {};
}

std::vector<RecoveryInfo> Store::inventory() const {
    std::vector<RecoveryInfo> infos;
    infos.reserve(listing_.size());
    for (const auto& [id, e] : listing_) infos.push_back(e.info);
    return desktop::inventory(std::move(infos));
}

}  // namespace quirewell::engine::recovery::desktop
