// Reader entry and the order in which the parts of a package are read.
#include "docx/read/reader.hpp"
#include "base/try.hpp"

#include "base/log.hpp"
#include "docx/common/names.hpp"
#include "docx/read/entry.hpp"
#include "docx/read/read.hpp"

namespace quirewell::docx::read {

void warn_unreadable(std::string_view label, const DocxError& error) {
    QW_LOG_WARN("quirewell_docx::read", "docx: ignoring unreadable {}: {}", label, error.message());
}

Reader::Reader(const Package& package, std::string name, const Rels& rels)
    : pkg(package), main_name(std::move(name)), main_rels(rels) {
    doc.body.clear();
    pc.major_latin = doc.settings.majorFont;
    pc.minor_latin = doc.settings.minorFont;
}

const ContentTypes& Reader::types() {
    if (!content_types) content_types = ContentTypes::read(pkg);
    return *content_types;
}

std::optional<std::string> Reader::part_of_type(std::string_view type) const {
    for (const Rel& r : main_rels.list)
        if (rel_is(r.kind, type)) {
            if (r.external) return std::nullopt;
            return r.target;
        }
    return std::nullopt;
}

DocxResult<doc::Document> read(std::string_view bytes) { return read_with_password(bytes, std::nullopt); }

DocxResult<doc::Document> read_with_password(std::string_view bytes, std::optional<std::string_view> password) {
    auto package = QW_TRY(open_package(bytes, password));
    return read_opened(package);
}

DocxResult<doc::Document> read_opened(const Package& package) {
    Rels root = package.rels("");
    std::string main_name(names::part_main);
    for (const Rel& r : root.list)
        if (rel_is(r.kind, names::rel_office_document)) {
            if (!r.external) main_name = r.target;
            break;
        }
    auto parsed = QW_TRY(package.xml(main_name, names::extension_element));
    if (!parsed) return std::unexpected(DocxError::missing_part(main_name));
    const El& root_el = *parsed;
    if (root_el.name != "w:document") return std::unexpected(DocxError::not_zuva("root element is " + root_el.name));
    Rels main_rels = package.rels(main_name);

    Reader r(package, main_name, main_rels);
    r.read_font_table();
    r.read_theme();
    r.read_color_map();
    r.read_styles();
    r.read_numbering();
    r.doc.settings.compatMode = 12;
    r.read_settings();
    r.read_notes(doc::para::NoteKind::footnote);
    r.read_notes(doc::para::NoteKind::endnote);
    r.read_comments();
    r.read_sources();
    r.read_background(root_el);
    if (const El* body = root_el.child("w:body")) {
        r.doc.body = r.read_story(*body, main_rels);
        r.unstyle_toc_links();
        r.repair_contents_heading();
        if (const El* sect = body->child("w:sectPr")) r.doc.lastSection = r.read_section(*sect, main_rels);
    }
    r.read_properties();
    r.read_macro_project();
    r.read_carried();
    r.finish_moves();
    r.link_text_boxes();
    if (r.shape_ids) r.keep_glued_ids();
    r.keep_theme();
    doc::Document out = std::move(r.doc);
    out.ensure_nonempty();
    return out;
}

}  // namespace quirewell::docx::read
