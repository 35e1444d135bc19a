// The contextual tabs (Table Design, Table Layout, Picture Format, Shape Format, Chart Design,
// SmartArt Design, Equation), the user's own groups and the dispatch of a tab's body.
#include <cmath>
#include <variant>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/chart/chart.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"
#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "geom/units.hpp"
#include "interface/app.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon::tabs {

namespace {

using engine::Json;

// The first selected object's size in points (0 × 0 for other kinds and for none).
std::pair<float, float> first_size(const engine::Session& s) {
    const auto objects = engine::cmd::objects::selected_all(s, 1);
    if (objects.empty()) return {0, 0};
    return std::visit(
        [](const auto& o) -> std::pair<float, float> {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::para::obj::Image> || std::is_same_v<T, doc::para::obj::Graphic> ||
                          std::is_same_v<T, doc::para::obj::Shape> || std::is_same_v<T, doc::para::obj::Group>)
                return {o.w, o.h};
            else
                return {0.0f, 0.0f};
        },
        objects.front().second.v);
}

// The Width and Height boxes of a selected object, `least` points at the smallest.
void size_boxes(Flow& f, float least, bool height_first) {
    ZuvaApp& app = f.app;
    const auto [w, h] = first_size(*app.session);
    const std::string format = "%.1f " + i18n::t("pt");
    auto box = [&](const char* label, const char* id, float value, const char* member) {
        f.row(
            [&] {
                f.label(label, 20);
                bool dragging = false;
                if (auto v = f.drag(id, value, 72, 1, least, 2000, format.c_str(), &dragging)) {
                    if (dragging) app.session->join_previous = true;
                    (void)app.run("picture.size", Json{{member, finite_or_null(*v)}, {"lockAspect", false}});
                }
            },
            2);
    };
    f.stack([&] {
        if (height_first) {
            box("H:", "##height", h, "height");
            box("W:", "##width", w, "width");
        } else {
            box("W:", "##width", w, "width");
            box("H:", "##height", h, "height");
        }
    });
}

// The caret's table, row and cell, when the caret is in a table.
struct CaretCell {
    const doc::table::Table* table = nullptr;
    std::size_t row = 0, cell = 0;
};
CaretCell caret_cell(const engine::Session& s) {
    const doc::Path& path = s.selection.focus.path;
    if (path.size() < 4) return {};
    const doc::Path table_path(std::vector<std::uint32_t>(path.ix.begin(), path.ix.end() - 3));
    CaretCell c;
    c.table = s.doc.table(s.selection.focus.story, table_path);
    c.row = path.ix[path.size() - 3];
    c.cell = path.ix[path.size() - 2];
    return c;
}

void cell_size_boxes(Flow& f) {
    ZuvaApp& app = f.app;
    const engine::Session& s = *app.session;
    const CaretCell c = caret_cell(s);
    if (!c.table) return;
    float height = 0, width = 0;
    bool exact = false;
    if (c.row < c.table->rows.size()) {
        const auto& row = c.table->rows[c.row];
        if (row.props.height) height = *row.props.height;
        exact = row.props.heightRule == doc::props::HeightRule::exact;
        std::size_t col = 0;
        for (std::size_t i = 0; i < std::min(c.cell, row.cells.size()); ++i)
            col += std::min<std::size_t>(row.cells[i].props.columns(), 63);
        if (col < c.table->grid.size()) width = c.table->grid[col];
    }
    const geom::Unit unit = s.units();
    const float per = unit.points_per_unit();
    const std::string format = "%.2f" + std::string(unit.suffix());
    f.stack([&] {
        f.row(
            [&] {
                f.label("Height:", 48);
                bool dragging = false;
                if (auto v = f.drag("##rowHeight", height / per, 72, 0.01f, 1.44f / per, 1584 / per, format.c_str(),
                                    &dragging)) {
                    if (dragging) app.session->join_previous = true;
                    (void)app.run("table.rowHeight", Json{{"height", finite_or_null(static_cast<double>(*v) * per)},
                                                          {"rule", exact ? "exact" : "atLeast"}});
                }
            },
            2);
        f.row(
            [&] {
                f.label("Width:", 48);
                bool dragging = false;
                if (auto v = f.drag("##columnWidth", width / per, 72, 0.01f, 1.44f / per, 1584 / per, format.c_str(),
                                    &dragging)) {
                    if (dragging) app.session->join_previous = true;
                    (void)app.run("table.columnWidth", Json{{"width", finite_or_null(static_cast<double>(*v) * per)}});
                }
            },
            2);
    });
}

