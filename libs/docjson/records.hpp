/*
 * Tells the generic codec, at compile time, how the document's types look in JSON. A `Record<T>`
 * pairs JSON keys with member pointers or accessors, and a `Tagged<T>` picks the record by the
 * name in a tag member. Where a record has `make`, it supplies the values that members left out
 * keep, and `finish` runs after the members are read. The keys are the saved format, and the order
 * of a table is also the order of the array form, so neither can change freely. Types listed as
 * `Apart` go through functions compiled once, which lead back to `Codec<T>`.
 */
#pragma once
// The member tables of every record of the document's JSON form, in declaration order, with
// the rule that leaves each member out and the members reading requires; the tag tables of the
// tagged records; and the few values with a form of their own (colours, points, path segments,
// number formats). Internal to the library.
#include "doc/drawing/chart.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/resolve.hpp"
#include "docjson/codec.hpp"

namespace quirewell::docjson::detail {

namespace d = ::quirewell::doc;

// ---- records compiled apart ----

// The large records and those that many records hold: each one's reader and writer are compiled
// in one unit under docjson/codecs/ (named after the group), which defines them with
// QW_DOCJSON_APART_CODEC; every other unit calls them.
#define QW_DOCJSON_APART(T)                       \
    template <>                                   \
    struct Apart<T> {                             \
        static constexpr bool value = true;       \
        static void write(Writer& w, const T& v); \
        static void read(Reader& r, T& v);        \
    };
// Each type listed here needs its QW_DOCJSON_APART_CODEC line in exactly one unit: without one the
// program does not link, and with two the functions are defined twice. The list stands before the
// tables because a specialisation has to be declared before anything makes the compiler
// instantiate the general template for that type. The macro is undefined after the last entry, so
// no other header can add to the list by accident.
QW_DOCJSON_APART(d::Document)
QW_DOCJSON_APART(d::Block)
QW_DOCJSON_APART(d::para::Paragraph)
QW_DOCJSON_APART(d::table::Table)
QW_DOCJSON_APART(d::para::InlineObject)
QW_DOCJSON_APART(d::para::Float)
QW_DOCJSON_APART(d::graphic::Graphic)
QW_DOCJSON_APART(d::effects::ShapeEffects)
QW_DOCJSON_APART(d::wordart::TextEffects)
QW_DOCJSON_APART(d::control::ContentControl)
QW_DOCJSON_APART(d::props::CharProps)
QW_DOCJSON_APART(d::props::ParaProps)
QW_DOCJSON_APART(d::props::TableProps)
QW_DOCJSON_APART(d::props::RowProps)
QW_DOCJSON_APART(d::props::CellProps)
QW_DOCJSON_APART(d::section::SectionProps)
QW_DOCJSON_APART(d::styles::StyleSheet)
QW_DOCJSON_APART(d::numbering::Numbering)
QW_DOCJSON_APART(d::math::Math)
QW_DOCJSON_APART(d::math::MNode)
QW_DOCJSON_APART(d::styles::Style)
QW_DOCJSON_APART(d::numbering::Level)
QW_DOCJSON_APART(d::Comment)
QW_DOCJSON_APART(d::Source)
QW_DOCJSON_APART(d::CoreProps)
QW_DOCJSON_APART(d::TextBody)
QW_DOCJSON_APART(d::props::TextFrame)
QW_DOCJSON_APART(d::props::Border)
QW_DOCJSON_APART(d::props::Borders)
QW_DOCJSON_APART(d::props::TabStop)
QW_DOCJSON_APART(d::para::ShapeExtra)
QW_DOCJSON_APART(d::chart::ChartSpec)
QW_DOCJSON_APART(d::smart_art::SmartArtSpec)
QW_DOCJSON_APART(d::freeform::Freeform)
QW_DOCJSON_APART(d::wrap::WrapPolygon)
QW_DOCJSON_APART(d::wordart::TextWarp)
QW_DOCJSON_APART(d::resolve::ResolvedChar)
QW_DOCJSON_APART(d::resolve::ResolvedPara)
#undef QW_DOCJSON_APART

#define QW_DOCJSON_APART_CODEC(T)                                          \
    void Apart<T>::write(Writer& w, const T& v) { Codec<T>::write(w, v); } \
    void Apart<T>::read(Reader& r, T& v) { Codec<T>::read(r, v); }

// ---- enumerations the model names no keywords for ----

template <>
struct Names<d::math::MSty> {
    // The position of a name is the value of its enumerator, so the order has to follow the enum.
    // The array size is written out: one name too many does not compile, but one too few compiles
    // and leaves an empty name at the end.
    static constexpr std::array<std::string_view, 4> names{"plain", "bold", "italic", "boldItalic"};
};
template <>
struct Names<d::math::MScr> {
    // `roman` stands first and is the value an equation run leaves out when writing, so that name
    // is accepted on reading but does not appear in a run written through the `MRun` table.
    static constexpr std::array<std::string_view, 6> names{"roman",        "script",    "fraktur",
                                                           "doubleStruck", "sansSerif", "monospace"};
};
template <>
struct Names<d::math::FracKind> {
    // A fraction may leave its kind out, in which case none of these names is read and the kind a
    // fresh `Frac` holds stays in force.
    static constexpr std::array<std::string_view, 4> names{"bar", "skewed", "linear", "noBar"};
};
template <>
struct Names<d::math::ScriptKind> {
    // Names are looked up by enum type, so "subSup" here and "subSup" among the limit positions
    // below stay apart although they are spelt alike.
    static constexpr std::array<std::string_view, 4> names{"sup", "sub", "subSup", "pre"};
};
template <>
struct Names<d::math::LimLoc> {
    // These two names serve the `lim_loc` member of an n-ary operator, which may be left out.
    static constexpr std::array<std::string_view, 2> names{"undOvr", "subSup"};
};
template <>
struct Names<d::math::ColJc> {
    // The names stand in enum order, not from left to right: "center" is position 0, "left" 1 and
    // "right" 2. Sorting them would silently change the alignment of saved matrix columns.
    static constexpr std::array<std::string_view, 3> names{"center", "left", "right"};
};

// ---- values with a form of their own ----

// A colour: [r, g, b]; reading also takes six hexadecimal digits.
template <>
struct Codec<d::props::Rgb> {
    static void write(Writer& w, const d::props::Rgb& c);
    // The three numbers are read into bytes, and `c` is assigned only when all three are there and
    // the array ends after them.
    static void read(Reader& r, d::props::Rgb& c);
};

// A text colour: "Auto", or {"Rgb": [r, g, b]}.
template <>
struct Codec<d::props::TextColor> {
    static void write(Writer& w, const d::props::TextColor& c);
    // An object with the single member "Auto" and the payload null is accepted as well. Outside a
    // held value the whole text is skipped once and then read, so that a failure is reported after
    // it.
    static void read(Reader& r, d::props::TextColor& c);
};

// A point: [x, y].
template <>
struct Codec<geom::Point> {
    static void write(Writer& w, const geom::Point& p);
    static void read(Reader& r, geom::Point& p);
};

// A path segment: {"move": [x, y]}, {"line": [x, y]}, {"cubic": [x1, y1, x2, y2, x, y]} or "close".
template <>
struct Codec<d::graphic::PathSeg> {
    static void write(Writer& w, const d::graphic::PathSeg& s);
    // Reading replaces `s` as a whole, whichever alternative it held before; the numbers are
    // complete before the assignment takes place.
    static void read(Reader& r, d::graphic::PathSeg& s);
};

// One of the 62 number formats, by its keyword.
template <>
struct Codec<d::NumFormat> {
    static void write(Writer& w, d::NumFormat f) { w.string(f.ooxml()); }
    // The position of the keyword is cast straight to `Value`, so `keywords` must list the formats
    // in the order of that enum. For a file to read back, whatever `ooxml()` writes also has to be
    // among the keywords.
    static void read(Reader& r, d::NumFormat& f) {
        f = static_cast<d::NumFormat::Value>(read_unit_variant(r, d::NumFormat::keywords));
    }
};

// The vertical alignment of a page: written by its name; reading also takes "both" and
// "justified" for `justify`, and names all six spellings when it meets another.
template <>
struct Codec<d::section::PageVAlign> {
    using A = d::section::PageVAlign;
    // Runs in parallel with `values` below: a spelling and its meaning share an index. "both" is
    // position 2 and `values[2]` is `justify`, so it is read as justified and written back under
    // the model's own name for that value. A new spelling needs an entry in both arrays at the
    // same place.
    static constexpr std::array<std::string_view, 6> spellings{"top",       "center",  "both",
                                                               "justified", "justify", "bottom"};
    // `justify` stands three times, once for each of its spellings at positions 2, 3 and 4. The
    // array is therefore not indexed by the enum and cannot be used for writing.
    static constexpr std::array<A, 6> values{A::top, A::center, A::justify, A::justify, A::justify, A::bottom};
    // Uses the model's keyword table and not `spellings`, so one name comes out for each value.
    // The cast needs `v` to be a valid enumerator, since the index is not checked.
    static void write(Writer& w, A v) { w.string(d::Keywords<A>::names[static_cast<std::size_t>(v)]); }
    static void read(Reader& r, A& v) { v = values[read_unit_variant(r, spellings)]; }
};

// ---- tagged records ----

template <class W, auto M>
struct VariantOf {
    using V = std::remove_cvref_t<decltype(std::declval<W&>().*M)>;
    // Adapter for a record that wraps its variant in a member: `M` points at that member and the
    // calls are passed on to `VariantTagged` of the variant's type. The index returned is also the
    // position of the alternative's name in the `names` of the deriving `Tagged`, so both orders
    // have to agree.
    static std::size_t index(const W& w) { return (w.*M).index(); }
    template <class F>
    static void visit(const W& w, F&& f) {
        // `f` has a name here and is passed on as an lvalue, so the caller's function object is
        // used in place and not moved from.
        VariantTagged<V>::visit(w.*M, f);
    }
    template <class F>
    static void emplace(W& w, std::size_t i, F&& f) {
        // `i` is the position of the tag's name in `names`. It decides which alternative the
        // wrapped variant takes on, so two names in the wrong order would build the wrong type
        // from a valid tag.
        VariantTagged<V>::emplace(w.*M, i, f);
    }
};

// A block is told apart by `kind`: "para" is alternative 0 and "table" alternative 1. A further
// block type needs its name at the same position as its place in the variant. A table's cells hold
// blocks again, so reading and writing recurse through this type.
template <>
struct Tagged<d::Block> : VariantOf<d::Block, &d::Block::v> {
    static constexpr std::string_view name = "Block";
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 2> names{"para", "table"};
    static constexpr bool record_lengths = true;  // "struct Paragraph with 6 elements"
};

template <>
struct Tagged<d::para::InlineObject> : VariantOf<d::para::InlineObject, &d::para::InlineObject::v> {
    static constexpr std::string_view name = "InlineObject";
    static constexpr std::string_view tag = "type";
    static constexpr bool always_held = true;  // inline objects live in blocks
    // A reference to the model's keyword table, not a copy, so the names exist once. It holds only
    // as long as the variant lists its alternatives in the order of `ObjectKind`; a kind added to
    // the enum needs its alternative at the same position.
    static constexpr const auto& names = d::Keywords<d::para::ObjectKind>::names;
};

template <>
struct Tagged<d::math::MNode> : VariantOf<d::math::MNode, &d::math::MNode::v> {
    static constexpr std::string_view name = "MNode";
    static constexpr std::string_view tag = "t";
    static constexpr bool always_held = true;                    // equation nodes live in blocks
    static constexpr std::size_t record_length_alternative = 0;  // the run: "struct MRun with 9 elements"
    // Sixteen names in the order of the variant's alternatives: "run" is 0, which
    // `record_length_alternative` above refers to, "rad" is 3 and "phant" is 15. Putting a new
    // node type in the middle shifts all those after it, and moving the run also means changing
    // that constant.
    static constexpr std::array<std::string_view, 16> names{"run",      "frac",  "script", "rad",  "nary",      "delim",
                                                            "func",     "lim",   "acc",    "bar",  "borderBox", "boxed",
                                                            "groupChr", "eqArr", "matrix", "phant"};
};

// Derives from `VariantTagged` directly because a graphic item is the variant itself; there is no
// wrapping member for `VariantOf` to reach through.
template <>
struct Tagged<d::graphic::GraphicItem> : VariantTagged<d::graphic::GraphicItem> {
    static constexpr std::string_view name = "GraphicItem";
    static constexpr std::string_view tag = "type";
    static constexpr bool always_held = true;  // graphic items live in blocks
    static constexpr const auto& names = d::Keywords<d::graphic::GraphicItemKind>::names;
};

// The kind of a content control: an object tagged by `type`; each kind writes only its own
// settings.
template <>
struct Tagged<d::control::ControlKind> : VariantOf<d::control::ControlKind, &d::control::ControlKind::v> {
    static constexpr std::string_view name = "ControlKind";
    static constexpr std::string_view tag = "type";
    static constexpr bool always_held = true;  // content controls live in blocks
    // Taken from the keywords of `Type`, so the alternatives of the variant `v` must stand in the
    // order of that enum. The settings of the chosen kind come from the `Record` of that
    // alternative further down.
    static constexpr const auto& names = d::Keywords<d::control::ControlKind::Type>::names;
};

// The content-control kinds with no settings, and the fill that is none.
template <class K>
requires(std::is_same_v<K, d::control::ControlKind::RichText> || std::is_same_v<K, d::control::ControlKind::Picture> ||
         std::is_same_v<K, d::control::ControlKind::RepeatingSectionItem> ||
         std::is_same_v<K, d::wordart::TextFill::None>) struct Record<K> {
    static constexpr std::string_view name = "";
    // An empty table still has to exist: the codec looks for a `Record` of whichever alternative
    // is active, and this one says that there is nothing to write or read besides the tag. A kind
    // that gains settings must be taken out of the condition above and given a record of its own.
    static constexpr auto fields = table();
};

template <>
struct Record<d::control::ControlKind::Text> {
    using K = d::control::ControlKind::Text;
    static constexpr std::string_view name = "Text";
    // The setting is not required, so a text control without it still reads.
    static constexpr auto fields = table(field("multiLine", &K::multiLine));
};

template <>
struct Record<d::control::ControlKind::CheckBox> {
    using K = d::control::ControlKind::CheckBox;
    static constexpr std::string_view name = "CheckBox";
    // All five are required: a check box says for both of its states which character is drawn and
    // in which font, and nothing stands in for a missing one. Leaving out `checked` fails as well,
    // so false has to be written out.
    static constexpr auto fields =
        table(required("checked", &K::checked), required("checkedChar", &K::checkedChar),
              required("checkedFont", &K::checkedFont), required("uncheckedChar", &K::uncheckedChar),
              required("uncheckedFont", &K::uncheckedFont));
};

// A combo box and a drop-down list: the same settings.
template <class K>
requires(std::is_same_v<K, d::control::ControlKind::ComboBox> ||
         std::is_same_v<K, d::control::ControlKind::DropDown>) struct Record<K> {
    static constexpr std::string_view name = "";
    using E = d::control::ControlKind::Entries;
    // The pointers are to members of `Entries`, which both kinds share, so one table fits the two
    // types. The list of items must be there even if it is empty, while `lastValue` may be left
    // out.
    static constexpr auto fields = table(required("items", &E::items), field("lastValue", &E::lastValue));
};

template <>
struct Record<d::control::ControlKind::Date> {
    using K = d::control::ControlKind::Date;
    static constexpr std::string_view name = "Date";
    // No member is required, so a date control with nothing but its tag can be read. The members
    // have no rule for leaving them out either, unlike the optional ones in many other records.
    static constexpr auto fields =
        table(field("fullDate", &K::fullDate), field("format", &K::format), field("lid", &K::lid),
              field("calendar", &K::calendar), field("storeAs", &K::storeAs));
};

template <>
struct Record<d::control::ControlKind::Gallery> {
    using K = d::control::ControlKind::Gallery;
    static constexpr std::string_view name = "Gallery";
    // Nothing here is required. A control that names no gallery is not refused by this table, so
    // code that uses these settings has to cope with their defaults.
    static constexpr auto fields = table(field("list", &K::list), field("gallery", &K::gallery),
                                         field("category", &K::category), field("unique", &K::unique));
};

template <>
struct Record<d::control::ControlKind::RepeatingSection> {
    using K = d::control::ControlKind::RepeatingSection;
    static constexpr std::string_view name = "RepeatingSection";
    // These settings belong to the section as a whole; the item inside such a section is a
    // separate kind and has no settings.
    static constexpr auto fields = table(field("title", &K::title), field("noInsertDelete", &K::noInsertDelete));
};

template <>
struct Record<d::control::ListItem> {
    static constexpr std::string_view name = "ListItem";
    using L = d::control::ListItem;
    // Neither text is required, so an entry that gives only `display` or only `value` reads, and
    // the other member keeps the default of a fresh item.
    static constexpr auto fields = table(field("display", &L::display), field("value", &L::value));
};

// A text fill: tagged by `type`; each variant writes only its own members.
template <>
struct Tagged<d::wordart::TextFill> : VariantOf<d::wordart::TextFill, &d::wordart::TextFill::v> {
    static constexpr std::string_view name = "TextFill";
    static constexpr std::string_view tag = "type";
    // The names come from the keywords of `Kind`, so that enum and the variant have to keep the
    // same order. The alternative without a fill uses the empty table shared with the plain
    // content controls.
    static constexpr const auto& names = d::Keywords<d::wordart::TextFill::Kind>::names;
};

template <>
struct Record<d::wordart::TextFill::Solid> {
    using S = d::wordart::TextFill::Solid;
    static constexpr std::string_view name = "Solid";
    // A solid fill without its colour is refused, since nothing would be left to paint with; a
    // missing transparency is accepted.
    static constexpr auto fields = table(required("color", &S::color), field("transparency", &S::transparency));
};

template <>
struct Record<d::wordart::TextFill::Gradient> {
    using G = d::wordart::TextFill::Gradient;
    static constexpr std::string_view name = "Gradient";
    // The stops must be given, but the table does not ask for a number of them, so an empty list
    // also passes here.
    static constexpr auto fields = table(required("stops", &G::stops), field("angle", &G::angle));
};

// ---- document root ----

template <>
struct Record<d::Document> {
    static constexpr std::string_view name = "Document";
    // The starting point of a read: each member that the file leaves out keeps the value of this
    // fresh document.
    static d::Document make() { return d::Document{}; }
    using D = d::Document;
    // No member is required, so `{}` reads as a fresh document. The two separator sets are left
    // out while they are empty, and `media` and `passthrough` while they hold nothing. Order
    // matters here: the array form finds members by place, so a new member belongs at the end, or
    // is declared with `named` so that it has no place at all.
    static constexpr auto fields = table(
        field("body", &D::body), field("lastSection", &D::lastSection), field("parts", &D::parts),
        field("styles", &D::styles), field("numbering", &D::numbering), field("comments", &D::comments),
        field("revisions", &D::revisions), field("settings", &D::settings), field("core", &D::core),
        field("sources", &D::sources), field("customProps", &D::customProps),
        field("footnoteSeparators", &D::footnoteSeparators, [](const d::NoteSeparators& s) { return s.is_empty(); }),
        field("endnoteSeparators", &D::endnoteSeparators, [](const d::NoteSeparators& s) { return s.is_empty(); }),
        field("media", &D::media, WhenNotEmpty{}), field("passthrough", &D::passthrough, WhenNotEmpty{}));
};

template <>
struct Record<d::NoteSeparators> {
    static constexpr std::string_view name = "NoteSeparators";
    using N = d::NoteSeparators;
    // The three parts have no rules of their own. Whether any of them is written is decided one
    // level up, where the document leaves out the whole set when `is_empty()` is true.
    static constexpr auto fields =
        table(field("separator", &N::separator), field("continuationSeparator", &N::continuationSeparator),
              field("continuationNotice", &N::continuationNotice));
};

template <>
struct Record<d::Part> {
    static constexpr std::string_view name = "Part";
    using P = d::Part;
    // A part without its kind or its blocks is refused. `body` is left out while it equals a
    // default one, so the reader has to start from that same default for a part to come back
    // unchanged.
    static constexpr auto fields =
        table(required("kind", &P::kind), required("blocks", &P::blocks), field("body", &P::body, WhenNotDefault{}));
};

template <>
struct Record<d::TextBody> {
    // Five members have a place in the array form. `noWrap` has none and is found by its key only,
    // so adding it did not move any of the others.
    static constexpr std::string_view name = "TextBody";
    using T = d::TextBody;
    // Whether the lines wrap was added after the array form was fixed: it is read by name only.
    // Kept so that a saved box that does not wrap comes back so (see doc::TextBody::noWrap).
    static constexpr auto fields =
        table(field("vert", &T::vert), field("anchor", &T::anchor), field("next", &T::next), field("inset", &T::inset),
              field("autoFit", &T::autoFit), named("noWrap", &T::noWrap, WhenNotDefault{}));
};

// ---- settings and root records ----

template <>
struct Record<d::Settings> {
    static constexpr std::string_view name = "Settings";
    using S = d::Settings;
    // Three rules decide what is left out. Flags under `WhenTrue`, such as `removeDateTime`, are
    // written only when true, so a missing one has to mean false. Members under `WhenSet`, such as
    // `zoom`, keep unset apart from any value. `footnotePr` and `endnotePr` go by comparison with
    // their default. `linkStyles` and `allowSpaceOfSameStyleInTable` are flags too but have no
    // such rule.
    static constexpr auto fields = table(
        field("trackChanges", &S::trackChanges), field("defaultTab", &S::defaultTab),
        field("evenOddHeaders", &S::evenOddHeaders), field("mirrorMargins", &S::mirrorMargins),
        field("autoHyphenation", &S::autoHyphenation), field("hyphenationZone", &S::hyphenationZone),
        field("hyphenateCaps", &S::hyphenateCaps), field("consecutiveHyphenLimit", &S::consecutiveHyphenLimit),
        field("pageColor", &S::pageColor), field("pagePicture", &S::pagePicture), field("watermark", &S::watermark),
        field("majorFont", &S::majorFont), field("minorFont", &S::minorFont), field("themeColors", &S::themeColors),
        field("themeName", &S::themeName), field("footnoteFormat", &S::footnoteFormat),
        field("endnoteFormat", &S::endnoteFormat), field("footnotePr", &S::footnotePr, WhenNotDefault{}),
        field("endnotePr", &S::endnotePr, WhenNotDefault{}), field("protection", &S::protection),
        field("protectFormatting", &S::protectFormatting, WhenTrue{}),
        field("protectHash", &S::protectHash, WhenNotEmpty{}), field("compatMode", &S::compatMode),
        field("romanFonts", &S::romanFonts, WhenNotEmpty{}),
        field("sumParagraphSpacing", &S::sumParagraphSpacing, WhenTrue{}),
        field("allowSpaceOfSameStyleInTable", &S::allowSpaceOfSameStyleInTable), field("gridH", &S::gridH),
        field("gridV", &S::gridV), field("math", &S::math, WhenSet{}), field("bibStyle", &S::bibStyle, WhenSet{}),
        field("attachedTemplate", &S::attachedTemplate, WhenSet{}), field("linkStyles", &S::linkStyles),
        field("zoom", &S::zoom, WhenSet{}), field("removePersonalInfo", &S::removePersonalInfo, WhenTrue{}),
        field("removeDateTime", &S::removeDateTime, WhenTrue{}));
};

template <>
struct Record<d::Zoom> {
    static constexpr std::string_view name = "Zoom";
    // A zoom without `percent` is refused, so `fit` alone is not enough to describe one.
    static constexpr auto fields = table(required("percent", &d::Zoom::percent), present("fit", &d::Zoom::fit));
};

template <>
struct Record<d::PagePicture> {
    static constexpr std::string_view name = "PagePicture";
    using P = d::PagePicture;
    // The key `fill_type` keeps its underscore although most keys in these tables use capitals.
    // Keys are matched as written, so tidying this one would make saved files lose the member.
    static constexpr auto fields =
        table(field("media", &P::media), field("fill_type", &P::fill_type), field("title", &P::title));
};

template <>
struct Record<d::Watermark> {
    static constexpr std::string_view name = "Watermark";
    using W = d::Watermark;
    // What a member left out reads as: a grey diagonal half-transparent "DRAFT" in Aptos.
    static W make() {
        // Starting from these values, `{"text": "COPY"}` reads as COPY in Aptos, grey 192, 192,
        // 192, diagonal and half-transparent. A watermark built in code does not pass through here
        // and has the model's own defaults.
        W w;
        w.text = "DRAFT";
        w.font = "Aptos";
        w.color = d::props::Rgb{192, 192, 192};
        w.diagonal = true;
        w.semitransparent = true;
        return w;
    }
    // The five members that `make` fills are also the five with a place in the array form; `parts`
    // is found by name only and left out while empty.
    static constexpr auto fields = table(field("text", &W::text), field("font", &W::font), field("color", &W::color),
                                         field("diagonal", &W::diagonal), field("semitransparent", &W::semitransparent),
                                         named("parts", &W::parts, WhenNotEmpty{}));
};

template <>
struct Record<d::Comment> {
    static constexpr std::string_view name = "Comment";
    using C = d::Comment;
    // `durableId` and `dateUtc` are written only when set and stand last, so the six members
    // before them keep their places. Nothing is required, so a comment without an author or a date
    // still reads.
    static constexpr auto fields =
        table(field("author", &C::author), field("initials", &C::initials), field("date", &C::date),
              field("parent", &C::parent), field("resolved", &C::resolved), field("part", &C::part),
              field("durableId", &C::durableId, WhenSet{}), field("dateUtc", &C::dateUtc, WhenSet{}));
};

template <>
struct Record<d::Revision> {
    static constexpr std::string_view name = "Revision";
    using R = d::Revision;
    // `move_name` is written only for a revision that has one. The key has an underscore, as the
    // member does.
    static constexpr auto fields = table(field("kind", &R::kind), field("author", &R::author), field("date", &R::date),
                                         field("move_name", &R::move_name, WhenSet{}));
};

template <>
struct Record<d::Source> {
    static constexpr std::string_view name = "Source";
    using S = d::Source;
    // Eighteen members, none required and none with a rule for leaving it out. The order groups
    // nothing: `editor`, `edition` and `issue` come after `url`, and a member moved next to its
    // relatives would change what an array of values means.
    static constexpr auto fields = table(
        field("tag", &S::tag), field("kind", &S::kind), field("author", &S::author), field("title", &S::title),
        field("year", &S::year), field("publisher", &S::publisher), field("city", &S::city),
        field("journal", &S::journal), field("volume", &S::volume), field("pages", &S::pages), field("url", &S::url),
        field("editor", &S::editor), field("edition", &S::edition), field("issue", &S::issue),
        field("month", &S::month), field("day", &S::day), field("accessed", &S::accessed), field("doi", &S::doi));
};

template <>
struct Record<d::CustomProp> {
    static constexpr std::string_view name = "CustomProp";
    using C = d::CustomProp;
    // `kind` stands before `value`, and the table itself does not check that the two fit each
    // other.
    static constexpr auto fields = table(field("name", &C::name), field("kind", &C::kind), field("value", &C::value));
};

template <>
struct Record<d::CoreProps> {
    static constexpr std::string_view name = "CoreProps";
    using C = d::CoreProps;
    // None of the ten properties is required. A file that gives only a title reads, with the other
    // nine as a fresh record has them.
    static constexpr auto fields =
        table(field("title", &C::title), field("subject", &C::subject), field("creator", &C::creator),
              field("keywords", &C::keywords), field("description", &C::description), field("category", &C::category),
              field("lastModifiedBy", &C::lastModifiedBy), field("created", &C::created),
              field("modified", &C::modified), field("revision", &C::revision));
};

// ---- blocks ----

// A paragraph read draws a fresh change stamp once its members have been read: it may start as a
// copy of the defaults, which keeps their stamp.
template <>
struct Record<d::para::Paragraph> {
    static constexpr std::string_view name = "Paragraph";
    using P = d::para::Paragraph;
    // Runs after the members, not before, so that the stamp belongs to the finished contents.
    // Without it, a paragraph copied from the defaults would share their stamp, and code comparing
    // stamps could take the two for the same paragraph.
    static void finish(P& p) { p.touch(); }
    // These are the six elements that the message about a paragraph's length speaks of, so a
    // member added with `field` changes that number. `props` is compared with a fresh `ParaProps`,
    // while `mark` is asked through `is_empty()`. A plain paragraph is thus written with only its
    // text and its runs.
    static constexpr auto fields =
        table(required("text", &P::text), required("runs", &P::runs),
              field("props", &P::props, [](const d::props::ParaProps& p) { return p == d::props::ParaProps{}; }),
              field("mark", &P::mark, [](const d::props::CharProps& p) { return p.is_empty(); }),
              field("objects", &P::objects, WhenNotEmpty{}), field("section", &P::section, WhenSet{}));
};

template <>
struct Record<d::para::Run> {
    static constexpr std::string_view name = "Run";
    using R = d::para::Run;
    // The length is required, as a run without one covers no definite stretch of the paragraph's
    // text. Properties are left out while empty, so an unformatted run is written with its length
    // alone.
    static constexpr auto fields =
        table(required_sizes("len", &R::len),
              field("props", &R::props, [](const d::props::CharProps& p) { return p.is_empty(); }));
};

// Shared by tables, rows and cells, which leave out their content controls by the same test.
// `inline` makes it one object across the units that include this header.
inline constexpr auto kWrapEmpty = [](const d::control::ControlWrap& c) { return c.is_empty(); };

template <>
struct Record<d::table::Table> {
    static constexpr std::string_view name = "Table";
    using T = d::table::Table;
    // A table must give both its column grid and its rows, even if they are empty lists. From the
    // rows the data goes down through cells to blocks, and a block may be a table again.
    static constexpr auto fields = table(field("props", &T::props), required("grid", &T::grid),
                                         required("rows", &T::rows), field("controls", &T::controls, kWrapEmpty));
};

template <>
struct Record<d::table::Row> {
    static constexpr std::string_view name = "Row";
    using R = d::table::Row;
    // `cells` is required also for a row that has none, in which case the list is empty.
    // `controls` is left out while there is nothing to open or close around the row.
    static constexpr auto fields =
        table(field("props", &R::props), required("cells", &R::cells), field("controls", &R::controls, kWrapEmpty));
};

template <>
struct Record<d::table::Cell> {
    static constexpr std::string_view name = "Cell";
    using C = d::table::Cell;
    // The blocks lead back to the `Block` codec, which closes the circle for nested tables. The
    // list must be present, but this table does not demand that it holds anything.
    static constexpr auto fields =
        table(field("props", &C::props), required("blocks", &C::blocks), field("controls", &C::controls, kWrapEmpty));
};

// ---- inline objects ----

template <>
struct Record<d::para::obj::Image> {
    static constexpr std::string_view name = "Image";
    using O = d::para::obj::Image;
    // The key is "float" but the member is `float_`, because `float` is a reserved word in C++.
    // Medium, width and height are required; an embedded object is written only when there is one.
    static constexpr auto fields =
        table(required("media", &O::media), required("w", &O::w), required("h", &O::h), field("alt", &O::alt),
              field("float", &O::float_), field("crop", &O::crop), field("ole", &O::ole, WhenSet{}));
};

template <>
struct Record<d::para::obj::Graphic> {
    static constexpr std::string_view name = "Graphic";
    using O = d::para::obj::Graphic;
    // `graphic` is required although it stands after two optional members: by name the order does
    // not matter, but in the array form it is the fifth element, so the alternative text and the
    // placement have to be given before it.
    static constexpr auto fields = table(required("w", &O::w), required("h", &O::h), field("alt", &O::alt),
                                         field("float", &O::float_), required("graphic", &O::graphic));
};

template <>
struct Record<d::para::obj::Shape> {
    static constexpr std::string_view name = "Shape";
    using O = d::para::obj::Shape;
    // Eleven members have a place, from `kind` to `extra`; `source` and `gradient` are found by
    // name only. `via` takes a pair of accessors in place of a member pointer: one for writing
    // from a const shape, one giving the reader something to fill. The `+` turns a lambda without
    // captures into a plain function pointer. Effects equal to `ShapeEffects{}` and an empty
    // `extra` are left out.
    static constexpr auto fields = table(
        required("kind", &O::kind), required("w", &O::w), required("h", &O::h), field("fill", &O::fill),
        field("stroke", &O::stroke), field("stroke_width", &O::stroke_width), field("float", &O::float_),
        field("story", &O::story), field("freeform", &O::freeform, WhenSet{}),
        via(
            "effects", +[](const O& o) -> const d::effects::ShapeEffects& { return o.effects; },
            +[](O& o) -> d::effects::ShapeEffects& { return o.effects; },
            [](const d::effects::ShapeEffects& e) { return e == d::effects::ShapeEffects{}; }),
        via(
            "extra", +[](const O& o) -> const d::para::ShapeExtra& { return o.extra; },
            +[](O& o) -> d::para::ShapeExtra& { return o.extra; },
            [](const d::para::ShapeExtra& e) { return e.is_empty(); }),
        named("source", &O::source, WhenSet{}),
        named_via(
            "gradient", +[](const O& o) -> const std::optional<base::Shared<d::fill::Gradient>>& { return o.gradient; },
            +[](O& o) -> std::optional<base::Shared<d::fill::Gradient>>& { return o.gradient; }, WhenSet{}));
};

template <>
struct Record<d::fill::GradientStop> {
    static constexpr std::string_view name = "GradientStop";
    using O = d::fill::GradientStop;
    // No member is required, unlike the stops of a text fill, which must give position and colour.
    // The two stop types are separate records with different keys: `alpha` here, `transparency`
    // there.
    static constexpr auto fields = table(field("pos", &O::pos), field("color", &O::color), field("alpha", &O::alpha));
};

template <>
struct Record<d::fill::Gradient> {
    static constexpr std::string_view name = "Gradient";
    using O = d::fill::Gradient;
    // `angle` and `tile` are written only when set, so a gradient without them stays distinct from
    // one whose angle is 0. `tile` has no place in the array form and stands last.
    static constexpr auto fields =
        table(field("stops", &O::stops), field("path", &O::path), field("angle", &O::angle, WhenSet{}),
              field("scaled", &O::scaled), field("focus", &O::focus), field("rotWithShape", &O::rotWithShape),
              named("tile", &O::tile, WhenSet{}));
};

template <>
struct Record<d::para::ShapeSource> {
    static constexpr std::string_view name = "ShapeSource";
    using O = d::para::ShapeSource;
    // The key "shape" and the member `object` have different names. Only the key is part of the
    // file, so the member can be renamed freely but the key cannot.
    static constexpr auto fields = table(field("markup", &O::markup), field("shape", &O::object));
};

template <>
struct Record<d::para::obj::Group> {
    static constexpr std::string_view name = "Group";
    using O = d::para::obj::Group;
    // The group's own size and the size of its children's coordinate space are all required, as is
    // the list of children. Each child is a `GroupChild` record with its own position. `canvas` is
    // written only when set.
    static constexpr auto fields =
        table(required("w", &O::w), required("h", &O::h), field("float", &O::float_), required("ch_w", &O::ch_w),
              required("ch_h", &O::ch_h), required("children", &O::children), field("canvas", &O::canvas, WhenSet{}));
};

template <>
struct Record<d::para::obj::Field> {
    static constexpr std::string_view name = "Field";
    using O = d::para::obj::Field;
    // A field needs its instruction, while its result may be missing. `code` is written only when
    // true and `form` only when it holds something, so an ordinary field is written with its first
    // three members.
    static constexpr auto fields =
        table(required("instr", &O::instr), field("result", &O::result), field("locked", &O::locked),
              field("code", &O::code, WhenTrue{}), field("form", &O::form, WhenNotEmpty{}));
};

template <>
struct Record<d::para::obj::FieldStart> {
    static constexpr std::string_view name = "FieldStart";
    using O = d::para::obj::FieldStart;
    // Only the instruction is required. The result has no member here, in contrast to a `Field`,
    // which carries both in one object.
    static constexpr auto fields = table(required("instr", &O::instr), field("locked", &O::locked));
};

template <>
struct Record<d::para::obj::FieldEnd> {
    static constexpr std::string_view name = "FieldEnd";
    // The tag says all there is to say about this marker, so its table has no members.
    static constexpr auto fields = table();
};

// The control a start marker carries is a record of its own, never null (the model holds it
// apart); a marker made without one is written with the empty control.
template <>
struct Record<d::para::obj::ControlStart> {
    static constexpr std::string_view name = "ControlStart";
    using O = d::para::obj::ControlStart;
    // Lets the writer treat the control as always there. When the marker has none, it returns a
    // single empty control that lives until the program ends, so the reference stays valid after
    // the call. That object is shared and const; a reader must not fill it and goes through
    // `get_or_insert` instead.
    static const d::control::ContentControl& control(const O& o) {
        static const d::control::ContentControl none;
        return o.control ? *o.control : none;
    }
    static constexpr auto fields = table(ViaField<O, d::control::ContentControl, Always>{
        "control", &control, +[](O& o) -> d::control::ContentControl& { return o.control.get_or_insert(); }, {}, true});
};

template <>
struct Record<d::para::obj::ControlEnd> {
    static constexpr std::string_view name = "ControlEnd";
    // Like the end of a field, this marker carries no members, not even the id of the control it
    // closes.
    static constexpr auto fields = table();
};

template <>
struct Record<d::para::obj::NoteRef> {
    static constexpr std::string_view name = "NoteRef";
    using O = d::para::obj::NoteRef;
    // Kind and id are both required: the id alone does not say which kind of note is meant.
    // `custom` may be left out.
    static constexpr auto fields =
        table(required("kind", &O::kind), required("id", &O::id), field("custom", &O::custom));
};

template <>
struct Record<d::para::obj::BookmarkStart> {
    static constexpr std::string_view name = "BookmarkStart";
    // The start and the end of a bookmark are two separate objects, and both must give the name.
    // Nothing in these tables checks that a start has its end.
    static constexpr auto fields = table(required("name", &d::para::obj::BookmarkStart::name));
};

template <>
struct Record<d::para::obj::BookmarkEnd> {
    static constexpr std::string_view name = "BookmarkEnd";
    static constexpr auto fields = table(required("name", &d::para::obj::BookmarkEnd::name));
};

template <>
struct Record<d::para::obj::CommentStart> {
    static constexpr std::string_view name = "CommentStart";
    // The marker holds only the id; author, date and text-related members belong to the `Comment`
    // record of the document.
    static constexpr auto fields = table(required("id", &d::para::obj::CommentStart::id));
};

template <>
struct Record<d::para::obj::CommentEnd> {
    static constexpr std::string_view name = "CommentEnd";
    static constexpr auto fields = table(required("id", &d::para::obj::CommentEnd::id));
};

template <>
struct Record<d::para::obj::PermStart> {
    static constexpr std::string_view name = "PermStart";
    using O = d::para::obj::PermStart;
    // `group` and `editor` are left out while empty, so a missing one has to read as empty text.
    // The id is required here and in the end marker.
    static constexpr auto fields = table(required("id", &O::id), field("group", &O::group, WhenNotEmpty{}),
                                         field("editor", &O::editor, WhenNotEmpty{}));
};

template <>
struct Record<d::para::obj::PermEnd> {
    static constexpr std::string_view name = "PermEnd";
    static constexpr auto fields = table(required("id", &d::para::obj::PermEnd::id));
};

// An equation keeps its `math` whenever any of its members is set, also without nodes, so the
// markup, justification and linear flag of a node-less equation survive.
template <>
struct Record<d::para::obj::Equation> {
    static constexpr std::string_view name = "Equation";
    using O = d::para::obj::Equation;
    // `linear` is required even when false, while `math` is left out as a whole when it equals its
    // default, which spares an equation without nodes an empty object.
    static constexpr auto fields =
        table(required("linear", &O::linear), field("display", &O::display), field("math", &O::math, WhenNotDefault{}));
};

template <>
struct Record<d::para::obj::Ruby> {
    static constexpr std::string_view name = "Ruby";
    using O = d::para::obj::Ruby;
    // The ruby's own properties: a record (null fails), held apart and absent while empty.
    static const d::props::CharProps& props(const O& o) {
        // One shared empty object stands in when the ruby has no properties. With `o.props` null
        // the writer gets this object, its `is_empty()` is true, and "props" is left out, so null
        // needs no case of its own in the codec.
        static const d::props::CharProps empty;
        return o.props ? *o.props : empty;
    }
    // Reading "props" calls `get_or_insert`, so a ruby gets properties of its own only when the
    // file has that member. Base text, ruby text, size and raise are required; `base_size` is not,
    // although it stands beside them.
    static constexpr auto fields = table(
        required("base", &O::base), required("ruby", &O::ruby), field("align", &O::align), required("size", &O::size),
        required("raise", &O::raise), field("base_size", &O::base_size), field("lang", &O::lang, WhenNotEmpty{}),
        via(
            "props", &props, +[](O& o) -> d::props::CharProps& { return o.props.get_or_insert(); },
            [](const d::props::CharProps& p) { return p.is_empty(); }));
};

template <>
struct Record<d::para::obj::Opaque> {
    static constexpr std::string_view name = "Opaque";
    using O = d::para::obj::Opaque;
    // Content kept as it came: its format and its markup are required, the plain text is not.
    static constexpr auto fields =
        table(required("format", &O::format), required("xml", &O::xml), field("text", &O::text));
};

// ---- floating placement ----

template <>
struct Record<d::para::Float> {
    static constexpr std::string_view name = "Float";
    using F = d::para::Float;
    // Several rules here leave out one fixed value: `bothSides` for `wrapText`, 0 for `rot`, an
    // empty `alt`. A fresh `Float` must hold that same value, or a file would not come back as it
    // was saved. The test `r == 0` also holds for negative zero, which is therefore left out too.
    // `relativeHeight` is found by name only.
    static constexpr auto fields =
        table(field("wrap", &F::wrap),
              field("wrapText", &F::wrapText, [](d::para::WrapText w) { return w == d::para::WrapText::bothSides; }),
              field("hRel", &F::hRel), field("vRel", &F::vRel), field("x", &F::x), field("y", &F::y),
              field("hAlign", &F::hAlign, WhenSet{}), field("vAlign", &F::vAlign, WhenSet{}), field("dist", &F::dist),
              field("distTop", &F::distTop), field("distBottom", &F::distBottom), field("effect", &F::effect),
              field("rot", &F::rot, [](float r) { return r == 0; }), field("flipH", &F::flipH, WhenTrue{}),
              field("flipV", &F::flipV, WhenTrue{}), field("wrapPolygon", &F::wrapPolygon, WhenSet{}),
              field("alt", &F::alt, [](const d::para::AltText& a) { return a.is_empty(); }),
              field("hidden", &F::hidden, WhenTrue{}), named("relativeHeight", &F::relativeHeight, WhenSet{}));
};

template <>
struct Record<d::para::AltText> {
    static constexpr std::string_view name = "AltText";
    using A = d::para::AltText;
    // Each of the three members is left out in its plain state, so a set that is empty throughout
    // would be written as an object without members. `Float` avoids even that by testing
    // `is_empty()` first.
    static constexpr auto fields =
        table(field("text", &A::text, WhenNotEmpty{}), field("title", &A::title, WhenNotEmpty{}),
              field("decorative", &A::decorative, WhenTrue{}));
};

template <>
struct Record<d::para::GroupChild> {
    static constexpr std::string_view name = "GroupChild";
    using G = d::para::GroupChild;
    // A child must give its position and its object. The object may itself be a group, in which
    // case reading goes down another level.
    static constexpr auto fields = table(required("x", &G::x), required("y", &G::y), required("obj", &G::obj));
};

template <>
struct Record<d::para::CanvasStyle> {
    static constexpr std::string_view name = "CanvasStyle";
    using C = d::para::CanvasStyle;
    // The key `strokeWidth` is spelt with a capital here, but shapes and graphic items use
    // `stroke_width`. They are different keys in different records and cannot be swapped.
    static constexpr auto fields =
        table(field("fill", &C::fill), field("stroke", &C::stroke), field("strokeWidth", &C::strokeWidth));
};

// ---- character properties ----

template <>
struct Record<d::props::CharProps> {
    static constexpr std::string_view name = "CharProps";
    using C = d::props::CharProps;
    // One rule object for all the entries below: a property is written when it is set, even if it
    // is set to false or 0. That keeps "not bold" apart from "says nothing about bold", on which
    // inheritance from a style depends.
    static constexpr WhenSet s{};
    // The keys and the members are spelt differently in places: "underlineColor" goes with
    // `underline_color`, "fontEa" with `font_ea`. The pairing is made by hand, so a pointer to the
    // wrong member of the same type would compile and swap two properties in both directions
    // without a failure.
    static constexpr auto fields = table(
        field("style", &C::style, s), field("font", &C::font, s), field("size", &C::size, s),
        field("bold", &C::bold, s), field("italic", &C::italic, s), field("underline", &C::underline, s),
        field("underlineColor", &C::underline_color, s), field("strike", &C::strike, s),
        field("doubleStrike", &C::double_strike, s), field("color", &C::color, s), field("highlight", &C::highlight, s),
        field("shading", &C::shading, s), field("border", &C::border, s), field("vertAlign", &C::vert_align, s),
        field("caps", &C::caps, s), field("smallCaps", &C::small_caps, s), field("hidden", &C::hidden, s),
        field("spacing", &C::spacing, s), field("scale", &C::scale, s), field("position", &C::position, s),
        field("kern", &C::kern, s), field("outline", &C::outline, s), field("shadow", &C::shadow, s),
        field("emboss", &C::emboss, s), field("engrave", &C::engrave, s), field("textEffects", &C::text_effects, s),
        field("lang", &C::lang, s), field("noProof", &C::no_proof, s), field("rtl", &C::rtl, s), field("cs", &C::cs, s),
        field("fontCs", &C::font_cs, s), field("fontEa", &C::font_ea, s), field("sizeCs", &C::size_cs, s),
        field("boldCs", &C::bold_cs, s), field("italicCs", &C::italic_cs, s), field("langBidi", &C::lang_bidi, s),
        field("link", &C::link, s), field("ins", &C::ins, s), field("del", &C::del, s),
        field("fmtChange", &C::fmt_change, s),
        // Kept from files beyond the forty members of the array form: read from the object form only,
        // since a document saved in this form would otherwise reopen with that East Asian text in the
        // Latin face.
        named("langEa", &C::lang_ea, s), named("fontHint", &C::font_hint, s), named("fontLatin", &C::font_latin, s));
};

template <>
struct Record<d::props::LatinFaces> {
    static constexpr std::string_view name = "LatinFaces";
    using O = d::props::LatinFaces;
    // The two faces are kept apart and each is written only when set, so a face that is missing
    // stays unset and is not filled from the other.
    static constexpr auto fields = table(field("ascii", &O::ascii, WhenSet{}), field("hAnsi", &O::hAnsi, WhenSet{}));
};

template <class T>
struct Record<d::props::PropChange<T>> {
    static constexpr std::string_view name = "PropChange";
    using P = d::props::PropChange<T>;
    // One table serves tracked changes of any property type `T`; the name does not mention `T`, so
    // a message does not tell which kind of properties was meant. Both the revision and the old
    // properties are required, as a change without its old state could not be undone.
    static constexpr auto fields = table(required("rev", &P::rev), required("old", &P::old));
};

template <>
struct Record<d::props::NumChange> {
    static constexpr std::string_view name = "NumChange";
    using N = d::props::NumChange;
    // In contrast to `PropChange`, neither member is required, so an empty object is accepted
    // here.
    static constexpr auto fields = table(field("rev", &N::rev), field("original", &N::original));
};

// ---- paragraph properties ----

template <>
struct Record<d::props::ParaProps> {
    static constexpr std::string_view name = "ParaProps";
    using P = d::props::ParaProps;
    // As with character properties, one rule covers the whole table, and a value is written
    // whenever it is set, whatever it is.
    static constexpr WhenSet s{};
    // The first 38 members have a place in the array form; `spaceBeforeLines` and
    // `spaceAfterLines` are found by name only and therefore stand last. `lineSpacing` goes
    // through its own codec, since its value is read only after its rule. Measures in characters
    // and in length are separate members, so one does not overwrite the other.
    static constexpr auto fields =
        table(field("style", &P::style, s), field("align", &P::align, s), field("indentLeft", &P::indentLeft, s),
              field("indentRight", &P::indentRight, s), field("indentFirst", &P::indentFirst, s),
              field("indentLeftChars", &P::indentLeftChars, s), field("indentRightChars", &P::indentRightChars, s),
              field("indentFirstChars", &P::indentFirstChars, s), field("spaceBefore", &P::spaceBefore, s),
              field("spaceAfter", &P::spaceAfter, s), field("spaceBeforeAuto", &P::spaceBeforeAuto, s),
              field("spaceAfterAuto", &P::spaceAfterAuto, s), field("lineSpacing", &P::lineSpacing, s),
              field("contextualSpacing", &P::contextualSpacing, s), field("mirrorIndents", &P::mirrorIndents, s),
              field("keepNext", &P::keepNext, s), field("keepLines", &P::keepLines, s),
              field("pageBreakBefore", &P::pageBreakBefore, s), field("widowControl", &P::widowControl, s),
              field("outlineLevel", &P::outlineLevel, s), field("numbering", &P::numbering, s),
              field("tabs", &P::tabs, s), field("shading", &P::shading, s), field("borders", &P::borders, s),
              field("suppressHyphens", &P::suppressHyphens, s),
              field("suppressLineNumbers", &P::suppressLineNumbers, s), field("bidi", &P::bidi, s),
              field("dropCap", &P::dropCap, s), field("frame", &P::frame, s), field("kinsoku", &P::kinsoku, s),
              field("zuvaWrap", &P::zuvaWrap, s), field("overflowPunct", &P::overflowPunct, s),
              field("topLinePunct", &P::topLinePunct, s), field("autoSpaceDE", &P::autoSpaceDE, s),
              field("autoSpaceDN", &P::autoSpaceDN, s), field("numChange", &P::numChange, s),
              field("fmtChange", &P::fmtChange, s), field("snapToGrid", &P::snapToGrid, s),
              named("spaceBeforeLines", &P::spaceBeforeLines, s), named("spaceAfterLines", &P::spaceAfterLines, s));
};

template <>
struct Record<d::props::LineSpacing> {
    static constexpr std::string_view name = "LineSpacing";
    // The same text as the constant in the hand-written reader, so the two must be changed
    // together for messages to agree.
    static constexpr std::string_view expecting = "adjacently tagged enum LineSpacing";
    using L = d::props::LineSpacing;
    // The writer uses this table. Reading goes through the hand-written `read`, so a member added
    // here would be written but skipped when read as an object until that function knows it.
    static constexpr auto fields = table(required("rule", &L::rule), required("value", &L::value));
};

// A line spacing: {"rule", "value"}, or [rule, value] whose rule is read as a tag.
template <>
struct Codec<d::props::LineSpacing> {
    static void write(Writer& w, const d::props::LineSpacing& v) {
        // The 2 is the number of members in the table, which have no rule to leave either out. It
        // has to change together with the table.
        const bool open = w.open_record(2);  // always `rule`, then `value`
        write_fields(w, v, Record<d::props::LineSpacing>::fields);
        w.close_record(open);
    }
    static void read(Reader& r, d::props::LineSpacing& v);
};

template <>
struct Record<d::props::NumRef> {
    static constexpr std::string_view name = "NumRef";
    using N = d::props::NumRef;
    // A reference needs both the list and the level within it; a missing level is refused and not
    // taken as 0.
    static constexpr auto fields = table(required("num", &N::num), required("level", &N::level));
};

template <>
struct Record<d::props::TextFrame> {
    static constexpr std::string_view name = "TextFrame";
    using T = d::props::TextFrame;
    // A keyword left out reads as the empty text, which names no anchor and no wrapping; the
    // model's own defaults are those of a frame read from a word-processing file.
    static T make() {
        // The cleared texts only matter for members that the file leaves out: one that is present
        // overwrites the empty text. `{"w": 100}` therefore gives a frame with width 100 and empty
        // anchors, whatever defaults the model has.
        T t;
        t.hAnchor.clear();
        t.vAnchor.clear();
        t.wrap.clear();
        return t;
    }
    // "xAlign" and "yAlign" are optional texts and so take null as unset: the writer gives null
    // for a frame placed by its offset, and refused, no native file with such a frame would open.
    static constexpr auto fields =
        table(field("w", &T::w), field("h", &T::h), field("hExact", &T::hExact), field("x", &T::x), field("y", &T::y),
              field("xAlign", &T::xAlign), field("yAlign", &T::yAlign), field("hAnchor", &T::hAnchor),
              field("vAnchor", &T::vAnchor), field("wrap", &T::wrap), field("hSpace", &T::hSpace),
              field("vSpace", &T::vSpace), named("hAnchorOmitted", &T::hAnchorOmitted, WhenTrue{}),
              named("vAnchorOmitted", &T::vAnchorOmitted, WhenTrue{}));
};

template <>
struct Record<d::props::Border> {
    static constexpr std::string_view name = "Border";
    using B = d::props::Border;
    // `line` is found by name only and is left out while empty, so the array form keeps its four
    // elements: style, width, colour and space.
    static constexpr auto fields =
        table(field("style", &B::style), field("width", &B::width), field("color", &B::color),
              field("space", &B::space), named("line", &B::line, WhenNotEmpty{}));
};

template <>
struct Record<d::props::Borders> {
    static constexpr std::string_view name = "Borders";
    using B = d::props::Borders;
    // The sides have no rule for leaving them out. The order is top, left, bottom, right, which
    // differs from the clockwise order known from CSS, so an array must not be filled in that
    // habit.
    static constexpr auto fields =
        table(field("top", &B::top), field("left", &B::left), field("bottom", &B::bottom), field("right", &B::right),
              field("between", &B::between), field("inside_v", &B::inside_v));
};

template <>
struct Record<d::props::TabStop> {
    static constexpr std::string_view name = "TabStop";
    using T = d::props::TabStop;
    // Only the position is required; alignment and leader keep the values of a fresh tab stop when
    // they are missing.
    static constexpr auto fields =
        table(required("pos", &T::pos), field("align", &T::align), field("leader", &T::leader));
};

// ---- table, row and cell properties ----

template <>
struct Record<d::props::TableProps> {
    static constexpr std::string_view name = "TableProps";
    using T = d::props::TableProps;
    // The first eleven members have no rule and the last four are left out while unset or false.
    // Width and `widthPct` are separate members, and the table does not check that only one is
    // used.
    static constexpr auto fields =
        table(field("style", &T::style), field("width", &T::width), field("widthPct", &T::widthPct),
              field("align", &T::align), field("indent", &T::indent), field("borders", &T::borders),
              field("cellMargins", &T::cellMargins), field("fixed", &T::fixed), field("look", &T::look),
              field("shading", &T::shading), field("caption", &T::caption),
              field("description", &T::description, WhenSet{}), field("float", &T::float_, WhenSet{}),
              field("fmtChange", &T::fmtChange, WhenSet{}), field("bidiVisual", &T::bidiVisual, WhenTrue{}));
};

template <>
struct Record<d::props::TableFloat> {
    static constexpr std::string_view name = "TableFloat";
    using T = d::props::TableFloat;
    // The offsets and the alignments are both written whenever a table floats; which of the two
    // takes effect is not settled here.
    static constexpr auto fields = table(field("hRel", &T::hRel), field("vRel", &T::vRel), field("x", &T::x),
                                         field("y", &T::y), field("hAlign", &T::hAlign), field("vAlign", &T::vAlign),
                                         field("dist", &T::dist), field("overlap", &T::overlap));
};

template <>
struct Record<d::props::TableLook> {
    static constexpr std::string_view name = "TableLook";
    using T = d::props::TableLook;
    // Six switches, none left out when false, so a written look states each of them and does not
    // depend on the defaults of the reader.
    static constexpr auto fields =
        table(field("headerRow", &T::headerRow), field("totalRow", &T::totalRow), field("bandedRows", &T::bandedRows),
              field("firstColumn", &T::firstColumn), field("lastColumn", &T::lastColumn),
              field("bandedColumns", &T::bandedColumns));
};

template <>
struct Record<d::props::RowProps> {
    // The row's tracked insertion and deletion follow the nine members and are read by name
    // only, so that a row's array form reads `fmtChange` as its ninth element.
    static constexpr std::string_view name = "RowProps";
    using R = d::props::RowProps;
    // `gridBefore` and `gridAfter` are left out at 0, so a missing count has to read as 0. Their
    // widths `wBefore` and `wAfter` go by whether they are set, so a count and its width can
    // appear independently of each other.
    static constexpr auto fields = table(
        field("height", &R::height), field("heightRule", &R::heightRule), field("header", &R::header),
        field("cantSplit", &R::cantSplit), field("gridBefore", &R::gridBefore, [](std::uint32_t v) { return v == 0; }),
        field("wBefore", &R::wBefore, WhenSet{}),
        field("gridAfter", &R::gridAfter, [](std::uint32_t v) { return v == 0; }),
        field("wAfter", &R::wAfter, WhenSet{}), field("fmtChange", &R::fmtChange, WhenSet{}),
        named("ins", &R::ins, WhenSet{}), named("del", &R::del, WhenSet{}));
};

template <>
struct Record<d::props::CellProps> {
    static constexpr std::string_view name = "CellProps";
    using C = d::props::CellProps;
    // `widthPct` is written only when set and `hideMark` only when true; `noWrap` has no such rule
    // and is written either way. `fmtChange` stands last and is there only for a tracked change.
    static constexpr auto fields =
        table(field("width", &C::width), field("widthPct", &C::widthPct, WhenSet{}), field("span", &C::span),
              field("vmerge", &C::vmerge), field("shading", &C::shading), field("borders", &C::borders),
              field("valign", &C::valign), field("margins", &C::margins), field("textDirection", &C::textDirection),
              field("noWrap", &C::noWrap), field("hideMark", &C::hideMark, WhenTrue{}),
              field("fmtChange", &C::fmtChange, WhenSet{}));
};

// ---- section properties ----

template <>
struct Record<d::section::SectionProps> {
    static constexpr std::string_view name = "SectionProps";
    using S = d::section::SectionProps;
    // `header` and `footer` are different keys from `headers` and `footers`, one letter apart, and
    // they map to different members. `textDirection` is left out when horizontal, so a fresh
    // section must be horizontal for a file to come back the same. The two note settings are left
    // out while they equal their defaults.
    static constexpr auto fields = table(
        field("start", &S::start), field("pageW", &S::pageW), field("pageH", &S::pageH),
        field("landscape", &S::landscape), field("marginTop", &S::marginTop), field("marginBottom", &S::marginBottom),
        field("marginLeft", &S::marginLeft), field("marginRight", &S::marginRight), field("header", &S::header),
        field("footer", &S::footer), field("gutter", &S::gutter), field("columns", &S::columns),
        field("headers", &S::headers), field("footers", &S::footers), field("titlePage", &S::titlePage),
        field("pageNumStart", &S::pageNumStart), field("pageNumFormat", &S::pageNumFormat),
        field("lineNumbers", &S::lineNumbers), field("valign", &S::valign), field("pageBorders", &S::pageBorders),
        field("rtl", &S::rtl),
        field("textDirection", &S::textDirection,
              [](d::props::TextDirection t) { return t == d::props::TextDirection::horizontal; }),
        field("fmtChange", &S::fmtChange, WhenSet{}), field("docGrid", &S::docGrid),
        field("footnotePr", &S::footnotePr, WhenNotDefault{}), field("endnotePr", &S::endnotePr, WhenNotDefault{}));
};

template <>
struct Record<d::section::Columns> {
    static constexpr std::string_view name = "Columns";
    using C = d::section::Columns;
    // `count` and `widths` are separate members, and this table does not check that there are as
    // many widths as columns.
    static constexpr auto fields = table(field("count", &C::count), field("space", &C::space),
                                         field("separator", &C::separator), field("widths", &C::widths));
};

template <>
struct Record<d::section::HeaderSet> {
    static constexpr std::string_view name = "HeaderSet";
    using H = d::section::HeaderSet;
    // "default" is a reserved word in C++, so the member is called `default_`; the key in the file
    // has no underscore.
    static constexpr auto fields =
        table(field("default", &H::default_), field("first", &H::first), field("even", &H::even));
};

template <>
struct Record<d::section::LineNumbering> {
    static constexpr std::string_view name = "LineNumbering";
    using L = d::section::LineNumbering;
    // None of the four is required, so an empty object switches to the values of a fresh record
    // and does not fail.
    static constexpr auto fields = table(field("countBy", &L::countBy), field("start", &L::start),
                                         field("distance", &L::distance), field("restart", &L::restart));
};

template <>
struct Record<d::section::DocGrid> {
    static constexpr std::string_view name = "DocGrid";
    using G = d::section::DocGrid;
    // The grid's type and its two measures are independent members here; a missing one keeps its
    // default.
    static constexpr auto fields =
        table(field("type", &G::type), field("linePitch", &G::linePitch), field("charSpace", &G::charSpace));
};

template <>
struct Record<d::section::NoteProps> {
    static constexpr std::string_view name = "NoteProps";
    using N = d::section::NoteProps;
    // With nothing set, such a record equals its default, and sections and settings then leave it
    // out as a whole.
    static constexpr auto fields =
        table(field("pos", &N::pos, WhenSet{}), field("numFmt", &N::numFmt, WhenSet{}),
              field("numStart", &N::numStart, WhenSet{}), field("numRestart", &N::numRestart, WhenSet{}));
};

// ---- styles and numbering ----

// A sheet's style list: a sequence of styles.
template <>
struct Codec<d::styles::StyleList> {
    static void write(Writer& w, const d::styles::StyleList& v);
    static void read(Reader& r, d::styles::StyleList& v);
};

template <>
struct Record<d::styles::StyleSheet> {
    static constexpr std::string_view name = "StyleSheet";
    // A sheet is read on top of the built-in one: a file that leaves out `styles` keeps the
    // built-in list, and one that leaves out `defaultPara` keeps the built-in paragraph defaults.
    // Starting from an empty sheet would lose both.
    static d::styles::StyleSheet make() { return d::styles::StyleSheet::builtin(); }
    using S = d::styles::StyleSheet;
    // `latentStyles` is written only when set. The others have no rule, so a saved sheet carries
    // its full state and does not lean on the built-in one.
    static constexpr auto fields =
        table(field("defaultChr", &S::defaultChr), field("defaultPara", &S::defaultPara),
              field("defaultParaPresent", &S::defaultParaPresent), field("styles", &S::styles),
              field("latentStyles", &S::latentStyles, WhenSet{}));
};

template <>
struct Record<d::styles::Style> {
    static constexpr std::string_view name = "Style";
    using S = d::styles::Style;
    // `locked` and `default` are written only when true, while the flags `quick`, `hidden` and
    // `builtin` are written either way. `basedOn`, `next` and `linked` refer to other styles, and
    // no check is made here that those exist.
    static constexpr auto fields =
        table(field("id", &S::id), field("name", &S::name), field("kind", &S::kind), field("basedOn", &S::basedOn),
              field("next", &S::next), field("linked", &S::linked), field("para", &S::para), field("chr", &S::chr),
              field("priority", &S::priority), field("quick", &S::quick), field("hidden", &S::hidden),
              field("builtin", &S::builtin), field("locked", &S::locked, WhenTrue{}),
              field("default", &S::default_, WhenTrue{}), field("table", &S::table));
};

template <>
struct Record<d::styles::TableStyleParts> {
    static constexpr std::string_view name = "TableStyleParts";
    using T = d::styles::TableStyleParts;
    // The 23 members are not grouped by the part they format: the total row's members stand both
    // after `firstColChr` and after `lastColBorders`. They must stay so, because moving one would
    // give the values of an array to the wrong parts.
    static constexpr auto fields = table(
        field("borders", &T::borders), field("fill", &T::fill), field("cellMargins", &T::cellMargins),
        field("headerFill", &T::headerFill), field("headerChr", &T::headerChr),
        field("headerBorders", &T::headerBorders), field("bandFill", &T::bandFill), field("bandChr", &T::bandChr),
        field("bandBorders", &T::bandBorders), field("bandSize", &T::bandSize), field("firstColChr", &T::firstColChr),
        field("totalChr", &T::totalChr), field("totalBorderTop", &T::totalBorderTop),
        field("firstColFill", &T::firstColFill), field("firstColBorders", &T::firstColBorders),
        field("lastColFill", &T::lastColFill), field("lastColChr", &T::lastColChr),
        field("lastColBorders", &T::lastColBorders), field("totalFill", &T::totalFill),
        field("totalBorders", &T::totalBorders), field("colBandFill", &T::colBandFill),
        field("colBandChr", &T::colBandChr), field("colBandBorders", &T::colBandBorders));
};

template <>
struct Record<d::numbering::Numbering> {
    static constexpr std::string_view name = "Numbering";
    using N = d::numbering::Numbering;
    // The picture bullets have no place in the array form, which holds just the definitions and
    // the lists, and are left out while there are none.
    static constexpr auto fields = table(field("abstracts", &N::abstracts), field("nums", &N::nums),
                                         named("picBullets", &N::picBullets, WhenNotEmpty{}));
};

template <>
struct Record<d::numbering::PicBullet> {
    static constexpr std::string_view name = "PicBullet";
    using P = d::numbering::PicBullet;
    // None of the four is required, so a bullet without a medium passes this table.
    static constexpr auto fields =
        table(field("id", &P::id), field("media", &P::media), field("width", &P::width), field("height", &P::height));
};

template <>
struct Record<d::numbering::AbstractNum> {
    static constexpr std::string_view name = "AbstractNum";
    using A = d::numbering::AbstractNum;
    // The last three members are written only when set, so a definition made without them is
    // written with id, name and levels.
    static constexpr auto fields = table(field("id", &A::id), field("name", &A::name), field("levels", &A::levels),
                                         field("nsid", &A::nsid, WhenSet{}), field("tmpl", &A::tmpl, WhenSet{}),
                                         field("multi_level_type", &A::multi_level_type, WhenSet{}));
};

template <>
struct Record<d::numbering::Num> {
    static constexpr std::string_view name = "Num";
    using N = d::numbering::Num;
    // `startOverrides` is written even when empty and `levelOverrides` is not. The `id` is the
    // list's own, while `abstractId` names the definition it uses; that the definition exists is
    // not checked here.
    static constexpr auto fields =
        table(field("id", &N::id), field("abstractId", &N::abstractId), field("startOverrides", &N::startOverrides),
              field("levelOverrides", &N::levelOverrides, WhenNotEmpty{}));
};

template <>
struct Record<d::numbering::Level> {
    static constexpr std::string_view name = "Level";
    using L = d::numbering::Level;
    // What a member left out reads as: "%1." at 36 pt, hanging 18 pt.
    static L make() {
        // With these values `{"indent": 72}` reads as text "%1.", indent 72 and hanging 18: a
        // value given for one member does not adjust the others.
        L l;
        l.text = "%1.";
        l.indent = 36;
        l.hanging = 18;
        return l;
    }
    // The picture bullet kept from a word-processing file is read by name only: the array form
    // holds the 13 level members.
    static constexpr auto fields =
        table(field("start", &L::start), field("format", &L::format), field("text", &L::text),
              field("align", &L::align), field("indent", &L::indent), field("hanging", &L::hanging),
              field("suffix", &L::suffix), field("chr", &L::chr), field("restart", &L::restart),
              field("restartAfter", &L::restartAfter, WhenSet{}), field("tab", &L::tab, WhenSet{}),
              field("legal", &L::legal), field("style", &L::style), named("picBullet", &L::picBullet, WhenSet{}));
};

// ---- equations ----

template <>
struct Record<d::math::Math> {
    static constexpr std::string_view name = "Math";
    using M = d::math::Math;
    // Each member is left out in its plain state. `jc` is left out at `centerGroup`, so a missing
    // justification must read as that, and any other value is written by name.
    static constexpr auto fields =
        table(field("nodes", &M::nodes, WhenNotEmpty{}), field("omml", &M::omml, WhenNotEmpty{}),
              field("jc", &M::jc, [](d::math::MathJc j) { return j == d::math::MathJc::centerGroup; }),
              field("linear", &M::linear, WhenTrue{}));
};

template <>
struct Record<d::math::MathProps> {
    static constexpr std::string_view name = "MathProps";
    using M = d::math::MathProps;
    // These settings apply to the document's equations as a whole and sit in its settings under
    // `math`, where they are written only when set.
    static constexpr auto fields = table(field("brkBin", &M::brkBin), field("brkBinSub", &M::brkBinSub),
                                         field("wrapIndent", &M::wrapIndent), field("wrapRight", &M::wrapRight));
};

template <>
struct Record<d::math::MRun> {
    static constexpr std::string_view name = "MRun";
    using M = d::math::MRun;
    // The nine elements that the message for a run's length mentions. Only the text is required.
    // `sty` goes by whether it is set, so an explicit "plain" is kept, whereas `scr` is left out
    // whenever it is `roman`.
    static constexpr auto fields = table(
        required("text", &M::text), field("sty", &M::sty, WhenSet{}),
        field("scr", &M::scr, [](d::math::MScr s) { return s == d::math::MScr::roman; }),
        field("nor", &M::nor, WhenTrue{}), field("lit", &M::lit, WhenTrue{}), field("size", &M::size, WhenSet{}),
        field("color", &M::color, WhenSet{}), field("font", &M::font, WhenSet{}), field("brk", &M::brk, WhenSet{}));
};

namespace m = d::math;

template <>
struct Record<m::Frac> {
    static constexpr std::string_view name = "Frac";
    // Numerator and denominator must be given; the kind is optional, so a fraction written with
    // just the two parts reads with the default bar style of the model.
    static constexpr auto fields =
        table(field("kind", &m::Frac::kind), required("num", &m::Frac::num), required("den", &m::Frac::den));
};
template <>
struct Record<m::Script> {
    static constexpr std::string_view name = "Script";
    // The kind is required, and it tells which of `sub` and `sup` matter. Both are therefore
    // optional here: a superscript has no need of `sub`.
    static constexpr auto fields = table(required("kind", &m::Script::kind), required("base", &m::Script::base),
                                         field("sub", &m::Script::sub), field("sup", &m::Script::sup));
};
template <>
struct Record<m::Rad> {
    static constexpr std::string_view name = "Rad";
    // The radicand is required. The degree may be missing, and `deg_hide` is a separate flag, so a
    // hidden degree can keep its contents.
    static constexpr auto fields =
        table(field("deg", &m::Rad::deg), field("deg_hide", &m::Rad::deg_hide), required("e", &m::Rad::e));
};
template <>
struct Record<m::Nary> {
    static constexpr std::string_view name = "Nary";
    // The operator's character and its operand are required. As with the radical, each limit has
    // its own hide flag, so hiding one does not mean dropping what it contains.
    static constexpr auto fields =
        table(required("chr", &m::Nary::chr), field("lim_loc", &m::Nary::lim_loc), field("grow", &m::Nary::grow),
              field("sub_hide", &m::Nary::sub_hide), field("sup_hide", &m::Nary::sup_hide), field("sub", &m::Nary::sub),
              field("sup", &m::Nary::sup), required("e", &m::Nary::e));
};
template <>
struct Record<m::Delim> {
    static constexpr std::string_view name = "Delim";
    // `elems` is the only required member: brackets and separator may be missing and then keep the
    // values of a fresh `Delim`.
    static constexpr auto fields = table(field("beg", &m::Delim::beg), field("end", &m::Delim::end),
                                         field("sep", &m::Delim::sep), field("grow", &m::Delim::grow),
                                         field("shp_match", &m::Delim::shp_match), required("elems", &m::Delim::elems));
};
template <>
struct Record<m::Func> {
    static constexpr std::string_view name = "Func";
    // The function's name and its argument are both required.
    static constexpr auto fields = table(required("name", &m::Func::name), required("e", &m::Func::e));
};
template <>
struct Record<m::Lim> {
    static constexpr std::string_view name = "Lim";
    // `upper` is required and tells on which side of the base the limit stands, so one record
    // covers both cases.
    static constexpr auto fields =
        table(required("upper", &m::Lim::upper), required("e", &m::Lim::e), required("lim", &m::Lim::lim));
};
template <>
struct Record<m::Acc> {
    static constexpr std::string_view name = "Acc";
    // The accent character has to be given; none is assumed for an accent that leaves it out.
    static constexpr auto fields = table(required("chr", &m::Acc::chr), required("e", &m::Acc::e));
};
template <>
struct Record<m::Bar> {
    static constexpr std::string_view name = "Bar";
    // The side is a required flag, so a bar below must say false explicitly.
    static constexpr auto fields = table(required("top", &m::Bar::top), required("e", &m::Bar::e));
};
template <>
struct Record<m::BorderBox> {
    static constexpr std::string_view name = "BorderBox";
    // `hide` and `strike` are optional; a box with only its contents reads with the defaults of
    // both.
    static constexpr auto fields = table(field("hide", &m::BorderBox::hide), field("strike", &m::BorderBox::strike),
                                         required("e", &m::BorderBox::e));
};
template <>
struct Record<m::Boxed> {
    static constexpr std::string_view name = "Boxed";
    static constexpr auto fields = table(required("e", &m::Boxed::e));
};
template <>
struct Record<m::GroupChr> {
    static constexpr std::string_view name = "GroupChr";
    // Character, side and contents are all required, unlike in the delimiter record, where the
    // characters may be missing.
    static constexpr auto fields =
        table(required("chr", &m::GroupChr::chr), required("top", &m::GroupChr::top), required("e", &m::GroupChr::e));
};
template <>
struct Record<m::EqArr> {
    static constexpr std::string_view name = "EqArr";
    static constexpr auto fields = table(required("rows", &m::EqArr::rows));
};
template <>
struct Record<m::Matrix> {
    static constexpr std::string_view name = "Matrix";
    // The rows are required and the column alignments are not; the table does not compare their
    // number with the number of columns.
    static constexpr auto fields = table(required("rows", &m::Matrix::rows), field("col_jc", &m::Matrix::col_jc));
};
template <>
struct Record<m::Phant> {
    static constexpr std::string_view name = "Phant";
    // Only the contents are required. The flags are independent of each other, so contents can be
    // shown and still count as having no width.
    static constexpr auto fields = table(field("show", &m::Phant::show), field("zero_wid", &m::Phant::zero_wid),
                                         field("zero_asc", &m::Phant::zero_asc),
                                         field("zero_desc", &m::Phant::zero_desc), required("e", &m::Phant::e));
};

// ---- content controls ----

template <>
struct Record<d::control::ContentControl> {
    static constexpr std::string_view name = "ContentControl";
    using C = d::control::ContentControl;
    // The id is written only when set, so a control without one does not turn into a control with
    // id 0. The three members at the end are left out while empty. `kind` is a tagged object of
    // its own, nested under this key, with its tag `type` inside.
    static constexpr auto fields =
        table(field("id", &C::id, WhenSet{}), field("tag", &C::tag), field("title", &C::title), field("lock", &C::lock),
              field("placeholder", &C::placeholder), field("showingPlaceholder", &C::showingPlaceholder),
              field("temporary", &C::temporary), field("kind", &C::kind), field("placeholderText", &C::placeholderText),
              field("block", &C::block), field("rprXml", &C::rprXml, WhenNotEmpty{}),
              field("extra", &C::extra, WhenNotEmpty{}), field("endPrXml", &C::endPrXml, WhenNotEmpty{}));
};

template <>
struct Record<d::control::ControlWrap> {
    static constexpr std::string_view name = "ControlWrap";
    using C = d::control::ControlWrap;
    // Holds the controls that open and close around a table, row or cell. The owner leaves out the
    // whole record when it is empty, so these two need no rules.
    static constexpr auto fields = table(field("open", &C::open), field("close", &C::close));
};

// ---- graphics and effects ----

namespace g = d::graphic;

template <>
struct Record<g::Graphic> {
    static constexpr std::string_view name = "Graphic";
    // Only `kind` is required. `source`, `smartArt` and `chart` are written when set, and
    // `gradients` is found by name only and left out while empty, so the seven members before it
    // keep their places.
    static constexpr auto fields =
        table(required("kind", &g::Graphic::kind), field("items", &g::Graphic::items), field("w", &g::Graphic::w),
              field("h", &g::Graphic::h), field("source", &g::Graphic::source, WhenSet{}),
              field("smartArt", &g::Graphic::smartArt, WhenSet{}), field("chart", &g::Graphic::chart, WhenSet{}),
              named("gradients", &g::Graphic::gradients, WhenNotEmpty{}));
};
template <>
struct Record<g::ShapeItem> {
    static constexpr std::string_view name = "ShapeItem";
    // The box and the shape kind are required. `gradient` is found by name and left out at its
    // default, so an item without one is written in the five-element layout.
    static constexpr auto fields = table(required("rect", &g::ShapeItem::rect), required("kind", &g::ShapeItem::kind),
                                         present("fill", &g::ShapeItem::fill), present("stroke", &g::ShapeItem::stroke),
                                         field("stroke_width", &g::ShapeItem::stroke_width),
                                         named("gradient", &g::ShapeItem::gradient, WhenNotDefault{}));
};
template <>
struct Record<g::PathItem> {
    static constexpr std::string_view name = "PathItem";
    // The segments go through the hand-written path codec, so one list may mix objects and the
    // bare string "close".
    static constexpr auto fields =
        table(required("segs", &g::PathItem::segs), present("fill", &g::PathItem::fill),
              present("stroke", &g::PathItem::stroke), field("stroke_width", &g::PathItem::stroke_width));
};
template <>
struct Record<g::TextItem> {
    static constexpr std::string_view name = "TextItem";
    // A text item that names no alignment is centred in its box.
    static g::TextItem make() {
        // The alignment is set before reading, so it holds only where the file is silent; an
        // alignment in the file replaces it.
        g::TextItem t;
        t.align = g::TextAlign::center;
        return t;
    }
    // An item must say where it stands, what it says, how large and in what colour. Weight,
    // alignment and font may be missing.
    static constexpr auto fields = table(required("rect", &g::TextItem::rect), required("text", &g::TextItem::text),
                                         required("size", &g::TextItem::size), required("color", &g::TextItem::color),
                                         field("bold", &g::TextItem::bold), field("align", &g::TextItem::align),
                                         field("font", &g::TextItem::font));
};
template <>
struct Record<g::ImageItem> {
    static constexpr std::string_view name = "ImageItem";
    static constexpr auto fields =
        table(required("rect", &g::ImageItem::rect), required("media", &g::ImageItem::media));
};
template <>
struct Record<g::Embedded> {
    static constexpr std::string_view name = "Embedded";
    // The list of references is required even when the markup has none; it is then an empty list.
    static constexpr auto fields = table(required("xml", &g::Embedded::xml), required("refs", &g::Embedded::refs));
};
template <>
struct Record<g::EmbeddedRef> {
    static constexpr std::string_view name = "EmbeddedRef";
    // All four are required, `external` included: whether the target lies outside the file must be
    // stated, not assumed.
    static constexpr auto fields =
        table(required("id", &g::EmbeddedRef::id), required("kind", &g::EmbeddedRef::kind),
              required("target", &g::EmbeddedRef::target), required("external", &g::EmbeddedRef::external));
};

namespace e = d::effects;

template <>
struct Record<e::ShapeEffects> {
    static constexpr std::string_view name = "ShapeEffects";
    // Each effect is written only when set. With none set the record equals `ShapeEffects{}`, and
    // a shape then leaves out "effects" altogether.
    static constexpr auto fields =
        table(field("shadow", &e::ShapeEffects::shadow, WhenSet{}), field("glow", &e::ShapeEffects::glow, WhenSet{}),
              field("softEdge", &e::ShapeEffects::softEdge, WhenSet{}));
};
template <>
struct Record<e::Shadow> {
    static constexpr std::string_view name = "Shadow";
    // Shadow members have no rule, so a shadow that is there is written in full; its presence as
    // such is decided by the record that holds it.
    static constexpr auto fields =
        table(field("color", &e::Shadow::color), field("transparency", &e::Shadow::transparency),
              field("blur", &e::Shadow::blur), field("distance", &e::Shadow::distance),
              field("angle", &e::Shadow::angle), field("rotWithShape", &e::Shadow::rotWithShape));
};
template <>
struct Record<e::Glow> {
    static constexpr std::string_view name = "Glow";
    static constexpr auto fields = table(field("color", &e::Glow::color), field("size", &e::Glow::size),
                                         field("transparency", &e::Glow::transparency));
};

namespace wa = d::wordart;

template <>
struct Record<wa::TextEffects> {
    static constexpr std::string_view name = "TextEffects";
    using T = wa::TextEffects;
    // These are the effects on text, apart from those on shapes: there is a reflection here and no
    // soft edge. Each is written only when set.
    static constexpr auto fields = table(field("fill", &T::fill, WhenSet{}), field("outline", &T::outline, WhenSet{}),
                                         field("shadow", &T::shadow, WhenSet{}), field("glow", &T::glow, WhenSet{}),
                                         field("reflection", &T::reflection, WhenSet{}));
};
template <>
struct Record<wa::GradStop> {
    static constexpr std::string_view name = "GradStop";
    // Position and colour are required and the transparency is not, so a stop without it takes the
    // default of a fresh stop.
    static constexpr auto fields = table(required("pos", &wa::GradStop::pos), required("color", &wa::GradStop::color),
                                         field("transparency", &wa::GradStop::transparency));
};
template <>
struct Record<wa::TextOutline> {
    static constexpr std::string_view name = "TextOutline";
    // An absent colour reads as black; null is an outline without colour.
    static wa::TextOutline make() {
        wa::TextOutline o;
        // Set ahead of reading because the member can also be without a colour: `{}` gives black,
        // while `{"color": null}` overwrites the black with none.
        o.color = d::props::Rgb{0, 0, 0};
        return o;
    }
    // The colour has no `WhenSet` rule for a reason: if an outline without colour left the member
    // out, it would read back as black.
    static constexpr auto fields =
        table(field("color", &wa::TextOutline::color), field("width", &wa::TextOutline::width),
              field("transparency", &wa::TextOutline::transparency));
};
template <>
struct Record<wa::Reflection> {
    static constexpr std::string_view name = "Reflection";
    static constexpr auto fields =
        table(field("transparency", &wa::Reflection::transparency), field("size", &wa::Reflection::size),
              field("distance", &wa::Reflection::distance), field("blur", &wa::Reflection::blur));
};
template <>
struct Record<wa::TextWarp> {
    static constexpr std::string_view name = "TextWarp";
    // The preset is required; its adjustments are left out while empty, so a missing list stands
    // for a preset without changes.
    static constexpr auto fields =
        table(required("preset", &wa::TextWarp::preset), field("adj", &wa::TextWarp::adj, WhenNotEmpty{}));
};

// ---- charts, SmartArt, free-form drawings, connectors, wrap polygons ----

template <>
struct Record<d::chart::ChartSpec> {
    static constexpr std::string_view name = "ChartSpec";
    using C = d::chart::ChartSpec;
    // Only the chart type is required. Categories and the values of the series are separate lists,
    // and their lengths are not compared here.
    static constexpr auto fields =
        table(required("type", &C::type), field("categories", &C::categories), field("series", &C::series),
              field("title", &C::title), field("legend", &C::legend), field("dataLabels", &C::dataLabels));
};
template <>
struct Record<d::chart::ChartSeries> {
    static constexpr std::string_view name = "ChartSeries";
    // A series needs a name, which may be empty text, but may come without values.
    static constexpr auto fields =
        table(required("name", &d::chart::ChartSeries::name), field("values", &d::chart::ChartSeries::values));
};
template <>
struct Record<d::smart_art::SmartArtSpec> {
    static constexpr std::string_view name = "SmartArtSpec";
    using S = d::smart_art::SmartArtSpec;
    // The layout is required, while a diagram without items is accepted.
    static constexpr auto fields =
        table(required("layout", &S::layout), field("items", &S::items), field("colors", &S::colors));
};
template <>
struct Record<d::smart_art::SmartArtItem> {
    static constexpr std::string_view name = "SmartArtItem";
    // The nesting of items is held as a level number on a flat list, not as lists within lists, so
    // the order of the items matters.
    static constexpr auto fields =
        table(required("text", &d::smart_art::SmartArtItem::text), field("level", &d::smart_art::SmartArtItem::level));
};
template <>
struct Record<d::freeform::Freeform> {
    static constexpr std::string_view name = "Freeform";
    using F = d::freeform::Freeform;
    // `ink` and `order` are written only when set; the four members before them are written for
    // each drawing.
    static constexpr auto fields =
        table(field("w", &F::w), field("h", &F::h), field("paths", &F::paths), field("alpha", &F::alpha),
              field("ink", &F::ink, WhenSet{}), field("order", &F::order, WhenSet{}));
};
template <>
struct Record<d::freeform::FreePath> {
    static constexpr std::string_view name = "FreePath";
    // Whether a path is closed is a flag, so the first point need not be repeated at the end of
    // `pts`.
    static constexpr auto fields =
        table(field("pts", &d::freeform::FreePath::pts), field("closed", &d::freeform::FreePath::closed));
};
template <>
struct Record<d::para::ShapeExtra> {
    // Seven members by place; the rule's share by name, else a reopened file draws its rules zero wide.
    static constexpr std::string_view name = "ShapeExtra";
    using S = d::para::ShapeExtra;
    // The id is left out at 0, so a missing id and an id of 0 mean the same. The two arrow flags
    // are written only when true, and the other members only when set. An `extra` that is empty as
    // a whole is left out by the shape.
    static constexpr auto fields =
        table(field("id", &S::id, [](std::uint32_t v) { return v == 0; }), field("warp", &S::warp, WhenSet{}),
              field("start", &S::start, WhenSet{}), field("end", &S::end, WhenSet{}),
              field("arrowStart", &S::arrowStart, WhenTrue{}), field("arrowEnd", &S::arrowEnd, WhenTrue{}),
              field("corner", &S::corner, WhenSet{}), named("rulePct", &S::rulePct, WhenSet{}));
};
template <>
struct Record<d::connector::ConnEnd> {
    static constexpr std::string_view name = "ConnEnd";
    // A connection needs both the shape it joins and the site on that shape; one without the other
    // is refused.
    static constexpr auto fields =
        table(required("id", &d::connector::ConnEnd::id), required("site", &d::connector::ConnEnd::site));
};
template <>
struct Record<d::wrap::WrapPolygon> {
    static constexpr std::string_view name = "WrapPolygon";
    // The outline is written as its points together with the flag `edited`; neither is required.
    static constexpr auto fields =
        table(field("edited", &d::wrap::WrapPolygon::edited), field("points", &d::wrap::WrapPolygon::points));
};

// ---- resolved formatting (value form) ----

template <>
struct Record<d::resolve::ResolvedChar> {
    static constexpr std::string_view name = "ResolvedChar";
    using R = d::resolve::ResolvedChar;
    // Resolved formatting has a value for almost every property, so unlike `CharProps` only
    // `textEffects` and `fontEa` are left out when unset. The order and some keys differ too:
    // "fmt" here and "fmtChange" there, `noProof` before `lang` here and after it there. An array
    // in one form must therefore not be read as the other.
    static constexpr auto fields = table(
        field("font", &R::font), field("size", &R::size), field("bold", &R::bold), field("italic", &R::italic),
        field("underline", &R::underline), field("underlineColor", &R::underlineColor), field("strike", &R::strike),
        field("doubleStrike", &R::doubleStrike), field("color", &R::color), field("highlight", &R::highlight),
        field("shading", &R::shading), field("border", &R::border), field("vertAlign", &R::vertAlign),
        field("caps", &R::caps), field("smallCaps", &R::smallCaps), field("hidden", &R::hidden),
        field("spacing", &R::spacing), field("scale", &R::scale), field("position", &R::position),
        field("kern", &R::kern), field("outline", &R::outline), field("shadow", &R::shadow),
        field("emboss", &R::emboss), field("engrave", &R::engrave), field("textEffects", &R::textEffects, WhenSet{}),
        field("link", &R::link), field("ins", &R::ins), field("del", &R::del), field("fmt", &R::fmt),
        field("noProof", &R::noProof), field("lang", &R::lang), field("rtl", &R::rtl), field("cs", &R::cs),
        field("fontCs", &R::fontCs), field("fontEa", &R::fontEa, WhenSet{}), field("sizeCs", &R::sizeCs),
        field("boldCs", &R::boldCs), field("italicCs", &R::italicCs));
};

template <>
struct Record<d::resolve::ResolvedPara> {
    static constexpr std::string_view name = "ResolvedPara";
    using R = d::resolve::ResolvedPara;
    // Only `frame` is left out when unset. The keys are near those of `ParaProps` but not the
    // same: "beforeAuto" against "spaceBeforeAuto", "autoSpaceDe" against "autoSpaceDE". The
    // indents in characters are one member, `indentChars`, at the very end, where `ParaProps` has
    // three.
    static constexpr auto fields = table(
        field("style", &R::style), field("align", &R::align), field("indentLeft", &R::indentLeft),
        field("indentRight", &R::indentRight), field("indentFirst", &R::indentFirst),
        field("spaceBefore", &R::spaceBefore), field("spaceAfter", &R::spaceAfter), field("beforeAuto", &R::beforeAuto),
        field("afterAuto", &R::afterAuto), field("lineSpacing", &R::lineSpacing),
        field("contextualSpacing", &R::contextualSpacing), field("mirrorIndents", &R::mirrorIndents),
        field("keepNext", &R::keepNext), field("keepLines", &R::keepLines),
        field("pageBreakBefore", &R::pageBreakBefore), field("widowControl", &R::widowControl),
        field("outlineLevel", &R::outlineLevel), field("numbering", &R::numbering), field("tabs", &R::tabs),
        field("shading", &R::shading), field("borders", &R::borders), field("bidi", &R::bidi),
        field("dropCap", &R::dropCap), field("frame", &R::frame, WhenSet{}),
        field("suppressHyphens", &R::suppressHyphens), field("suppressLineNumbers", &R::suppressLineNumbers),
        field("kinsoku", &R::kinsoku), field("zuvaWrap", &R::zuvaWrap), field("overflowPunct", &R::overflowPunct),
        field("topLinePunct", &R::topLinePunct), field("autoSpaceDe", &R::autoSpaceDe),
        field("autoSpaceDn", &R::autoSpaceDn), field("snapToGrid", &R::snapToGrid),
        field("indentChars", &R::indentChars));
};

}  // namespace quirewell::docjson::detail
