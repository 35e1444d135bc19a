// Reading aloud: the sentences of a document range, the controller and its speech worker, and
// the read-aloud commands.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"
#include "engine/speech/read_aloud.hpp"
#include "testing/threads.hpp"

// The rate handed to the speech program, which a silent reader never starts one with.
namespace quirewell::engine::speech::detail {
// Declared by hand, so a changed parameter type at the definition shows up as a link error, while
// a changed return type could slip through. The tests below expect 180 words a minute at rate 1,
// scaled by the rate.
int words_per_minute(float rate);
// Runs as the worker takes each utterance.
extern void (*utterance_taken)();
}  // namespace quirewell::engine::speech::detail

namespace quirewell::engine::speech {
// A controller over given speech programs (none installed on a test machine speaks), and how a
// controller read QUIREWELL_SPEECH.
struct Testing {
    // The returned object is built directly in the caller's variable, so this works even for a
    // type that can be neither copied nor moved.
    static ReadAloud make(bool silent, std::vector<std::vector<std::string>> programs) {
        return ReadAloud(silent, std::move(programs));
    }
    // A plain new runs with the access rights of this struct; std::make_unique would call the
    // constructor from library code and so need it to be public.
    static std::unique_ptr<ReadAloud> make_unique(bool silent, std::vector<std::vector<std::string>> programs) {
        return std::unique_ptr<ReadAloud>(new ReadAloud(silent, std::move(programs)));
    }
    static bool silent(const ReadAloud& r) { return r.silent_; }
};
}  // namespace quirewell::engine::speech

