#pragma once
// The fixture of the ink tests: a session laid out in pages over thirty lines of text, the caret
// at the start, with the strokes of a page and a three-point stroke's arguments at hand.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/layout_service.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::testing {

class InkTest : public CommandTest {
protected:
    void SetUp() override {
        Services svc;
        svc.layout = page_layout_service();
        s.set_services(std::move(svc));
        std::string text;
        for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + " of the text under the ink.\n";
        load(text);
    }
    std::vector<cmd::draw::PlacedInk> strokes(std::size_t page = 0) { return cmd::draw::ink_on(s, page); }
    // draw.stroke's arguments for a line on the first page through its middle point.
    nlohmann::json line(float x0, float y0, float x1, float y1, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json a{{"page", 0}, {"points", {{x0, y0}, {(x0 + x1) / 2, (y0 + y1) / 2}, {x1, y1}}}};
        a.update(extra);
        return a;
    }
};

}  // namespace quirewell::engine::testing
