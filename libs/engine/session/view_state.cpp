/*
 * Turns a session's view settings into ordered JSON and derives the outline data that layout
 * reads. ViewState::to_json drives the work and calls the drawing and outline states for their
 * nested objects. OrderedJson keeps insertion order, so the sequence of the assignments is the
 * sequence of members in the output.
 */
#include "engine/session/view_state.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "engine/json_util.hpp"
#include "engine/services.hpp"

namespace quirewell::engine {
namespace {
// Indexed by the enumerator's value, so the names must stay in the order of ViewMode: draft is 2
// and gives "draft". A mode added to the enum needs its name here at the same position.
constexpr std::array<std::string_view, 5> kModes = {"print", "web", "draft", "read", "outline"};
constexpr std::array<std::string_view, 4> kNumerals = {"arabic", "hindi", "context", "system"};

// Has no entry for DrawMode::pen, whose value 3 would lie past the end; to_json handles pen before
// it indexes.
constexpr std::array<std::string_view, 3> kDrawModes = {"select", "lasso", "eraser"};

// Goes through JSON text to get from the result of f32_value to OrderedJson; a number that isn't
// finite comes back as null.
OrderedJson f32(float v) { return OrderedJson::parse(f32_value(v).dump()); }
OrderedJson pen_json(const cmd::draw::PenSettings& p) {
    OrderedJson o;
    // These pens give their colour as numbers, [89, 89, 89] for the default pencil, while
    // custom_pen_json writes hex text.
    o["color"] = OrderedJson::array({p.color.r, p.color.g, p.color.b});
    o["width"] = f32(p.width);
    return o;
}
}  // namespace

OrderedJson cmd::draw::custom_pen_json(const cmd::draw::CustomPen& pen) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string color;
    for (uint8_t c : {pen.color.r, pen.color.g, pen.color.b}) {
        // High half of the byte first, then the low half: 0x59 gives 5 and 9. A zero byte still
        // gives two digits, so the text has six.
        color += kHex[c >> 4];
        color += kHex[c & 15];
    }
    OrderedJson o;
    o["color"] = std::move(color);
    o["kind"] = doc::keyword(pen.kind);
    o["width"] = f32(pen.width);
    return o;
}

OrderedJson cmd::draw::DrawMode::to_json() const {
    if (kind != pen) return kDrawModes[kind];
    OrderedJson o;
    o["pen"] = doc::keyword(tool);
    return o;
}

std::string_view view_mode_name(ViewMode m) { return kModes[static_cast<std::size_t>(m)]; }
std::string_view numeral_mode_name(NumeralMode m) { return kNumerals[static_cast<std::size_t>(m)]; }

OrderedJson cmd::outline::OutlineState::to_json() const {
    OrderedJson o;
    OrderedJson c = OrderedJson::array();
    for (const auto& [index, hash] : collapsed) c.push_back(OrderedJson::array({index, hash}));
    o["collapsed"] = std::move(c);
    o["showLevel"] = showLevel;
    o["firstLineOnly"] = firstLineOnly;
    o["hideFormatting"] = hideFormatting;
    return o;
}

OutlineView cmd::outline::OutlineState::view() const {
    OutlineView v;
    // The hash is dropped: layout learns which blocks are collapsed, not which text they had.
    for (const auto& [index, hash] : collapsed) v.collapsed.insert(index);
    v.level = showLevel;
    v.first_line_only = firstLineOnly;
    v.hide_formatting = hideFormatting;
    return v;
}

// Members by name, as the interface's forms list theirs.
OrderedJson cmd::draw::DrawState::to_json() const {
    OrderedJson o;
    o["highlighter"] = pen_json(highlighter);
    o["inkToShape"] = inkToShape;
    o["mode"] = mode.to_json();
    o["pen"] = pen_json(pen);
    o["pencil"] = pen_json(pencil);
    OrderedJson list = OrderedJson::array();
    for (const auto& p : pens) list.push_back(cmd::draw::custom_pen_json(p));
    o["pens"] = std::move(list);
    return o;
}

OrderedJson session::ViewState::to_json() const {
    OrderedJson o;
    o["zoom"] = f32(zoom);
    o["mode"] = view_mode_name(mode);
    o["readMode"] = readMode;
    o["focusMode"] = focusMode;
    o["marks"] = marks;
    o["ruler"] = ruler;
    o["gridlines"] = gridlines;
    o["tableGridlines"] = tableGridlines;
    o["navPane"] = navPane;
    o["stylesPane"] = stylesPane;
    o["styleInspector"] = styleInspector;
    o["commentsPane"] = commentsPane;
    o["clipboardPane"] = clipboardPane;
    o["smartArtPane"] = smartArtPane;
    o["accessibilityPane"] = accessibilityPane;
    o["altTextPane"] = altTextPane;
    o["multiPage"] = multiPage;
    o["singleColumn"] = singleColumn;
    o["fit"] = fit;
    o["webWidth"] = f32(webWidth);
    o["darkMode"] = darkMode;
    o["showMarkup"] = showMarkup;
    o["trackChangesPane"] = trackChangesPane;
    o["proofing"] = proofing;
    o["numeral"] = numeral_mode_name(numeral);
    o["hideInk"] = hideInk;
    o["draw"] = draw.to_json();
    o["fieldCodes"] = fieldCodes;
    o["hideWhiteSpace"] = hideWhiteSpace;
    o["outline"] = outline.to_json();
    o["designMode"] = designMode;
    o["fullScreen"] = fullScreen;
    return o;
}

}  // namespace quirewell::engine
