/*
 * Turns print arguments into a list of page indices and has the layout and PDF services write
 * those pages. `take_print` gathers what a print needs from the session; `planned` then settles
 * the layout and the plan, and `write_print` or `write_print_to` passes both to the PDF writer.
 * These later steps take the gathered record and a document, not the session. Page numbers count
 * from 1 in the user's text and in messages, and from 0 in plans.
 */
#include "engine/print/print.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/io/save.hpp"
#include "engine/io/save_internal.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::print {

namespace {

// A page range that cannot be printed: bad parameters, told by `why`.
std::unexpected<CmdError> bad(std::string why) { return std::unexpected(CmdError::bad_params(std::move(why))); }

// What a session without the page layout or the PDF writer answers a print: the window has
// both, so printing from there (or exporting a PDF) is what a person can do. Without this the
// print would call a service the session does not hold.
constexpr const char* kCannotPrint =
    "printing needs the page layout and the PDF writer, which this session does not have; print from the "
    "program's window";

std::unexpected<CmdError> cannot_print() { return std::unexpected(CmdError::not_available(kCannotPrint)); }

// Given the whole piece and not the failing half, so `2-x` is reported as `2-x`.
std::unexpected<CmdError> not_a_page(std::string_view piece) {
    return bad("`" + std::string(piece) + "` isn't a page or a range like 2-4");
}

// A page number: an optional "+" and decimal digits, within 1 … page_count.
std::expected<std::size_t, CmdError> page_number(std::string_view text, std::string_view piece,
                                                 std::size_t page_count) {
    std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    uint64_t v = 0;
    if (digits.empty()) return not_a_page(piece);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars stops without an error at the first character that is no digit, so the end check
    // is what refuses `3a`. A number too large for 64 bits sets `ec`, and a second plus sign, as
    // in `++3`, is refused as well.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.front() == '-' || digits.front() == '+')
        return not_a_page(piece);
    if (v == 0 || v > page_count)
        return bad("page " + std::to_string(v) + " doesn't exist; the document has " + std::to_string(page_count) +
                   " page" + (page_count == 1 ? "" : "s"));
    return std::size_t(v);
}

// The piece with every White_Space character taken out.
std::string without_white_space(std::string_view piece) {
    std::string out;
    // Steps by decoded characters, since white space outside ASCII takes several bytes. `2 - 4`
    // comes out as `2-4`.
    for (std::size_t i = 0; i < piece.size();) {
        auto d = base::utf8::decode(piece, i);
        if (!base::is_white_space(d.cp)) out.append(piece.substr(i, d.len));
        i += d.len;
    }
    return out;
}

}  // namespace

std::expected<std::vector<std::size_t>, CmdError> parse_page_range(std::string_view text, std::size_t page_count) {
    // Counted in characters, not bytes, and tested before the text is split.
    if (base::utf8::count_chars(text) > kMaxRangeChars) return bad("the page range is too long");
    if (page_count == 0) return bad("the document has no pages");
    // One flag for each page, so that overlaps merge and the result ascends whatever the order
    // typed: `5,1-3,2` gives the indices 0, 1, 2, 4.
    std::vector<uint8_t> marked(page_count, 0);
    bool any = false;
    std::size_t start = 0;
    // `start` ends one past the size, after the last piece. Empty text still takes one pass, whose
    // empty piece is skipped and leaves `any` false; a trailing comma is skipped the same way.
    while (start <= text.size()) {
        std::size_t cut = text.find_first_of(",;", start);
        if (cut == std::string_view::npos) cut = text.size();
        const std::string piece = without_white_space(text.substr(start, cut - start));
        start = cut + 1;
        if (piece.empty()) continue;
        std::size_t from = 0, to = 0;
        if (auto dash = piece.find('-'); dash != std::string::npos) {
            const std::string_view left = std::string_view(piece).substr(0, dash);
            const std::string_view right = std::string_view(piece).substr(dash + 1);
            if (left.empty() && right.empty()) return not_a_page(piece);
            // An open end takes the document's: with 10 pages `4-` means 4 to 10 and `-4` means 1
            // to 4. The first dash splits, so `1-2-3` fails on its right half `2-3`.
            from = 1, to = page_count;
            if (!left.empty()) from = QW_TRY(page_number(left, piece, page_count));
            if (!right.empty()) to = QW_TRY(page_number(right, piece, page_count));
            if (to < from) return bad("`" + piece + "` runs backwards");
        } else {
            from = to = QW_TRY(page_number(piece, piece, page_count));
        }
        for (std::size_t p = from; p <= to; ++p) marked[p - 1] = 1;
        any = true;
    }
    if (!any) return bad("type the pages to print, like 1-3, 5");
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < page_count; ++i)
        if (marked[i]) out.push_back(i);
    return out;
}

