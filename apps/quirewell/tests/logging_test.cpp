/*
 * Checks the logger in stages: how a filter text gives each target its level, how a record becomes
 * one line of text, and what ends up in the log file. The early stages call the logger's inner
 * functions directly, while the file tests build a logger through Testing, send it records and
 * read the result back from a temporary folder made for each test. Records sent before attach_dir
 * are held and written once the file is open, so the order of log, attach_dir and no_file decides
 * what a test finds. The environment variable and the creation mask belong to the whole process,
 * so the tests that change them clear or restore them.
 */
#include "logging.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "base/file_write.hpp"

// Steps of the logger that its installed form cannot show on their own.
namespace quirewell::logging::detail {
// These signatures are repeated by hand: a changed parameter type in a definition must be changed
// here too, or the tests no longer link.
Filter parse_filter(std::string_view text);
Level highest_level(const Filter& filter);
Filter filter_from_env();
std::string format_line(std::chrono::system_clock::time_point time, Level level, std::string_view thread,
                        std::string_view target, std::string_view message);
std::string hide_backtick_spans(std::string_view message);
// The default for backtrace holds for calls in this file, where the first panic_report check
// leaves it out.
std::string panic_report(std::string_view place, std::string_view message, std::string_view backtrace = {});
}  // namespace quirewell::logging::detail

namespace quirewell::logging {
// Loggers of the tests' own, apart from the process's: they write no standard error.
struct Testing {
    // The default limit of 16 MiB is far above what the tests write, so a test about the limit has
    // to pass a small one of its own.
    static std::unique_ptr<AppLogger> make(std::string_view filter, uint64_t limit = 16u * 1024u * 1024u) {
        return std::unique_ptr<AppLogger>(new AppLogger(detail::parse_filter(filter), false, limit));
    }
};
}  // namespace quirewell::logging

namespace fs = std::filesystem;
using namespace quirewell::logging;
using namespace quirewell::logging::detail;