void alt_text_group(Flow& f) {
    f.group("Accessibility", "", [&] { f.large("altText", "Alt\nText", "view.altTextPane", Json{{"value", true}}); });
}

}  // namespace

void table_design(Flow& f) {
    ZuvaApp& app = f.app;
    const CaretCell c = caret_cell(*app.session);
    f.group("Table Style Options", "", [&] {
        if (!c.table) return;
        const auto& look = c.table->props.look;
        const std::pair<const char*, bool> rows[3][2] = {
            {{"headerRow", look.headerRow}, {"firstColumn", look.firstColumn}},
            {{"totalRow", look.totalRow}, {"lastColumn", look.lastColumn}},
            {{"bandedRows", look.bandedRows}, {"bandedColumns", look.bandedColumns}}};
        const char* labels[3][2] = {
            {"Header Row", "First Column"}, {"Total Row", "Last Column"}, {"Banded Rows", "Banded Columns"}};
        for (int col = 0; col < 2; ++col)
            f.stack([&] {
                for (int r = 0; r < 3; ++r)
                    if (auto now = f.check(labels[r][col], rows[r][col].second))
                        (void)app.run("table.look", Json{{rows[r][col].first, *now}});
            });
    });
    f.group("Table Styles", "", [&] {
        f.large_menu("styles", "Styles", "Table Styles", "table.style");
        f.stack([&] { f.split("shading", "Shading", "table.shading", Json{{"color", app.remembered_shading}}); });
    });
    f.group("Borders", "", [&] {
        f.large_menu("borders", "Borders", "Borders", "table.borders");
        f.large("borderPainter", "Border\nPainter", "table.borderPainter");
    });
}

void table_layout(Flow& f) {
    ZuvaApp& app = f.app;
    const auto pen = app.canvas.table_pen_mode;
    f.group("Table", "", [&] {
        f.stack([&] {
            f.small_menu("selectTable", "Select", "Select", "table.selectTable");
            f.small("gridlines", "View Gridlines", "View Gridlines", "table.viewGridlines", Json::object(),
                    app.session->view.tableGridlines);
            f.small("properties", "Properties", "Table Properties", "table.properties");
        });
    });
    f.group("Draw", "", [&] {
        f.large("drawTable", "Draw\nTable", "table.draw", Json::object(), pen == canvas::TablePen::draw);
        f.large("eraser", "Eraser", "table.eraser", Json::object(), pen == canvas::TablePen::eraser);
    });
    f.group("Rows & Columns", "", [&] {
        f.large_menu("deleteTable", "Delete", "Delete", "table.deleteTable");
        f.large("insertAbove", "Insert\nAbove", "table.insertRowAbove");
        f.stack([&] {
            f.small("insertBelow", "Insert Below", "Insert Below", "table.insertRowBelow");
            f.small("insertLeft", "Insert Left", "Insert Left", "table.insertColumnLeft");
            f.small("insertRight", "Insert Right", "Insert Right", "table.insertColumnRight");
        });
    });
    f.group("Merge", "", [&] {
        f.stack([&] {
            f.small("merge", "Merge Cells", "", "table.merge");
            f.small("splitCells", "Split Cells", "", "table.split");
            f.small("splitTable", "Split Table", "", "table.splitTable");
        });
    });
    f.group("Cell Size", "", [&] {
        f.large_menu("autofit", "AutoFit", "AutoFit", "table.autofit");
        cell_size_boxes(f);
        f.stack([&] {
            f.small("distributeRows", "Distribute Rows", "", "table.distributeRows");
            f.small("distributeCols", "Distribute Columns", "", "table.distributeColumns");
        });
    });
    f.group("Alignment", "", [&] {
        constexpr std::pair<const char*, const char*> cells[9] = {
            {"topLeft", "Align Top Left"},        {"topCenter", "Align Top Center"},
            {"topRight", "Align Top Right"},      {"centerLeft", "Align Center Left"},
            {"center", "Align Center"},           {"centerRight", "Align Center Right"},
            {"bottomLeft", "Align Bottom Left"},  {"bottomCenter", "Align Bottom Center"},
            {"bottomRight", "Align Bottom Right"}};
        f.stack([&] {
            for (int r = 0; r < 3; ++r)
                f.row([&] {
                    for (int col = 0; col < 3; ++col) {
                        const auto& [value, tip] = cells[r * 3 + col];
                        ImGui::PushID(value);
                        f.small("cellAlign", std::nullopt, tip, "table.cellAlign", Json{{"value", value}});
                        ImGui::PopID();
                    }
                });
        });
        f.large("textDirection", "Text\nDirection", "table.textDirection");
        f.large("cellMargins", "Cell\nMargins", "table.cellMargins");
    });
    f.group("Data", "", [&] {
        f.large("sort", "Sort", "table.sort");
        f.stack([&] {
            f.small("repeatHeader", "Repeat Header Rows", "", "table.repeatHeader");
            f.small("toText", "Convert to Text", "", "table.toText");
            f.small("formula", "Formula", "", "table.formula");
        });
    });
}

