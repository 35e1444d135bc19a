#pragma once
// Exporter: the state of one pass that writes a laid-out document as PDF — the document, its
// layout and options, the faces drawn as outlines, and the per-pass caches of fonts, reverse
// character maps, pictures and metafiles, the structure entries and the link rectangles of the
// page being drawn. Each step of the export is a method here, in the file of its subject
// (fonts.cpp, glyphs.cpp, pictures.cpp, watermark.cpp, …).
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "fonts/face.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/options.hpp"
#include "layout/display/picture_text.hpp"
#include "layout/forward.hpp"
#include "metafile/metafile.hpp"
#include "pdf/export.hpp"
#include "pdf/metadata.hpp"
#include "pdf/shapes.hpp"
#include "pdf/text_order.hpp"
#include "pdf/write.hpp"
#include "pdf/writer/writer.hpp"

namespace quirewell::pdf {

inline constexpr std::string_view kLogTarget = "quirewell_pdf";

// A metafile picture ready for drawing: its items, one image per bitmap item and its texts
// shaped, one slot per item.
struct Vector {
    metafile::Picture picture;
    std::vector<std::shared_ptr<writer::Image>> bitmaps;
    // The texts are drawn too: without them an embedded object's picture lost its file-name label.
    std::vector<std::shared_ptr<const layout::display::PictureText>> texts;
};

// A marked content of the structure element `entry` of a tagged export, kept in the export's
// one list of them until its pages are written (an element may have marks on several pages).
// Its page is that of the run of marks it stands in (`TagSpans`).
struct TagSpan {
    std::uint32_t entry = 0;
    int id = 0;
};

// The marked contents of an export in the order met, in blocks (8 bytes each), with where the
// marks of each page begin, as the pages' marks come one page after another.
class TagSpans {
public:
    void add(std::uint32_t entry, std::uint32_t page, int id) {
        if (pages_.empty() || pages_.back().page != page) pages_.push_back({page, std::uint32_t(spans_.size())});
        spans_.push_back({entry, id});
    }
    // `f(span, page)` for each, in order.
    template <class F>
    void each(F&& f) const {
        std::size_t run = 0;
        for (std::size_t k = 0; k < spans_.size(); ++k) {
            while (run + 1 < pages_.size() && pages_[run + 1].first <= k) ++run;
            f(spans_[k], pages_[run].page);
        }
    }
    std::size_t size() const { return spans_.size(); }

private:
    struct Run {
        std::uint32_t page = 0;
        std::uint32_t first = 0;  // its first mark
    };
    std::deque<TagSpan> spans_;
    std::vector<Run> pages_;
};

struct LinkRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string target;
};

struct Exporter {
    Exporter(const doc::Document& document, const layout::DocLayout* laid, const PdfOptions& pdf_options,
             std::set<uint32_t>& outlined)
        : doc(document), layout(laid), options(pdf_options), outline_faces(outlined) {}

    const doc::Document& doc;
    const layout::DocLayout* layout = nullptr;
    const PdfOptions& options;
    // Faces whose text is drawn as outlines.
    std::set<uint32_t>& outline_faces;
    // The first face of this pass that the writer refused to embed.
    std::optional<FontFailed> refused;

    std::map<std::size_t, std::size_t> page_numbers;
    std::unordered_map<uint32_t, std::pair<fonts::FaceRef, std::shared_ptr<writer::Font>>> fonts;
    std::unordered_map<uint32_t, std::shared_ptr<const GlyphChars>> cmaps;
    std::unordered_map<std::string, std::shared_ptr<writer::Image>> images;
    std::unordered_map<std::string, std::shared_ptr<const Vector>> vectors;
    // The structure elements and their marks, given them once the pages are written. A long
    // export meets tens of thousands of each: they are held in blocks that stay where they are,
    // as a list grown by doubling would hold its old room beside the new one as it grows. The
    // 77,500 elements and 498,024 marks of the 5,000-page bench document take 10 MiB so; as
    // entries holding lists of their marks, found through a map by story and path, they took
    // 47 MiB (the tagged export's peak is 184 MiB).
    std::deque<writer::FlatTagTree::Element> tag_elements;
    std::vector<writer::FlatTagTree::Text> tag_titles, tag_alts;
    TagSpans tag_spans;
    // The structure element of each paragraph met so far, by its place: the pieces of a paragraph
    // on later pages and columns feed the element of its first piece.
    std::map<std::pair<doc::StoryRef, doc::Path>, std::size_t> para_tags;
    std::vector<LinkRect> links;
    std::optional<std::unordered_map<std::string, doc::Pos>> targets;

