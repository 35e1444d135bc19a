/*
 * Takes cache_dir() through successive environment changes in one test, each step building on the
 * variables the last one left.
 */
#include "platform/cache_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using quirewell::platform::cache_dir;

// The cache folder follows XDG_CACHE_HOME, then HOME, whatever the settings folder is.
TEST(CacheDir, XdgThenHome) {
    const char* names[] = {"QUIREWELL_PROFILE_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"};
    // Copies, since later setenv calls may invalidate getenv's pointers; nullopt marks a variable
    // that was unset, not empty.
    std::optional<std::string> saved[4];
    for (int i = 0; i < 4; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    const auto put = [](const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); };
    put("QUIREWELL_PROFILE_DIR", "/profile");
    put("XDG_CACHE_HOME", "/xdg-cache");
    put("XDG_CONFIG_HOME", "/xdg");
    put("HOME", "/home/u");
    EXPECT_EQ(cache_dir(), std::filesystem::path("/xdg-cache/Velmarrow Dore"));

    put("XDG_CACHE_HOME", "relative");  // not absolute: ignored
    EXPECT_EQ(cache_dir(), std::filesystem::path("/home/u/.cache/Velmarrow Dore"));

    put("XDG_CACHE_HOME", "");
    EXPECT_EQ(cache_dir(), std::filesystem::path("/home/u/.cache/Velmarrow Dore"));

    // XDG_CACHE_HOME is still empty here, so no base remains, although the profile and config
    // variables are set.
    put("HOME", nullptr);
    EXPECT_EQ(cache_dir(), std::nullopt);
    // Reached even after a mismatch, because EXPECT_EQ doesn't return early as ASSERT_EQ would.
    for (int i = 0; i < 4; ++i) put(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

}  // namespace
