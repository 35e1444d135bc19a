#include "logging.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "base/ascii.hpp"
#include "base/file_write.hpp"
#include "base/panic.hpp"
#include "base/utf8.hpp"

namespace quirewell::logging {
namespace {

constexpr std::string_view kDefaultFilter = "warn,quirewell*=info";
// The environment variable that replaces the default filter text.
constexpr const char* kFilterVariable = "QUIREWELL_LOG";
// The log file takes at most this many bytes; before it is attached, this many lines are kept.
constexpr uint64_t kLimit = 16u * 1024u * 1024u;
constexpr size_t kMaxPending = 512;

constexpr std::string_view kLevelColumn[] = {"OFF  ", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};

bool directive_matches(std::string_view pattern, std::string_view target) {
    if (!pattern.empty() && pattern.back() == '*') return target.starts_with(pattern.substr(0, pattern.size() - 1));
    if (!target.starts_with(pattern)) return false;
    return target.size() == pattern.size() || target.substr(pattern.size()).starts_with("::");
}

void write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        size_t chunk = std::min<size_t>(bytes.size(), 2147483647u);
        ssize_t n = ::write(fd, bytes.data(), chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
void civil_from_days(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

// Writes the time stamp into `out` (at least 32 bytes) without allocating; returns its length.
size_t format_time(int64_t millis, char* out) {
    if (millis < 0) millis = 0;
    int64_t secs = millis / 1000;
    unsigned ms = static_cast<unsigned>(millis % 1000);
    int64_t days = secs / 86400;
    unsigned sod = static_cast<unsigned>(secs % 86400);
    int64_t y;
    unsigned mo, d;
    civil_from_days(days, &y, &mo, &d);
    char* p = out;
    char digits[24];
    int nd = 0;
    for (int64_t v = y; v > 0 || nd < 4; v /= 10) digits[nd++] = static_cast<char>('0' + v % 10);
    while (nd > 0) *p++ = digits[--nd];
    auto two = [&](unsigned v) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    };
    *p++ = '-';
    two(mo);
    *p++ = '-';
    two(d);
    *p++ = 'T';
    two(sod / 3600);
    *p++ = ':';
    two(sod / 60 % 60);
    *p++ = ':';
    two(sod % 60);
    *p++ = '.';
    *p++ = static_cast<char>('0' + ms / 100);
    two(ms % 100);
    *p++ = 'Z';
    return static_cast<size_t>(p - out);
}

// Appends `text` with every control character written as an escape, so that text from outside
// cannot end the line or begin a record of its own: \n, \r, \t and \0, any other C0 or C1
// character and DEL as \u{1b}, and a byte that is not part of a UTF-8 character as \x{ff}.
// Everything else, backslashes included, is copied as it is.
void append_escaped(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    auto hex = [&](const char* prefix, unsigned v) {
        out += prefix;
        if (v >= 16) out += kHex[v >> 4];
        out += kHex[v & 15];
        out += '}';
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t plain = i;
        while (plain < text.size()) {
            const auto b = static_cast<unsigned char>(text[plain]);
            if (b < 0x20 || b >= 0x7F) break;
            ++plain;
        }
        out.append(text, i, plain - i);
        i = plain;
        if (i == text.size()) break;
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            switch (b) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                hex("\\u{", b);
            }
            ++i;
            continue;
        }
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        if (d.cp == 0xFFFD && d.len <= 1) {  // a byte that begins no character
            hex("\\x{", b);
            ++i;
        } else if (d.cp <= 0x9F) {
            hex("\\u{", static_cast<unsigned>(d.cp));
            i += d.len;
        } else {
            out.append(text, i, d.len);
            i += d.len;
        }
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
}

int64_t now_millis(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::unique_ptr<AppLogger>& installed_slot() {
    static std::unique_ptr<AppLogger> slot;
    return slot;
}

}  // namespace

Level Filter::level_for(std::string_view target) const {
    const std::pair<std::string, Level>* chosen = nullptr;
    for (const auto& d : directives) {
        if (directive_matches(d.first, target) && (!chosen || d.first.size() >= chosen->first.size())) chosen = &d;
    }
    return chosen ? chosen->second : default_level;
}

namespace detail {

// Reads a filter text; pieces that cannot be read are skipped.
Filter parse_filter(std::string_view text) {
    Filter f;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view piece = base::trim_c_space(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        Level level{};
        if (size_t eq = piece.find('='); eq != std::string_view::npos) {
            std::string_view pattern = base::trim_c_space(piece.substr(0, eq));
            if (pattern.empty() || !parse_level(base::trim_c_space(piece.substr(eq + 1)), &level)) continue;
            f.directives.emplace_back(std::string(pattern), level);
        } else if (parse_level(piece, &level)) {
            f.default_level = level;
        } else {
            f.directives.emplace_back(std::string(piece), Level::trace);
        }
    }
    return f;
}

// The most verbose level any target can get: the default level's or a directive's.
Level highest_level(const Filter& filter) {
    Level m = filter.default_level;
    for (const auto& d : filter.directives) m = std::max(m, d.second);
    return m;
}

// The filter of the environment, or of the default text when the variable is unset,
// not UTF-8 or blank.
Filter filter_from_env() {
    const char* value = std::getenv(kFilterVariable);
    if (value && base::utf8::valid(value) && !base::trim_c_space(value).empty()) return parse_filter(value);
    return parse_filter(kDefaultFilter);
}

// One record line, with its line feed. Times before the epoch print as the epoch.
std::string format_line(std::chrono::system_clock::time_point time, Level level, std::string_view thread,
                        std::string_view target, std::string_view message) {
    char stamp[40];
    size_t n = format_time(now_millis(time), stamp);
    if (message.ends_with('\n')) message.remove_suffix(1);
    // Line feeds that end the message can only add empty lines: they stay as they are.
    const size_t text_end = message.find_last_not_of('\n') + 1;
    std::string line;
    line.reserve(n + thread.size() + target.size() + message.size() + 16);
    line.append(stamp, n);
    line += ' ';
    line += kLevelColumn[static_cast<int>(level)];
    line += " [";
    append_escaped(line, thread);
    line += "] ";
    append_escaped(line, target);
    line += ": ";
    append_escaped(line, message.substr(0, text_end));
    line += message.substr(text_end);
    line += '\n';
    return line;
}

// The message of a panic report: every span between backticks becomes an ellipsis.
std::string hide_backtick_spans(std::string_view message) {
    std::string out;
    bool inside = false;
    size_t start = 0;
    for (;;) {
        size_t tick = message.find('`', start);
        std::string_view piece =
            message.substr(start, tick == std::string_view::npos ? std::string_view::npos : tick - start);
        out += inside ? std::string_view("\u2026") : piece;
        if (tick == std::string_view::npos) break;
        out += '`';
        inside = !inside;
        start = tick + 1;
    }
    return out;
}

// The report of a panic as it is logged: "panic at <place>: <message with hidden spans>".
std::string panic_report(std::string_view place, std::string_view message, std::string_view backtrace) {
    std::string report = "panic at ";
    report += place.empty() ? std::string_view("an unknown place") : place;
    report += ": ";
    report += hide_backtick_spans(message);
    if (!backtrace.empty()) {
        report += '\n';
        report += backtrace;
    }
    return report;
}

}  // namespace detail

AppLogger::AppLogger(Filter filter, bool to_stderr, uint64_t limit)
    : filter_(std::move(filter)), to_stderr_(to_stderr), limit_(limit) {}

AppLogger::~AppLogger() {
    std::lock_guard lock(mutex_);
    close_file();
}

bool AppLogger::enabled(Level level, std::string_view target) const {
    return level != Level::off && level <= filter_.level_for(target);
}

void AppLogger::log(const Record& record) {
    if (!enabled(record.level, record.target)) return;
    std::string line = detail::format_line(std::chrono::system_clock::now(), record.level, thread_name(), record.target,
                                           record.message);
    if (to_stderr_) write_fd(2, line);
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        append(line);
    } else if (closed_) {
        return;
    } else if (pending_.size() >= kMaxPending) {
        if (dropped_ != UINT64_MAX) ++dropped_;
    } else {
        pending_.push_back(std::move(line));
    }
}

void AppLogger::append(std::string_view line) {
    if (closed_ || fd_ < 0) return;
    std::string notice;
    if (written_ + line.size() > limit_ || written_ + line.size() < written_) {
        closed_ = true;
        notice = "log file reached " + std::to_string(limit_) + " bytes; later records go to standard error only\n";
        line = notice;
    } else {
        written_ += line.size();
    }
    while (!line.empty()) {
        size_t chunk = std::min<size_t>(line.size(), 2147483647u);
        ssize_t n = ::write(fd_, line.data(), chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close_file();
            closed_ = true;
            return;
        }
        line.remove_prefix(static_cast<size_t>(n));
    }
}

void AppLogger::close_file() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::expected<std::filesystem::path, base::OsError> AppLogger::attach_dir(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    auto fail = [&](int err) -> std::expected<std::filesystem::path, base::OsError> {
        close_file();
        pending_.clear();
        dropped_ = 0;
        closed_ = true;
        return std::unexpected(folder.string() + ": " + std::strerror(err));
    };
    if (auto made = base::create_dirs(folder, 0777); !made) return fail(made.error().value());
    const std::filesystem::path current = folder / "quirewell.log";
    const std::filesystem::path first = folder / "quirewell.1.log";
    const std::filesystem::path second = folder / "quirewell.2.log";
    if (::rename(first.c_str(), second.c_str()) != 0 && errno != ENOENT) return fail(errno);
    if (::rename(current.c_str(), first.c_str()) != 0 && errno != ENOENT) return fail(errno);
    int fd = ::open(current.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    close_file();
    fd_ = fd;
    written_ = 0;
    closed_ = false;
    std::vector<std::string> kept = std::move(pending_);
    pending_.clear();
    for (const auto& line : kept) append(line);
    if (dropped_ > 0) {
        append(std::to_string(dropped_) + " earlier log lines were dropped before the log file was opened\n");
        dropped_ = 0;
    }
    return current;
}

void AppLogger::no_file() {
    std::lock_guard lock(mutex_);
    close_file();
    pending_.clear();
    dropped_ = 0;
    closed_ = true;
}

AppLogger* install() {
    static std::once_flag once;
    AppLogger* created = nullptr;
    std::call_once(once, [&] {
        Filter filter = detail::filter_from_env();
        Level max = detail::highest_level(filter);
        auto logger = std::unique_ptr<AppLogger>(new AppLogger(std::move(filter), true, kLimit));
        if (set_logger(logger.get())) {
            set_max_level(max);
            created = logger.get();
            installed_slot() = std::move(logger);
        }
    });
    return created;
}

namespace {

bool backtrace_wanted() {
    const char* v = std::getenv("QUIREWELL_BACKTRACE");
    return v && *v && std::string_view(v) != "0";
}

std::string capture_backtrace() {
    std::array<void*, 64> frames{};
    int n = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    char** names = ::backtrace_symbols(frames.data(), n);
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "  ";
        text += names ? names[i] : "?";
        text += '\n';
    }
    std::free(names);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

void log_panic(std::string_view place, std::string_view message) {
    std::string report = detail::panic_report(place, message, backtrace_wanted() ? capture_backtrace() : std::string());
    Logger* l = logger();
    if (l && max_level() != Level::off && l->enabled(Level::error, "quirewell::logging")) {
        l->log(Record{Level::error, "quirewell::logging", report});
    } else {
        write_fd(2, "quirewell: " + escaped(report) + "\n");
    }
}

void on_terminate() {
    std::string message = "(no message)";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            message = ex.what();
        } catch (...) {}
    }
    log_panic({}, message);
    std::abort();
}

}  // namespace

void install_panic_hook() {
    base::set_panic_hook([](std::string_view place, std::string_view message) { log_panic(place, message); });
    std::set_terminate(on_terminate);
}

}  // namespace quirewell::logging