namespace quirewell::engine {
namespace read_aloud_tests {

using nlohmann::json;
namespace sp = speech;
using doc::Path;
using doc::StoryRef;

std::vector<std::string> texts(const std::vector<sp::Utterance>& list) {
    std::vector<std::string> out;
    for (const auto& u : list) out.push_back(u.text);
    return out;
}

// Reads the whole body with citations skipped and gives the texts alone; tests that check
// positions call sentences directly.
std::vector<std::string> read(std::string_view text) {
    const doc::Document d = doc::Document::from_text(text);
    return texts(sp::sentences(d, d.start_of(StoryRef::Body()), std::nullopt, true));
}

TEST(ReadAloudSentences, SentenceEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // The expected lists record the splitter's rules, not good grammar. A single initial ("J.")
    // and short forms such as "Dr.", "e.g." and "Fig." don't end a sentence, but "The U.S.
    // agreed." is cut after "U.S.". A full stop with no space after it doesn't cut either, as in
    // "2.0" or between the ideographic stops. Text without a letter or digit gives no utterance at
    // all.
    const Case cases[] = {
        {"Dr. X arrived. He sat down.", {"Dr. X arrived.", "He sat down."}},
        {"See e.g. the table.", {"See e.g. the table."}},
        {"It cost 5. Then", {"It cost 5.", "Then"}},
        {"She said (quietly.) Then left.", {"She said (quietly.)", "Then left."}},
        {"He said \u201CNo!\u201D Then went.", {"He said \u201CNo!\u201D", "Then went."}},
        {"Wait... what", {"Wait...", "what"}},
        {"Version 2.0 is out", {"Version 2.0 is out"}},
        {"A\u3002B\u3002", {"A\u3002B\u3002"}},
        {"J. Smith wrote it. The U.S. agreed. Fig. 2 shows it.",
         {"J. Smith wrote it.", "The U.S.", "agreed.", "Fig. 2 shows it."}},
        {"One\ttwo  three.\nFour", {"One two three.", "Four"}},
        {"\u2014 .", {}},
        {"text ( ) .", {"text."}},
        // The word before a stop takes the stops in front of it: "..A" is no initial.
        {"See ..A. Smith for it.", {"See..A.", "Smith for it."}},
        {"See A. Smith for it.", {"See A. Smith for it."}},
        {"Chapter \u216B. Next part", {"Chapter \u216B. Next part"}},
        {"Page 5. Next part", {"Page 5.", "Next part"}},
        {"Le Dr. \u00C9. Zola \u00E9crit.", {"Le Dr. \u00C9. Zola \u00E9crit."}},
        // The word is lower-cased before its letters are counted: a capital I with a dot above
        // becomes two characters (i and the combining dot), no initial.
        {"See \u0130. Then more.", {"See \u0130.", "Then more."}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.text;
}

TEST(ReadAloudSentences, LongTextIsCutAtSpacesAfter600Characters) {
    // The loop ends at exactly 1500 characters, 300 times "word ". A piece that ends in a whole
    // word and has at least 600 characters needs 121 words, 121 * 5 - 1 = 604 characters. Two such
    // pieces with the spaces after them use 1210, and the remaining 290 make the third.
    std::string words;
    while (words.size() < 1500) words += "word ";
    const auto list = read(words);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_GE(list[0].size(), 600u);
    EXPECT_LT(list[0].size(), 610u);
    EXPECT_EQ(list[0].back(), 'd');
}

TEST(ReadAloudSentences, RangesObjectsAndLimits) {
    doc::Document d = doc::Document::from_text("Alpha beta. Gamma delta.\nSecond one.");
    // Both ends of the range may fall inside a word, and the end is exclusive. Offset 2 drops
    // "Al"; the first sentence ends at 11, just after its stop; the space at 11 belongs to neither
    // utterance; and offset 15 leaves "Gam" of "Gamma".
    auto list = sp::sentences(d, doc::Pos::body(0, 2), doc::Pos::body(0, 15), true);
    ASSERT_EQ(texts(list), (std::vector<std::string>{"pha beta.", "Gam"}));
    EXPECT_EQ(list[0].start, doc::Pos::body(0, 2));
    EXPECT_EQ(list[0].end, doc::Pos::body(0, 11));
    EXPECT_EQ(list[1].start, doc::Pos::body(0, 12));
    EXPECT_EQ(list[1].end, doc::Pos::body(0, 15));
    EXPECT_EQ(list[0].to_json()["start"], json({{"story", "body"}, {"path", {0}}, {"off", 2}}));

    // Citations: a simple citation field is left out when skipping, read otherwise; the
    // parentheses left around it are cleaned away.
    doc::Document cited = doc::Document::from_text("See (");
    auto& para = **cited.para_mut(StoryRef::Body(), Path::top(0));
    doc::para::obj::Field field;
    field.instr = "ADDIN ZOTERO_ITEM CSL_CITATION {}";
    field.result = "Author 2020";
    // Offset 5 is just after the opening parenthesis of "See (", so the closing one added next
    // encloses the field.
    ASSERT_TRUE(para.insert_object(5, field, {}));
    ASSERT_TRUE(para.insert_text(para.text.size(), ") here.", {}));
    const doc::Pos start = cited.start_of(StoryRef::Body());
    EXPECT_EQ(texts(sp::sentences(cited, start, std::nullopt, true)), std::vector<std::string>{"See here."});
    list = sp::sentences(cited, start, std::nullopt, false);
    ASSERT_EQ(texts(list), std::vector<std::string>{"See (Author 2020) here."});
    // Positions count in the paragraph's text, not in what is spoken. The spoken sentence has 23
    // characters, but the field's result isn't part of the paragraph's text, so an end taken from
    // the spoken length would lie beyond the paragraph.
    EXPECT_EQ(list[0].end.off, para.text.size());

    std::string many;
    for (int i = 0; i < 25000; ++i) many += "Go. ";
    const doc::Document big = doc::Document::from_text(many);
    // The text holds 25000 sentences, and the list stops at 20000 utterances without an error.
    EXPECT_EQ(sp::sentences(big, big.start_of(StoryRef::Body()), std::nullopt, true).size(), 20000u);
}

TEST(ReadAloudSentences, CitationCodes) {
    // The code word is matched whatever its case and the spaces before it. ADDIN alone isn't
    // enough: the word after it has to name a known citation program, so "ADDIN SOMETHING" is an
    // ordinary field.
    for (const auto& [instr, yes] :
         std::vector<std::pair<const char*, bool>>{{"ADDIN ZOTERO_ITEM CSL_CITATION {}", true},
                                                   {" citation key2020", true},
                                                   {"BIBLIOGRAPHY", true},
                                                   {"ADDIN  en.cite <x/>", true},
                                                   {"ADDIN", false},
                                                   {"ADDIN SOMETHING", false},
                                                   {"PAGE", false},
                                                   {"", false}})
        EXPECT_EQ(sp::is_citation_code(instr), yes) << instr;
}

TEST(ReadAloudController, RatesAndWordsPerMinute) {
    struct Case {
        float rate, stored;
        int wpm;
    };
    // Finite rates are held between 0.5 and 3, and a rate that isn't finite becomes 1, even
    // infinity, which doesn't go to the upper limit. So 0.2 is stored as 0.5 and gives 0.5 * 180 =
    // 90 words. The stored values are all exact in a float, which lets the test compare them with
    // plain equality.
    for (const Case& c : {Case{0.2f, 0.5f, 90}, Case{7, 3, 540}, Case{1.25f, 1.25f, 225}, Case{0.75f, 0.75f, 135},
                          Case{NAN, 1, 180}, Case{INFINITY, 1, 180}}) {
        sp::ReadAloud ra = sp::Testing::make(true, {});
        ra.set_rate(c.rate);
        EXPECT_EQ(ra.rate(), c.stored) << c.rate;
        EXPECT_EQ(sp::detail::words_per_minute(ra.rate()), c.wpm) << c.rate;
    }
}

// Only the exact word "off" silences speech; a new controller is stopped at the start with the
// normal rate and no worker.
TEST(ReadAloudController, TheSpeechSwitchAndANewControllersState) {
    const char* before = std::getenv("QUIREWELL_SPEECH");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has changed the variable.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* value;  // nullptr: unset
        bool silent;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"OFF", false}, Case{"off ", false},
                          Case{" off", false}, Case{"no", false}, Case{"\xFFoff", false}, Case{"off", true}}) {
        if (c.value)
            ::setenv("QUIREWELL_SPEECH", c.value, 1);
        else
            ::unsetenv("QUIREWELL_SPEECH");
        // The variable has to be set before this line, since the constructor is what reads it;
        // each case therefore needs a controller of its own.
        sp::ReadAloud ra;
        EXPECT_EQ(sp::Testing::silent(ra), c.silent) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(ra.status(), (json{{"state", "stopped"},
                                     {"open", false},
                                     {"index", 0},
                                     {"count", 0},
                                     {"rate", 1.0},
                                     {"skipCitations", true},
                                     {"current", nullptr},
                                     {"error", nullptr}}));
    }
    // The checks above are EXPECTs, which carry on after a failure. An ASSERT would return from
    // the test before this point and leave the changed variable to the tests that follow.
    if (kept)
        ::setenv("QUIREWELL_SPEECH", kept->c_str(), 1);
    else
        ::unsetenv("QUIREWELL_SPEECH");
}

// The positions fit the text "One. Two. Three." with one space between sentences. The controller
// tests need no document for them.
std::vector<sp::Utterance> three() {
    return {{"One.", doc::Pos::body(0, 0), doc::Pos::body(0, 4)},
            {"Two.", doc::Pos::body(0, 5), doc::Pos::body(0, 9)},
            {"Three.", doc::Pos::body(0, 10), doc::Pos::body(0, 16)}};
}

TEST(ReadAloudController, SilentReadingMovesOnlyByRequests) {
    sp::ReadAloud ra = sp::Testing::make(true, {});
    ra.skip(1);  // an empty list: nothing changes
    EXPECT_EQ(ra.state(), sp::PlayState::stopped);
    EXPECT_EQ(ra.progress(), (std::pair<std::size_t, std::size_t>{0, 0}));
    ra.start(three());
    EXPECT_TRUE(ra.open);
    EXPECT_EQ(ra.state(), sp::PlayState::playing);
    ra.skip(1);
    EXPECT_EQ(ra.progress().first, 1u);
    EXPECT_EQ(ra.current()->text, "Two.");
    // A skip beyond either end stops at the end: from index 1, -5 gives 0, and from there +5 gives
    // 2, the last utterance, not 3, which would mean that the reading is over.
    ra.skip(-5);
    EXPECT_EQ(ra.progress().first, 0u);
    ra.skip(5);
    EXPECT_EQ(ra.progress().first, 2u);
    ra.play_pause();
    EXPECT_EQ(ra.state(), sp::PlayState::paused);
    ra.set_rate(2);  // a rate change while paused does not resume
    EXPECT_EQ(ra.state(), sp::PlayState::paused);
    // Stopping closes the reader and leaves no current utterance, but the list and the index stay,
    // which is what the skip below relies on.
    ra.stop();
    EXPECT_FALSE(ra.open);
    EXPECT_EQ(ra.state(), sp::PlayState::stopped);
    EXPECT_FALSE(ra.current());
    ra.skip(0);  // resumes at the same utterance
    EXPECT_EQ(ra.state(), sp::PlayState::playing);
    EXPECT_EQ(ra.progress(), (std::pair<std::size_t, std::size_t>{2, 3}));
    const json status = ra.status();
    EXPECT_EQ(status["state"], "playing");
    EXPECT_EQ(status["current"]["text"], "Three.");
    EXPECT_EQ(status["rate"], 2.0);
    EXPECT_EQ(status["error"], nullptr);
    ra.start({});
    EXPECT_EQ(ra.state(), sp::PlayState::stopped);
}

// Waits (bounded) until the condition holds.
template <class F>
bool eventually(F condition) {
    // At most 1000 waits of 10 ms, so about ten seconds before a test gives up. The condition is
    // tried once more after the last wait.
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// A worker that fails unforeseen stops reading without a message of its own, and the next play
// begins a new worker.
TEST(ReadAloudController, AWorkerThatFailsStopsReadingAndPlayStartsAnother) {
    // Static because the hook is a plain function pointer, so its lambda can't capture a local
    // variable; atomic because the worker thread counts while the test reads.
    static std::atomic<int> taken{0};  // utterances the workers took; the first one throws
    const auto real = sp::detail::utterance_taken;
    sp::detail::utterance_taken = [] {
        // fetch_add gives the value from before the addition, so 0 marks the first utterance taken
        // and later ones pass.
        if (taken.fetch_add(1) == 0) throw std::runtime_error("no memory");
    };
    // Declared before the controller, so it is destroyed after it: the real hook comes back when
    // the controller is already gone, also when an ASSERT leaves the test early.
    struct Restore {
        decltype(real) was;
        ~Restore() { sp::detail::utterance_taken = was; }
    } restore{real};
    sp::ReadAloud ra = sp::Testing::make(true, {});
    ra.start(three());
    ASSERT_TRUE(eventually([&] { return ra.state() == sp::PlayState::stopped; }));
    EXPECT_EQ(ra.error(), std::nullopt);
    EXPECT_EQ(ra.status()["error"], nullptr);
    ra.play_pause();
    EXPECT_EQ(ra.state(), sp::PlayState::playing);
    EXPECT_TRUE(eventually([&] { return taken.load() >= 2; })) << "a second worker takes the utterance";
    ra.skip(1);
    // A silent reader doesn't move on by itself, so the count reaches 3 through the skip and not
    // through time passing.
    EXPECT_TRUE(eventually([&] { return taken.load() >= 3; })) << "and reads on at the next";
    EXPECT_EQ(ra.state(), sp::PlayState::playing);
    ra.stop();
}

class SpeechProgram : public ::testing::Test {
protected:
    // The process id and the test's name keep test programs that run side by side out of each
    // other's folders. The fixture is built anew for each test, while that test is the current
    // one, so its name is available here.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-speech-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
    // Gives an empty string for a file that doesn't exist yet, which lets tests poll for a file
    // that a speech program is still to write.
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SpeechProgram, SpeaksEachUtteranceThenStops) {
    // The stand-in program appends what it reads and its rate arguments.
    const std::string script = "cat >> '" + file("spoken") + "'; echo \" $1 $2\" >> '" + file("spoken") + "'";
    // The first program can't be started, so the second is used. In it "sh" after the script
    // becomes $0, "-r" becomes $1, and the words per minute that the controller appends become $2.
    // The utterance arrives on standard input without a line break, so the echo completes its
    // line: "One. -r 225", from 180 * 1.25.
    sp::ReadAloud ra = sp::Testing::make(false, {{"/nonexistent/speech"}, {"/bin/sh", "-c", script, "sh", "-r"}});
    ra.set_rate(1.25f);
    ra.start(three());
    ASSERT_TRUE(eventually([&] { return ra.state() == sp::PlayState::stopped; }));
    EXPECT_EQ(slurp(file("spoken")), "One. -r 225\nTwo. -r 225\nThree. -r 225\n");
    // Reading to the end leaves the index at the count, one past the last utterance, unlike a
    // stop, which keeps the place. That is how the next play knows to begin again at 0.
    EXPECT_EQ(ra.progress(), (std::pair<std::size_t, std::size_t>{3, 3}));
    EXPECT_FALSE(ra.current());
    EXPECT_FALSE(ra.error());
    ra.play_pause();  // after the end, from the start again
    EXPECT_EQ(ra.progress().first, 0u);
    ASSERT_TRUE(eventually([&] { return ra.state() == sp::PlayState::stopped; }));
}

TEST_F(SpeechProgram, MissingProgramIsReportedAndKeepsThePlace) {
    sp::ReadAloud ra = sp::Testing::make(false, {{"/nonexistent/speech"}});
    ra.start(three());
    ASSERT_TRUE(eventually([&] { return ra.state() == sp::PlayState::stopped; }));
    EXPECT_EQ(ra.error(), "Read Aloud couldn't start the speech program: No such file or directory");
    // The index stays on the utterance that couldn't be spoken, so nothing counts as read.
    EXPECT_EQ(ra.progress(), (std::pair<std::size_t, std::size_t>{0, 3}));
    EXPECT_EQ(ra.status()["error"], *ra.error());
}

// The system's speech program is `say` with -r and the words per minute, found on the search
// path, reading its text on standard input; where there is none, espeak-ng with -s; no other
// program stands in for them.
TEST_F(SpeechProgram, TheSpeechProgramIsSayOrEspeakNg) {
    const char* before_path = std::getenv("PATH");
    const std::string kept_path = before_path ? before_path : "/usr/bin:/bin";
    const char* before_switch = std::getenv("QUIREWELL_SPEECH");
    const std::optional<std::string> kept_switch =
        before_switch ? std::optional<std::string>(before_switch) : std::nullopt;
    ::unsetenv("QUIREWELL_SPEECH");
    // Stand-ins that record their name, arguments and what they read.
    for (const char* name : {"say", "espeak", "espeak-ng"}) {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before it is run. Each run records a line with the name and arguments, then the
        // text read and a line break.
        std::ofstream(dir / name) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << file("spoken") << "'\ncat >> '"
                                  << file("spoken") << "'\necho >> '" << file("spoken") << "'\n";
        std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
    }
    ::setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
    for (const char* used : {"say -r 180", "espeak-ng --stdin -s 180"}) {
        {
            // The inner scope ends the controller before the files it uses are removed. The
            // default constructor is needed here, as it chooses the system's programs instead of
            // being given a list.
            sp::ReadAloud ra;
            ra.start({three().front()});
            EXPECT_TRUE(eventually([&] { return ra.state() == sp::PlayState::stopped; }));
            EXPECT_FALSE(ra.error());
        }
        EXPECT_EQ(slurp(file("spoken")), std::string(used) + "\nOne.\n");
        // Taking away "say" makes the second pass fall back to espeak-ng. On that pass the file is
        // already gone, and remove merely returns false.
        std::filesystem::remove(dir / "say");
        std::filesystem::remove(file("spoken"));
    }

    // Now just "espeak" is left in the folder. The search path is narrowed to that folder as well,
    // so that a speech program installed on the machine can't be found; the earlier passes kept
    // the system folders because the scripts call cat.
    std::filesystem::remove(dir / "espeak-ng");
    std::filesystem::remove(file("spoken"));
    ::setenv("PATH", dir.string().c_str(), 1);
    {
        sp::ReadAloud ra;
        ra.start(three());
        EXPECT_TRUE(eventually([&] { return ra.state() == sp::PlayState::stopped; }));
        EXPECT_EQ(ra.error(), "Read Aloud couldn't start the speech program: No such file or directory");
    }
    EXPECT_FALSE(std::filesystem::exists(file("spoken"))) << "espeak is not espeak-ng";

    ::setenv("PATH", kept_path.c_str(), 1);
    if (kept_switch)
        ::setenv("QUIREWELL_SPEECH", kept_switch->c_str(), 1);
    else
        ::unsetenv("QUIREWELL_SPEECH");
}

TEST_F(SpeechProgram, StopEndsTheRunningProgram) {
    // The shell writes its own process id, and exec replaces it with sleep under the same id.
    // Without exec, sleep would be a child with another id, and the checks would watch just the
    // shell.
    const std::string script = "echo $$ > '" + file("pid") + "'; cat > /dev/null; exec sleep 60";
    sp::ReadAloud ra = sp::Testing::make(false, {{"/bin/sh", "-c", script, "sh"}});
    ra.start(three());
    // The line break is written last, so waiting for it avoids reading a process id that is only
    // partly there.
    ASSERT_TRUE(eventually([&] { return !slurp(file("pid")).empty() && slurp(file("pid")).back() == '\n'; }));
    const pid_t pid = std::stoi(slurp(file("pid")));
    // Signal 0 sends nothing and merely tells whether the process exists. A process that has ended
    // but hasn't been waited for still counts as existing, so the check after the stop also needs
    // it to be reaped.
    EXPECT_EQ(::kill(pid, 0), 0);
    ra.stop();
    EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0; }));
    EXPECT_EQ(ra.progress().first, 0u);
}

