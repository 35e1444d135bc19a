#pragma once
// The process logger: filters records by target and level, writes each accepted record as
// one line to standard error and to `logs/quirewell.log` in the settings folder, keeps the
// first lines in memory until that file is attached, keeps the two previous runs' files and
// stops writing the file at 16 MiB. The panic hook turns fatal errors into one error record.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/log.hpp"

namespace quirewell::logging {

struct Filter {
    Level default_level = Level::error;
    std::vector<std::pair<std::string, Level>> directives;

    Level level_for(std::string_view target) const;
};

class AppLogger final : public Logger {
public:
    ~AppLogger() override;

    // Rotates the earlier files, creates `quirewell.log` in `folder` and writes the kept lines
    // to it. Returns the new file's path, or "<folder>: <reason>".
    std::expected<std::filesystem::path, base::OsError> attach_dir(const std::filesystem::path& folder);
    // No log file for this run; kept lines are discarded.
    void no_file();

    bool enabled(Level level, std::string_view target) const override;
    void log(const Record& record) override;
    void flush() override {}

private:
    friend AppLogger* install();
    friend struct Testing;  // the logger's tests make loggers of their own
    AppLogger(Filter filter, bool to_stderr, uint64_t limit);

    void append(std::string_view line);  // under mutex_
    void close_file();                   // under mutex_

    const Filter filter_;
    const bool to_stderr_;
    const uint64_t limit_;

    std::mutex mutex_;
    std::vector<std::string> pending_;
    uint64_t dropped_ = 0;
    uint64_t written_ = 0;
    int fd_ = -1;
    bool closed_ = false;
};

// Creates and installs the process logger once; null when one was installed already.
AppLogger* install();

// Routes panics and uncaught exceptions into the log.
void install_panic_hook();

}  // namespace quirewell::logging
