/*
 * Draws two side panes of the style system and turns properties held as JSON into short readable
 * lines. The text path runs from a list of {prop, value} entries through describe_props and
 * describe, which pick a label, format the value by its JSON type and hand back one string for
 * each entry. The style list and the inspector both work frame by frame: they read the document
 * and session state, draw, note what was clicked in local variables, and run the matching command
 * after the child window has been closed. Both also leave a JSON record of what was drawn, with
 * the rectangles of the buttons, in the pane memory. Styles are identified by id throughout, while
 * display names serve for showing and sorting.
 */
#include "interface/panes/style_panes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/style_pane/style_pane.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/styles.hpp"
#include "interface/host.hpp"
#include "interface/panes/context.hpp"
#include "interface/panes/pane_controls.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/panes_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

using engine::Json;

namespace panes {

namespace {

constexpr std::size_t kMaxDirectLines = 64;  // the property lines one list shows

// The labels of the properties that the inspector and the change balloons name.
constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
    {"font", "Font"},
    {"size", "Size"},
    {"bold", "Bold"},
    {"caps", "All caps"},
    {"tabs", "Tabs"},
    {"bidi", "Right-to-left"},
    {"lang", "Language"},
    {"color", "Font color"},
    {"scale", "Scale"},
    {"align", "Alignment"},
    {"style", "Style"},
    {"italic", "Italic"},
    {"strike", "Strikethrough"},
    {"hidden", "Hidden"},
    {"shadow", "Shadow"},
    {"emboss", "Emboss"},
    {"shading", "Shading"},
    {"spacing", "Character spacing"},
    {"outline", "Outline"},
    {"engrave", "Engrave"},
    {"borders", "Borders"},
    {"dropCap", "Drop cap"},
    {"position", "Raised/lowered"},
    {"keepNext", "Keep with next"},
    {"underline", "Underline"},
    {"highlight", "Highlight"},
    {"vertAlign", "Position"},
    {"smallCaps", "Small caps"},
    {"keepLines", "Keep lines together"},
    {"numbering", "Numbering"},
    {"indentLeft", "Left indent"},
    {"spaceAfter", "Space after"},
    {"indentRight", "Right indent"},
    {"indentFirst", "First line"},
    {"spaceBefore", "Space before"},
    {"lineSpacing", "Line spacing"},
    {"doubleStrike", "Double strikethrough"},
    {"widowControl", "Widow/Orphan control"},
    {"outlineLevel", "Outline level"},
    {"mirrorIndents", "Mirror indents"},
    {"underlineColor", "Underline color"},
    {"pageBreakBefore", "Page break before"},
    {"suppressHyphens", "Don't hyphenate"},
    {"contextualSpacing", "Don't add space between paragraphs of the same style"},
    {"suppressLineNumbers", "Suppress line numbers"},
};

// "#RRGGBB" from the first three elements of an array: a non-negative integer counts capped at
// 255, anything else (and a missing element) as 0.
std::string hex_colour(const Json& array) {
    // Exactly "#", six digits and the terminating zero. This holds because the loop keeps each
    // component at 255 or less, so %02X prints two digits. [300, -5, 16] gives "#FF0010".
    char out[8];
    unsigned c[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < array.size(); ++i) {
        const Json& e = array[i];
        // Unsigned values are tested first and compared as uint64_t: is_number_integer is true for
        // them as well, and a value above the int64_t range would turn negative if read as signed.
        if (e.is_number_unsigned())
            c[i] = static_cast<unsigned>(std::min<uint64_t>(e.get<uint64_t>(), 255));
        else if (e.is_number_integer() && e.get<int64_t>() >= 0)
            c[i] = static_cast<unsigned>(std::min<int64_t>(e.get<int64_t>(), 255));
    }
    std::snprintf(out, sizeof out, "#%02X%02X%02X", c[0], c[1], c[2]);
    return out;
}

// An enumeration value made readable: "doubleWave" reads "Double wave". The first character is
// raised; of the next 63, each capital becomes a space and its small letter; the rest is dropped.
std::string readable(std::string_view text) {
    std::string out;
    // i counts bytes and chars counts decoded characters. The limit of 64 applies to characters,
    // so the text is cut between two characters and not inside a multi-byte one.
    std::size_t i = 0, chars = 0;
    while (i < text.size() && chars < 64) {
        const auto d = base::utf8::decode(text, i);
        if (chars == 0)
            doc::unicode::append_upper(out, d.cp);
        else if (doc::unicode::is_upper(d.cp))
            out += ' ', doc::unicode::append_lower(out, d.cp);
        else
            out.append(text.substr(i, d.len));
        i += d.len;
        ++chars;
    }
    return out;
}

// Properties whose text is a name (a font, a language tag, a style, a link) rather than an
// enumeration value: it is shown as written, its first 64 characters (made readable, "Times New
// Roman" would read "Times  new  roman" and "en-US" "En- u s").
bool names_something(std::string_view prop) {
    static constexpr std::string_view kNamed[] = {"font",     "fontCs", "fontEa", "lang",
                                                  "langBidi", "langEa", "style",  "link"};
    // The match is exact and case-sensitive, so a new property holding a name has to be added to
    // the list, or describe will reword its value as an enumeration.
    return std::find(std::begin(kNamed), std::end(kNamed), prop) != std::end(kNamed);
}

// The first `count` characters, counted as decoded code points rather than bytes; a shorter text
// comes back whole.
std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < count; ++chars) i += base::utf8::decode(text, i).len;
    return std::string(text.substr(0, i));
}

