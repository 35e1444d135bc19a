// A chart or diagram edited, then drawn again after a resize, leaves its markup as read behind:
// the graphic is drawn and saved from its description from then on.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/chart/chart.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"

namespace quirewell::engine {
namespace graphic_frame_kept_tests {

using nlohmann::json;

// Checks that a command editing a chart or diagram leaves the graphic without a `source`, and that
// redrawing it for a new size does not bring one back. Each case places one graphic after "x",
// runs its command by name on the selection, then narrows the object and looks again. The helpers
// look the object up at offset 1 of paragraph 0, so place must run before graphic or resized.
class GraphicFrameKept : public testing::CommandTest {
protected:
    // "x" then the graphic, selected.
    void place(doc::graphic::Graphic g) {
        load("x");
        doc::para::obj::Graphic object;
        object.w = 300;
        object.h = 200;
        object.graphic = base::Shared<doc::graphic::Graphic>(std::move(g));
        ASSERT_TRUE(edit_para(0).insert_object(1, object, {}));
        // The object's placeholder character takes three bytes, so offsets 1 to 4 cover just the
        // graphic.
        select(0, 1, 0, 4);
    }
    const doc::graphic::Graphic& graphic() const {
        return *para(0).object_at(1)->as<doc::para::obj::Graphic>()->graphic;
    }
    void resized() {
        auto& object = *edit_para(0).object_at_mut(1);
        object.as<doc::para::obj::Graphic>()->w = 150;
        // Both redraws are called whatever the kind, so one helper serves charts and diagrams. The
        // new width has to be set first, since the redraw takes its box from the object.
        cmd::chart::redraw(object, s.doc.settings.themeColors);
        cmd::smart_art::redraw(object, s.doc.settings.themeColors);
    }
};

TEST_F(GraphicFrameKept, ThroughEditsAndResizes) {
    struct Case {
        const char* what;
        bool chart;
        const char* command;
        json args;
    };
    const Case cases[] = {
        {"chart title", true, "chart.title", {{"text", "New"}}},
        {"chart type", true, "chart.type", {{"type", "line"}}},
        {"diagram colours", false, "smartArt.colors", {{"variant", "colorful"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::graphic::Graphic g;
        if (c.chart) {
            g.kind = doc::graphic::GraphicKind::chart;
            g.chart = base::Shared<doc::chart::ChartSpec>(doc::chart::ChartSpec::sample(doc::chart::ChartType::column));
            doc::graphic::Embedded as_read;
            as_read.xml = "<a:graphic/>";
            // Gives the chart a source for the command to drop. The diagram starts without one, so
            // its case checks that none appears.
            g.source = base::Shared<doc::graphic::Embedded>(as_read);
        } else {
            g.kind = doc::graphic::GraphicKind::diagram;
            g.smartArt = base::Shared<doc::smart_art::SmartArtSpec>(
                doc::smart_art::SmartArtSpec::sample(doc::smart_art::SmartArtLayout::basicList));
        }
        place(std::move(g));
        run(c.command, c.args);
        // Step 0 looks at the result of the command, step 1 at that of the first resize.
        for (int step = 0; step < 2; ++step) {
            EXPECT_FALSE(graphic().source) << (step ? "after the resize" : "after the edit");
            resized();
        }
        // resized sets only the object's width, so 150 in the graphic itself shows that a redraw
        // took place.
        EXPECT_EQ(graphic().w, 150) << "drawn again for the new box";
    }
}

}  // namespace graphic_frame_kept_tests
}  // namespace quirewell::engine
