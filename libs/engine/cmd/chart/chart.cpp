/*
 * Builds charts and edits them through a description from which the graphic is drawn. Insertion
 * starts from a sample, overlays the caller's data and options, and hands a drawing callback to
 * graphic_object. The editing handlers check their arguments first, then pass a small edit to one
 * shared step that copies the selected chart's description, applies the edit, redraws and replaces
 * the object. Both routes go through chart_graphic, so the stored description is the sanitised one
 * that the drawing was made from. Charts without a description can't be edited.
 */
#include "engine/cmd/chart/chart.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "charts/chart/record.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/graphic_object.hpp"
#include "engine/cmd/objects/item_lists.hpp"
#include "engine/cmd/records.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::chart {

namespace {

using doc::chart::ChartSeries;
using doc::chart::ChartSpec;
using doc::chart::ChartType;
using doc::chart::LegendPos;

constexpr std::string_view kTypes = "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter";
constexpr std::string_view kLegends = "right|left|top|bottom|none";
// In points: 15 / 2.54 × 72 = 425.19684.
constexpr float kDefaultWidth = 425.19684f, kDefaultHeight = 212.59842f;  // 15 × 7.5 cm

CmdError bad(std::string text) { return CmdError::bad_params(std::move(text)); }

// Setting bit 0x20 folds ASCII capitals to small letters, so "None" and "NONE" match too. The
// length test comes first and keeps the four index reads in range.
bool is_none(std::string_view t) {
    return t.size() == 4 && (t[0] | 0x20) == 'n' && (t[1] | 0x20) == 'o' && (t[2] | 0x20) == 'n' &&
           (t[3] | 0x20) == 'e';
}

// The first 4,000 labels of a JSON array.
std::expected<std::vector<std::string>, CmdError> category_list(const Json& list) {
    if (!list.is_array()) return std::unexpected(bad("`categories`: an array of strings"));
    std::vector<std::string> out;
    for (const Json& v : list) {
        if (out.size() == 4000) break;
        out.push_back(cell_text(v));
    }
    return out;
}

// Applies a change to a copy of the selected chart's description and draws it again at the
// object's own size: a graphic generated from the description, without the markup a read file
// gave it.
CmdResult change(Session& s, const std::function<void(ChartSpec&)>& edit) {
    // Only the first object of the selection is considered. Having no object and having one
    // without a description are reported as different errors.
    const auto found = graphic_object::first(s);
    if (!found) return std::unexpected(CmdError::not_available("select a chart first"));
    const auto& [at, current] = *found;
    if (!current.graphic->chart) return std::unexpected(CmdError::not_available("this chart can't be edited"));
    // A copy, because the description is held in a shared value; the edit must not reach the
    // current graphic before its replacement is ready.
    ChartSpec chart_def = **current.graphic->chart;
    edit(chart_def);
    doc::graphic::Graphic drawn = chart_graphic(std::move(chart_def), s.doc.settings.themeColors, current.w, current.h);
    // Built before `drawn` is moved away on the next step. It reports the description after
    // sanitising, which may differ from what the edit set.
    Json result{{"chart", docjson::to_value(**drawn.chart)}};
    QW_TRY(graphic_object::replace(s, at, std::move(drawn)));
    return result;
}

// A bool member under either name, the first taking precedence.
std::optional<bool> switch_value(const Json& args, std::string_view first, std::string_view second) {
    if (auto v = p::bool_(args, first)) return v;
    return p::bool_(args, second);
}

}  // namespace

std::optional<base::Shared<ChartSpec>> selected_chart(const Session& s) {
    const auto found = graphic_object::first(s);
    if (!found || !found->second.graphic->chart) return std::nullopt;
    return *found->second.graphic->chart;
}

// An empty reason means the command is available. A chart graphic without a description gets its
// own message, so the user isn't told to select a chart that is already selected.
Reason has_chart(const Session& s) {
    const auto found = graphic_object::first(s);
    if (found && found->second.graphic->chart) return std::nullopt;
    if (found && found->second.graphic->kind == doc::graphic::GraphicKind::chart)
        return "this chart was made in another program: Velmarrow Dore shows it but can't edit it";
    return "select a chart first";
}

// Takes the description by value so that sanitising works on its own copy. The items are drawn
// before that copy is moved into the graphic, which keeps drawing and description in step.
doc::graphic::Graphic chart_graphic(ChartSpec chart_def, const std::vector<doc::props::Rgb>& theme, float w, float h) {
    chart_def.sanitize();
    doc::graphic::Graphic g;
    g.kind = doc::graphic::GraphicKind::chart;
    g.items = charts::chart_spec::chart_items(chart_def, theme, w, h);
    g.w = w;
    g.h = h;
    g.chart = base::Shared<ChartSpec>(std::move(chart_def));
    return g;
}

void redraw(doc::para::InlineObject& object, const std::vector<doc::props::Rgb>& theme) {
    auto* g = object.as<doc::para::obj::Graphic>();
    if (!g || !g->graphic->chart) return;
    // Uses the size of the object, not the one stored in the old graphic, so the chart is laid out
    // afresh for its new box instead of being stretched.
    doc::graphic::Graphic drawn = chart_graphic(**g->graphic->chart, theme, g->w, g->h);
    g->graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
}

// Three outcomes: an error for a value that isn't a string or names no type, an empty optional
// when no type was given, and otherwise the type. Callers decide whether an absent type is
// acceptable.
std::expected<std::optional<ChartType>, CmdError> chart_type(const Json& args) {
    const Json* v = p::member(args, "type");
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) return std::unexpected(bad("`type`: " + std::string(kTypes)));
    const auto& name = v->get_ref<const std::string&>();
    if (auto t = doc::chart::chart_type_from_id(name)) return t;
    return std::unexpected(bad("unknown chart type `" + name + "`: " + std::string(kTypes)));
}

