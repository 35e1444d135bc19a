// Package assembly: the part writers in their fixed order, each part filed with its
// relationships and content type, then the main part, the package relationships and the
// content-type table in front.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/try.hpp"
#include "docx/common/custom.hpp"
#include "docx/common/kept_theme.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/watermark.hpp"
#include "docx/write/write.hpp"
#include "docx/write/writer.hpp"
#include "xml/reader.hpp"

namespace quirewell::docx::write {

namespace {

std::string wml(std::string_view kind) {
    std::string s(names::ct_wml_prefix);
    s.append(kind).append("+xml");
    return s;
}

std::string content_types(const std::map<std::string, std::string, std::less<>>& extensions,
                          const Overrides& overrides) {
    W w;
    declaration(w);
    w.open("Types", {{"xmlns", names::ns_content_types}});
    w.empty("Default", {{"Extension", "rels"}, {"ContentType", names::ct_relationships}});
    w.empty("Default", {{"Extension", "xml"}, {"ContentType", names::ct_xml}});
    for (const auto& [ext, type] : extensions)
        if (ext != "xml" && ext != "rels") w.empty("Default", {{"Extension", ext}, {"ContentType", type}});
    for (const auto& [name, type] : overrides) w.empty("Override", {{"PartName", name}, {"ContentType", type}});
    w.close("Types");
    return w.take();
}

}  // namespace

std::int64_t twips(float points, float lo, float hi) {
    if (std::isnan(points)) points = 0;
    float v = std::clamp(points, lo, hi);
    return static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 20.0));
}

std::string hex(const doc::props::Rgb& rgb) {
    char buf[7];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", rgb.r, rgb.g, rgb.b);
    return buf;
}

void declaration(W& w) { w.raw(names::xml_declaration).raw("\n"); }

bool fits_story(std::string_view markup) {
    if (markup.empty()) return true;
    W w;
    w.open("x", body_ns()).raw(markup).close("x");
    return xml::well_formed(w.take());
}

namespace {

// The content type of the main part for a flavour.
std::string_view main_content_type(Flavor flavor) {
    switch (flavor) {
    case Flavor::Document:
        return names::ct_main_document;
    case Flavor::MacroDocument:
        return names::ct_main_macro_document;
    case Flavor::Template:
        return names::ct_main_template;
    case Flavor::MacroTemplate:
        return names::ct_main_macro_template;
    }
    return names::ct_main_document;
}

}  // namespace

void push_part(PartList& entries, Overrides& overrides, std::string name, std::string xml,
               std::string_view content_type, PartRels rels) {
    if (!rels.empty()) {
        std::size_t slash = name.rfind('/');
        std::string rels_name = slash == std::string::npos
                                    ? "_rels/" + name + ".rels"
                                    : name.substr(0, slash) + "/_rels/" + name.substr(slash + 1) + ".rels";
        entries.emplace_back(std::move(rels_name), rels.xml());
    }
    overrides.emplace_back("/" + name, std::string(content_type));
    entries.emplace_back(std::move(name), std::move(xml));
}

