// The real program under a display: adding a font of one's own refuses a copy of a font whose
// faces are loaded already (the program carries it), and adds a copy of a font that the system's
// font folders hold but that nothing has loaded yet.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace user_fonts_program_test {

using namespace quirewell::testing;

TEST(UserFontsProgram, ACopyOfALoadedFontIsRefusedAndOfAnUnloadedSystemFontAdded) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("user-fonts");
    struct Case {
        fs::path font;
        const char* family;
        const char* style;
        bool added;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/bizud-gothic/BIZUDPGothic-Regular.ttf", "BIZ UDPGothic", "Regular",
         false},  // carried by the program
        // In the folders, not loaded (no document here names it, and the interface does not use it).
        {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", "Liberation Mono", "Regular", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.string());
        ASSERT_TRUE(fs::exists(c.font)) << "scripts/setup installs it";
        const fs::path copy = shots.dir / ("copy-" + c.font.filename().string());
        fs::copy_file(c.font, copy, fs::copy_options::overwrite_existing);
        const Json r = run(p, "font.add", {{"path", copy.string()}});
        const Json fonts = run(p, "font.list")["result"]["fonts"];
        if (c.added) {
            EXPECT_EQ(r["ok"], true) << r.dump();
            ASSERT_EQ(fonts.size(), 1u) << fonts.dump();
            EXPECT_EQ(fonts[0]["faces"], (Json::array({{{"family", c.family}, {"style", c.style}}})));
            EXPECT_EQ(run(p, "font.remove", {{"family", c.family}})["ok"], true);
        } else {
            EXPECT_EQ(r["ok"], false) << r.dump();
            EXPECT_EQ(r["error"], std::string("already available: ") + c.family);
            EXPECT_EQ(fonts, Json::array());
        }
    }
    EXPECT_EQ(run(p, "font.list")["result"]["fonts"], Json::array());
}

}  // namespace user_fonts_program_test
