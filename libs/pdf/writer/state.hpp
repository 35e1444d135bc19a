#pragma once
// Internal: the state behind writer::Document, fonts and images.
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/writer/later.hpp"
#include "pdf/writer/writer.hpp"

struct hb_face_t;
struct hb_font_t;

namespace quirewell::pdf::writer {

struct FontData {
    fonts::FontBytes bytes;
    uint32_t index = 0;
    std::vector<fonts::Variation> location;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    double upem = 1000;
    uint32_t glyphs = 0;        // glyph count of the face
    bool cff = false;           // CFF outlines (else TrueType)
    bool subset = true;         // the licence allows subsetting
    std::vector<uint16_t> cid;  // CID-keyed CFF: glyph id to CID
    std::string ps_name;
    // Filled while pages are drawn, by glyph id: the width of each glyph shown (thousandths of
    // an em, kNotShown for the others) and the text a glyph stands for, the first one given it
    // (text_at: 1 + its place in texts, 0 for none); ids beyond the face's glyphs, which are
    // never shown, keep their text apart.
    static constexpr int kNotShown = std::numeric_limits<int>::min();
    std::vector<int> widths;
    std::size_t shown = 0;  // glyphs with a width
    std::vector<uint32_t> text_at;
    std::vector<std::u16string> texts;
    std::map<uint32_t, std::u16string> texts_beyond;
    ~FontData();
    // The glyph's code in the font's content streams (asked for every glyph drawn).
    uint16_t code(uint32_t glyph) const {
        if (!cid.empty()) return glyph < cid.size() ? cid[glyph] : 0;
        return uint16_t(glyph);
    }
    // The width of a glyph of the face (below `glyphs`), measured the first time it is shown.
    int show(uint32_t glyph, const Font& font) {
        int& w = widths[glyph];
        if (w == kNotShown) w = font.width(glyph), ++shown;
        return w;
    }
    // Gives the glyph its text unless it has one; whether it had another.
    bool other_text(uint32_t glyph, const std::u16string& text) {
        if (glyph >= text_at.size()) {
            auto [it, fresh] = texts_beyond.try_emplace(glyph, text);
            return !fresh && it->second != text;
        }
        uint32_t& at = text_at[glyph];
        if (at != 0) return texts[at - 1] != text;
        texts.push_back(text);
        at = uint32_t(texts.size());
        return false;
    }
    // The same for a text of one UTF-16 code unit, as most glyphs have: no string is made for a
    // glyph that has its text already.
    bool other_char(uint32_t glyph, char16_t c) {
        if (glyph < text_at.size())
            if (const uint32_t at = text_at[glyph]; at != 0) {
                const std::u16string& had = texts[at - 1];
                return had.size() != 1 || had[0] != c;
            }
        return other_text(glyph, std::u16string(1, c));
    }
    // Calls f(glyph, width) for every glyph shown, by increasing id.
    template <class F>
    void each_shown(F&& f) const {
        for (uint32_t g = 0; g < widths.size(); ++g)
            if (widths[g] != kNotShown) f(g, widths[g]);
    }
    // Calls f(glyph, text) for every glyph given a text, by increasing id.
    template <class F>
    void each_text(F&& f) const {
        for (uint32_t g = 0; g < text_at.size(); ++g)
            if (text_at[g] != 0) f(g, texts[text_at[g] - 1]);
        for (const auto& [g, text] : texts_beyond) f(g, text);
    }
};

struct ImageData {
    uint32_t w = 0, h = 0;
    bool jpeg = false;
    bool interpolate = false;
    int components = 3;  // JPEG: 1 grey, 3 RGB
    base::Shared<std::vector<uint8_t>> jpeg_bytes;
    // Pixels: the stream data of the colour (grey when `grey`) and of the soft mask (empty when
    // every pixel is opaque), taken when the image is written.
    bool grey = false;
    std::string colour, alpha;
};

// The resources of one content stream, by kind, name to object number.
struct Resources {
    std::map<std::string, int> font, xobject, extgstate, pattern;
};

// The graphics and text state a content stream has set, so that a value already in force is not
// written again. Empty operator texts mean "not set yet".
struct Gs {
    std::string fill, stroke;                    // colour operators ("0 0 0 rg", "/Pattern cs /P7 scn")
    std::string line;                            // line width, cap, join, miter limit and dash
    int fill_alpha = 1000, stroke_alpha = 1000;  // thousandths
    std::string font;                            // "/F3 12 Tf"
    int mode = 0;                                // text rendering mode
};

// The open text object of a content stream: the text position where the next glyph of the line
// at `y` would land.
struct TextCursor {
    bool open = false;  // between BT and ET
    bool line = false;  // x and y hold the position after the last glyph shown
    double x = 0, y = 0;
};

// One content stream being written: the page's or an opacity group's.
struct Layer {
    std::string ops;
    Resources res;
    float opacity = 1;
    std::array<double, 6> ctm{1, 0, 0, 1, 0, 0};  // at the layer's start, in its parent's space
    int depth = 0;                                // open q … Q pairs of this layer
    Gs gs;
    TextCursor text;
    std::size_t artifact_end = std::string::npos;  // where the last artifact's EMC ends in `ops`
};

// A page written: 24 bytes, held to the end of the export (its links are held apart, as few pages
// have any).
struct PageRec {
    int ref = 0;
    float w = 0, h = 0;
    int contents = 0;
    int resources = 0;
    int mcids = 0;  // marked-content identifiers used
};
struct PageLink {
    std::size_t page = 0;
    Link link;
};

// Finished stream bodies held in a file without a name in a folder rather than in memory until
// the file is put together (the file goes when it is closed); a body that cannot be written
// there stays in memory, and after a failed write all later ones do.
class Spill {
public:
    Spill() = default;
    ~Spill();
    Spill(const Spill&) = delete;
    Spill& operator=(const Spill&) = delete;
    // The folder to hold them in; none: every body stays in memory.
    void use(std::string folder) { folder_ = std::move(folder); }
    // Takes the body of object `ref` out of memory (it is left empty); false when it stays.
    bool keep(int ref, std::string& body);
    // Whether object `ref`'s body is held here, and whether it is a stream.
    bool holds(int ref) const { return find(ref) != nullptr; }
    bool holds_stream(int ref) const;
    std::size_t held() const { return kept_.size(); }
    // Object `ref`'s body read back into `into`; false when it cannot be read.
    bool read(int ref, std::string& into) const;

private:
    struct Kept {
        int ref = 0;
        bool stream = false;
        std::uint32_t size = 0;
        std::uint64_t at = 0;  // in the file, or in `waiting_` from `written_` on
    };
    const Kept* find(int ref) const;
    bool open();
    void write_waiting();
    static constexpr std::size_t kWriteAt = 256 * 1024;
    std::string folder_;
    int fd_ = -1;
    bool off_ = false;
    mutable std::vector<Kept> kept_;
    mutable bool sorted_ = true;
    std::string waiting_;  // bodies not yet written
    std::uint64_t written_ = 0;
};

// The bodies of the objects that wait for the file, by place: a small body is copied into a block
// of bytes shared with those set after it, so that a long document's tens of thousands of small
// bodies take little more room than their bytes (a body in a string of its own takes a slot of 32
// bytes and an allocation); a large one keeps its string. A block goes once every body in it has
// been let go.
class Bodies {
public:
    std::size_t size() const { return slots_.size(); }
    void add() { slots_.emplace_back(); }
    std::string_view get(std::size_t i) const {
        const Slot& s = slots_[i];
        if (s.size == kLarge) return large_[s.at];
        return s.size == 0 ? std::string_view()
                           : std::string_view(blocks_[s.at / kBlock].bytes.get() + s.at % kBlock, s.size);
    }
    // Body `i`, in place of the one it had; a large body made by appending keeps no more room
    // than it takes.
    void set(std::size_t i, std::string body) {
        let_go(i);
        if (body.empty()) return;
        Slot& s = slots_[i];
        if (body.size() > kSmall || blocks_.size() >= UINT32_MAX / kBlock) {
            if (body.capacity() > body.size() + body.size() / 8 + 32) body.shrink_to_fit();
            s = {std::uint32_t(large_.size()), kLarge};
            large_.push_back(std::move(body));
            return;
        }
        if (blocks_.empty() || kBlock - fill_ < body.size()) {
            if (!blocks_.empty() && blocks_.back().held == 0) blocks_.back().bytes.reset();
            blocks_.push_back({std::make_unique<char[]>(kBlock), 0});
            fill_ = 0;
        }
        Block& b = blocks_.back();
        std::memcpy(b.bytes.get() + fill_, body.data(), body.size());
        s = {std::uint32_t((blocks_.size() - 1) * kBlock + fill_), std::uint32_t(body.size())};
        fill_ += body.size();
        ++b.held;
    }
    void let_go(std::size_t i) {
        Slot& s = slots_[i];
        if (s.size == kLarge) {
            std::string().swap(large_[s.at]);
        } else if (s.size > 0) {
            Block& b = blocks_[s.at / kBlock];
            if (--b.held == 0 && &b != &blocks_.back()) b.bytes.reset();
        }
        s = {};
    }