// The number and its unit go through one translatable pattern, so a translation can place the unit
// itself. 10.5 gives "10.5 pt".
std::string pt(double x) { return i18n::fmt(i18n::t("{n} pt"), {{"n", trim_num(x)}}); }

ImU32 col(theme::Rgba c) { return c.packed(); }

}  // namespace

// Rounds to two decimals and strips what is not needed: 1.5 gives "1.5" and 100 gives "100".
// Infinity and NaN are shown as 0.
std::string trim_num(double x) {
    if (!std::isfinite(x)) x = 0;
    char buf[64];
    // Two decimals are printed even for whole numbers because the point stops the stripping of
    // zeros: "100.00" becomes "100." and then "100", so the zeros of the whole part stay.
    std::snprintf(buf, sizeof buf, "%.2f", x);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Gives one line for each entry, in order, up to the limit; entries past it are dropped without a
// mark. A malformed entry still takes a line, so line i describes entry i.
std::vector<std::string> describe_props(std::span<const Json> entries) {
    std::vector<std::string> lines;
    for (const Json& entry : entries.first(std::min<std::size_t>(entries.size(), kMaxDirectLines))) {
        const auto prop = entry.is_object() ? entry.find("prop") : entry.end();
        const std::string name = prop != entry.end() && prop->is_string() ? prop->get<std::string>() : "";
        const auto value = entry.is_object() ? entry.find("value") : entry.end();
        // A missing value is passed on as null, for which describe gives the label alone.
        lines.push_back(describe(name, value != entry.end() ? *value : Json(nullptr)));
    }
    return lines;
}

namespace {

// "{n} lines" with the number filled in, whatever the number.
std::string lines_text(const std::string& shown) { return i18n::fmt(i18n::t("{n} lines"), {{"n", shown}}); }

}  // namespace

// Gives either the label alone or "label: text". The type of the JSON value picks the format
// first, and the property name refines it: size 12 reads "Size: 12 pt", bold true reads "Bold" and
// bold false "Not Bold" (before translation).
std::string describe(std::string_view prop, const Json& value) {
    // A property without an entry in kLabels, such as "fontCs", keeps its own name as the label.
    std::string_view key = prop;
    for (const auto& [name, label] : kLabels)
        if (name == prop) key = label;
    const std::string label = i18n::t(key);
    std::string text;
    switch (value.type()) {
    case Json::value_t::null:
        return label;
    case Json::value_t::boolean:
        return value.get<bool>() ? label : i18n::fmt(i18n::t("Not {name}"), {{"name", label}});
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        const double x = value.get<double>();
        if (prop == "scale") {
            text = trim_num(x) + "%";
        } else if (prop == "dropCap") {
            // dump() writes the number as JSON does, so the integer 3 gives "3 lines".
            text = lines_text(value.dump());
        } else if (prop == "outlineLevel") {
            // Levels are stored from 0 and shown from 1: 0 reads "Level 1" and 8 reads "Level 9".
            // Anything outside 0 to 8, and a level held as a floating-point number, reads "Body
            // Text". The range is checked before 1 is added, so the addition cannot overflow.
            const bool level = (value.is_number_unsigned() && value.get<uint64_t>() < 9) ||
                               (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() < 9);
            text = level ? i18n::fmt(i18n::t("Level {n}"), {{"n", std::to_string(value.get<int64_t>() + 1)}})
                         : i18n::t("Body Text");
        } else {
            // Numbers of all the other properties are taken as points, so a new property with
            // another unit needs its own branch above.
            text = pt(x);
        }
        break;
    }
    case Json::value_t::string: {
        const std::string& s = value.get_ref<const std::string&>();
        // An alignment that is not one of the four tested values reads "Left". A colour held as a
        // string reads "Automatic" whatever the string says, since actual colour values arrive as
        // an array or an object.
        if (prop == "align")
            text = i18n::t(s == "right"        ? "Right"
                           : s == "center"     ? "Centered"
                           : s == "justify"    ? "Justified"
                           : s == "distribute" ? "Distributed"
                                               : "Left");
        else if (prop == "color")
            text = i18n::t("Automatic");
        else if (names_something(prop))
            text = first_chars(s, 64);
        else
            text = i18n::t(readable(s));
        break;
    }
    case Json::value_t::array:
        // Tab stops also arrive as an array but are not a colour, so they have to be caught before
        // hex_colour turns them into one.
        if (prop == "tabs") return label;
        text = hex_colour(value);
        break;
    case Json::value_t::object:
        // A colour object carries its components under "Rgb": {"Rgb": [255, 0, 0]} reads "Font
        // color: #FF0000".
        if (prop == "color") {
            const auto rgb = value.find("Rgb");
            if (rgb != value.end() && rgb->is_array()) text = hex_colour(*rgb);
        } else if (prop == "lineSpacing") {
            const auto v = value.find("value");
            // A missing amount counts as 1 and a missing or unknown rule as a multiple of lines,
            // so an empty object reads "1 lines". With rule "atLeast" and value 14 the text is "At
            // least 14 pt".
            const double amount = v != value.end() && v->is_number() ? v->get<double>() : 1.0;
            const auto r = value.find("rule");
            const std::string rule = r != value.end() && r->is_string() ? r->get<std::string>() : "";
            if (rule == "atLeast")
                text = i18n::fmt(i18n::t("At least {n}"), {{"n", pt(amount)}});
            else if (rule == "exactly")
                text = i18n::fmt(i18n::t("Exactly {n}"), {{"n", pt(amount)}});
            else
                text = lines_text(trim_num(amount));
        } else {
            return label;
        }
        break;
    default:
        return label;
    }
    return label + ": " + text;
}