// Works in a fixed order: the range picks pages, parity thins them, and the copies multiply what
// is left. `first` and `last` are page indices, read only for the current page and the selection.
std::expected<PrintPlan, CmdError> plan(const nlohmann::json& args, std::size_t page_count, std::size_t first,
                                        std::size_t last) {
    // The last valid index, with 0 for an empty document so that the subtraction cannot wrap
    // around.
    const std::size_t L = page_count == 0 ? 0 : page_count - 1;
    std::optional<std::string_view> pages = p::str(args, "pages");
    // Blank text counts as not given; otherwise an empty field would select `custom` and fail.
    if (pages && base::trim_white_space(*pages).empty()) pages.reset();
    const std::optional<std::string_view> given_range = p::str(args, "range");
    // A given range wins over the page text: `all` with pages `2-3` prints everything.
    const std::string_view range = given_range ? *given_range : pages ? "custom" : "all";

    std::vector<std::size_t> chosen;
    if (range == "all") {
        for (std::size_t i = 0; i < page_count; ++i) chosen.push_back(i);
    } else if (range == "current") {
        chosen.push_back(std::min(first, L));
    } else if (range == "selection") {
        // Both ends are held within the document, and `b` never falls before `a`. With 5 pages,
        // first 7 and last 2 give a = 4 and b = 4, a single page.
        const std::size_t a = std::min(first, L), b = std::max(a, std::min(last, L));
        for (std::size_t i = a; i <= b; ++i) chosen.push_back(i);
    } else if (range == "custom") {
        chosen = QW_TRY(parse_page_range(pages.value_or(""), page_count));
    } else {
        return std::unexpected(
            CmdError::bad_params("unknown range `" + std::string(range) + "`; use all, current, selection or custom"));
    }

    const std::string_view parity = p::str(args, "parity").value_or("all");
    if (parity == "odd" || parity == "even") {
        const std::size_t keep = parity == "odd" ? 0 : 1;  // odd page numbers have even indices
        std::erase_if(chosen, [&](std::size_t i) { return i % 2 != keep; });
    } else if (parity != "all") {
        return std::unexpected(
            CmdError::bad_params("unknown parity `" + std::string(parity) + "`; use all, odd or even"));
    }
    // Parity can empty a valid choice: `even` on a one-page document removes index 0.
    if (chosen.empty()) return std::unexpected(CmdError::bad_params("no pages to print with these settings"));

    uint64_t copies = p::u64(args, "copies").value_or(1);
    // Out-of-range counts are adjusted, not refused: 0 becomes 1, and a count above the limit
    // becomes the limit. A negative one reads as none and so becomes 1 too.
    copies = std::clamp<uint64_t>(copies, 1, kMaxCopies);
    // Tested before the order is built, because that list holds an entry for every page of every
    // copy.
    if (chosen.size() * copies > kMaxPlanPages)
        return std::unexpected(CmdError::bad_params(std::to_string(chosen.size()) + " pages \u00D7 " +
                                                    std::to_string(copies) + " copies is more than the " +
                                                    std::to_string(kMaxPlanPages) + " pages one print job can hold"));

    PrintPlan out;
    out.chosen = chosen.size();
    out.copies = uint32_t(copies);
    out.order.reserve(chosen.size() * copies);
    // Only an explicit false groups the copies of a page; a missing or non-boolean value collates.
    // For indices 0 and 1 in two copies, false gives 0, 0, 1, 1 and otherwise 0, 1, 0, 1.
    if (p::bool_(args, "collate") == std::optional<bool>(false)) {
        for (std::size_t i : chosen) out.order.insert(out.order.end(), copies, i);
    } else {
        for (uint64_t c = 0; c < copies; ++c) out.order.insert(out.order.end(), chosen.begin(), chosen.end());
    }
    return out;
}

std::pair<std::size_t, std::size_t> pages_between(const LayoutService& layout, const layout::DocLayout& laid,
                                                  const doc::Pos& start, const doc::Pos& end, std::size_t hint) {
    // Falls back to the first page when positions cannot be looked up. Below, an end that is not
    // laid out, or lies on an earlier page than the start, counts as the start's page, so the pair
    // never runs backwards.
    if (!layout.caret_page) return {0, 0};
    const std::size_t first = layout.caret_page(laid, start, hint).value_or(0);
    const auto last = layout.caret_page(laid, end, hint);
    return {first, last && *last >= first ? *last : first};
}

std::expected<PdfPrint, CmdError> take_print(const Session& s, const nlohmann::json& args, bool lay_out) {
    const LayoutService& le = s.services.layout;
    const PrintService& pe = s.services.print;
    if (!le.page_count || !pe.plan || !pe.write_pdf) return cannot_print();
    const cmd::file::ExportOptions options = cmd::file::export_options(s, args);
    PdfPrint out;
    out.laid = lay_out ? s.export_layout_with(options.markup) : s.held_export_layout(options.markup);
    // With `lay_out` false a missing layout is accepted, since `planned` can make one later, but
    // only when the service can both make a cache and lay out.
    if (!out.laid && (lay_out || !le.lay_out || !le.new_cache)) return cannot_print();
    out.args = args;
    out.markup = options.markup;
    out.comments = options.comments;
    // Taken now, so that a layout made later follows the options the session had at this point.
    out.layout_options = s.export_layout_options(options.markup);
    std::tie(out.start, out.end) = s.selection.ordered();
    out.caret_page = s.caret_page;
    out.layout = le;
    out.print = pe;
    return out;
}

