// The real program under a display: charts of an opened document are drawn as their parts say,
// seen in the text of the exported PDF and on the screen.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "saved_docx.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace charts_program_test {

using namespace quirewell::testing;

// Strict01's chart has three series and a title element without text: a chart of several series
// has no automatic title, so none is drawn, while its axes and legend are.
TEST(ChartsProgram, AChartOfSeveralSeriesWithAnEmptyTitleElementShowsNoTitle) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "Strict01.docx", "charts");
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("charts-shots");
    const fs::path pdf = shots.dir / "strict01.pdf";
    ASSERT_EQ(p.call("file.exportPdf", {{"path", pdf.string()}})["ok"], true);
    const auto [status, text] = run("pdftotext '" + pdf.string() + "' - 2>&1");
    ASSERT_EQ(status, 0) << text;
    for (const char* drawn : {"Series 1", "Category 1", "Category 4"})
        EXPECT_NE(text.find(drawn), std::string::npos) << drawn << " in " << text;
    EXPECT_EQ(text.find("Chart Title"), std::string::npos) << text;
    inspect_after_frame(p);
    EXPECT_TRUE(shots.take(p, "strict01"));
    p.call("app.quit", {{"force", true}});
}

}  // namespace charts_program_test
