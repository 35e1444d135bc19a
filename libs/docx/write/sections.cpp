// Section properties: header and footer references, page setup, notes, numbering, columns and
// the document grid.
#include <algorithm>
#include <cmath>

#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/watermark.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace section = doc::section;

namespace {

// Whether the watermark has text to show, so that every section needs a header to carry it.
bool watermark_shows(const doc::Document& d) {
    // Makes a trial run of the watermark and looks only at whether a result comes back; a
    // watermark that is set but yields nothing counts as not shown.
    return d.settings.watermark && watermark::run(*d.settings.watermark, 0, {}).has_value();
}

std::string clamp_u(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
    return std::to_string(std::clamp(v, lo, hi));
}

// The section's note options with the document's filling in what the section leaves open: the
// office suite takes the numbering format and restart of notes from the sections alone, so
// options set for the whole document are written into every section as well as the settings.
section::NoteProps with_document_notes(section::NoteProps own, const section::NoteProps& document,
                                       doc::NumFormat format, doc::NumFormat normal) {
    // What the section sets itself always wins. The document's number format is copied only if it
    // differs from the normal one: with lowerRoman as normal, a document format of decimal reaches
    // a section without a format, while lowerRoman adds nothing.
    if (!own.pos) own.pos = document.pos;
    if (!own.numFmt && format.value != normal.value) own.numFmt = format;
    if (!own.numStart) own.numStart = document.numStart;
    if (!own.numRestart) own.numRestart = document.numRestart;
    return own;
}

}  // namespace

