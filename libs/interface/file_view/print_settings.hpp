#pragma once
// The Print page's choices: which pages, how many copies, and the preview's zoom and page. The
// interface settings record keeps them for the run; they are not stored in the settings file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quirewell::interface::print_page {

struct PrintSettings {
    std::string range = "all";  // "all", "current", "selection" or "custom"
    std::string pages;          // the typed page list of a custom range
    std::string parity = "all";
    std::optional<float> zoom;  // preview zoom (1 = 100 %); none fits the page
    std::size_t preview_page = 0;
    uint32_t copies = 1;
    bool collate = true;

    // The print arguments: collate, copies, parity, range and, for a custom range, pages.
    nlohmann::json params() const;
};

}  // namespace quirewell::interface::print_page
