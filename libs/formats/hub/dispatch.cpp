#include "formats/hub/dispatch.hpp"

#include "base/ascii.hpp"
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

std::string normalize_ext(std::string_view ext) {
    while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    return base::ascii_lower(ext);
}

Imported import(std::string_view ext, std::string_view bytes) {
    const std::string e = normalize_ext(ext);
    std::expected<doc::Document, std::string> r;
    if (e == "txt" || e == "text") {
        r = txt::import(bytes);
    } else if (e == "rtf") {
        r = rtf::import(bytes);
    } else if (e == "htm" || e == "html" || e == "xhtml") {
        r = html::import(html::decode(bytes));
    } else if (e == "odt") {
        r = odt::import(bytes);
    } else if (e == "md" || e == "markdown") {
        r = markdown::import(txt::decode(bytes));
    } else if (e == "tex" || e == "ltx" || e == "latex") {
        r = latex::import(bytes);
    } else {
        return std::nullopt;
    }
    if (r) r->ensure_nonempty();
    return r;
}

Imported import_on(std::string_view ext, std::string_view bytes, const doc::section::SectionProps& page) {
    const std::string e = normalize_ext(ext);
    if (e == "txt" || e == "text") {
        doc::Document d = txt::import(bytes);
        d.lastSection = page;
        d.ensure_nonempty();
        return d;
    }
    if (e == "md" || e == "markdown") return markdown::import_on(txt::decode(bytes), page);
    return import(e, bytes);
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
    if (!r || !with_comments || !*r) return r;
    return comments::append(normalize_ext(ext), d, std::move(**r));
}

}  // namespace quirewell::formats