// The reading thread ends with the controller: the program it runs is stopped and the thread
// no longer runs once the controller is gone.
TEST_F(SpeechProgram, TheWorkerEndsWithTheController) {
    using quirewell::testing::running_threads;
    // Counted before the controller exists, so that the difference further down is its worker
    // alone.
    const std::size_t before = running_threads();
    const std::string script = "echo $$ > '" + file("pid") + "'; cat > /dev/null; exec sleep 60";
    auto ra = sp::Testing::make_unique(false, {{"/bin/sh", "-c", script, "sh"}});
    ra->start(three());
    ASSERT_TRUE(eventually([&] { return !slurp(file("pid")).empty() && slurp(file("pid")).back() == '\n'; }));
    const pid_t pid = std::stoi(slurp(file("pid")));
    EXPECT_EQ(running_threads(), before + 1);
    ra.reset();
    EXPECT_EQ(quirewell::testing::threads_settled_to(before), before);
    // Checked once without polling: by the time the destructor has returned, the program must
    // already be ended and reaped.
    EXPECT_NE(::kill(pid, 0), 0) << "the speech program was ended and waited for";
}

class ReadAloudCommands : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("First one. Second one.\nThird one.")};
    // Replaces the session's own reader with a silent one that has no programs, so the commands
    // start no speech whatever the environment says.
    void SetUp() override { s.read_aloud = sp::Testing::make_unique(true, {}); }
    // A command that fails is recorded as a test failure, but the test goes on with a null value.
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // A command that succeeds gives a text no error has, so the comparison fails with a readable
    // message.
    std::string fails(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        return r ? "(succeeded)" : r.error().message();
    }
};

