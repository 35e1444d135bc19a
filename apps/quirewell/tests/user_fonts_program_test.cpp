// The real program under a display: adding a font of one's own refuses a copy of a font the
// computer has already, whether the program carries it or the system's font folders hold it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace user_fonts_program_test {

using namespace quirewell::testing;

TEST(UserFontsProgram, ACopyOfAnInstalledFontIsRefusedAsAvailable) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("user-fonts");
    struct Case {
        fs::path font;
        const char* family;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans"},  // a system font, not loaded yet
        {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", "Carlito"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.string());
        ASSERT_TRUE(fs::exists(c.font)) << "scripts/setup installs it";
        const fs::path copy = shots.dir / ("copy-" + c.font.filename().string());
        fs::copy_file(c.font, copy, fs::copy_options::overwrite_existing);
        const Json r = run(p, "font.add", {{"path", copy.string()}});
        EXPECT_EQ(r["ok"], false) << r.dump();
        EXPECT_EQ(r["error"], std::string("already available: ") + c.family);
        EXPECT_EQ(run(p, "font.list")["result"]["fonts"], Json::array());
    }
}

}  // namespace user_fonts_program_test
