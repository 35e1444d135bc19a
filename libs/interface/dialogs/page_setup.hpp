#pragma once
// The Page Setup dialog: margins, orientation, paper, layout and document grid of the caret section.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/props/section_props.hpp"
#include "interface/dialogs/arm.hpp"
namespace quirewell::interface::dialogs {

struct PageSetupForm {
    float top = 0, bottom = 0, left = 0, right = 0;  // in the unit
    bool landscape = false, mirror = false;
    std::array<uint32_t, 3> grid{}, grid_was{};  // type, lines per page, characters per line
    bool rtl = false;
    std::array<float, 2> paper{}, paper_was{};  // width, height in the unit
    bool paper_custom = false;
    std::string message;
    doc::section::PageVAlign valign = doc::section::PageVAlign::top;
};
Json json(const PageSetupForm& f);
bool draw(ZuvaApp& app, PageSetupForm& f);
std::optional<Dialog> open_page_setup(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