TEST_F(ReadAloudCommands, StartPauseResumeAndStatus) {
    s.selection = Selection::caret(doc::Pos::body(1, 10));  // at the very end: reads from the start
    json st = run("review.readAloud");
    EXPECT_EQ(st["state"], "playing");
    EXPECT_EQ(st["count"], 3);
    EXPECT_EQ(st["open"], true);
    EXPECT_EQ(st["current"]["text"], "First one.");
    // Asked for again while it is reading, the same command pauses instead of starting over, and
    // still stores the option it was given.
    EXPECT_EQ(run("review.readAloud", {{"skipCitations", false}})["state"], "paused");
    EXPECT_EQ(s.read_aloud->skip_citations, false);
    EXPECT_EQ(run("readAloud.playPause")["state"], "playing");
    EXPECT_EQ(run("readAloud.next")["index"], 1);
    EXPECT_EQ(run("readAloud.previous")["index"], 0);
    st = run("readAloud.stop");
    EXPECT_EQ(st["state"], "stopped");
    EXPECT_EQ(st["open"], false);
    EXPECT_EQ(run("readAloud.status"), st);

    // A selection reads only what it covers.
    s.selection = Selection{doc::Pos::body(0, 11), doc::Pos::body(1, 5)};
    // The reading was stopped above, so the command starts afresh instead of pausing. The
    // selection covers "Second one." from offset 11 and "Third" of the next paragraph, which makes
    // two utterances.
    EXPECT_EQ(run("review.readAloud")["count"], 2);
    EXPECT_EQ(s.read_aloud->current()->text, "Second one.");
}