void picture_format(Flow& f) {
    ZuvaApp& app = f.app;
    f.group("Adjust", "", [&] {
        f.large_menu("picture", "Corrections", "Brightness, contrast and sharpness", "picture.corrections");
        f.large_menu("picture", "Color", "Saturation and recolor", "picture.color");
        f.large_menu("icons", "Icon Color", "Recolor a one-color picture, such as an icon", "picture.iconColor");
        f.large_menu("picture", "Transparency", "Picture transparency", "picture.transparency");
        f.stack([&] {
            f.small("picture", "Change", "Change Picture", "ui.changePicture");
            f.small("picture", "Reset", "Reset Picture", "picture.reset");
        });
    });
    f.group("Picture Styles", "", [&] {
        f.large_menu("picture", "Styles", "Frames and effects", "picture.style");
        f.large_menu("picture", "Border", "Picture border", "picture.border");
    });
    alt_text_group(f);
    f.group("Arrange", "", [&] { arrange_group(f, false); });
    f.group("Size", "", [&] {
        size_boxes(f, 4, false);
        f.stack([&] { f.small("crop", "Crop", "Crop", "ui.crop", Json::object(), crop::active(app).has_value()); });
    });
}

void shape_format(Flow& f) {
    ZuvaApp& app = f.app;
    f.group("Shape Styles", "", [&] {
        f.stack([&] {
            f.small_menu("shading", "Shape Fill", "Shape Fill", "shape.fill");
            f.small_menu("pen", "Shape Outline", "Shape Outline", "shape.outline");
            f.small_menu("shapeEffects", "Shape Effects", "Shadow, glow and soft edges", "shape.effects");
        });
    });
    alt_text_group(f);
    const auto objects = engine::cmd::objects::selected_all(*app.session, 2);
    const bool canvas_alone = objects.size() == 1 &&
                              std::holds_alternative<doc::para::obj::Group>(objects[0].second.v) &&
                              std::get<doc::para::obj::Group>(objects[0].second.v).canvas.has_value();
    if (canvas_alone)
        f.group("Drawing Canvas", "", [&] { f.large_menu("canvas", "Drawing\nCanvas", "Drawing Canvas", ""); });
    f.group("ZuvaArt Styles", "", [&] {
        f.large_menu("zuvaArt", "Styles", "ZuvaArt Styles", "");
        f.stack([&] {
            f.small_menu("textFill", "Text Fill", "Text Fill", "");
            f.small_menu("textOutline", "Text Outline", "Text Outline", "");
            f.small_menu("transform", "Text Effects", "Text Effects", "");
        });
    });
    f.group("Text", "", [&] {
        f.stack([&] {
            f.small_menu("textDirection", "Text Direction", "Text Direction", "");
            f.small_menu("alignText", "Align Text", "Align Text", "");
            f.small("textBoxLink", "Create Link", "Create Link", "ui.linkTextBox", Json::object(),
                    app.canvas.link_source.has_value());
        });
    });
    f.group("Arrange", "", [&] { arrange_group(f, false); });
    f.group("Size", "", [&] { size_boxes(f, 4, false); });
}

void chart_design(Flow& f) {
    if (!engine::cmd::chart::selected_chart(*f.app.session)) return;
    f.group("Chart Layouts", "", [&] {
        f.large_menu("chartTitle", "Chart Title", "Chart Title", "");
        f.large_menu("legend", "Legend", "Legend", "");
        f.large_menu("dataLabels", "Data Labels", "Data Labels", "");
    });
    f.group("Data", "", [&] { f.large("chartData", "Edit\nData", "chart.editData"); });
    f.group("Type", "", [&] { f.large("changeChartType", "Change\nChart Type", "chart.type"); });
    f.group("Size", "", [&] { size_boxes(f, 36, true); });
}

void smart_art_design(Flow& f) {
    ZuvaApp& app = f.app;
    if (!engine::cmd::smart_art::selected_smart_art(*app.session)) return;
    f.group("Create Graphic", "", [&] {
        f.large("addShape", "Add\nShape", "smartArt.addShape");
        f.stack([&] {
            f.small("promote", "Promote", "Promote", "smartArt.promote");
            f.small("demote", "Demote", "Demote", "smartArt.demote");
            f.small("textPane", "Text Pane", "Text Pane", "smartArt.textPane", Json::object(),
                    app.session->view.smartArtPane);
        });
    });
    f.group("Layouts", "", [&] { f.large_menu("smartArt", "Layouts", "Change Layout", "smartArt.layout"); });
    f.group("SmartArt Styles", "", [&] { f.large_menu("smartArtColors", "Change\nColors", "Change Colors", ""); });
    f.group("Reset", "", [&] { f.large("resetGraphic", "Reset\nGraphic", "smartArt.reset"); });
}