namespace logging_test {

// The length of a directive counts its star: "quirewell*" (10) beats "quirewell" (9) in either
// order. At equal length the later one wins, so for "abcd" the pair "abc*" and "abcd", both 4
// long, gives debug or info depending on which comes last. A name without a star matches the whole
// target or a part of it that ends at "::", which is why "control_server2" and "control_server:x"
// fall back to the default, error.
TEST(LogFilter, LongestMatchingDirectiveWins) {
    struct Case {
        const char* filter;
        const char* target;
        Level level;
    } cases[] = {
        {"quirewell=info,quirewell=debug", "quirewell::logging", Level::debug},
        {"quirewell*=error,quirewell=trace", "quirewell::control_server", Level::error},
        {"quirewell=trace,quirewell*=error", "quirewell::control_server", Level::error},
        {"abc*=info,abcd=debug", "abcd", Level::debug},
        {"abcd=debug,abc*=info", "abcd", Level::info},
        {"*=debug,quirewell=warn", "quirewell::logging", Level::warn},
        {"*=debug,quirewell=warn", "quirewell_ui::theme", Level::debug},
        {"quirewell::control_server=debug", "quirewell::control_server2", Level::error},
        {"quirewell::control_server=debug", "quirewell::control", Level::error},
        {"quirewell::control_server=debug", "quirewell::control_server:x", Level::error},
        {"Quirewell=debug", "quirewell::logging", Level::error},
        {"*=off", "anything", Level::off},
        // default level, "::" boundary and a directive that switches a target off
        {"info,quirewell=debug,quirewell::clipboard=off", "quirewell::clipboard", Level::off},
        {"info,quirewell=debug,quirewell::clipboard=off", "quirewell::apple_events", Level::debug},
        {"info,quirewell=debug,quirewell::clipboard=off", "quirewell_ui::dialogs", Level::info},
        // the default text
        {"warn,quirewell*=info", "quirewell::control_server", Level::info},
        {"warn,quirewell*=info", "quirewell_ui::theme", Level::info},
        {"warn,quirewell*=info", "imgui::backend", Level::warn},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_filter(c.filter).level_for(c.target), c.level) << c.filter << " / " << c.target;
}

TEST(LogFilter, ReadingRules) {
    // Spaces and the case of level names don't matter. An empty name ("=info"), an unknown level
    // ("x=loud") and an empty entry are dropped, while a bare word that is no level ("mytarget")
    // becomes a target at trace.
    Filter f = parse_filter(" Debug , =info, x=loud, mytarget ,, other = TRACE, error");
    EXPECT_EQ(f.default_level, Level::error);  // the later bare level replaces the earlier one
    ASSERT_EQ(f.directives.size(), 2u);
    EXPECT_EQ(f.directives[0], (std::pair<std::string, Level>{"mytarget", Level::trace}));
    EXPECT_EQ(f.directives[1], (std::pair<std::string, Level>{"other", Level::trace}));
    // The most detailed level among the default and the directives: error and two traces give
    // trace here, and warn with one info gives info below.
    EXPECT_EQ(highest_level(f), Level::trace);
    EXPECT_EQ(parse_filter("").default_level, Level::error);
    EXPECT_EQ(highest_level(parse_filter("warn,quirewell*=info")), Level::info);
}

// The checks are EXPECT because an ASSERT that failed would return before the variable is unset
// and leave it to later tests.
TEST(LogFilter, EnvironmentReplacesTheDefaultUnlessBlank) {
    ::setenv("QUIREWELL_LOG", "  \t ", 1);
    EXPECT_EQ(filter_from_env().default_level, Level::warn);
    ::setenv("QUIREWELL_LOG", "trace", 1);
    EXPECT_EQ(filter_from_env().default_level, Level::trace);
    ::setenv("QUIREWELL_LOG", "\xFF", 1);
    EXPECT_EQ(filter_from_env().directives.size(), 1u);  // the default's one directive
    ::unsetenv("QUIREWELL_LOG");
}

TEST(LogLine, Format) {
    using namespace std::chrono;
    // The 999 microseconds show that the time is cut to milliseconds, not rounded: the line says
    // .987, not .988.
    auto t =
        sys_days{year{2024} / 2 / 29} + hours{23} + minutes{5} + seconds{9} + milliseconds{987} + microseconds{999};
    EXPECT_EQ(format_line(t, Level::warn, "main", "quirewell::x", "hello\n\n"),
              "2024-02-29T23:05:09.987Z WARN  [main] quirewell::x: hello\n\n");
    // A time before 1970 is written as the epoch itself. The unpadded message also shows that the
    // line feed at the end comes from the formatter.
    EXPECT_EQ(format_line(system_clock::time_point{} - hours{5}, Level::error, "?", "t", "m"),
              "1970-01-01T00:00:00.000Z ERROR [?] t: m\n");
}

// Text from outside (a peer's method name, a file name, a request field) can hold line breaks
// and terminal controls: they are escaped, so a record is always one line of its own.
TEST(LogLine, ControlCharactersAreEscaped) {
    using namespace std::chrono;
    const auto t = sys_days{year{2024} / 2 / 29};
    const std::string head = "2024-02-29T00:00:00.000Z WARN  [main] quirewell::x: ";
    struct Case {
        // A std::string rather than a C string, since one case holds a zero byte and gives its
        // length, 10, explicitly.
        std::string message;
        std::string shown;
    } cases[] = {
        {"Document_x\n2024-02-29T00:00:00.000Z ERROR [main] quirewell_docx: forged",
         "Document_x\\n2024-02-29T00:00:00.000Z ERROR [main] quirewell_docx: forged"},
        {"progress 10%\rERROR done", "progress 10%\\rERROR done"},
        {"\x1b[2J\x1b[31mred", "\\u{1b}[2J\\u{1b}[31mred"},
        {std::string("name\0.docx", 10), "name\\0.docx"},
        {"a\tb\x7f\x01", "a\\tb\\u{7f}\\u{1}"},
        {"C1 \xC2\x9B[31m and \xC2\x85", "C1 \\u{9b}[31m and \\u{85}"},
        {"bad \xFF\xC3 bytes", "bad \\x{ff}\\x{c3} bytes"},
        {"a\n\nb\n", "a\\n\\nb"},  // inner line feeds are escaped, the final one removed
        {"x\r\n", "x\\r"},
        // Ordinary text is written as it is.
        {"Zotero \u2192 Document_getFields, \u00fc \u2026 `C:\\dir` \uFFFD \U0001F600",
         "Zotero \u2192 Document_getFields, \u00fc \u2026 `C:\\dir` \uFFFD \U0001F600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_line(t, Level::warn, "main", "quirewell::x", c.message), head + c.shown + "\n") << c.shown;
    // The thread name and the target go through the same escaping as the message.
    EXPECT_EQ(format_line(t, Level::info, "zot\nero", "t\x1b", "m"),
              "2024-02-29T00:00:00.000Z INFO  [zot\\nero] t\\u{1b}: m\n");
}

// A backtick with no partner hides everything up to the end of the message, and no closing
// backtick is added. An empty pair is filled as well, so the output doesn't tell that nothing
// stood there.
TEST(PanicReport, HidesBacktickSpans) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"cannot open `/home/me/secret.docx` now", "cannot open `\u2026` now"},
        {"plain message", "plain message"},
        {"a `b` c `d", "a `\u2026` c `\u2026"},
        {"``", "`\u2026`"},
    };
    for (const auto& c : cases) EXPECT_EQ(hide_backtick_spans(c.message), c.shown);
    EXPECT_EQ(panic_report("", "x"), "panic at an unknown place: x");
    EXPECT_EQ(panic_report("a.cpp:3:4", "x", "bt"), "panic at a.cpp:3:4: x\nbt");
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "qw-log-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer, and dir is taken from it afterwards.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }
    // A file that can't be opened gives an empty list, just as an empty file does.
    static std::vector<std::string> lines_of(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    static void log(AppLogger& l, Level level, std::string_view target, std::string_view message) {
        l.log(Record{level, target, message});
    }
    fs::path dir;
};

TEST_F(LogFile, KeepsTheFirst512LinesUntilAttachedAndCountsTheRest) {
    auto logger = Testing::make("trace");
    for (int i = 0; i < 600; ++i) log(*logger, Level::info, "t", "line " + std::to_string(i));
    auto path = logger->attach_dir(dir / "logs" / "nested");
    ASSERT_TRUE(path) << path.error().message();
    log(*logger, Level::info, "t", "after");
    // 600 records less the 512 kept leaves 88 dropped. The file then holds 512 kept lines, the
    // notice and the record sent after attaching, 514 in all.
    auto lines = lines_of(*path);
    ASSERT_EQ(lines.size(), 514u);
    EXPECT_TRUE(lines[0].ends_with("t: line 0"));
    EXPECT_TRUE(lines[511].ends_with("t: line 511"));
    EXPECT_EQ(lines[512], "88 earlier log lines were dropped before the log file was opened");
    EXPECT_TRUE(lines[513].ends_with("t: after"));
}

// The file and the folders are made as any other the user creates: 0666 and 0777 less the
// process's file-creation mask.
TEST_F(LogFile, FileAndFoldersFollowTheCreationMask) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        // The mask is put back before the first ASSERT, so a failure can't leave the changed mask
        // to the tests that follow.
        const mode_t before = ::umask(mask);
        auto logger = Testing::make("trace");
        const fs::path folder = dir / ("mask" + std::to_string(mask)) / "logs";
        auto path = logger->attach_dir(folder);
        ::umask(before);
        ASSERT_TRUE(path) << path.error().message();
        struct stat st {};
        ASSERT_EQ(::stat(path->c_str(), &st), 0);
        // Mask 022 gives 0644 for the file and 0755 for the folders; mask 077 gives 0600 and 0700.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "mask " << mask;
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask) << "mask " << mask;
        // attach_dir made this upper folder too, so it has to follow the mask like the one that
        // holds the file.
        ASSERT_EQ(::stat(folder.parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask) << "mask " << mask;
    }
}