TEST_F(ReadAloudCommands, NothingToRead) {
    s.set_document(doc::Document::from_text(""));
    EXPECT_EQ(fails("review.readAloud"), "there's nothing to read");
    EXPECT_EQ(fails("readAloud.playPause"), "there's nothing to read");
}

TEST_F(ReadAloudCommands, SpeedAndCitationSwitch) {
    EXPECT_EQ(run("readAloud.speed", {{"value", 10}})["rate"], 3.0);
    // The speed is also accepted under the name "rate". 0.8 has no exact float value, so it comes
    // back slightly changed as a double and is compared with a tolerance.
    EXPECT_NEAR(run("readAloud.speed", {{"rate", 0.8}})["rate"].get<double>(), 0.8, 1e-6);
    EXPECT_EQ(fails("readAloud.speed", {{"value", "fast"}}), "bad parameters: `value` (number, 0.5…3) is required");
    EXPECT_EQ(fails("readAloud.speed"), "bad parameters: `value` (number, 0.5…3) is required");

    run("review.readAloud");
    run("readAloud.next");
    EXPECT_EQ(run("readAloud.skipCitations", {{"value", true}})["index"], 1);  // unchanged: no restart
    run("readAloud.playPause");
    const json st = run("readAloud.skipCitations");  // toggled: read again from the current sentence, still paused
    EXPECT_EQ(st["skipCitations"], false);
    // The new list begins at the sentence being read: "Second one." was index 1 of 3 and is now
    // index 0 of 2.
    EXPECT_EQ(st["index"], 0);
    EXPECT_EQ(st["count"], 2);
    EXPECT_EQ(st["state"], "paused");
}