void equation(Flow& f) {
    f.group("Tools", "", [&] {
        f.large_menu("equation", "Equation", "Equation", "equation.gallery");
        f.stack([&] {
            f.small("equation", "Unicode", "Unicode", "equation.inputFormat", Json{{"format", "unicode"}});
            f.small("equation", "LaTeX", "LaTeX", "equation.inputFormat", Json{{"format", "latex"}});
            f.small_menu("replace", "Convert", "Convert between built-up and linear form", "equation.convert");
        });
        f.stack([&] { f.small("equation", "Normal Text", "Normal Text", "equation.normalText"); });
    });
    f.group("Symbols", "", [&] { f.large_menu("symbol", "Symbols", "Symbols", "equation.insertSymbol"); });
    f.group("Structures", "", [&] {
        constexpr std::pair<const char*, const char*> kinds[] = {{"Fraction", "fraction"},
                                                                 {"Script", "script"},
                                                                 {"Radical", "radical"},
                                                                 {"Integral", "integral"},
                                                                 {"Large\nOperator", "largeOperator"},
                                                                 {"Bracket", "bracket"},
                                                                 {"Function", "function"},
                                                                 {"Accent", "accent"},
                                                                 {"Limit and\nLog", "limitLog"},
                                                                 {"Operator", "operator"},
                                                                 {"Matrix", "matrix"}};
        for (const auto& [label, key] : kinds) {
            ImGui::PushID(key);
            f.large_menu("equation", label, "", "equation.insertStructure");
            ImGui::PopID();
        }
    });
    f.group("Equation Options", "", [&] {
        f.stack([&] {
            f.small("equation", "Display", "Display", "equation.display", Json{{"value", true}});
            f.small("equation", "Inline", "Inline", "equation.display", Json{{"value", false}});
            f.small("equation", "Number", "Number", "equation.number");
        });
        f.stack([&] {
            f.small_menu("justify", "Justification", "Justification of a display equation", "equation.justify");
            f.small("close", "Close Equation", "Close Equation", "equation.exit");
        });
    });
}

void custom_groups(Flow& f, const std::vector<engine::CustomGroup>& groups) {
    const engine::Registry& registry = *f.app.session->registry;
    for (const engine::CustomGroup& g : groups) {
        std::vector<std::pair<std::string, std::string>> items;
        for (const std::string& id : g.commands)
            if (const auto* record = registry.get(id)) items.emplace_back(record->id, std::string(record->title));
        f.group(
            g.name, "",
            [&] {
                if (items.size() <= 3) {
                    for (const auto& [id, title] : items)
                        f.large(icons::command_icon(id), two_lines(i18n::t(title)), id);
                    return;
                }
                for (std::size_t i = 0; i < items.size(); i += 3)
                    f.stack([&] {
                        for (std::size_t j = i; j < std::min(items.size(), i + 3); ++j)
                            f.small(icons::command_icon(items[j].first), i18n::t(items[j].second),
                                    i18n::t(items[j].second), items[j].first);
                    });
            },
            true);
    }
}

bool dispatch(Flow& f, const std::string& name) {
    using Fn = void (*)(Flow&);
    static const std::pair<std::string_view, Fn> kTabs[] = {
        {"Home", home},
        {"Insert", insert},
        {"Draw", draw},
        {"Design", design},
        {"Layout", layout},
        {"References", references},
        {"Mailings", mailings},
        {"Review", review},
        {"View", view},
        {"Developer", developer},
        {"Zotero", zotero},
        {"Help", help},
        {"Outlining", outlining},
        {"Table Design", table_design},
        {"Table Layout", table_layout},
        {"Picture Format", picture_format},
        {"Shape Format", shape_format},
        {"Chart Design", chart_design},
        {"SmartArt Design", smart_art_design},
    };
    if (name == "Equation" && f.app.session->math) {
        f.tab = name;
        equation(f);
        return true;
    }
    for (const auto& [tab, fn] : kTabs)
        if (tab == name) {
            f.tab = name;
            fn(f);
            return true;
        }
    f.tab = "Home";
    home(f);
    return false;
}

}  // namespace quirewell::interface::ribbon::tabs
