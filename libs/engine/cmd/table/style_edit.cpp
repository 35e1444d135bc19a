// Table styles made and changed through commands. A style is always edited as a private copy
// and stored only when every member of the arguments was accepted.
#include "engine/cmd/table/style_edit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/alt_text.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/table_style.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table_style {
namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::BorderStyle;
using doc::props::CharProps;
using doc::props::Rgb;
using doc::styles::Style;
using doc::styles::StyleKind;
using doc::styles::TableStyleParts;

// A colour member of a region: null clears, a string is six hex digits.
std::expected<std::optional<Rgb>, CmdError> region_colour(const Json& v, std::string_view name) {
    // The empty optional is a success that means "clear"; callers must tell it apart from the
    // error.
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        if (auto c = Rgb::parse(text)) return c;
        return std::unexpected(CmdError::bad_params("`" + std::string(name) + "`: bad colour `" + text + "`"));
    }
    return std::unexpected(CmdError::bad_params("`" + std::string(name) + "` is \"RRGGBB\" or null"));
}

// All six sides of a border set alike.
Borders all_sides(const Border& b) { return Borders{b, b, b, b, b, b}; }

// The id of the table style whose id, else whose display name, is `word` exactly (ignoring case).
std::optional<std::string> default_base(const doc::styles::StyleSheet& sheet) {
    // The order of the words outranks the kind of match: a style merely named "tablegrid" is taken
    // before one whose id is "TableNormal".
    for (std::string_view word : {"TableGrid", "TableNormal"}) {
        for (const auto& st : sheet.styles)
            if (st.kind == StyleKind::table && st.id == word) return st.id;
        for (const auto& st : sheet.styles)
            if (st.kind == StyleKind::table && base::ascii_iequal(st.name, word)) return st.id;
    }
    // Without either style the new one simply has no base.
    return std::nullopt;
}

// Resolves the reference to an id, so that `basedOn` holds an id even when the caller gave
// something else that the lookup accepts.
std::expected<std::string, CmdError> base_style(const Session& s, const std::string& reference) {
    if (auto id = table_style_id(s, reference)) return *id;
    return std::unexpected(CmdError::bad_params("no table style `" + reference + "`"));
}

CmdError name_taken(std::string_view name) {
    return CmdError::plain("a style named `" + std::string(name) + "` already exists");
}

// Stores the built style, applies it where asked and answers {"id"}.
CmdResult store(Session& s, Style style, bool apply_it) {
    // The id is copied first because the style is moved into the sheet. Storing comes before
    // applying, so the table is never given an id that the sheet doesn't hold yet.
    std::string id = style.id;
    s.doc.styles.upsert(std::move(style));
    s.dirty = true;
    if (apply_it) QW_TRY(table_style::apply(s, id));
    return Json{{"id", id}};
}

}  // namespace

// Reads one region into the three targets. An absent member leaves its target as it was, and a
// `bold`, `italic`, `size` or `font` of the wrong type is ignored, while a bad colour or `borders`
// refuses the whole region. Members read before the refusal are already written, so callers must
// pass parts of a copy.
std::expected<void, CmdError> region(const Json& value, std::optional<Rgb>& fill, CharProps& chr,
                                     doc::Box<Borders>& borders) {
    if (!value.is_object()) return std::unexpected(CmdError::bad_params("a region is an object"));
    if (auto it = value.find("fill"); it != value.end()) fill = QW_TRY(region_colour(*it, "fill"));
    if (auto it = value.find("color"); it != value.end()) {
        auto c = QW_TRY(region_colour(*it, "color"));
        if (c)
            chr.color = doc::props::TextColor::of(*c);
        else
            chr.color.reset();
    }
    // The plain and the `_cs` property are set together, here and for italic and size, so that one
    // command can't leave them different.
    if (auto it = value.find("bold"); it != value.end() && it->is_boolean()) chr.bold = chr.bold_cs = it->get<bool>();
    if (auto it = value.find("italic"); it != value.end() && it->is_boolean())
        chr.italic = chr.italic_cs = it->get<bool>();
    if (auto it = value.find("size"); it != value.end() && it->is_number()) {
        const auto size = static_cast<float>(it->get<double>());
        // Tested after narrowing to float: a number too large for it is ignored rather than
        // clamped to 1638, while 0.2 becomes 1.
        if (std::isfinite(size)) chr.size = chr.size_cs = std::clamp(size, 1.0f, 1638.0f);
    }
    if (auto it = value.find("font"); it != value.end() && it->is_string()) {
        const auto font = base::trim_white_space(it->get_ref<const std::string&>());
        // A blank font name leaves the font unchanged; it doesn't clear it.
        if (!font.empty()) chr.font = std::string(font);
    }
    // Three outcomes: null removes the region's border set, true draws single lines on all sides,
    // and false stores sides that explicitly say none. `borderWidth` and `borderColor` are looked
    // at only with true, so a bad `borderColor` beside false or null isn't reported.
    if (auto it = value.find("borders"); it != value.end()) {
        if (it->is_null()) {
            borders.reset();
        } else if (it->is_boolean() && it->get<bool>()) {
            float width = 0.5f;
            if (auto w = value.find("borderWidth"); w != value.end() && w->is_number()) {
                const auto given = static_cast<float>(w->get<double>());
                if (std::isfinite(given)) width = given;
            }
            // A width of 0 becomes 0.25 and 10 becomes 6; a missing or non-numeric width gives
            // 0.5.
            width = std::clamp(width, 0.25f, 6.0f);
            std::optional<Rgb> colour;
            if (auto c = value.find("borderColor"); c != value.end()) colour = QW_TRY(region_colour(*c, "borderColor"));
            borders = all_sides(Border{.style = BorderStyle::single, .width = width, .color = colour, .space = 0});
        } else if (it->is_boolean()) {
            // Unlike null, this keeps a border set in the region, one that states there are no
            // lines.
            borders = all_sides(Border{.style = BorderStyle::none, .width = 0, .color = std::nullopt, .space = 0});
        } else {
            return std::unexpected(CmdError::bad_params("`borders` is true, false or null"));
        }
    }
    return {};
}