// Writes the children only, so the caller must have the footnote or endnote element open. The
// settings part uses it too, so a change here affects both.
void note_pr_inner(W& w, const section::NoteProps& p) {
    static constexpr std::array<std::string_view, 4> pos{"pageBottom", "beneathText", "sectEnd", "docEnd"};
    static constexpr std::array<std::string_view, 3> restart{"continuous", "eachSect", "eachPage"};
    // The tables follow the order of the enumerators, so a new or moved one needs the same change
    // here. The remainder only keeps the index inside the table.
    if (p.pos) w.val("w:pos", pos[static_cast<std::size_t>(*p.pos) % pos.size()]);
    if (p.numFmt) w.val("w:numFmt", p.numFmt->ooxml());
    if (p.numStart) w.val("w:numStart", clamp_u(*p.numStart, 1, 32'767));
    if (p.numRestart) w.val("w:numRestart", restart[static_cast<std::size_t>(*p.numRestart) % restart.size()]);
}

// Writes the content without the w:sectPr around it, because sectpr needs it twice: for the
// current properties and for the old ones inside a tracked change. The schema fixes the order of
// the children, so a new element has to go in its proper place.
void sectpr_body(W& w, const section::SectionProps& s) {
    // Tells whether there is anything to write, so that no empty note element is produced.
    auto note_set = [](const section::NoteProps& p) { return p.pos || p.numFmt || p.numStart || p.numRestart; };
    if (note_set(s.footnotePr)) {
        w.open("w:footnotePr");
        note_pr_inner(w, s.footnotePr);
        w.close("w:footnotePr");
    }
    if (note_set(s.endnotePr)) {
        w.open("w:endnotePr");
        note_pr_inner(w, s.endnotePr);
        w.close("w:endnotePr");
    }
    static constexpr std::array<std::string_view, 5> starts{"nextPage", "continuous", "evenPage", "oddPage",
                                                            "nextColumn"};
    w.val("w:type", starts[static_cast<std::size_t>(s.start) % starts.size()]);

    Attrs page{{"w:w", twips_text(s.pageW, 36, 14'400)}, {"w:h", twips_text(s.pageH, 36, 14'400)}};
    if (s.landscape) page.emplace_back("w:orient", "landscape");
    w.empty("w:pgSz", page);

    // Only the top and bottom margins may go below zero: the format gives a negative value there a
    // meaning of its own, holding the body text in place whatever the height of the header or
    // footer.
    w.empty("w:pgMar", {{"w:top", twips_text(s.marginTop, -14'400, 14'400)},
                        {"w:right", twips_text(s.marginRight, 0, 14'400)},
                        {"w:bottom", twips_text(s.marginBottom, -14'400, 14'400)},
                        {"w:left", twips_text(s.marginLeft, 0, 14'400)},
                        {"w:header", twips_text(s.header, 0, 14'400)},
                        {"w:footer", twips_text(s.footer, 0, 14'400)},
                        {"w:gutter", twips_text(s.gutter, 0, 14'400)}});

    // A side's space is its distance from the page edge, as the pages draw it: written from the
    // text as it stands, the borders of a re-saved file would move inward, in the office suite
    // and here when the file is read again. The format allows at most 31 pt of space: a border
    // further from the edge is written measured from the text, its space the margin less the
    // distance from the edge.
    if (s.pageBorders) {
        const doc::props::Borders& b = *s.pageBorders;
        bool near_edge = true;
        // Written as a negated comparison so that a space that is not a number also counts as too
        // far. One such side switches all four, because w:offsetFrom applies to the whole element.
        for (const auto* side : {&b.top, &b.left, &b.bottom, &b.right})
            if (*side && !((*side)->space <= 31)) near_edge = false;
        if (near_edge) {
            hooks::borders(w, "w:pgBorders", b, std::nullopt, {{"w:offsetFrom", "page"}});
        } else {
            doc::props::Borders from_text = b;
            const auto convert = [](std::optional<doc::props::Border>& side, float margin) {
                // With a margin of 72, a border 50 from the edge gets a space of 22, and one 40
                // from the edge gets 32, cut to 31. A border further from the edge than the margin
                // gets 0, and a margin that is not finite counts as 0.
                if (side) side->space = std::clamp((std::isfinite(margin) ? margin : 0.0f) - side->space, 0.0f, 31.0f);
            };
            convert(from_text.top, s.marginTop);
            convert(from_text.left, s.marginLeft);
            convert(from_text.bottom, s.marginBottom);
            convert(from_text.right, s.marginRight);
            hooks::borders(w, "w:pgBorders", from_text, std::nullopt, {{"w:offsetFrom", "text"}});
        }
    }

    if (s.lineNumbers) {
        const section::LineNumbering& ln = *s.lineNumbers;
        static constexpr std::array<std::string_view, 3> restart{"newPage", "newSection", "continuous"};
        // The file's value is one less than the model's: 1 is written as 0 and 5 as 4. Zero is
        // handled apart because subtracting from it would wrap to a huge unsigned number.
        std::uint32_t start = ln.start == 0 ? 0 : std::min<std::uint32_t>(ln.start - 1, 32'767);
        Attrs a{{"w:countBy", clamp_u(ln.countBy, 1, 100)},
                {"w:start", std::to_string(start)},
                {"w:restart", std::string(restart[static_cast<std::size_t>(ln.restart) % restart.size()])}};
        if (ln.distance > 0) a.emplace_back("w:distance", twips_text(ln.distance, 0, 14'400));
        w.empty("w:lnNumType", a);
    }

    // A page number start alone is enough to need the element, and the format is then written with
    // it even when it is decimal.
    if (s.pageNumStart || s.pageNumFormat.value != doc::NumFormat::decimal) {
        Attrs a{{"w:fmt", std::string(s.pageNumFormat.ooxml())}};
        if (s.pageNumStart) a.emplace_back("w:start", std::to_string(*s.pageNumStart));
        w.empty("w:pgNumType", a);
    }

    {
        // A count of 0 becomes 1, and anything above 45 becomes 45.
        std::uint32_t num = std::clamp<std::uint32_t>(s.columns.count, 1, 45);
        Attrs a{{"w:space", twips_text(s.columns.space, 0, 14'400)}, {"w:num", std::to_string(num)}};
        if (s.columns.separator) a.emplace_back("w:sep", "1");
        // Single widths are used only if there is one for each column after clamping. Three
        // columns with two widths, or 50 columns with 50 widths, are written as equal columns.
        if (!s.columns.widths.empty() && s.columns.widths.size() == num) {
            a.emplace_back("w:equalWidth", "0");
            w.open("w:cols", a);
            for (const auto& [width, space] : s.columns.widths)
                w.empty("w:col", {{"w:w", twips_text(width, 0, 14'400)}, {"w:space", twips_text(space, 0, 14'400)}});
            w.close("w:cols");
        } else {
            w.empty("w:cols", a);
        }
    }

    // Top alignment is the format's default and writes nothing.
    switch (s.valign) {
    case section::PageVAlign::center:
        w.val("w:vAlign", "center");
        break;
    case section::PageVAlign::justify:
        w.val("w:vAlign", "both");
        break;
    case section::PageVAlign::bottom:
        w.val("w:vAlign", "bottom");
        break;
    case section::PageVAlign::top:
        break;
    }
    if (s.titlePage) w.empty("w:titlePg");
    if (s.textDirection == doc::props::TextDirection::down) w.val("w:textDirection", "tbRl");
    if (s.textDirection == doc::props::TextDirection::up) w.val("w:textDirection", "btLr");
    if (s.rtl) w.empty("w:bidi");

    if (s.docGrid) {
        const section::DocGrid& g = *s.docGrid;
        static constexpr std::array<std::string_view, 4> types{"default", "lines", "linesAndChars", "snapToChars"};
        Attrs a;
        if (g.type != section::DocGridType::default_)
            a.emplace_back("w:type", types[static_cast<std::size_t>(g.type) % types.size()]);
        // Replaced before conversion, so that a pitch that is not finite becomes 18 points.
        float pitch = std::isfinite(g.linePitch) ? g.linePitch : 18.0f;
        a.emplace_back("w:linePitch", twips_text(pitch, 1, 1584));
        if (g.charSpace != 0)
            a.emplace_back("w:charSpace", std::to_string(std::clamp(g.charSpace, -6'488'064, 6'488'064)));
        w.empty("w:docGrid", a);
    }
}

// Must be called for the sections in document order, because last_headers carries from one call to
// the next which kinds of header have been set so far.
void Writer::sectpr(W& w, const section::SectionProps& s, PartRels& rels) {
    w.open("w:sectPr");

    // A copy, so that the watermark header is used for writing without entering the document
    // model.
    section::HeaderSet headers = s.headers;
    if (watermark_shows(doc)) {
        // A section without a header reference inherits the one before it, so the watermark header
        // is added only where there is nothing to inherit. If neither of two sections has a
        // default header, the first gets the reference and the second inherits it. First-page and
        // even-page headers are added only if the section or document uses them.
        if (!headers.default_ && !last_headers[0]) headers.default_ = watermark_header;
        if (s.titlePage && !headers.first && !last_headers[1]) headers.first = watermark_header;
        if (doc.settings.evenOddHeaders && !headers.even && !last_headers[2]) headers.even = watermark_header;
    }
    std::array<std::optional<std::uint32_t>, 3> slots{headers.default_, headers.first, headers.even};
    for (std::size_t k = 0; k < 3; ++k)
        if (slots[k]) last_headers[k] = slots[k];

    static constexpr std::array<std::string_view, 3> types{"default", "first", "even"};
    auto refs = [&](const section::HeaderSet& set, bool footer) {
        std::array<std::optional<std::uint32_t>, 3> ids{set.default_, set.first, set.even};
        for (std::size_t k = 0; k < 3; ++k) {
            if (!ids[k]) continue;
            std::uint32_t id = *ids[k];
            // The watermark header is accepted by its id alone, and only as a header. Any other id
            // must belong to a header or footer in doc.parts, or no reference is written.
            bool ok = !footer && id == watermark_header;
            if (auto it = doc.parts.find(id); it != doc.parts.end())
                ok = ok || it->second.kind == doc::PartKind::footer || it->second.kind == doc::PartKind::header;
            if (!ok) continue;
            std::string file;
            // Counts the files of the same kind to number the next one: after two headers comes
            // "header3.xml". An id that already has a file keeps it, so sections can share it, but
            // the same id used as header and as footer gets one file for each.
            std::size_t same_kind = 0;
            for (const HeaderPart& h : header_parts) {
                if (h.footer != footer) continue;
                ++same_kind;
                if (h.id == id) file = h.file;
            }
            if (file.empty()) {
                file = std::string(footer ? "footer" : "header") + std::to_string(same_kind + 1) + ".xml";
                header_parts.push_back({file, id, footer});
            }
            std::string rid = rels.add(footer ? names::rel_footer : names::rel_header, file);
            w.empty(footer ? "w:footerReference" : "w:headerReference", {{"w:type", types[k]}, {"r:id", rid}});
        }
    };
    refs(headers, false);
    refs(s.footers, true);

    // Only the current properties take on the document's note options; the old ones in a tracked
    // change are written as they were stored.
    section::SectionProps with_notes = s;
    with_notes.footnotePr = with_document_notes(s.footnotePr, doc.settings.footnotePr, doc.settings.footnoteFormat,
                                                doc::NumFormat{doc::NumFormat::decimal});
    with_notes.endnotePr = with_document_notes(s.endnotePr, doc.settings.endnotePr, doc.settings.endnoteFormat,
                                               doc::NumFormat{doc::NumFormat::lowerRoman});
    sectpr_body(w, with_notes);
    // The schema wants the change record last in w:sectPr, so it follows the whole current body.
    if (s.fmtChange) {
        hooks::open_change(w, "w:sectPrChange", change_attrs(s.fmtChange->rev));
        w.open("w:sectPr");
        sectpr_body(w, s.fmtChange->old);
        w.close("w:sectPr").close("w:sectPrChange");
    }
    w.close("w:sectPr");
}

}  // namespace quirewell::docx::write