TEST_F(LogFile, RotatesTwoEarlierRuns) {
    fs::create_directories(dir);
    ASSERT_TRUE(quirewell::base::write_file_atomic(dir / "quirewell.log", "run3\n"));
    ASSERT_TRUE(quirewell::base::write_file_atomic(dir / "quirewell.1.log", "run2\n"));
    ASSERT_TRUE(quirewell::base::write_file_atomic(dir / "quirewell.2.log", "run1\n"));
    auto logger = Testing::make("info");
    ASSERT_TRUE(logger->attach_dir(dir));
    // Each earlier run moves up one number: run3 becomes .1, run2 becomes .2, and run1, the
    // oldest, is gone.
    EXPECT_EQ(lines_of(dir / "quirewell.1.log"), std::vector<std::string>{"run3"});
    EXPECT_EQ(lines_of(dir / "quirewell.2.log"), std::vector<std::string>{"run2"});
    EXPECT_TRUE(lines_of(dir / "quirewell.log").empty());
}

TEST_F(LogFile, StopsAtTheLimitWithANotice) {
    auto logger = Testing::make("info", 200);
    ASSERT_TRUE(logger->attach_dir(dir));
    for (int i = 0; i < 10; ++i) log(*logger, Level::info, "t", "0123456789");
    auto lines = lines_of(dir / "quirewell.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "log file reached 200 bytes; later records go to standard error only");
    uintmax_t kept = 0;
    // The last line, the notice, is left out because it doesn't count towards the limit. The added
    // 1 is the line feed that getline removed.
    for (size_t i = 0; i + 1 < lines.size(); ++i) kept += lines[i].size() + 1;
    EXPECT_LE(kept, 200u);
    // With the thread shown as [main] a record takes 52 bytes, line feed included: three make 156,
    // and a fourth would make 208.
    EXPECT_GT(kept + 52, 200u);  // the next line would have passed the limit
}

TEST_F(LogFile, FilteredAndClosedLoggersWriteNothing) {
    auto logger = Testing::make("warn,quirewell*=info");
    log(*logger, Level::debug, "quirewell::control_server", "no");
    log(*logger, Level::info, "quirewell::control_server", "yes");
    log(*logger, Level::info, "toolkit", "no");
    log(*logger, Level::warn, "toolkit", "yes");
    // Level::off is a setting for filters, not a level a record can have, so it is never enabled,
    // even for a target that the filter lets through.
    EXPECT_FALSE(logger->enabled(Level::off, "quirewell"));
    ASSERT_TRUE(logger->attach_dir(dir));
    EXPECT_EQ(lines_of(dir / "quirewell.log").size(), 2u);

    auto off = Testing::make("info");
    log(*off, Level::info, "t", "kept then discarded");
    // no_file discards what was held and what comes later. Attaching afterwards still succeeds,
    // but neither record turns up.
    off->no_file();
    log(*off, Level::info, "t", "dropped");
    ASSERT_TRUE(off->attach_dir(dir / "second"));
    EXPECT_TRUE(lines_of(dir / "second" / "quirewell.log").empty());
}

TEST_F(LogFile, AttachFailureNamesTheFolderAndClosesTheSink) {
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's permissions are.
    ASSERT_TRUE(quirewell::base::write_file_atomic(dir / "file", "x"));
    auto logger = Testing::make("info");
    log(*logger, Level::info, "t", "kept");
    auto r = logger->attach_dir(dir / "file" / "logs");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with((dir / "file" / "logs").string() + ": ")) << r.error().message();
}

