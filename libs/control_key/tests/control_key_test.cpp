/*
 * Checks which folder settings_dir picks, which ids parse_instance_id accepts and what key_path
 * names outside a sandbox. The folder tests change the process environment through Env, whose
 * destructor puts it back even when an expectation fails, so one test's variables don't reach the
 * next. Parsing is tested on plain strings and needs no info file.
 */
#include "control_key/control_key.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using namespace quirewell::control_key;

namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class Env {
public:
    void set(const char* name, const char* value) {
        // Only the first change of a name saves its value; a second would save the test's own
        // value as the original.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Env() {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // An empty optional means the variable was unset, which differs from set to an empty text and
    // is restored by unsetenv.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SettingsDir, ProfileVariableThenXdgThenHome) {
    Env env;
    env.set("QUIREWELL_PROFILE_DIR", "rel/profile");
    env.set("XDG_CONFIG_HOME", "/xdg");
    env.set("HOME", "/home/u");
    EXPECT_EQ(settings_dir(), std::filesystem::path("rel/profile"));

    env.set("QUIREWELL_PROFILE_DIR", "");  // empty is ignored
    EXPECT_EQ(settings_dir(), std::filesystem::path("/xdg/Velmarrow Dore"));

    env.set("XDG_CONFIG_HOME", "relative");  // not absolute: ignored
    EXPECT_EQ(settings_dir(), std::filesystem::path("/home/u/.config/Velmarrow Dore"));

    // With the profile variable still empty and both others gone, no rule is left.
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("HOME", nullptr);
    EXPECT_EQ(settings_dir(), std::nullopt);
}

TEST(SettingsDir, AnEmptyHomeGivesNoFolderRatherThanTheWorkingFolder) {
    Env env;
    env.set("QUIREWELL_PROFILE_DIR", nullptr);
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("HOME", "");
    const auto dir = settings_dir();
    // The message is evaluated only when the comparison fails, and then dir holds a path to read.
    EXPECT_EQ(dir, std::nullopt) << dir->string() << " would lie below the working folder";
}

TEST(InstanceId, ParsesTheFirstInstanceLine) {
    struct Case {
        const char* text;
        std::optional<std::string> id;
    } cases[] = {
        {"[Instance]\ninstance-id=  abc-D_9  \r\n", "abc-D_9"},
        // The white space around the id is any Unicode white space.
        {"instance-id=\u00A0\u3000abc\u2003\n", "abc"},
        {"instance-id=last-line-without-feed", "last-line-without-feed"},
        {"instance-id=a.b\ninstance-id=good\n", std::nullopt},  // first line decides
        {"instance-id=a b\n", std::nullopt},
        {"  instance-id=x\n", std::nullopt},
        {"Instance-ID=x\n", std::nullopt},
        {"instance-id=   \n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_instance_id(c.text), c.id) << c.text;
}

TEST(KeyPath, OutsideASandboxNamesThePort) {
    // In a sandbox key_path would name the instance id instead of the port.
    if (instance_id()) GTEST_SKIP() << "running inside a sandbox";
    EXPECT_EQ(key_path("/s", 8765), std::filesystem::path("/s/control-key.local-8765"));
}

}  // namespace