void section(const theme::Tokens& t, const char* caption, const std::function<void()>& rows) {
    // The id comes from the untranslated caption, so it stays the same when the interface language
    // changes.
    ImGui::PushID(caption);  // the rows of two cards share their captions
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::PushStyleColor(ImGuiCol_Text, col(t.text));
    ImGui::TextUnformatted(i18n::t(caption).c_str());
    ImGui::PopStyleColor();
    fonts::pop();
    widgets::space(2);
    (void)framed_box(t, 4.0f, rows);
    ImGui::PopID();
}

// Draws a small caption, the wrapped value below it and a clear button to the right of the value.
// Returns true in the frame in which an enabled button is clicked; the caller does the clearing.
// `button_rect` may be null, otherwise it receives the rectangle of the button.
bool level_row(const theme::Tokens& t, const char* caption, const std::string& value, bool dim, const char* button,
               bool disabled, Json* button_rect) {
    fonts::push(fonts::Family::proportional, 11.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, col(t.text_muted));
    ImGui::TextUnformatted(i18n::t(caption).c_str());
    ImGui::PopStyleColor();
    fonts::pop();

    ImGui::PushID(caption);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // 26 units are kept free for the gap of 4 and the button. With 200 available the value gets
    // 174; in a very narrow pane it keeps 40 and the button may run past the edge.
    const float box_w = std::max(ImGui::GetContentRegionAvail().x - 26, 40.0f);
    fonts::push(fonts::Family::proportional, 12.5f);
    ImGui::PushStyleColor(ImGuiCol_Text, col(dim ? t.text_disabled : t.text));
    // ImGui takes the wrap position relative to the window, while `at` is in screen coordinates,
    // hence the conversion.
    ImGui::PushTextWrapPos(local_x(at.x + box_w));
    ImGui::BeginGroup();
    ImGui::TextUnformatted(widgets::bounded(value).c_str());
    // An empty item of full width makes the group box_w wide even when the value is short.
    ImGui::Dummy(ImVec2(box_w, 0));
    ImGui::EndGroup();
    // This measures the last item, which is the group just ended, so it has to be read before the
    // button is drawn. Wrapped text makes it taller.
    const float box_h = std::max(18.0f, ImGui::GetItemRectSize().y);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    fonts::pop();

    // The cursor is placed by hand because after the group it stands below the value, while the
    // button belongs level with the value's first line.
    ImGui::SetCursorScreenPos(ImVec2(at.x + box_w + 4, at.y));
    const bool clicked = pane_controls::clear_button("##clear", !disabled, t, button);
    if (button_rect) *button_rect = item_rect();
    ImGui::PopID();
    // The next row starts below whichever is taller, the wrapped value or a minimum of 20 for the
    // button, so a long value is not drawn over.
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + std::max(box_h, 20.0f)));
    widgets::space(4);
    // Tested again here so that a disabled row reports no click, whatever the button returns.
    return clicked && !disabled;
}

}  // namespace panes