// Changes the style in place from the members present in the arguments. The table parts are worked
// on as a copy and written back at the end, but character and paragraph properties are changed
// directly, so after an error the style may be half edited and must be thrown away. Both builders
// pass a style that isn't in the sheet yet.
std::expected<void, CmdError> edit(Style& style, const Json& args) {
    TableStyleParts parts = style.table ? *style.table : TableStyleParts{};
    if (args.is_object()) {
        struct Slot {
            const char* member;
            std::optional<Rgb>* fill;
            CharProps* chr;
            doc::Box<Borders>* borders;
        };
        // The slots point into `parts` and `style`, so neither may be moved before the loop is
        // done. The whole table's text formatting lives in the style's own character properties,
        // not in the table parts as for the other regions.
        const Slot slots[] = {
            {"wholeTable", &parts.fill, &style.chr, &parts.borders},
            {"headerRow", &parts.headerFill, &parts.headerChr.mut(), &parts.headerBorders},
            {"bandedRows", &parts.bandFill, &parts.bandChr.mut(), &parts.bandBorders},
            {"lastRow", &parts.totalFill, &parts.totalChr.mut(), &parts.totalBorders},
            {"firstColumn", &parts.firstColFill, &parts.firstColChr.mut(), &parts.firstColBorders},
            {"lastColumn", &parts.lastColFill, &parts.lastColChr.mut(), &parts.lastColBorders},
            {"bandedColumns", &parts.colBandFill, &parts.colBandChr.mut(), &parts.colBandBorders},
        };
        // Regions are read in slot order, not in the order of the arguments, so with several bad
        // ones the first slot's error is reported.
        for (const Slot& slot : slots)
            if (auto it = args.find(slot.member); it != args.end())
                QW_TRY(region(*it, *slot.fill, *slot.chr, *slot.borders));
        if (auto it = args.find("bandSize"); it != args.end()) {
            // A whole number written without fraction or exponent; anything else inherits again.
            std::optional<std::uint64_t> n;
            // Parsed JSON holds non-negative integers as unsigned, but a value built from a signed
            // integer in code is stored as signed, hence the second test.
            if (it->is_number_unsigned())
                n = it->get<std::uint64_t>();
            else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
                n = static_cast<std::uint64_t>(it->get<std::int64_t>());
            // 0 becomes 1 and 5000 becomes 1000; -3, 2.0 or null reset the size.
            if (n)
                parts.bandSize = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(*n, 1, 1000));
            else
                parts.bandSize.reset();
        }
        if (auto it = args.find("para"); it != args.end()) {
            auto read = docjson::from_value<doc::props::ParaProps>(*it);
            if (!read) return std::unexpected(CmdError::bad_params("para: " + read.error().text()));
            // The given properties are laid over the existing ones. The paragraph style and
            // numbering are then dropped, whether they came from the arguments or were in the
            // style before, so an edit with `para` never leaves either in a table style.
            style.para.overlay(*read);
            style.para.style.reset();
            style.para.numbering.reset();
        }
    }
    // Parts equal to the default are stored as no parts at all, so a style whose last region was
    // cleared compares like one that never had any.
    if (parts == TableStyleParts{})
        style.table.reset();
    else
        style.table = std::move(parts);
    return {};
}

// Checks the name and resolves the base before making the style, and leaves storing it to the
// caller. Arguments that aren't an object end at the missing-name error, which is what lets the
// later lookups use `args` as an object.
std::expected<Style, CmdError> build_new(const Session& s, const Json& args) {
    const Json* name_arg = args.is_object() && args.contains("name") ? &args["name"] : nullptr;
    if (!name_arg || !name_arg->is_string())
        return std::unexpected(CmdError::bad_params("`name` (string) is required"));
    const std::string name(base::trim_white_space(name_arg->get_ref<const std::string&>()));
    if (name.empty()) return std::unexpected(CmdError::bad_params("name is empty"));
    if (s.doc.styles.find(name)) return std::unexpected(name_taken(name));
    std::optional<std::string> based_on;
    // A string that names no table style is refused, whereas a missing or non-string `basedOn`
    // quietly takes the default base.
    if (auto it = args.find("basedOn"); it != args.end() && it->is_string())
        based_on = QW_TRY(base_style(s, it->get<std::string>()));
    else
        based_on = default_base(s.doc.styles);
    Style style;
    style.id = s.doc.styles.new_id(name);
    style.name = name;
    style.kind = StyleKind::table;
    style.basedOn = std::move(based_on);
    style.priority = 99;
    QW_TRY(edit(style, args));
    return style;
}

