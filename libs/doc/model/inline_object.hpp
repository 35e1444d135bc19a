#pragma once
// Inline objects: everything in a paragraph that is not plain text, each standing in the text
// as one U+FFFC; and the floating placement `Float` of pictures, graphics, shapes and groups.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/control/content_control.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/shape_extra.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/eq/math.hpp"
#include "doc/forward.hpp"
#include "doc/keywords.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/color.hpp"
#include "geom/geometry.hpp"

namespace quirewell::doc::wrap {
struct WrapPolygon;
}

namespace quirewell::doc::para {

struct AltText {
    std::string text;
    std::string title;
    bool decorative = false;
    bool is_empty() const { return text.empty() && title.empty() && !decorative; }
    bool operator==(const AltText&) const = default;
};

struct Float {
    Wrap wrap = Wrap::inline_;
    WrapText wrapText = WrapText::bothSides;
    Anchor hRel = Anchor::column;
    Anchor vRel = Anchor::column;
    float x = 0;
    float y = 0;
    std::optional<FloatAlign> hAlign;
    std::optional<FloatAlign> vAlign;
    float dist = 0;
    float distTop = 0;
    float distBottom = 0;
    std::array<float, 4> effect{0, 0, 0, 0};  // left, top, right, bottom
    float rot = 0;
    bool flipH = false;
    bool flipV = false;
    std::optional<base::Shared<wrap::WrapPolygon>> wrapPolygon;  // shared
    AltText alt;
    bool hidden = false;
    // Where the object stands among the floating objects of its layer (behind the text, or in
    // front of it): higher numbers are drawn over lower ones; absent keeps the anchoring order.
    // Without it overlapping objects stack in anchoring order, and a file's shape drawn on top
    // ends up hidden under the one it covers (test_2006ml's cover box under a white rectangle).
    std::optional<std::uint32_t> relativeHeight;

    // `effect` with each side 0 when not finite and limited to 0 to 1,584 pt.
    std::array<float, 4> effect_extent() const;
    // The extra (horizontal, vertical) room the rotation needs around a w × h box.
    std::pair<float, float> spin_pad(float w, float h) const;
    bool is_floating() const { return wrap != Wrap::inline_; }

