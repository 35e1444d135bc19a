#pragma once
// The crash-recovery store: one record folder per tracked document under the settings folder's
// `recovery` folder, named by a random id, holding an advisory lock file (`owner.lock`) and one
// or more generations of snapshot files ("snapshot-<20 digits>.json", the document's compact
// JSON form). A snapshot goes to a pending file that is flushed, read back and compared before
// it takes its name, so a crash at any moment leaves the last good generation readable. Records
// another running program holds (its lock) are left alone. Used by the recovery worker only.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docjson/docjson.hpp"
#include "docjson/story_lists.hpp"
#include "engine/recovery/listing.hpp"

namespace quirewell::engine::recovery::desktop {

inline constexpr std::size_t kMaxRecords = 128;
inline constexpr std::size_t kMaxGenerations = 16;
inline constexpr uint64_t kMaxSnapshotFile = uint64_t{256} << 20;
inline constexpr uint64_t kMaxAllSnapshots = uint64_t{2} << 30;
inline constexpr std::string_view kLogTarget = "quirewell_engine::recovery::desktop";

// The snapshot of a file: a regular file (links refused) of at most 256 MiB, version 1, a valid id.
// With `written`, the story lists gathered as the file was written: the copy read back shares the
// written document's blocks wherever they read equal (docjson/snapshot.hpp).
std::expected<docjson::Snapshot, CmdError> read_snapshot(const std::filesystem::path& path,
                                                         docjson::StoryLists* written = nullptr);
// Flushes a folder to stable storage; the system error number, or 0.
int sync_dir(const std::filesystem::path& folder);

// An open, locked `owner.lock`; closing it releases the lock.
class LockFile {
public:
    explicit LockFile(int fd = -1) : fd_(fd) {}
    LockFile(LockFile&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    LockFile& operator=(LockFile&& o) noexcept;
    ~LockFile();

private:
    int fd_;
};

class Store {
public:
    explicit Store(std::filesystem::path root) : root_(std::move(root)) {}

    const std::map<std::string, Entry>& listing() const { return listing_; }

    // Rebuilds the listing from disk: for every record no other process holds, pending files are
    // removed and the newest snapshot that reads back and matches its folder is listed; records
    // without snapshot files are deleted. Unreadable snapshots are skipped with a warning and
    // the scan then fails with a text saying so, after the listing has been rebuilt.
    std::expected<void, CmdError> scan();
    // The listed records, newest first.
    std::vector<RecoveryInfo> inventory() const;
    // Holds the record's lock from now on.
    std::expected<void, CmdError> acquire(const std::string& id);
    // Writes the next generation of the record named by the snapshot's id; sets its generation.
    std::expected<void, CmdError> write_snapshot(docjson::Snapshot& snapshot);
    // Deletes the record folder and forgets the record.
    std::expected<void, CmdError> discard(const std::string& id);

    static std::expected<std::vector<std::filesystem::path>, CmdError> directories(const std::filesystem::path& root);
    // The record's snapshot files, highest generation first.
    static std::expected<std::vector<std::filesystem::path>, CmdError> files(const std::filesystem::path& folder);
    static std::expected<LockFile, CmdError> lock(const std::filesystem::path& root, std::string_view id);

private:
    std::filesystem::path root_;
    std::map<std::string, Entry> listing_;
    std::map<std::string, LockFile> held_;
};

}  // namespace quirewell::engine::recovery::desktop