// Resolves and checks the new name and base first, then copies the stored style and edits the
// copy. The sheet is untouched until the caller stores the result, so a refusal at any point
// changes nothing.
std::expected<Style, CmdError> build_modified(const Session& s, const Json& args) {
    const std::string id = QW_TRY(target(s, args));
    std::optional<std::string> name;
    if (args.is_object())
        if (auto it = args.find("name"); it != args.end() && it->is_string()) {
            const auto trimmed = base::trim_white_space(it->get_ref<const std::string&>());
            // A blank name means no renaming rather than an error, unlike for a new style.
            if (!trimmed.empty()) {
                name = std::string(trimmed);
                // Finding the style itself under the name is allowed, so sending its current name
                // back isn't a clash.
                if (const Style* other = s.doc.styles.find(*name); other && other->id != id)
                    return std::unexpected(name_taken(*name));
            }
        }
    std::optional<std::string> based_on;
    if (args.is_object())
        if (auto it = args.find("basedOn"); it != args.end() && it->is_string()) {
            based_on = QW_TRY(base_style(s, it->get<std::string>()));
            // Prevents a cycle of bases. If B is based on A, basing A on B is refused because A is
            // in B's chain.
            for (const Style* st : s.doc.styles.chain(*based_on))
                if (st->id == id) return std::unexpected(CmdError::bad_params("a style can't be based on itself"));
        }
    const Style* found = s.doc.styles.get(id);
    if (!found) return std::unexpected(CmdError::bad_params("no such style"));
    Style style = *found;
    // Only the display name changes; the id stays, so tables that refer to the style by id keep
    // it.
    if (name) style.name = std::move(*name);
    if (based_on) style.basedOn = std::move(based_on);
    QW_TRY(edit(style, args));
    return style;
}

// Gives the table at the focus this style. Outside a table it succeeds without doing anything, so
// a style can be created with the caret in ordinary text.
std::expected<void, CmdError> apply(Session& s, std::string_view id) {
    const auto path = table::focus_table(s);
    if (!path) return {};
    const doc::StoryRef story = s.selection.focus.story;
    auto t = s.doc.table_mut(story, *path);
    if (!t) return std::unexpected(CmdError::from(t.error()));
    (*t)->props.mut().style = std::string(id);
    // The style affects the text of the whole table, so what is kept per paragraph must be made
    // again.
    return table::touch_cells(s, *path);
}

CmdResult new_style(Session& s, const Json& args) {
    Style style = QW_TRY(build_new(s, args));
    const Json* apply_arg = args.is_object() && args.contains("apply") ? &args["apply"] : nullptr;
    // A new style is applied unless `apply` is exactly false; a missing or non-boolean value
    // applies it too.
    return store(s, std::move(style), !(apply_arg && apply_arg->is_boolean() && !apply_arg->get<bool>()));
}

CmdResult modify_style(Session& s, const Json& args) {
    Style style = QW_TRY(build_modified(s, args));
    const Json* apply_arg = args.is_object() && args.contains("apply") ? &args["apply"] : nullptr;
    // The opposite default to a new style: only an explicit true applies it, so changing a style
    // doesn't restyle the table at the caret by surprise.
    return store(s, std::move(style), apply_arg && apply_arg->is_boolean() && apply_arg->get<bool>());
}

// Builds the style through the same functions as the real commands, but only on copies, so the
// session stays as it is. Any refused argument gives no preview, and the reason is dropped.
std::optional<doc::styles::TableStyleProps> preview(const Session& s, const Json& values) {
    if (!values.is_object()) return std::nullopt;
    Json copy = values;
    std::expected<Style, CmdError> built = std::unexpected(CmdError::plain(""));
    if (auto it = copy.find("style"); it != copy.end() && it->is_string()) {
        // The name is left out, so one that is taken can't stop the preview.
        copy.erase("name");
        built = build_modified(s, copy);
    } else {
        // Replaces whatever name was given, since building a new style refuses a missing, blank or
        // taken one. It must stay a name that no real style has.
        copy["name"] = "\x01preview";
        built = build_new(s, copy);
    }
    if (!built) return std::nullopt;
    // The style goes into a copy of the sheet so that its properties can be resolved there
    // together with the styles it is based on.
    doc::styles::StyleSheet sheet = s.doc.styles;
    const std::string id = built->id;
    sheet.upsert(std::move(*built));
    return sheet.table_style(id);
}

}  // namespace quirewell::engine::cmd::table_style