namespace styles_pane {

namespace {

// Compares ids exactly and returns the first match, or null. The pointer refers into the
// document's own list, so it must not be kept across a command that may change the styles.
const doc::styles::Style* find_style(const doc::Document& doc, std::string_view id) {
    for (const auto& style : doc.styles.styles)
        if (style.id == id) return &style;
    return nullptr;
}

// However long a name a document gives a style, a row, a label or a menu shows (and sorts by) its
// first 255 characters: shown whole, a file's style name of 100,000 characters made the pane draw
// 325,052 vertices, past what one drawing can index, and the whole pane, its close button
// included, was drawn empty (no word processor names a style longer).
constexpr std::size_t kNameChars = 255;

std::string shown_name(const doc::styles::Style& style) {
    // Only built-in names are translated; a name given by the user is shown as written. Both are
    // cut to the same length.
    return widgets::bounded(style.builtin ? i18n::builtin_style_name(style.name) : style.name, kNameChars);
}

// The lines of one level's directly set properties (the first 64).
std::vector<std::string> direct_lines(const Json& level) {
    // A null level, which the inspector passes when the report has no such part, has no members
    // and therefore gives no lines.
    const auto direct = level.find("direct");
    if (direct == level.end() || !direct->is_array()) return {};
    return panes::describe_props(direct->get_ref<const Json::array_t&>());
}

// Joins with ", " or returns `none` for an empty list, so a row has a text to show even without
// direct formatting.
std::string joined(const std::vector<std::string>& lines, const std::string& none) {
    if (lines.empty()) return none;
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : ", ") + l;
    return out;
}

// Gives an empty string for a missing member, a member that is not a string and a value that is
// not an object. Callers that must tell these from a present but empty text ask has_text first.
std::string text_member(const Json& object, const char* name) {
    const auto it = object.is_object() ? object.find(name) : object.end();
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool has_text(const Json& object, const char* name) {
    const auto it = object.is_object() ? object.find(name) : object.end();
    return it != object.end() && it->is_string();
}

}  // namespace

namespace detail {

// One row of the list.
struct Entry {
    // What commands and the comparison with the current style use; two styles may share a display
    // name.
    std::string id;
    std::string display;  // the built-in name translated, else the style's own name
    // Picks the marker drawn at the right end of the row.
    bool character = false;
};

// The name of the style `id` as shown; none when the document has no style with that id.
std::optional<std::string> display_name(const doc::Document& doc, std::string_view id);
// The document's styles as the pane lists them: neither hidden styles nor table styles, sorted
// by the bytes of their lower-cased display names, equal names in the style sheet's order.
std::vector<Entry> entries(const doc::Document& doc);

std::optional<std::string> display_name(const doc::Document& doc, std::string_view id) {
    const doc::styles::Style* style = find_style(doc, id);
    if (!style) return std::nullopt;
    return shown_name(*style);
}

std::vector<Entry> entries(const doc::Document& doc) {
    // Each style is paired with its lower-cased name, so the name is converted once and not on
    // every comparison. Lower-casing puts "apple" before "Banana", which plain byte order would
    // reverse.
    std::vector<std::pair<std::string, Entry>> keyed;
    for (const auto& style : doc.styles.styles) {
        if (style.hidden || style.kind == doc::styles::StyleKind::table) continue;
        Entry e{style.id, shown_name(style), style.kind == doc::styles::StyleKind::character};
        // std::move is only a cast here, so e.display is still intact when to_lower reads it, in
        // whichever order the arguments are evaluated.
        keyed.emplace_back(doc::unicode::to_lower(e.display), std::move(e));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> out;
    out.reserve(keyed.size());
    for (auto& [key, e] : keyed) out.push_back(std::move(e));
    return out;
}

}  // namespace detail

using detail::display_name;
using detail::entries;
using detail::Entry;

// The Styles pane: the current style, the buttons that act on it, and the list in which a left
// click applies a style and a right click opens its menu.
void body(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Styles", "view.stylesPane")) return;
    const doc::Document& doc = ctx.session.doc;
    // Stays "Normal" when the command fails or reports no style. `state` is then null or lacks the
    // member, which text_member accepts.
    std::string current = "Normal";
    Json state;
    if (auto r = ctx.session.run("format.state", Json::object()); r && r->is_object()) {
        state = *r;
        if (has_text(state, "style")) current = text_member(state, "style");
    }
    // The document's own name for the style comes first; the reported name is used when the
    // document has no style with that id.
    const std::string current_name =
        display_name(doc, current).value_or(widgets::bounded(text_member(state, "styleName"), kNameChars));
    Json drawn{{"current", current}, {"currentName", current_name}, {"rows", Json::array()}};

    fonts::want(current_name);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(i18n::fmt(i18n::t("Current style: {style}"), {{"style", current_name}}).c_str());
    ImGui::PopTextWrapPos();
    // The width a button will take, label plus padding on both sides. It is needed before the
    // button is drawn, to decide whether it still fits on the line.
    auto button_width = [](const std::string& label) {
        return ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
    };
    const std::string update = i18n::t("Update to Match"), clear = i18n::t("Clear");
    if (widgets::button(i18n::t("New Style…").c_str())) {
        // The New Style form takes the place of any open dialog; no command runs.
        dialogs::DialogContext& dialog_ctx = ctx.widgets.dialog_services.dialog_context();
        dialog_ctx.dialog = dialogs::Dialog::open("newStyle", dialog_ctx);
        if (ctx.host) ctx.host->request_repaint();
    }
    // Taken straight after the button, before another item is laid out; the other rectangles below
    // follow the same order.
    drawn["newStyleButton"] = panes::item_rect();
    panes::same_line_if_fits(button_width(update));
    if (widgets::button(update.c_str())) (void)ctx.run("styles.updateToMatch", Json::object());
    panes::same_line_if_fits(button_width(clear));
    if (widgets::button(clear.c_str())) (void)ctx.run("format.clear", Json::object());
    if (widgets::button(i18n::t("Manage Styles…").c_str())) (void)ctx.run("styles.manage", Json::object());
    drawn["manageButton"] = panes::item_rect();
    const bool inspector_open = ctx.session.view.styleInspector;
    // Sized to its label, since a selectable with width 0 would stretch over the rest of the line.
    if (widgets::selectable(i18n::t("Style Inspector").c_str(), inspector_open, 0,
                            ImVec2(ImGui::CalcTextSize(i18n::t("Style Inspector").c_str()).x, 0)))
        (void)ctx.run("styles.inspector", Json::object());
    drawn["inspectorButton"] = panes::item_rect();
    ImGui::Separator();

    // Clicks in the list are only noted here and carried out once it is finished, so no command
    // changes the document while its rows are being drawn.
    std::optional<std::string> apply;
    struct Menu {
        std::string id;
        int action = 0;  // 1 modify, 2 update to match, 3 delete
    };
    std::optional<Menu> chosen;
    if (ImGui::BeginChild("styles_list", ImVec2(0, 0), false)) {
        const float marker_w = ImGui::CalcTextSize("\xC2\xB6").x;
        for (const Entry& e : entries(doc)) {
            // The id of the style keeps rows with the same display name apart and gives each row
            // its own "##style_menu" popup.
            ImGui::PushID(e.id.c_str());
            const bool selected = e.id == current;
            const float avail = ImGui::GetContentRegionAvail().x;
            const ImVec2 at = ImGui::GetCursorScreenPos();
            // Room for the marker and a gap of 8 is left at the right. The width is held at 1 or
            // more because ImGui reads 0 as "use all remaining width".
            if (widgets::text_selectable(e.display, selected, 0, ImVec2(std::max(1.0f, avail - marker_w - 8), 0)))
                apply = e.id;
            // Refers to the last item, so it has to follow the selectable directly.
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##style_menu");
            const Json rect = panes::item_rect();
            const std::string_view marker = pane_controls::style_kind_text(e.character);
            // Painted straight into the draw list, right-aligned, so it takes no layout space and
            // no clicks. With the row at x 10, 200 available and a marker 8 wide, it starts at
            // 202.
            ImGui::GetWindowDrawList()->AddText(
                ImVec2(at.x + avail - ImGui::CalcTextSize(marker.data(), marker.data() + marker.size()).x, at.y),
                t.text_disabled.packed(), marker.data(), marker.data() + marker.size());
            // Called for each row in each frame; it is true just for the row whose menu is open,
            // so the two item rectangles are recorded only while a menu is showing.
            if (ImGui::BeginPopup("##style_menu")) {
                if (widgets::selectable(i18n::t("Modify…").c_str())) chosen = Menu{e.id, 1};
                drawn["modifyItem"] = panes::item_rect();
                if (widgets::selectable(i18n::t("Update to Match Selection").c_str())) chosen = Menu{e.id, 2};
                if (widgets::selectable(i18n::t("Delete").c_str())) chosen = Menu{e.id, 3};
                drawn["deleteItem"] = panes::item_rect();
                ImGui::EndPopup();
            }
            drawn["rows"].push_back(
                {{"id", e.id}, {"name", e.display}, {"marker", marker}, {"selected", selected}, {"rect", rect}});
            ImGui::PopID();
        }
    }
    // ImGui needs EndChild even when BeginChild returned false, so it stands outside the if.
    ImGui::EndChild();
    panes::memory(ctx).drawn["styles_pane"] = std::move(drawn);

    if (apply) {
        (void)ctx.run("para.style", Json{{"style", *apply}});
        // A click on a row leaves the focus in the pane; this asks for it to go back to the canvas
        // so that typing can continue.
        ctx.refocus_canvas = true;
    }
    if (chosen) {
        // The commands get the style's id, not its name: they look a reference up as an id first,
        // so a name that is another style's id (or shared by two styles, as files can have)
        // would update or delete a style other than the one clicked.
        if (chosen->action == 1) {
            // The Modify Style form of the style takes the place of any open dialog.
            dialogs::DialogContext& dialog_ctx = ctx.widgets.dialog_services.dialog_context();
            dialog_ctx.dialog = dialogs::Dialog::modify_style(dialog_ctx, chosen->id);
            if (ctx.host) ctx.host->request_repaint();
        } else if (chosen->action == 2)
            (void)ctx.run("styles.updateToMatch", Json{{"style", chosen->id}});
        else
            (void)ctx.run("styles.delete", Json{{"style", chosen->id}});
    }
}

// The Style Inspector: for the paragraph and for the characters it shows the style and the direct
// formatting, each with a button that clears that one level.
void inspector(panes::PaneContext& ctx, const theme::Tokens& t) {
    if (!panes::body_start(ctx, t, "Style Inspector", "styles.inspector")) return;
    const doc::Document& doc = ctx.session.doc;
    const Json report = engine::cmd::inspector::inspect(ctx.session);
    // The member is checked first because reading a missing key of a const JSON object is
    // undefined. The conditional yields a temporary, which the reference keeps alive until the
    // function returns.
    const Json& para = report.contains("paragraph") ? report["paragraph"] : Json();
    const Json& chr = report.contains("character") ? report["character"] : Json();
    const std::string none = i18n::t("None");

    const std::string para_style_name = has_text(para, "styleName") ? text_member(para, "styleName") : "Normal";
    // Two names are kept: the reported one, used for the comparison with "Normal", and the one
    // shown, which may be translated.
    std::string para_name = para_style_name;
    if (has_text(para, "style"))
        if (auto shown = display_name(doc, text_member(para, "style"))) para_name = *shown;
    // Empty means that no character style is applied: the row then shows "None" dimmed, with its
    // button disabled.
    std::optional<std::string> char_name;
    if (has_text(chr, "styleName")) {
        char_name = text_member(chr, "styleName");
        if (has_text(chr, "style"))
            if (auto shown = display_name(doc, text_member(chr, "style"))) char_name = *shown;
    }
    const std::vector<std::string> para_lines = direct_lines(para);
    const std::vector<std::string> char_lines = direct_lines(chr);
    // Both the id and the reported name must be "Normal" before the reset is disabled. Comparing
    // para_name instead would fail in a translated interface.
    const bool para_normal = para_style_name == "Normal" && text_member(para, "style") == "Normal";

    // The level to clear, in the wording the command expects. The row callbacks set it by
    // reference and it is read after the child window, so section has to run them before it
    // returns.
    std::optional<std::string> clear;
    bool clear_all = false, styles_pane = false;
    Json buttons = Json::object();
    if (ImGui::BeginChild("style_inspector_body", ImVec2(0, 0), false)) {
        panes::section(t, "Paragraph", [&] {
            // Indexing creates the member if needed, and level_row fills it through the pointer
            // during the same call.
            if (panes::level_row(t, "Style", para_name, false, "Reset to Normal", para_normal,
                                 &buttons["paragraphStyle"]))
                clear = "paragraphStyle";
            if (panes::level_row(t, "Direct formatting", joined(para_lines, none), para_lines.empty(),
                                 "Clear Paragraph Formatting", para_lines.empty(), &buttons["paragraphFormatting"]))
                clear = "paragraphFormatting";
        });
        widgets::space(8);
        panes::section(t, "Characters", [&] {
            if (panes::level_row(t, "Style", char_name.value_or(none), !char_name, "Clear Character Style", !char_name,
                                 &buttons["characterStyle"]))
                clear = "characterStyle";
            if (panes::level_row(t, "Direct formatting", joined(char_lines, none), char_lines.empty(),
                                 "Clear Character Formatting", char_lines.empty(), &buttons["characterFormatting"]))
                clear = "characterFormatting";
        });
        widgets::space(10);
        clear_all = widgets::button(i18n::t("Clear All").c_str());
        if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t("Clear All Formatting").c_str());
        buttons["clearAll"] = panes::item_rect();
        ImGui::SameLine();
        styles_pane = widgets::button(i18n::t("Styles Pane").c_str());
        buttons["stylesPane"] = panes::item_rect();
    }
    ImGui::EndChild();
    // When the child window is not drawn, `buttons` is still an empty object, while the styles and
    // lines are recorded all the same. `buttons` is moved from here and must not be used below.
    panes::memory(ctx).drawn["style_inspector"] = Json{
        {"paragraph", {{"style", para_name}, {"direct", para_lines}, {"resetEnabled", !para_normal}}},
        {"character", {{"style", char_name ? Json(*char_name) : Json(nullptr)}, {"direct", char_lines}}},
        {"buttons", std::move(buttons)},
    };

    if (clear) {
        (void)ctx.run("styles.inspectorClear", Json{{"level", *clear}});
        ctx.refocus_canvas = true;
    }
    if (clear_all) {
        (void)ctx.run("format.clear", Json::object());
        // Like the single-level clear above, this hands the focus back to the canvas; opening the
        // Styles pane below does not.
        ctx.refocus_canvas = true;
    }
    if (styles_pane) (void)ctx.run("view.stylesPane", Json{{"value", true}});
}

}  // namespace styles_pane
}  // namespace quirewell::interface
