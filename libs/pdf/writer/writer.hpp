#pragma once
// The PDF writer: builds a PDF 1.7 file in memory from pages drawn on a surface with paths,
// glyph runs of embedded fonts, images, opacity groups, clips and transforms, plus document
// information and XMP metadata, bookmarks, link annotations and a structure tree on request.
// The same calls always give the same bytes: object numbers follow the order of use, no clock
// is read and the file identifier is a hash of the content.
//
//   writer::Document doc({.tagged = false, .compress = true});
//   writer::Surface& s = doc.start_page(612, 792);      // points, origin top left, y down
//   s.set_fill(writer::Fill{writer::Rgb{0, 0, 0}});
//   if (auto p = writer::rect_path(72, 72, 100, 50)) s.draw_path(*p);
//   doc.finish_page();
//   std::expected<std::string, writer::Error> bytes = doc.finish();
//
// Fonts are made once from font-file bytes (Font::make) and subset when the document is
// finished; a failure there names the font (Error::font). One thread uses a document; the
// document compresses page content and images, and subsets fonts, on worker threads of its own.
#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "fonts/font_bytes.hpp"
#include "fonts/names.hpp"

namespace quirewell::pdf::writer {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct GradientStop {
    float offset = 0;  // 0 to 1
    Rgb colour;
    float alpha = 1;  // 0 to 1
};

// A linear gradient along (x1, y1)–(x2, y2) in the user space where it is used; the end
// colours continue beyond the line.
struct LinearGradient {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<GradientStop> stops;
};

// A radial gradient from the circle (x0, y0, r0) to the circle (x1, y1, r1) of its own space,
// which `matrix` (a b c d e f: x' = a·x + c·y + e, y' = b·x + d·y + f) maps into the user space
// where it is used, so the circles may be drawn as ellipses; the end colours continue inside the
// first circle and beyond the second.
struct RadialGradient {
    float x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 1;
    std::array<float, 6> matrix{1, 0, 0, 1, 0, 0};
    std::vector<GradientStop> stops;
};

using Paint = std::variant<Rgb, LinearGradient, RadialGradient>;

// The stops of a gradient paint; none for a plain colour.
inline const std::vector<GradientStop>* stops_of(const Paint& p) {
    if (const auto* l = std::get_if<LinearGradient>(&p)) return &l->stops;
    if (const auto* r = std::get_if<RadialGradient>(&p)) return &r->stops;
    return nullptr;
}

enum class FillRule : uint8_t { nonZero, evenOdd };
enum class LineCap : uint8_t { butt, round, square };
enum class LineJoin : uint8_t { miter, round, bevel };

struct Fill {
    Paint paint;
    float opacity = 1;
    FillRule rule = FillRule::nonZero;
};

struct Dash {
    std::vector<float> lengths;
    float offset = 0;
};

struct Stroke {
    Paint paint;
    float width = 1;
    float miter_limit = 10;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    float opacity = 1;
    std::optional<Dash> dash;
};

// Maps (x, y) to (sx·x + kx·y + tx, ky·x + sy·y + ty).
struct Transform {
    float sx = 1, ky = 0, kx = 0, sy = 1, tx = 0, ty = 0;
    static Transform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

// A finished path: at least one drawable segment.
class Path {
public:
    enum class Op : uint8_t { move, line, quad, cubic, close };
    struct Elem {
        Op op;
        float p[6];
    };
    std::span<const Elem> elems() const { return elems_; }

private:
    friend class PathBuilder;
    std::vector<Elem> elems_;
};

class PathBuilder {
public:
    void move_to(float x, float y);
    void line_to(float x, float y);
    void quad_to(float x1, float y1, float x, float y);
    void cubic_to(float x1, float y1, float x2, float y2, float x, float y);
    void close();
    // The path, or none when no segment was added.
    std::optional<Path> finish();

private:
    void start_segment();
    std::vector<Path::Elem> elems_;
    bool has_segment_ = false;
    bool closed_ = false;
    float start_[2] = {0, 0};
    float last_[2] = {0, 0};
    bool open_ = false;  // a move is pending or a sub-path is open
};

// The closed rectangle (x, y)–(x + w, y + h); none when a value is not finite or w, h ≤ 0.
std::optional<Path> rect_path(float x, float y, float w, float h);

// One glyph of a run: its id in the face, the byte range of the run's text it stands for (glyphs
// sharing a range form one cluster) and its advances and offsets in ems, y offset upward. The
// offsets are 32 bits (a run's text is short): the pages written ahead hold every glyph's record.
struct Glyph {
    uint32_t id = 0;
    uint32_t start = 0, end = 0;
    float x_advance = 0;
    float x_offset = 0;
    float y_offset = 0;
    float y_advance = 0;
};

struct FontData;

// A font made from a font file; shared between the pages that use it.
class Font {
public:
    enum class Refusal : uint8_t {
        unreadable,     // the bytes hold no usable face
        notEmbeddable,  // the licence forbids embedding, or the outlines cannot go into a PDF
    };
    // The font of the face at `index` of the file, instanced at the variation location.
    static std::expected<std::shared_ptr<Font>, Refusal> make(fonts::FontBytes bytes, uint32_t index,
                                                              std::span<const fonts::Variation> location);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    double units_per_em() const;
    // The advance the PDF gives the glyph, in thousandths of an em.
    int width(uint32_t glyph) const;
    FontData& data() const { return *d_; }

private:
    explicit Font(std::unique_ptr<FontData> d);
    std::unique_ptr<FontData> d_;
};

struct ImageData;
class ImageRows;

// An image: JPEG bytes passed through, or RGBA pixels compressed as they are given (grey when
// every pixel is grey, with a soft mask when any pixel is not opaque), which are not kept. An
// image goes into one document.
class Image {
public:
    // A baseline or progressive JPEG of 8-bit grey or RGB; none for anything else.
    static std::shared_ptr<Image> from_jpeg(base::Shared<std::vector<uint8_t>> bytes, bool interpolate);
    // Straight RGBA rows, 4·w·h bytes; none when the size does not match or a side is 0.
    static std::shared_ptr<Image> from_rgba(uint32_t w, uint32_t h, std::vector<uint8_t> rgba);
    ~Image();
    uint32_t width() const;
    uint32_t height() const;
    ImageData& data() const { return *d_; }

private:
    friend class ImageRows;
    explicit Image(std::unique_ptr<ImageData> d);
    std::unique_ptr<ImageData> d_;
};

// An image made of straight RGBA rows given one at a time, top to bottom: the rows are gathered
// in bands of about a megabyte, each compressed on a worker thread while the next rows come, so
// that a picture of any size is made within a few bands' memory.
class ImageRows {
public:
    // w × h pixels, each side above 0.
    ImageRows(uint32_t w, uint32_t h);
    ~ImageRows();
    ImageRows(const ImageRows&) = delete;
    ImageRows& operator=(const ImageRows&) = delete;
    // The next row, 4·w bytes; rows beyond the last are not taken.
    void row(const uint8_t* rgba);
    // The image, once every row was given; none before.
    std::shared_ptr<Image> finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Marked content of a tagged page.
struct ContentKind {
    enum class Kind : uint8_t { artifact, watermark, span, other };
    Kind kind = Kind::artifact;
};

// A marked-content identifier: the page (0-based, output order) and its number on the page.
struct Mcid {
    std::uint32_t page = 0;
    int id = 0;
    friend bool operator==(const Mcid&, const Mcid&) = default;
};

class Document;

// The drawing surface of one page. Coordinates are points with the origin at the top-left
// corner and y growing downward.
class Surface {
public:
    void set_fill(std::optional<Fill> fill);
    void set_stroke(std::optional<Stroke> stroke);
    void push_transform(const Transform& t);
    void push_clip(const Path& path, FillRule rule);
    // Everything drawn until the matching pop is composed first, then painted at the opacity.
    void push_opacity(float opacity);
    // Ends the innermost transform, clip or opacity group.
    void pop();
    // Fills and/or strokes with the current fill and stroke; nothing when both are unset.
    void draw_path(const Path& path);
    // Glyphs from the start point (the first glyph's origin, y down); `text` holds the ranges.
    void draw_glyphs(float x, float y, std::span<const Glyph> glyphs, const std::shared_ptr<Font>& font,
                     std::string_view text, float size);
    // The image with its top-left corner at the origin of user space, w × h points.
    void draw_image(const std::shared_ptr<Image>& image, float w, float h);
    // Tagged documents only (otherwise no-ops giving none).
    void begin_tagged(ContentKind kind);
    std::optional<Mcid> end_tagged();

private:
    friend class Document;
    explicit Surface(Document& doc) : doc_(&doc) {}
    Document* doc_;
};

struct Destination {
    std::size_t page = 0;  // output page
    float x = 0, y = 0;    // page points, y down
};

struct Link {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;           // page points, y down
    std::variant<Destination, std::string> target;  // a destination or a URI
    std::string alt;
};

struct OutlineNode {
    std::string title;
    Destination dest;
    std::vector<OutlineNode> children;
};

struct DateTime {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct Metadata {
    std::optional<std::string> title;
    std::vector<std::string> authors;
    std::optional<std::string> subject;
    std::vector<std::string> keywords;
    std::optional<std::string> language;
    std::optional<std::string> creator;
    std::optional<std::string> producer;
    std::optional<DateTime> created;  // written as UTC
};

// A text that may be absent, held in one pointer: a tagged document has a structure element
// for every paragraph, and few of them have a title or a replacement text.
class OptText {
public:
    OptText() = default;
    OptText(std::nullopt_t) {}                                                            // NOLINT: as optional's
    OptText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}  // NOLINT: as optional's
    OptText(const OptText& o) : text_(o.text_ ? std::make_unique<std::string>(*o.text_) : nullptr) {}
    OptText(OptText&&) noexcept = default;
    OptText& operator=(const OptText& o) { return *this = OptText(o); }
    OptText& operator=(OptText&&) noexcept = default;
    OptText& operator=(std::string text) {
        text_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }
    explicit operator bool() const { return text_ != nullptr; }
    bool has_value() const { return text_ != nullptr; }
    const std::string& operator*() const { return *text_; }
    const std::string* operator->() const { return text_.get(); }
    friend bool operator==(const OptText& a, const OptText& b) {
        return a.text_ && b.text_ ? *a.text_ == *b.text_ : a.text_ == b.text_;
    }

private:
    std::unique_ptr<std::string> text_;
};

struct TagElement;
using TagNode = std::variant<Mcid, TagElement>;

struct TagElement {
    enum class Kind : uint8_t { P, H, Div, Figure, Document };
    Kind kind = Kind::P;
    int level = 1;  // H1 to H6
    OptText title;
    OptText alt;
    std::vector<TagNode> children;
};

// In either form of the tree, an element's /K lists its marked contents before the elements
// below it.
struct TagTree {
    std::vector<TagNode> children;
    std::optional<std::string> language;
};

// The same tree held flat, as an export of a long document makes it: the elements in the
// tree's order (each before the elements below it, which follow it directly), each naming the
// one above it (kTop: the Document element) and its range of `marks`. The titles and replacement
// texts, which few elements have, are held apart, each naming its element, by increasing element.
struct FlatTagTree {
    static constexpr std::uint32_t kTop = UINT32_MAX;
    struct Element {
        TagElement::Kind kind = TagElement::Kind::P;
        std::uint8_t level = 1;  // H1 to H6
        std::uint32_t parent = kTop;
        std::uint32_t marks = 0, marks_end = 0;
    };
    struct Text {
        std::uint32_t element = 0;
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    std::vector<Element> elements;
    std::vector<Mcid> marks;
    std::vector<Text> titles, alts;
    std::optional<std::string> language;
    // The title and the replacement text of element `k`, if it has one.
    const std::string* title(std::size_t k) const { return text_of(titles, k); }
    const std::string* alt(std::size_t k) const { return text_of(alts, k); }

private:
    static const std::string* text_of(const std::vector<Text>& texts, std::size_t k) {
        auto it =
            std::lower_bound(texts.begin(), texts.end(), k, [](const Text& t, std::size_t e) { return t.element < e; });
        return it != texts.end() && it->element == k ? &it->text : nullptr;
    }
};

struct Settings {
    bool tagged = false;   // structure tree and marked content
    bool compress = true;  // page content streams compressed
};

struct Error {
    std::string message;
    std::shared_ptr<Font> font;  // the font that failed, when one did
};

struct DocState;
class FileOut;

class Document {
public:
    explicit Document(Settings settings);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Finished streams wait for the file to be put together in a file without a name in
    // `folder`, which goes with the document, instead of in memory. Given before the first page.
    void spill_to(std::string folder);
    void set_metadata(Metadata metadata);
    void set_outline(std::vector<OutlineNode> outline);
    // Starts a page of w × h points (each clamped to 3 … 14,400) and gives its surface.
    Surface& start_page(float w, float h);
    // Adds a link annotation to the page being drawn.
    void add_link(Link link);
    // Ends the page: the surface's open groups are closed.
    void finish_page();
    // Waits for the streams of the pages so far to be compressed and lets go of the threads
    // that compressed them, with their compressors, so that what is made after the last page
    // (the tag tree) is not held beside them.
    void finish_streams();
    // Kept only when the settings ask for tagging.
    void set_tag_tree(TagTree tree);
    void set_tag_tree(FlatTagTree tree);
    // The file; subset fonts are made here.
    std::expected<std::string, Error> finish();
    // The same file handed to `put` in order, in pieces of at most 256 KiB (a stream larger than
    // that in one of its own) as it is put together, so that it is never held whole; `put`
    // answers false when the bytes could not be taken, and nothing more is made. A font fails
    // before any byte is put.
    using Put = std::function<bool(std::string_view)>;
    std::expected<void, Error> finish(const Put& put);

    DocState& state() { return *s_; }

private:
    friend class Surface;
    std::expected<void, Error> finish_into(FileOut& out);
    std::unique_ptr<DocState> s_;
    Surface surface_;
};

}  // namespace quirewell::pdf::writer