namespace {

// A print's layout and plan, before anything is written.
struct Planned {
    std::shared_ptr<const layout::DocLayout> laid;
    PrintPlan plan;
};

std::expected<Planned, CmdError> planned(const doc::Document& doc, const PdfPrint& print, const PlanCheck& check) {
    std::shared_ptr<const layout::DocLayout> laid = print.laid;
    if (!laid) {
        // A paragraph cache of its own, gone before the pages are written.
        auto cache = print.layout.new_cache ? print.layout.new_cache() : nullptr;
        if (!cache || !print.layout.lay_out) return cannot_print();
        laid = print.layout.lay_out(doc, *cache, print.layout_options);
        if (!laid) return cannot_print();
    }
    // The selection's pages and the page count come from the same layout that will be written, so
    // the plan's indices fit it.
    const auto [first, last] = pages_between(print.layout, *laid, print.start, print.end, print.caret_page);
    PrintPlan plan = QW_TRY(print.print.plan(print.args, print.layout.page_count(*laid), first, last));
    // The caller's check sees the finished plan before any page is written, and its error ends the
    // print.
    if (check) QW_TRY(check(plan));
    return Planned{std::move(laid), std::move(plan)};
}

PdfOptions pdf_options(const PdfPrint& print, const PrintPlan& plan, std::shared_ptr<pdf::Progress> progress) {
    // Several copies repeat page indices in `order`, so the flag for a single copy is set only
    // below two. The last two members stay empty here, which makes the writer return its bytes;
    // `write_print_to` fills them in.
    return PdfOptions{plan.order, print.markup, print.comments, plan.copies < 2, std::move(progress), {}, {}};
}

}  // namespace

std::expected<std::pair<std::string, PrintPlan>, CmdError> write_print(const doc::Document& doc, const PdfPrint& print,
                                                                       std::shared_ptr<pdf::Progress> progress,
                                                                       const PlanCheck& check) {
    Planned p = QW_TRY(planned(doc, print, check));
    auto bytes = print.print.write_pdf(doc, *p.laid, pdf_options(print, p.plan, std::move(progress)));
    if (!bytes) return std::unexpected(pdf_error(bytes.error()));
    return std::make_pair(std::move(*bytes), std::move(p.plan));
}

std::expected<std::pair<std::size_t, PrintPlan>, CmdError> write_print_to(const std::filesystem::path& path,
                                                                          const doc::Document& doc,
                                                                          const PdfPrint& print,
                                                                          std::shared_ptr<pdf::Progress> progress,
                                                                          const PlanCheck& check) {
    // Planned before the file is begun, so a refused range or a failed check leaves the path
    // untouched.
    Planned p = QW_TRY(planned(doc, print, check));
    std::size_t size = 0;
    QW_TRY(io::write_file_made(
        path, [&](const io::PutBytes& put, const std::filesystem::path& folder) -> std::expected<void, CmdError> {
            PdfOptions options = pdf_options(print, p.plan, progress);
            options.spill_folder = folder.string();
            options.put = [&](std::string_view bytes) {
                // Bytes are counted as they pass, which gives the size to return without holding
                // the file in memory or asking the file system.
                size += bytes.size();
                return put(bytes);
            };
            auto bytes = print.print.write_pdf(doc, *p.laid, options);
            if (!bytes) return std::unexpected(pdf_error(bytes.error()));
            if (!bytes->empty()) options.put(*bytes);  // a writer that made the file whole
            return {};
        }));
    return std::make_pair(size, std::move(p.plan));
}

CmdResult print_pdf_to_file(Session& s, const nlohmann::json& args) {
    auto given = QW_TRY(p::req_str(args, "path"));
    std::string path(given);
    // The ending is compared without regard to case: `a.PDF` stays, `report` becomes `report.pdf`
    // and `a.txt` becomes `a.txt.pdf`.
    if (!base::ascii_lower(path).ends_with(".pdf")) path += ".pdf";
    const PdfPrint taken = QW_TRY(take_print(s, args, true));
    const auto [bytes, planned] = QW_TRY(write_print_to(path, s.doc, taken));
    // `pages` counts the copies and `chosen` does not: 3 pages in 2 copies give 6 and 3. `path` is
    // the name written, with any ending added above.
    return nlohmann::json{{"bytes", bytes},
                          {"chosen", planned.chosen},
                          {"copies", planned.copies},
                          {"pages", planned.order.size()},
                          {"path", path}};
}

}  // namespace quirewell::engine::print