DocxResult<PartList> write_parts(const doc::Document& document, Flavor flavor) {
    // Preparation: unbalanced field ranges are balanced on a copy.
    std::optional<doc::Document> balanced;
    if (document.has_unbalanced_field_ranges()) {
        balanced.emplace(document);
        balanced->balance_field_ranges();
    }
    const doc::Document& d = balanced ? *balanced : document;

    Writer writer(d);
    writer.watermark_header = UINT32_MAX;
    while (writer.watermark_header > 0 && d.parts.contains(writer.watermark_header)) --writer.watermark_header;
    if (d.parts.contains(writer.watermark_header)) writer.watermark_header = UINT32_MAX;
    writer.watermark_runs = kept_watermark::runs_for(d);
    if (writer.watermark_runs && std::none_of(writer.watermark_runs->begin(), writer.watermark_runs->end(),
                                              [&](const auto& kept) { return d.parts.contains(kept.first); }))
        writer.watermark_runs.reset();
    writer.text_box_chains = text_box_chain_numbers(d.text_box_chains());
    writer.docpr_counter = d.next_shape_id() - 1;
    writer.assign_media();
    {
        std::vector<std::string> files;
        for (const auto& [name, file] : writer.media_files) {
            files.push_back(file);
            // Shared, a carried preview that is also a picture is stored once under its own name;
            // copied, it is stored twice and renamed on every save (image1_2, image1_2_2, ...).
            if (auto bytes = d.media.find(name); bytes != d.media.end()) writer.embed.share_media(file, bytes->second);
        }
        writer.embed.reserve_media(files);
    }

    PartList entries;
    Overrides overrides;
    std::map<std::string, std::string, std::less<>> extensions;
    PartRels doc_rels;
    PartRels pkg_rels;
    auto comment_para_ids = assign_comment_para_ids(d, writer);
    // Replies made here have no marks of their own; without marks beside their thread's, other
    // programs drop them (the office suite shows the comment and not the reply).
    assign_reply_marks(d, writer);

    // The main document part, filed at the end.
    std::string main;
    {
        W w;
        declaration(w);
        w.open("w:document", body_ns());
        bool picture = false;
        if (const auto& pp = d.settings.pagePicture)
            picture = writer.media_files.contains(pp->media) && d.media.contains(pp->media);
        if (d.settings.pageColor || picture) {
            if (d.settings.pageColor)
                w.open("w:background", {{"w:color", hex(*d.settings.pageColor)}});
            else
                w.open("w:background");
            if (picture) {
                const doc::PagePicture& pp = *d.settings.pagePicture;
                std::string id = doc_rels.add(names::rel_image, "media/" + writer.media_files.find(pp.media)->second);
                writer.used_media.insert(pp.media);
                w.open("v:background", {{"id", "_x0000_s1025"}, {"o:bwmode", "white"}});
                Attrs fill{{"r:id", id}};
                if (!pp.fill_type.empty()) fill.emplace_back("type", pp.fill_type);
                if (!pp.title.empty()) fill.emplace_back("o:title", pp.title);
                w.empty("v:fill", fill);
                w.close("v:background");
            }
            w.close("w:background");
        }
        w.open("w:body");
        writer.blocks(w, d.body, doc_rels, true, 0);
        doc::section::SectionProps last = d.lastSection;
        writer.sectpr(w, last, doc_rels);
        w.close("w:body").close("w:document");
        main = w.take();
    }

    // Headers and footers, in order of first reference; the list is read again at every step.
    static const doc::Blocks none;
    for (std::size_t i = 0; i < writer.header_parts.size(); ++i) {
        HeaderPart hp = writer.header_parts[i];
        PartRels rels;
        W w;
        declaration(w);
        std::string_view root = hp.footer ? "w:ftr" : "w:hdr";
        w.open(root, body_ns());
        auto it = d.parts.find(hp.id);
        const doc::Blocks& story = it != d.parts.end() ? it->second.blocks : none;
        writer.pending_run.reset();
        // The parts that held the watermark when read carry it as they had it; otherwise every
        // header carries it, numbered by the header's place in the list. Built for every header of
        // a read file, it would show on pages the file gives none (a first-page header without it).
        if (writer.watermark_runs) {
            if (auto kept = writer.watermark_runs->find(hp.id); kept != writer.watermark_runs->end())
                writer.pending_run = kept->second;
        } else if (!hp.footer && d.settings.watermark)
            writer.pending_run =
                watermark::run(*d.settings.watermark, static_cast<std::uint32_t>(i + 1), d.lastSection);
        writer.blocks(w, story, rels, false, 0);
        writer.pending_run.reset();
        w.close(root);
        push_part(entries, overrides, "word/" + hp.file, w.take(), wml(hp.footer ? "footer" : "header"),
                  std::move(rels));
    }

    // Notes.
    bool footnotes_written = false;
    bool endnotes_written = false;
    for (auto kind : {doc::para::NoteKind::footnote, doc::para::NoteKind::endnote}) {
        bool foot = kind == doc::para::NoteKind::footnote;
        auto part = notes_xml(writer, d, kind);
        if (!part) continue;
        (foot ? footnotes_written : endnotes_written) = true;
        doc_rels.add(foot ? names::rel_footnotes : names::rel_endnotes, foot ? "footnotes.xml" : "endnotes.xml");
        push_part(entries, overrides, foot ? "word/footnotes.xml" : "word/endnotes.xml", std::move(part->first),
                  wml(foot ? "footnotes" : "endnotes"), std::move(part->second));
    }

    // Comments and their extension parts.
    if (!d.comments.empty()) {
        auto [xml, rels] = comments_xml(writer, d);
        doc_rels.add(names::rel_comments, "comments.xml");
        push_part(entries, overrides, "word/comments.xml", std::move(xml), wml("comments"), std::move(rels));
        doc_rels.add(names::rel_comments_extended, "commentsExtended.xml");
        push_part(entries, overrides, "word/commentsExtended.xml", comments_extended_xml(d, comment_para_ids),
                  wml("commentsExtended"), {});
        if (!comment_para_ids.empty()) {
            auto records = assign_durable_ids(d, comment_para_ids);
            doc_rels.add(names::rel_comments_ids, "commentsIds.xml");
            push_part(entries, overrides, "word/commentsIds.xml", comments_ids_xml(records), wml("commentsIds"), {});
            doc_rels.add(names::rel_comments_extensible, "commentsExtensible.xml");
            push_part(entries, overrides, "word/commentsExtensible.xml", comments_extensible_xml(records),
                      wml("commentsExtensible"), {});
        }
    }

    // Styles, numbering, settings, theme.
    doc_rels.add(names::rel_styles, "styles.xml");
    push_part(entries, overrides, "word/styles.xml", styles_xml(d.styles), wml("styles"), {});
    if (!d.numbering.abstracts.empty() || !d.numbering.nums.empty()) {
        doc_rels.add(names::rel_numbering, "numbering.xml");
        PartRels numbering_rels;
        std::string xml = numbering_xml(d.numbering, &writer, numbering_rels);
        push_part(entries, overrides, "word/numbering.xml", std::move(xml), wml("numbering"),
                  std::move(numbering_rels));
    }
    {
        doc_rels.add(names::rel_settings, "settings.xml");
        auto [xml, rels] = settings_xml(d, footnotes_written, endnotes_written);
        push_part(entries, overrides, "word/settings.xml", std::move(xml), wml("settings"), std::move(rels));
    }
    doc_rels.add(names::rel_theme, "theme/theme1.xml");
    // The theme as it was read, while unchanged: written fresh, the fill, line and effect styles
    // its shapes refer to would be plain ones, and the office suite would draw them otherwise.
    std::string theme = kept_theme::part_for(d).value_or(std::string());
    if (theme.empty()) theme = theme_xml(d.settings);
    push_part(entries, overrides, std::string(names::part_theme), std::move(theme), names::ct_theme, {});

    // The carried font table is related now; it is filed with the other carried parts.
    writer.embed.font_table(doc_rels);

    // The media that written parts show, once each, typed by their extension.
    for (const auto& [name, file] : writer.media_files) {
        auto bytes = d.media.find(name);
        if (!(writer.used_media.contains(name) || writer.embed.shared_media.contains(file)) || bytes == d.media.end())
            continue;
        std::size_t dot = file.rfind('.');
        extensions[ascii_lower(file.substr(dot + 1))] = std::string(content_type_for(file));
        const auto& data = *bytes->second;
        entries.emplace_back("word/media/" + file, std::string(data.begin(), data.end()));
    }
    writer.embed.end_media_sharing();

    // Carried parts: custom XML and unmodelled roots of the main document and of the package,
    // then everything queued (generated and copied parts, the font table, the roots' trees).
    writer.embed.custom_xml_rels("D", doc_rels);
    writer.embed.custom_xml_rels("P", pkg_rels);
    writer.embed.unmodelled_rels("D", doc_rels);
    writer.embed.unmodelled_rels("P", pkg_rels);
    for (auto& part : writer.embed.parts)
        push_part(entries, overrides, std::move(part.name), std::move(part.bytes), part.content_type,
                  std::move(part.rels));
    writer.embed.parts.clear();

    embed::macro_project(d, flavor, entries, overrides, doc_rels);

    // The bibliography item belongs to the main document: the package standard makes a custom XML
    // data part the target of the main document's relationship, and readers look for it there.
    if (!d.sources.empty()) doc_rels.add(names::rel_custom_xml, "../customXml/item1.xml");

    // Finishing: the main part and its relationships in front.
    entries.insert(entries.begin(), {std::string(names::part_main), std::move(main)});
    overrides.insert(overrides.begin(), {"/" + std::string(names::part_main), std::string(main_content_type(flavor))});
    entries.insert(entries.begin() + 1, {std::string(names::part_main_rels), doc_rels.xml()});

    pkg_rels.add(names::rel_office_document, names::part_main);
    pkg_rels.add(names::rel_core_props, names::part_core_props);
    pkg_rels.add(names::rel_extended_props, names::part_app_props);
    entries.emplace_back(std::string(names::part_core_props), core_xml(d));
    overrides.emplace_back("/" + std::string(names::part_core_props), std::string(names::ct_core_props));
    entries.emplace_back(std::string(names::part_app_props), app_xml(d));
    overrides.emplace_back("/" + std::string(names::part_app_props), std::string(names::ct_extended_props));
    if (!d.customProps.empty()) {
        pkg_rels.add(names::rel_custom_props, names::part_custom_props);
        entries.emplace_back(std::string(names::part_custom_props), custom::write(d.customProps));
        overrides.emplace_back("/" + std::string(names::part_custom_props), std::string(names::ct_custom_props));
    }

    if (!d.sources.empty()) {
        PartRels item_rels;
        item_rels.add(names::rel_custom_xml_props, "itemProps1.xml");
        // The package standard types a custom XML data part as plain XML, as real packages do.
        push_part(entries, overrides, "customXml/item1.xml", sources_xml(d), names::ct_xml, std::move(item_rels));
        push_part(entries, overrides, "customXml/itemProps1.xml", source_props_xml(), names::ct_custom_xml_props, {});
    }

    entries.insert(entries.begin(), {std::string(names::part_package_rels), pkg_rels.xml()});
    entries.insert(entries.begin(), {std::string(names::part_content_types), content_types(extensions, overrides)});
    return entries;
}

DocxResult<std::string> write_as(const doc::Document& document, Flavor flavor) {
    auto entries = QW_TRY(write_parts(document, flavor));
    // What is saved opens again: parts past the limits opening keeps are refused, as opening
    // the file would refuse them; written, the save would answer "saved" with a file that
    // cannot be opened.
    if (auto openable = zip::openable(entries); !openable) return std::unexpected(DocxError(openable.error()));
    return zip_entries(entries);
}

}  // namespace quirewell::docx::write