CmdResult insert(Session& s, const Json& args) {
    const auto chosen = QW_TRY(chart_type(args));
    const bool has_data = args.is_object() && args.contains("data");
    // With neither a type nor data there is nothing to build, so the picker is requested and the
    // document stays untouched. A title or legend alone doesn't prevent this.
    if (!chosen && !has_data) {
        s.ui_requests.push_back(Json{{"open", "insertChart"}});
        return sel_result(s);
    }
    ChartSpec chart_def = ChartSpec::sample(chosen.value_or(ChartType::column));
    if (has_data) {
        const Json& d = args["data"];
        // Sample rows must not mix with the caller's, so both lists are emptied first. Data
        // without categories leaves them empty, while data that is not an object, or has no
        // series, ends in the error below.
        chart_def.categories.clear();
        chart_def.series.clear();
        if (d.is_object()) {
            if (auto it = d.find("categories"); it != d.end()) chart_def.categories = QW_TRY(category_list(*it));
            if (auto it = d.find("series"); it != d.end()) chart_def.series = QW_TRY(series_list(*it));
        }
        if (chart_def.series.empty())
            return std::unexpected(bad("`data.series` needs at least one series: " + std::string(kDataShape)));
    }
    if (auto t = p::str(args, "title")) chart_def.title = std::string(*t);
    // Without a `legend` argument the sample's own setting stays; "none" removes it, and an
    // unknown name is refused before anything is inserted.
    if (auto l = p::str(args, "legend")) {
        if (is_none(*l))
            chart_def.legend.reset();
        else if (auto pos = doc::chart::legend_pos_from_id(*l))
            chart_def.legend = *pos;
        else
            return std::unexpected(bad("`legend`: " + std::string(kLegends)));
    }
    chart_def.dataLabels = p::bool_(args, "dataLabels").value_or(false);
    // The size is known only inside the callback, so drawing waits until then. It moves the
    // description out, so it can yield just one chart.
    return graphic_object::insert(s, args, kDefaultWidth, kDefaultHeight, "chart", [&](float w, float h) {
        doc::graphic::Graphic drawn = chart_graphic(std::move(chart_def), s.doc.settings.themeColors, w, h);
        Json description = docjson::to_value(**drawn.chart);
        return std::make_pair(std::move(drawn), std::move(description));
    });
}

CmdResult type(Session& s, const Json& args) {
    const auto chosen = QW_TRY(chart_type(args));
    if (!chosen) return std::unexpected(bad("`type` is required: " + std::string(kTypes)));
    return change(s, [&](ChartSpec& c) { c.type = *chosen; });
}

CmdResult edit_data(Session& s, const Json& args) {
    // The lists may be wrapped in `data` or given directly as the arguments.
    const Json& d = args.is_object() && args.contains("data") ? args["data"] : args;
    if (!d.is_object() || (!d.contains("categories") && !d.contains("series")))
        return std::unexpected(bad("`data` is required: " + std::string(kDataShape)));
    // Both lists are read before the chart is changed, so a bad series can't leave new categories
    // behind. A list that was not given stays empty here and keeps the chart's present one.
    std::optional<std::vector<std::string>> categories;
    std::optional<std::vector<ChartSeries>> series;
    if (auto it = d.find("categories"); it != d.end()) categories = QW_TRY(category_list(*it));
    if (auto it = d.find("series"); it != d.end()) series = QW_TRY(series_list(*it));
    return change(s, [&](ChartSpec& c) {
        if (categories) c.categories = std::move(*categories);
        if (series) c.series = std::move(*series);
    });
}

CmdResult title(Session& s, const Json& args) {
    // A string sets the title and null removes it; with no `text` at all the title is switched,
    // coming back as the default wording and not as the earlier title.
    if (const Json* text = p::member(args, "text")) {
        if (text->is_null()) return change(s, [](ChartSpec& c) { c.title.reset(); });
        if (!text->is_string()) return std::unexpected(bad("`text`: a string, or null for no title"));
        std::string given = text->get<std::string>();
        return change(s, [&](ChartSpec& c) { c.title = given; });
    }
    return change(s, [](ChartSpec& c) {
        if (c.title)
            c.title.reset();
        else
            c.title = "Chart Title";
    });
}

CmdResult legend(Session& s, const Json& args) {
    // `pos` takes precedence over `position`. With neither, the legend is switched: one at the
    // right that is turned off and on again returns at the bottom, since its place isn't
    // remembered.
    auto given = p::str(args, "pos");
    if (!given) given = p::str(args, "position");
    if (!given)
        return change(s, [](ChartSpec& c) {
            if (c.legend)
                c.legend.reset();
            else
                c.legend = LegendPos::bottom;
        });
    if (is_none(*given)) return change(s, [](ChartSpec& c) { c.legend.reset(); });
    const auto pos = doc::chart::legend_pos_from_id(*given);
    if (!pos) return std::unexpected(bad("`pos`: " + std::string(kLegends)));
    return change(s, [&](ChartSpec& c) { c.legend = *pos; });
}

CmdResult data_labels(Session& s, const Json& args) {
    const auto on = switch_value(args, "on", "value");
    // An explicit value is applied as given; without one the present state is inverted, read from
    // the copy being edited.
    return change(s, [&](ChartSpec& c) { c.dataLabels = on.value_or(!c.dataLabels); });
}

}  // namespace quirewell::engine::cmd::chart
