#pragma once
// Printing: the page-range text a user types, the print plan that turns a request's range,
// parity, copies and collation into the pages a PDF holds, and file.printPdf, which writes the
// planned pages to a file as they are put together. A print may also be taken out of the session
// and written on another thread (`take_print`, `write_print`, `write_print_to`), as the window
// does while it goes on answering: made on the window's thread, a long document's print would
// freeze the window until its last page was written.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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

// A print to PDF as `Session::print_pdf` makes it, taken out of the session: the request, the
// markup and comments switches, the layout for print when one is at hand (else the options to lay the document
// out with), where the selection starts and ends, and the services that lay out, plan and write.
// It holds nothing of the session, so it may be written on any thread while the session goes on.
struct PdfPrint {
    nlohmann::json args;
    bool markup = false;
    bool comments = false;
    std::shared_ptr<const layout::DocLayout> laid;
    LayoutOptions layout_options;
    doc::Pos start, end;
    std::size_t caret_page = 0;
    LayoutService layout;
    PrintService print;
};

// The print the arguments ask for. With `lay_out` the document is laid out for print now when no
// layout is at hand (and kept while something holds it, as `Session::export_layout_with` keeps
// it); without, the layout is left to `write_print`. Fails only when the session cannot print.
std::expected<PdfPrint, CmdError> take_print(const Session& s, const nlohmann::json& args, bool lay_out);
// Lays `doc` out when the print holds no layout, plans the pages and writes them as PDF; the
// progress, when given, counts the pages written and stops the writing when cancelled. `doc` is
// the document the print was taken from, or a copy of it. `check`, when given, sees the plan
// before anything is written and may refuse it with its own error.
using PlanCheck = std::function<std::expected<void, CmdError>(const PrintPlan&)>;
std::expected<std::pair<std::string, PrintPlan>, CmdError> write_print(const doc::Document& doc, const PdfPrint& print,
                                                                       std::shared_ptr<pdf::Progress> progress = {},
                                                                       const PlanCheck& check = {});
// As `write_print`, the file going to `path` as it is put together, never held whole (held whole,
// a 5,000-page document's PDF raises the peak memory by 10 %, see `io::write_file_made`), through
// the safe save that replaces a file only once it is complete: the file's size and the plan. The
// errors are those of `write_print`, and those of `io::write_file` for the file.
std::expected<std::pair<std::size_t, PrintPlan>, CmdError> write_print_to(const std::filesystem::path& path,
                                                                          const doc::Document& doc,
                                                                          const PdfPrint& print,
                                                                          std::shared_ptr<pdf::Progress> progress = {},
                                                                          const PlanCheck& check = {});
// The pages a selection from `start` to `end` touches in a layout: the page of the start, and
// that of the end, never before it (0, 0 when the layout cannot tell).
std::pair<std::size_t, std::size_t> pages_between(const LayoutService& layout, const layout::DocLayout& laid,
                                                  const doc::Pos& start, const doc::Pos& end, std::size_t hint);

}  // namespace quirewell::engine::print