TEST_F(ReadAloudCommands, MovePastCitations) {
    doc::Document d = doc::Document::from_text("See ");
    auto& para = **d.para_mut(StoryRef::Body(), Path::top(0));
    doc::para::obj::Field cite;
    cite.instr = "CITATION a2020";
    ASSERT_TRUE(para.insert_object(4, cite, {}));
    ASSERT_TRUE(para.insert_text(para.text.size(), "; ", {}));
    ASSERT_TRUE(para.insert_object(para.text.size(), cite, {}));
    ASSERT_TRUE(para.insert_text(para.text.size(), " and ", {}));
    ASSERT_TRUE(para.insert_object(para.text.size(), cite, {}));
    // An inserted object takes three places in the text, so the field just added starts three
    // before the end: 20 - 3 = 17.
    const std::size_t third = para.text.size() - 3;
    ASSERT_TRUE(para.insert_text(para.text.size(), ".", {}));
    s.set_document(std::move(d));
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    // "See " takes 4, the fields 3 each and "; " 2, so the second field ends at 4 + 3 + 2 + 3 =
    // 12.
    EXPECT_EQ(run("caret.pastCitation")["focus"]["off"], 12);  // past both, joined by "; "
    // The word "and" doesn't join citations, so the third needs a move of its own, from 12 over "
    // and " to its end at 20.
    EXPECT_EQ(run("caret.pastCitation")["focus"]["off"], third + 3);
    EXPECT_EQ(fails("caret.pastCitation"), "there's no citation after the caret");
}

}  // namespace read_aloud_tests
}  // namespace quirewell::engine
