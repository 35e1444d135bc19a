// The real program under a display: the speech program Read Aloud started is gone once the
// program has quit. A stand-in speech program on the search path keeps speaking for a minute and
// notes its process id, so the test needs no speech synthesizer.
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace {

using namespace quirewell::testing;
namespace fs = std::filesystem;

// Whether the process exists and is not a zombie.
bool alive(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Quits the program while the stand-in speech program speaks the first sentence of `text`; the
// speech program must be gone afterwards.
void quit_while_speaking(const std::string& text) {
    const fs::path dir = fs::temp_directory_path() / ("qw-speech-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path pids = dir / "pids";
    {
        std::ofstream script(dir / "espeak-ng");
        script << "#!/bin/sh\necho $$ >> '" << pids.string() << "'\nexec sleep 60\n";
    }
    fs::permissions(dir / "espeak-ng", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    std::string speech_path;
    pid_t speaker = -1;
    {
        Program p({"PATH=" + dir.string() + ":" + (path ? path : "/usr/bin:/bin"), "QUIREWELL_SPEECH=on"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
        const Json started = run(p, "review.readAloud");
        ASSERT_EQ(started["ok"], true) << started.dump();
        ASSERT_TRUE(until([&] {
            std::ifstream f(pids);
            return static_cast<bool>(f >> speaker);
        })) << "the speech program never started";
        EXPECT_TRUE(alive(speaker));
        ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
        EXPECT_EQ(p.wait_exit(std::chrono::seconds(20)), 0);
    }
    EXPECT_TRUE(until([&] { return !alive(speaker); })) << "speech program " << speaker << " outlived the program";
    if (alive(speaker)) ::kill(speaker, SIGKILL);
    fs::remove_all(dir);
}

TEST(ReadAloudProgram, QuittingEndsTheSpeechProgram) {
    REQUIRE_DISPLAY();
    quit_while_speaking("One sentence to speak. Another one after it.");
}

}  // namespace
