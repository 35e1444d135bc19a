// The real program keeps the interface's glyphs in the cache folder: the first start rasterises
// them and keeps them, the next takes them up, and the window it draws is the same to the last
// pixel; a kept file that was damaged, or is not one, is rasterised again, drawn the same, and
// kept in its place.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "window_shots.hpp"

namespace kept_glyphs_program_test {

using namespace quirewell::testing;

std::string file_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Start {
    std::string glyphs;  // what the log says of the interface's glyphs
    std::optional<Picture> window;
    Json caret;  // where the caret stands: it blinks, and is left out of the comparison
};

// Starts the program with `cache` for its cache folder, waits until its first frames are drawn,
// and takes its window.
Start start(const fs::path& cache, Shots& shots, const std::string& name) {
    Start s;
    Program p({"XDG_CACHE_HOME=" + cache.string()});
    if (!p.started()) return s;
    s.caret = p.inspect_after_frames(kSettleFrames * 3)["caret"];
    s.window = shots.take(p, name);
    const std::string log = file_text(p.profile() / "logs" / "quirewell.log");
    for (const char* said : {"interface glyphs: rasterised", "interface glyphs: taken up from the cache folder"})
        if (log.find(said) != std::string::npos) s.glyphs = said;
    return s;
}

// Whether two starts drew the same window, but for the caret's place (which must be the same).
::testing::AssertionResult same_window(const Start& one, const Start& other) {
    const std::optional<Picture>&a = one.window, &b = other.window;
    if (!a || !b) return ::testing::AssertionFailure() << "no screenshot";
    if (a->width != b->width || a->height != b->height) return ::testing::AssertionFailure() << "another size";
    if (!one.caret.is_object() || one.caret != other.caret)
        return ::testing::AssertionFailure() << "the caret: " << one.caret.dump() << " against " << other.caret.dump();
    const double cx = one.caret["x"].get<double>(), cy = one.caret["y"].get<double>(),
                 ch = one.caret["h"].get<double>();
    const auto caret = [&](int x, int y) { return std::abs(x - cx) <= 3 && y >= cy - 2 && y <= cy + ch + 2; };
    int ink = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x) ink += a->ink(x, y);
    if (ink < 2000)
        return ::testing::AssertionFailure() << "the window shows hardly any text: " << ink << " pixels of ink";
    size_t differ = 0;
    int left = a->width, top = a->height, right = -1, bottom = -1;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if (!caret(x, y) && a->at(x, y) != b->at(x, y)) {
                ++differ;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
    if (differ)
        return ::testing::AssertionFailure() << differ << " pixels differ, within (" << left << ", " << top << ")–("
                                             << right << ", " << bottom << ")";
    return ::testing::AssertionSuccess();
}

TEST(KeptGlyphsProgram, TheWindowIsTheSameWithTheGlyphsKeptDamagedOrForeign) {
    REQUIRE_DISPLAY();
    Shots shots("kept-glyphs");
    const fs::path cache = shots.dir / "cache";
    const Start first = start(cache, shots, "first");
    ASSERT_EQ(first.glyphs, "interface glyphs: rasterised");
    const fs::path file = cache / "Velmarrow Dore" / "interface-glyphs-en-100.bin";
    ASSERT_TRUE(fs::exists(file)) << "kept in the cache folder";
    const std::string kept = file_text(file);

    const Start second = start(cache, shots, "second");
    EXPECT_EQ(second.glyphs, "interface glyphs: taken up from the cache folder");
    EXPECT_TRUE(same_window(first, second));

    std::string damaged = kept;
    damaged[damaged.size() - 3000] = static_cast<char>(damaged[damaged.size() - 3000] ^ 0x40);  // a pixel
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"a pixel changed", damaged},
                 {"cut short", kept.substr(0, kept.size() / 3)},
                 {"not an atlas", std::string(4096, '\x7f')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        const Start again = start(cache, shots, "again");
        EXPECT_EQ(again.glyphs, "interface glyphs: rasterised");
        EXPECT_TRUE(same_window(first, again));
        EXPECT_EQ(file_text(file), kept) << "kept again as the first start kept it";
    }
    shots.keep("kept-glyphs-", {"first", "second", "again"});
}

}  // namespace kept_glyphs_program_test