    bool operator==(const Float&) const;
};

struct CanvasStyle {
    std::optional<props::Rgb> fill;
    std::optional<props::Rgb> stroke;
    float strokeWidth = 0;
    bool operator==(const CanvasStyle&) const = default;
};

enum class NoteKind : std::uint8_t { footnote, endnote };
enum class RubyAlign : std::uint8_t { center, distributeLetter, distributeSpace, left, right, rightVertical };

// One of the six OOXML ruby alignments, compared exactly; others give nothing.
std::optional<RubyAlign> ruby_align_from_ooxml(std::string_view keyword);

struct InlineObject;
struct GroupChild;
template <class T>
struct KeptMarkup;

// The kinds of inline object, one record each. Pictures, graphics and shapes hold their large
// parts (embedded objects, graphic frames, freeform paths) through Shared, declared only here;
// their comparisons are defined beside the full records.
namespace obj {

struct Image {
    std::string media;
    float w = 0;
    float h = 0;
    std::string alt;
    Float float_;
    std::array<float, 4> crop{0, 0, 0, 0};                  // fractions cut at left, top, right, bottom
    std::optional<base::Shared<graphic::Embedded>> ole;     // shared; the embedded object this previews
    std::optional<base::Shared<KeptMarkup<Image>>> source;  // shared; the markup the picture was read from
    bool operator==(const Image&) const;
};

struct Graphic {
    float w = 0;
    float h = 0;
    std::string alt;
    Float float_;
    base::Shared<graphic::Graphic> graphic;  // shared
    bool operator==(const Graphic&) const;
};

struct Shape {
    ShapeKind kind = ShapeKind::rectangle;
    float w = 0;
    float h = 0;
    std::optional<props::Rgb> fill;  // with a gradient: the colour of its first stop
    std::optional<props::Rgb> stroke;
    float stroke_width = 0;
    Float float_;
    std::optional<std::uint32_t> story;                        // text-box part id
    std::optional<base::Shared<freeform::Freeform>> freeform;  // shared
    effects::ShapeEffects effects;
    ShapeExtra extra;
    std::optional<base::Shared<KeptMarkup<Shape>>> source;  // shared; the markup the shape was read from
    std::optional<base::Shared<fill::Gradient>> gradient;   // shared; painted in place of `fill`
    bool operator==(const Shape&) const;
};

struct Group {
    float w = 0;
    float h = 0;
    Float float_;
    float ch_w = 0;
    float ch_h = 0;
    std::vector<GroupChild> children;
    std::optional<CanvasStyle> canvas;
    std::optional<base::Shared<KeptMarkup<Group>>> source;  // shared; the markup the group was read from
    bool operator==(const Group&) const;
};

struct Field {
    std::string instr;
    std::string result;
    bool locked = false;
    bool code = false;
    std::string form;
    bool simple{};  // came as a simple field (instruction and result in one element), saved so again
    bool operator==(const Field&) const = default;
};

struct FieldStart {
    std::string instr;
    bool locked = false;
    bool simple{};  // a simple field whose result is the content up to its end, saved so again
    bool operator==(const FieldStart&) const = default;
};

struct FieldEnd {
    bool operator==(const FieldEnd&) const = default;
};

struct ControlStart {
    Box<control::ContentControl> control;
    bool operator==(const ControlStart&) const = default;
};

struct ControlEnd {
    bool operator==(const ControlEnd&) const = default;
};

struct NoteRef {
    NoteKind kind = NoteKind::footnote;
    std::uint32_t id = 0;
    std::string custom;
    bool operator==(const NoteRef&) const = default;
};

struct BookmarkStart {
    std::string name;
    bool operator==(const BookmarkStart&) const = default;
};

struct BookmarkEnd {
    std::string name;
    bool operator==(const BookmarkEnd&) const = default;
};

struct CommentStart {
    std::uint32_t id = 0;
    bool operator==(const CommentStart&) const = default;
};

struct CommentEnd {
    std::uint32_t id = 0;
    bool operator==(const CommentEnd&) const = default;
};

struct PermStart {
    std::uint32_t id = 0;
    std::string group;
    std::string editor;
    bool operator==(const PermStart&) const = default;
};

struct PermEnd {
    std::uint32_t id = 0;
    bool operator==(const PermEnd&) const = default;
};

struct Equation {
    std::string linear;
    bool display = false;
    math::Math math;
    bool operator==(const Equation&) const = default;
};

struct Ruby {
    std::string base;
    std::string ruby;
    RubyAlign align = RubyAlign::center;
    float size = 0;
    float raise = 0;
    float base_size = 0;
    std::string lang;
    Box<props::CharProps> props;  // absent stands for the empty record
    // An absent `props` equals an empty one.
    bool operator==(const Ruby&) const;
};

struct Opaque {
    std::string format;
    std::string xml;
    std::string text;
    bool operator==(const Opaque&) const = default;
};

}  // namespace obj

// The drawing markup a picture, shape, group or canvas was read from, and the object as it was
// read. While the object is unchanged it is saved from this markup, so that what the model does
// not hold (theme fills and style references, outlines and locks of pictures, text-body
// settings, relative sizes and ids, extensions, the drawing older readers show instead) comes
// back; text-box contents and the picture's own image are written fresh each time.
template <class T>
struct KeptMarkup {
    base::Shared<graphic::Embedded> markup;  // shared; text-box content left empty
    T object;                                // as read, without `source`
    // Whether `o` (its own `source` aside) is still the object as it was read.
    bool matches(const T& o) const;
    bool operator==(const KeptMarkup&) const;
};

using ShapeSource = KeptMarkup<obj::Shape>;
using PictureSource = KeptMarkup<obj::Image>;
using GroupSource = KeptMarkup<obj::Group>;

// The kind of an inline object; the order is that of `InlineObject::Variant`.
enum class ObjectKind : std::uint8_t {
    image,
    graphic,
    shape,
    group,
    field,
    fieldStart,
    fieldEnd,
    controlStart,
    controlEnd,
    noteRef,
    bookmarkStart,
    bookmarkEnd,
    commentStart,
    commentEnd,
    permStart,
    permEnd,
    equation,
    ruby,
    opaque
};

struct InlineObject {
    using Variant = std::variant<obj::Image, obj::Graphic, obj::Shape, obj::Group, obj::Field, obj::FieldStart,
                                 obj::FieldEnd, obj::ControlStart, obj::ControlEnd, obj::NoteRef, obj::BookmarkStart,
                                 obj::BookmarkEnd, obj::CommentStart, obj::CommentEnd, obj::PermStart, obj::PermEnd,
                                 obj::Equation, obj::Ruby, obj::Opaque>;
    Variant v;