    static constexpr std::size_t kBlock = 64 * 1024, kSmall = 4 * 1024;

private:
    friend struct Testing;

    static constexpr std::uint32_t kLarge = UINT32_MAX;  // a size that stands for a string apart
    struct Slot {
        std::uint32_t at = 0;    // in the blocks, or the place of a large body
        std::uint32_t size = 0;  // 0: none
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t held = 0;  // bodies in it not let go
    };
    std::vector<Slot> slots_;
    std::vector<Block> blocks_;
    std::size_t fill_ = 0;  // bytes taken in the last block
    std::vector<std::string> large_;

    // The blocks whose room is still held.
    std::size_t blocks_held() const {
        std::size_t n = 0;
        for (const Block& b : blocks_) n += b.bytes != nullptr;
        return n;
    }
};

struct DocState {
    Settings settings;
    Bodies objects;  // object n's is at n - 1 (less the unheld before it)
    int catalog = 0, pages_ref = 0;
    // In blocks that stay where they are: a list grown by doubling would hold room for up to
    // twice the pages, and its old room beside the new as it grows.
    std::deque<PageRec> pages;
    std::vector<PageLink> links;  // by page
    bool page_open = false;
    // Drawing state of the open page.
    std::vector<Layer> layers;
    struct Frame {
        enum Kind : uint8_t { transform, clip, opacity } kind;
        std::array<double, 6> ctm;  // before the push, relative to the layer
        Gs gs;                      // the layer's state before the push (restored by Q)
    };
    std::vector<Frame> frames;
    std::array<double, 6> ctm{1, 0, 0, 1, 0, 0};  // relative to the current layer
    std::optional<Fill> fill;
    std::optional<Stroke> stroke;
    std::vector<ContentKind::Kind> tagged;  // open marked content
    // Document-wide resources: object number and resource name.
    std::vector<std::pair<std::shared_ptr<Font>, int>> fonts;
    std::vector<std::pair<std::shared_ptr<Image>, int>> images;
    std::map<std::pair<int, int>, int> gstates;  // (fill, stroke) opacity in thousandths
    int next_xobject = 0, next_pattern = 0;
    std::optional<Metadata> metadata;
    std::vector<OutlineNode> outline;
    std::optional<FlatTagTree> tags;
    Spill spill;  // finished bodies out of memory, when the settings name a folder
    Later later;  // bodies made on worker threads