    // ---- outline and bookmarks ----
    // The bookmark tree of the headings: each heading a child of the nearest earlier heading of
    // a lower level, headings of one level siblings.
    static std::vector<writer::OutlineNode> outline(const std::vector<HeadingEntry>& entries);
    // Where the body's bookmark of that name stands, or none; the map of them is made at the
    // pass's first call.
    std::optional<doc::Pos> bookmark(std::string_view name);

    // ---- fonts ----
    // The face's PDF font, made once a pass; none for an outline face or one the writer cannot
    // read. A face whose licence or outlines keep it out of the PDF is noted in `refused`.
    std::shared_ptr<writer::Font> font(const fonts::FaceRef& face);
    // The face's glyph-to-character map, made once a pass.
    std::shared_ptr<const GlyphChars> cmap(const fonts::FontFace& face);

    // ---- text and lines ----
    struct Run {
        fonts::FaceRef face;
        std::vector<PlacedGlyph> glyphs;
        float size = 0;
        writer::Rgb colour;
        float opacity = 1;
        bool bold = false, italic = false;
        std::string_view text;
        std::vector<ByteRange> clusters;
    };
    void glyphs(writer::Surface& s, const Run& run);
    // The text range behind each glyph: the run's clusters when they are one valid range of its
    // text per glyph, otherwise ranges aligned to the text (or a text made from the glyphs when
    // the run has none).
    static Mapped map_text(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                           const std::vector<ByteRange>& clusters, const GlyphChars& chars);
    enum class LineStyle : uint8_t { solid, dotted, dashed, double_, wavy };
    static void line(writer::Surface& s, float x0, float y0, float x1, float y1, writer::Rgb colour, LineStyle style,
                     float width, float opacity);

    // ---- pictures ----
    void picture(writer::Surface& s, const Rect& rect, const std::string& media, std::array<float, 4> crop,
                 float opacity);
    // A metafile picture's items placed in `rect`, each inside its clip area.
    void vector_picture(writer::Surface& s, const Vector& v, const Rect& rect, const writer::Path& clip,
                        std::array<float, 4> crop, float opacity);
    // One text item of a metafile picture: its glyphs as text of the faces that draw them.
    void picture_text(writer::Surface& s, const layout::display::PictureText& shaped, const metafile::TextItem& item,
                      const metafile::PlacedText& placed);

    // ---- display list ----
    // The run of a glyphs command.
    static Run run_of(const layout::display::Glyphs& command);
    // Draws one command; link rectangles of linked runs are collected in `links`.
    void draw(writer::Surface& s, const layout::display::Draw& command);

    // ---- pages ----
    // Draws one page of W × H points (the writer's clamped size), each item from its own display
    // list.
    void page(writer::Surface& s, const layout::Page& page, float w, float h);
    // The display list of one placed item drawn on its own; lines take the cell of the page's
    // clipping table cells that clips them.
    layout::display::DrawList draws(const layout::Page& page, const layout::Placed& item,
                                    const layout::display::DisplayOptions& o,
                                    const std::vector<const layout::Placed*>& clip_cells) const;
    // The structure element of the paragraph of a lines item, made at its first piece.
    std::size_t paragraph_entry(const layout::placed::Lines& lines);
    // The paragraph's text for titles: without what layout left out and, unless markup is
    // printed, without tracked deletions.
    template <class Ranges>
    std::string title_text(const doc::para::Paragraph& p, const Ranges& left_out) const {
        std::vector<doc::para::ByteRange> cut;
        for (const auto& [a, b] : left_out) cut.push_back({a, b});
        if (!options.markup)
            for (const auto& r : p.deleted_ranges()) cut.push_back(r);
        return p.text_without(std::move(cut));
    }

    // ---- watermark ----
    // The document's text watermark centred on a page of w × h points.
    void watermark(writer::Surface& s, const doc::Watermark& wm, float w, float h);
};

// One path of the glyphs' outlines at their origins (points, y down); none when all are blank.
std::optional<writer::Path> glyph_outlines(const fonts::FontFace& face, const std::vector<PlacedGlyph>& glyphs,
                                           float size);

}  // namespace quirewell::pdf