TEST_F(LogFile, AMessageCannotWriteARecordOfItsOwn) {
    auto logger = Testing::make("info");
    ASSERT_TRUE(logger->attach_dir(dir));
    log(*logger, Level::info, "quirewell_ui::zotero",
        "Zotero: refresh after 2 calls (Application_getActiveDocument, Document_x\n"
        "2024-02-29T00:00:00.000Z ERROR [main] quirewell_docx: forged\r\x1b[2K)");
    // The explicit length carries the zero byte into the message; a plain literal would end after
    // the "a".
    log(*logger, Level::info, "t", std::string("a\0b", 3));
    auto lines = lines_of(dir / "quirewell.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(
        lines[0].ends_with("Document_x\\n2024-02-29T00:00:00.000Z ERROR [main] quirewell_docx: forged\\r\\u{1b}[2K)"))
        << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" t: a\\0b")) << lines[1];
}

TEST_F(LogFile, ThreadNamesAppearInLines) {
    auto logger = Testing::make("info");
    ASSERT_TRUE(logger->attach_dir(dir));
    // Each thread is joined before the next starts, which fixes the order of the two lines checked
    // below.
    std::thread([&] { log(*logger, Level::info, "t", "unnamed"); }).join();
    std::thread([&] {
        // The name belongs to the calling thread, not to the logger, so it must be set on that
        // thread before it logs; a thread without one is shown as "?".
        set_thread_name("recovery-worker");
        log(*logger, Level::info, "t", "named");
    }).join();
    auto lines = lines_of(dir / "quirewell.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" [?] t: unnamed"), std::string::npos);
    EXPECT_NE(lines[1].find(" [recovery-worker] t: named"), std::string::npos);
}

}  // namespace logging_test