    InlineObject() = default;
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, InlineObject>) InlineObject(T&& x)
        : v(std::forward<T>(x)) {}  // NOLINT: implicit by design

    ObjectKind kind() const { return static_cast<ObjectKind>(v.index()); }
    // A bookmark's, comment range's or editing permission's start or end: a mark in the text with
    // no look or width of its own.
    bool is_range_marker() const {
        const ObjectKind k = kind();
        return k >= ObjectKind::bookmarkStart && k <= ObjectKind::permEnd;
    }
    // A range marker, or a field's or content control's start or end: a mark with no width.
    bool is_marker() const {
        const ObjectKind k = kind();
        return is_range_marker() || (k >= ObjectKind::fieldStart && k <= ObjectKind::controlEnd);
    }
    template <class T>
    T* as() {
        return std::get_if<T>(&v);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&v);
    }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v);
    }

    // The placement of a picture, graphic, shape or group; nothing for other kinds.
    const Float* float_() const;
    Float* float_();

    // The text that stands for the object in plain text (field result, equation linear text,
    // ruby base, opaque text); empty for other kinds.
    std::string plain_text() const;
    // For a group placed at `origin` at its own size: the page rectangles of its drawable
    // children (pictures, graphics, shapes) in child order, at most 1,000 children looked at.
    std::vector<std::pair<geom::Rect, const InlineObject*>> group_rects(geom::Point origin) const;
    // The same for a group placed in `placed`, its children scaled to that rectangle's size: page
    // layout places a group in the rectangle its placement gives, which need not be the group's
    // own size, and children laid out at the own size would stand outside the group's frame.
    std::vector<std::pair<geom::Rect, const InlineObject*>> group_rects_in(const geom::Rect& placed) const;
    // The text-box part ids the object shows: a shape's story, or those of a group's direct
    // shape children.
    std::vector<std::uint32_t> text_boxes() const;
    // The story members of the shape, or of every direct shape child of a group.
    std::vector<std::optional<std::uint32_t>*> text_box_slots();
    // Stores the first 10,000 characters as the description; false for kinds without one.
    bool set_alt_text(std::string_view text);
    // A carried-through note separator run.
    static InlineObject note_separator(bool continuation);

    bool operator==(const InlineObject&) const = default;
};

struct GroupChild {
    float x = 0;
    float y = 0;
    InlineObject obj;
    bool operator==(const GroupChild&) const = default;
};

}  // namespace quirewell::doc::para

namespace quirewell::doc {
template <>
struct Keywords<para::ObjectKind> {
    static constexpr std::array<std::string_view, 19> names{
        "image",        "graphic",    "shape",    "group",         "field",       "fieldStart",   "fieldEnd",
        "controlStart", "controlEnd", "noteRef",  "bookmarkStart", "bookmarkEnd", "commentStart", "commentEnd",
        "permStart",    "permEnd",    "equation", "ruby",          "opaque"};
};
template <>
struct Keywords<para::NoteKind> {
    static constexpr std::array<std::string_view, 2> names{"footnote", "endnote"};
};
template <>
struct Keywords<para::RubyAlign> {
    static constexpr std::array<std::string_view, 6> names{"center", "distributeLetter", "distributeSpace", "left",
                                                           "right",  "rightVertical"};
};
}  // namespace quirewell::doc
