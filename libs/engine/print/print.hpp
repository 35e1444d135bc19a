#pragma once
// Printing: the page-range text a user types, the print plan that turns a request's range,
// parity, copies and collation into the pages a PDF holds, and file.printPdf, which writes the
// planned pages to a file.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"
#include "engine/services.hpp"

namespace quirewell::engine::print {

inline constexpr std::size_t kMaxRangeChars = 500;
inline constexpr uint32_t kMaxCopies = 999;
inline constexpr std::size_t kMaxPlanPages = 5000;

// The pages of a typed page list ("1-3, 5", "-3", "7-") as ascending distinct indices, or why
// the text cannot be read against `page_count` pages.
std::expected<std::vector<std::size_t>, CmdError> parse_page_range(std::string_view text, std::size_t page_count);

// The plan of a request ("range", "pages", "parity", "copies", "collate") for a layout of
// `page_count` pages whose selection runs from page `first` to page `last`.
std::expected<PrintPlan, CmdError> plan(const nlohmann::json& args, std::size_t page_count, std::size_t first,
                                        std::size_t last);

// file.printPdf: the planned pages as a PDF file at "path" (".pdf" added when missing).
CmdResult print_pdf_to_file(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::print
