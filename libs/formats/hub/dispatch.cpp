/*
 * Picks the reader or writer for a file from its normalized extension and brings the different
 * signatures of the formats to one result type. An empty optional means that no format matches,
 * while an error inside it means that the format was known but the work failed. Every document
 * read passes the budget check before it is handed out. Exports can have the document's comments
 * added once the writer has succeeded.
 */
#include "formats/hub/dispatch.hpp"

#include <string>
#include <utility>

#include "base/ascii.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "formats/html/html.hpp"
#include "formats/html/reader.hpp"
#include "formats/hub/comments.hpp"
#include "formats/latex/latex.hpp"
#include "formats/markdown/markdown.hpp"
#include "formats/odt/odt.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/text/txt.hpp"

namespace quirewell::formats {

namespace {

// The extension without leading full stops, ASCII letters lowered; empty when nothing is left.
std::string normalize_ext(std::string_view ext) {
    while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    return base::ascii_lower(ext);
}

// A document read whole that passes a limit of the reading budget is refused: laying it out
// would take more memory than a document may.
std::expected<doc::Document, std::string> within_budget(std::expected<doc::Document, std::string> r) {
    // A reader's own error passes through unchanged. The budget is checked on the document as
    // read, before ensure_nonempty may add to it.
    if (!r) return r;
    if (std::string over = doc::budget::over_budget(*r); !over.empty()) return std::unexpected(std::move(over));
    r->ensure_nonempty();
    return r;
}

}  // namespace

Imported import(std::string_view ext, std::string_view bytes, doc::Losses* losses) {
    const std::string e = normalize_ext(ext);
    std::expected<doc::Document, std::string> r;
    if (e == "txt" || e == "text") {
        // The text reader reports a passed limit through this string, not through its result, so a
        // non-empty one is turned into the error here.
        std::string over;
        r = txt::import(bytes, &over);
        if (!over.empty()) r = std::unexpected(std::move(over));
    } else if (e == "rtf") {
        r = rtf::import(bytes, losses);
    } else if (e == "htm" || e == "html" || e == "xhtml") {
        // HTML, like Markdown below, is decoded to text first; RTF, ODT and LaTeX readers take the
        // raw bytes.
        r = html::read(html::decode(bytes), losses);
    } else if (e == "odt") {
        r = odt::import(bytes, losses);
    } else if (e == "md" || e == "markdown") {
        r = markdown::read_on(txt::decode(bytes), markdown::default_page(), losses);
    } else if (e == "tex" || e == "ltx" || e == "latex") {
        r = latex::import(bytes, losses);
    } else {
        return std::nullopt;
    }
    return within_budget(std::move(r));
}

// Markdown and HTML are also read on the given page, not just plain text. The remaining formats go
// to import and ignore it.
Imported import_on(std::string_view ext, std::string_view bytes, const doc::section::SectionProps& page,
                   doc::Losses* losses) {
    const std::string e = normalize_ext(ext);
    if (e == "txt" || e == "text") {
        std::string over;
        doc::Document d = txt::import(bytes, &over);
        if (!over.empty()) return std::unexpected(std::move(over));
        // The text reader takes no page, so the setup is put on the finished document's last
        // section.
        d.lastSection = page;
        return within_budget(std::move(d));
    }
    if (e == "md" || e == "markdown") return within_budget(markdown::read_on(txt::decode(bytes), page, losses));
    if (e == "htm" || e == "html" || e == "xhtml")
        return within_budget(html::read_on(html::decode(bytes), nullptr, page, losses));
    // The extension is already normalized, and normalizing it again changes nothing. import
    // applies the budget check itself.
    return import(e, bytes, losses);
}

Exported export_(std::string_view ext, const doc::Document& d) {
    const std::string e = normalize_ext(ext);
    if (e == "txt" || e == "text") return txt::export_(d);
    if (e == "rtf") return rtf::export_(d);
    if (e == "md" || e == "markdown") return markdown::export_(d);
    if (e == "html" || e == "htm" || e == "xhtml") return html::export_(d);
    if (e == "tex" || e == "ltx" || e == "latex") return latex::export_(d);
    if (e == "odt") return odt::export_(d);
    return std::nullopt;
}

Exported export_with(std::string_view ext, const doc::Document& d, bool with_comments) {
    Exported r = export_(ext, d);
    // The three tests differ: no writer for the extension, comments not wanted, and a writer that
    // failed. Each hands the result back as it is, so the double dereference below always finds a
    // string.
    if (!r || !with_comments || !*r) return r;
    // append compares extensions exactly, so it needs the normalized one: ".HTML" has to arrive as
    // "html". For RTF, LaTeX and ODT it returns the bytes unchanged.
    return comments::append(normalize_ext(ext), d, std::move(**r));
}

}  // namespace quirewell::formats