    // Numbers given without a place in `objects` (the structure elements, whose bodies are made
    // where the file takes them): `unheld` of them from `unheld_at` on.
    int unheld_at = 0;
    std::size_t unheld = 0;
    int alloc() {
        objects.add();
        return int(count());
    }
    // `n` numbers in a row without a place (once); gives the first.
    int alloc_unheld(std::size_t n) {
        unheld_at = int(count()) + 1;
        unheld = n;
        return unheld_at;
    }
    std::size_t count() const { return objects.size() + unheld; }
    // The body of object `ref`, which is not one of the unheld.
    std::size_t place(int ref) const { return std::size_t(ref - 1) - (unheld > 0 && ref >= unheld_at ? unheld : 0); }
    std::string_view body(int ref) const { return objects.get(place(ref)); }
    void let_go(int ref) { objects.let_go(place(ref)); }
    void set(int ref, std::string body_) { objects.set(place(ref), std::move(body_)); }
    // The graphics state of these fill and stroke opacities (made once), named in the current
    // layer's resources; gives the resource name.
    std::string gstate(float fill, float stroke);
    // A stream object with its dictionary entries (without Length and Filter).
    void stream(int ref, std::string_view dict, std::string_view data, bool compress);
    // The same, compressed on a worker thread; one of kBigStream bytes or more is begun at once.
    static constexpr std::size_t kBigStream = 128 * 1024;
    void stream_later(int ref, std::string dict, std::string data, bool compress);

    // ---- the current layer's content stream ----
    // Ends the open text object, if any; every operator that may not stand inside one calls it.
    void end_text();
    // Fill and stroke opacity through a graphics state, when they differ from those in force.
    void set_alpha(float fill, float stroke);
    // A colour operator, written when another is in force.
    void set_colour(std::string op, bool stroke);
    // The line-style operators of a stroke, written when others are in force.
    void set_line(const Stroke& stroke);
};

// Runs job(0) … job(count - 1), each once, on the calling thread and up to three helpers, and
// rethrows what a job threw; a job touches only what is its own.
void side_by_side(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace quirewell::pdf::writer
