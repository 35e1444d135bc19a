/*
 * Builds and runs two chart dialogs: one picks a chart kind from tiles with painted previews, the
 * other edits categories, series names and values in a table of text boxes. Their forms start from
 * the selected chart, are edited in place frame by frame, and on OK become a command for
 * `ctx.run`; the drawing functions return true when the dialog closes. The data form keeps cells
 * as typed text until OK, when `params` converts them or returns a message about the first
 * unreadable one. Names, categories and cells are tied by position alone, so adding or removing
 * must change them together.
 */
#include "interface/dialogs/insert_chart.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/chart/chart.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_chart {

// Steps their tests reach as well (declared again in them).
namespace detail {
std::string_view chart_kind_id(doc::chart::ChartType type);
// The command and arguments that apply `type`.
std::pair<std::string_view, nlohmann::json> chart_type_command(const ChartTypeForm& f, doc::chart::ChartType type);
// The three preview colours: the document's theme accents 1 to 3, each with its own fallback.
std::array<uint32_t, 3> chart_preview_palette(const dialogs::DialogContext& ctx);
// A value as its cell shows it: the shortest decimal text that reads back the same, no exponent.
std::string chart_value_text(double v);
// One data row of the editor, left to right: row `r`'s category box (when the form has that
// category), its "×" button (enabled when `remove_allowed`; a click sets `remove_request` to r)
// and its value boxes (when the form has that row of cells), each box 96 × 20 followed by 22
// points of room under its series' "×" button.
void chart_data_row(ChartDataForm& f, std::size_t r, bool remove_allowed, std::optional<std::size_t>& remove_request);
// The editor's row and series buttons: a series or a row goes (never the last one, nor past the
// end), or a new one comes named "Series n" or "Category n" with empty values (at most
// kChartSeriesMax series and kChartRowsMax rows).
void remove_series(ChartDataForm& f, std::size_t index);
void remove_row(ChartDataForm& f, std::size_t index);
void add_row(ChartDataForm& f);
void add_series(ChartDataForm& f);
}  // namespace detail
using detail::add_row;
using detail::add_series;
using detail::chart_data_row;
using detail::chart_kind_id;
using detail::chart_preview_palette;
using detail::chart_type_command;
using detail::chart_value_text;
using detail::remove_row;
using detail::remove_series;

using doc::chart::ChartType;

namespace {

// The views point at string literals, so identifiers taken from this table can be handed out
// without copying.
struct ChartKindText {
    doc::chart::ChartType type;
    std::string_view id, label;  // the identifier of commands and scripts; the English tile label
};
// The rows and series the editor adds at most.
constexpr std::size_t kChartRowsMax = 4000, kChartSeriesMax = 255;

// The order is the order of the tiles, three to a row, and the first entry also answers for a type
// that isn't listed. The count is spelled out, so a new kind needs the 9 raised with it.
const std::array<ChartKindText, 9> kChartKinds{{
    {ChartType::column, "column", "Clustered Column"},
    {ChartType::columnStacked, "columnStacked", "Stacked Column"},
    {ChartType::bar, "bar", "Clustered Bar"},
    {ChartType::barStacked, "barStacked", "Stacked Bar"},
    {ChartType::line, "line", "Line"},
    {ChartType::area, "area", "Area"},
    {ChartType::pie, "pie", "Pie"},
    {ChartType::doughnut, "doughnut", "Doughnut"},
    {ChartType::scatter, "scatter", "Scatter"},
}};

}  // namespace

std::string_view detail::chart_kind_id(ChartType type) {
    for (const auto& k : kChartKinds)
        if (k.type == type) return k.id;
    // A type missing from the table is reported as "column" rather than as an empty identifier.
    return kChartKinds.front().id;
}

// Changing needs a selected chart, so without one there is no form. Inserting works either way: a
// selected chart then just supplies the tile marked at first, else the form's default type stands.
std::optional<ChartTypeForm> chart_type_form(const dialogs::DialogContext& ctx, bool change) {
    const auto chart = engine::cmd::chart::selected_chart(ctx.session);
    if (change && !chart) return std::nullopt;
    ChartTypeForm f;
    f.change = change;
    if (chart) f.type = (*chart)->type;
    return f;
}

nlohmann::json chart_type_json(const ChartTypeForm& f) {
    return {{"type", chart_kind_id(f.type)}, {"change", f.change}};
}

// The same dialog serves both commands, and `change` alone decides which one runs. The type is a
// parameter of its own because a double-clicked tile may be applied in place of `f.type`.
std::pair<std::string_view, nlohmann::json> detail::chart_type_command(const ChartTypeForm& f, ChartType type) {
    return {f.change ? "chart.type" : "insert.chart", nlohmann::json{{"type", chart_kind_id(type)}}};
}

std::array<uint32_t, 3> detail::chart_preview_palette(const dialogs::DialogContext& ctx) {
    const auto& colors = ctx.session.doc.settings.themeColors;
    const theme::Rgba fallback[3] = {{0x15, 0x60, 0x82, 255}, {0xE9, 0x71, 0x32, 255}, {0x19, 0x6B, 0x24, 255}};
    std::array<uint32_t, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = 4 + i;  // accents 1 to 3 follow dark 1, light 1, dark 2 and light 2
        // The check is made per colour, so a short theme is used as far as it goes: with 6
        // colours, accents 1 and 2 come from indexes 4 and 5 and accent 3 takes its fallback.
        out[i] = at < colors.size() ? theme::Rgba{colors[at].r, colors[at].g, colors[at].b, 255}.packed()
                                    : fallback[i].packed();
    }
    return out;
}

// Paints a miniature chart from fixed sample values, not from the document. Shapes are placed in a
// unit square that is mapped to the rectangle less a margin of 12% of its shorter side: a 76 × 60
// tile area has a margin of 7.2 and leaves 61.6 × 45.6 to draw in.
void preview(ImDrawList* dl, float left, float top, float right, float bottom, ChartType kind,
             const std::array<uint32_t, 3>& palette, uint32_t axis) {
    static constexpr float kValues[3][4] = {
        {0.45f, 0.60f, 0.50f, 0.80f}, {0.30f, 0.40f, 0.65f, 0.50f}, {0.20f, 0.30f, 0.35f, 0.60f}};
    const float W = right - left, H = bottom - top, inset = 0.12f * std::min(W, H);
    const float px = left + inset, py = top + inset, w = W - 2 * inset, h = H - 2 * inset;
    // v grows downwards as on the screen, so a value x is drawn at 1 - x and the baseline lies at
    // v = 1.
    auto at = [&](float u, float v) { return ImVec2(px + u * w, py + v * h); };
    auto box = [&](float u0, float v0, float u1, float v1, uint32_t c) {
        dl->AddRectFilled(at(u0, v0), at(u1, v1), c);
    };
    auto x_axis = [&] { dl->AddLine(at(0, 1), at(1, 1), axis, 1); };
    auto y_axis = [&] { dl->AddLine(at(0, 0), at(0, 1), axis, 1); };
    // Four points at j / 3 span the full width, from u = 0 to u = 1.
    auto point = [&](int series, int j) { return at(static_cast<float>(j) / 3, 1 - kValues[series][j]); };
    switch (kind) {
    case ChartType::column:
    case ChartType::columnStacked:
        // Three of the four sample values are used, one per third of the width. Within a third the
        // bars start at 0.04 and are 0.085 wide, ending at 0.295, which leaves a gap before the
        // next group at 0.333.
        for (int i = 0; i < 3; ++i) {
            const float t = static_cast<float>(i) / 3;
            const float a = kValues[0][i], b = kValues[1][i], c = kValues[2][i];
            if (kind == ChartType::column) {
                for (int k = 0; k < 3; ++k)
                    box(t + 0.04f + 0.085f * k, 1 - kValues[k][i], t + 0.04f + 0.085f * (k + 1), 1, palette[k]);
            } else {
                // The factor 0.4 keeps the stack inside the unit square: the tallest sums to 0.50
                // + 0.65 + 0.35 = 1.5 and so reaches 0.6 of the height, where unscaled it would
                // run out at the top.
                box(t + 0.06f, 1 - 0.4f * a, t + 0.27f, 1, palette[0]);
                box(t + 0.06f, 1 - 0.4f * (a + b), t + 0.27f, 1 - 0.4f * a, palette[1]);
                box(t + 0.06f, 1 - 0.4f * (a + b + c), t + 0.27f, 1 - 0.4f * (a + b), palette[2]);
            }
        }
        x_axis();
        break;
    case ChartType::bar:
    case ChartType::barStacked:
        // The column layout turned on its side: values run to the right from the axis, and
        // positions are taken from 1 so that the first category lies at the bottom.
        for (int i = 0; i < 3; ++i) {
            const float t = static_cast<float>(i) / 3;
            const float a = kValues[0][i], b = kValues[1][i], c = kValues[2][i];
            if (kind == ChartType::bar) {
                for (int k = 0; k < 3; ++k)
                    box(0, 1 - (t + 0.04f + 0.085f * (k + 1)), kValues[k][i], 1 - (t + 0.04f + 0.085f * k), palette[k]);
            } else {
                box(0, 1 - (t + 0.27f), 0.4f * a, 1 - (t + 0.06f), palette[0]);
                box(0.4f * a, 1 - (t + 0.27f), 0.4f * (a + b), 1 - (t + 0.06f), palette[1]);
                box(0.4f * (a + b), 1 - (t + 0.27f), 0.4f * (a + b + c), 1 - (t + 0.06f), palette[2]);
            }
        }
        y_axis();
        break;
    case ChartType::line:
        for (int series = 0; series < 2; ++series) {
            ImVec2 pts[4];
            for (int j = 0; j < 4; ++j) pts[j] = point(series, j);
            dl->AddPolyline(pts, 4, palette[series], 0, 2);
        }
        x_axis();
        break;
    case ChartType::area:
        for (int series = 0; series < 2; ++series)
            for (int j = 0; j < 3; ++j) {
                // The area is filled one segment at a time because the fill call takes convex
                // shapes, and the outline under a whole series needn't be one. The second series
                // is painted over the first.
                const ImVec2 a = point(series, j), b = point(series, j + 1);
                const ImVec2 quad[4] = {a, b, ImVec2(b.x, py + h), ImVec2(a.x, py + h)};
                dl->AddConvexPolyFilled(quad, 4, palette[series]);
            }
        x_axis();
        break;
    case ChartType::pie:
    case ChartType::doughnut: {
        const ImVec2 centre(px + w / 2, py + h / 2);
        const float r = std::min(w, h) / 2;
        // Start and end in degrees, clockwise from the top. The slices take 42%, 33% and 25% of
        // the circle; all stay under 180 degrees, which keeps each one convex for the fill below.
        constexpr float kSlices[3][2] = {{0, 151.2f}, {151.2f, 270}, {270, 360}};
        constexpr float kDegree = 3.14159265358979f / 180;
        for (int s = 0; s < 3; ++s) {
            // A slice is the centre followed by 13 points along its arc. Sine gives x and the
            // negated cosine y, so angle 0 points straight up.
            std::vector<ImVec2> pts{centre};
            for (int step = 0; step <= 12; ++step) {
                const float angle =
                    (kSlices[s][0] + (kSlices[s][1] - kSlices[s][0]) * static_cast<float>(step) / 12) * kDegree;
                pts.emplace_back(centre.x + r * std::sin(angle), centre.y - r * std::cos(angle));
            }
            dl->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), palette[s]);
        }
        // The hole is a disc painted over the finished pie, so it has to come after all the
        // slices.
        if (kind == ChartType::doughnut) dl->AddCircleFilled(centre, r / 2, theme::Tokens::get().field.packed(), 32);
        break;
    }
    case ChartType::scatter: {
        constexpr float kA[5][2] = {{0.08f, 0.90f}, {0.28f, 0.65f}, {0.48f, 0.60f}, {0.68f, 0.35f}, {0.88f, 0.30f}};
        constexpr float kB[5][2] = {{0.08f, 0.70f}, {0.28f, 0.45f}, {0.48f, 0.40f}, {0.68f, 0.15f}, {0.88f, 0.10f}};
        for (const auto& p : kA) dl->AddCircleFilled(at(p[0], p[1]), 2.5f, palette[0], 12);
        for (const auto& p : kB) dl->AddCircleFilled(at(p[0], p[1]), 2.5f, palette[1], 12);
        x_axis();
        y_axis();
        break;
    }
    }
}

// A click marks a tile, while a double click applies its kind at once, as OK does for the marked
// one. When the command fails the dialog stays open, unless Cancel was given in the same frame.
bool type_ui(dialogs::DialogContext& ctx, ChartTypeForm& f) {
    const theme::Tokens& t = theme::Tokens::get();
    const auto palette = chart_preview_palette(ctx);
    std::optional<ChartType> chosen;
    // Three tiles a row, 8 points apart across and down.
    const bool grid = dialogs::begin_grid("chart_types", 3, 8, 8);
    // When the table didn't begin, the tiles and `end_grid` are both skipped: `begin_grid` has
    // then already taken back the style it pushed.
    for (std::size_t i = 0; grid && i < kChartKinds.size(); ++i) {
        const ChartKindText& k = kChartKinds[i];
        ImGui::TableNextColumn();
        const ImVec2 o = ImGui::GetCursorScreenPos();
        // The invisible button takes the clicks and the room in the layout; what is seen is
        // painted over it. The corner is read beforehand because the button moves the cursor.
        const bool clicked = ImGui::InvisibleButton(("##chart_" + std::string(k.id)).c_str(), ImVec2(112, 92));
        const bool hovered = ImGui::IsItemHovered();
        const bool twice = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
        const std::string label = i18n::t(k.label);
        if (hovered) widgets::tooltip("%s", label.c_str());
        dialogs::mark_item("chart." + std::string(k.id));
        const bool selected = f.type == k.type;
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 e(o.x + 112, o.y + 92);
        dl->AddRectFilled(o, e, (selected ? t.accent_soft : hovered ? t.hover : t.field).packed(), 4);
        // The half-point inset puts the middle of the 1-point line inside the tile, so the border
        // isn't drawn half outside it.
        dl->AddRect(ImVec2(o.x + 0.5f, o.y + 0.5f), ImVec2(e.x - 0.5f, e.y - 0.5f),
                    (selected ? t.accent : t.border).packed(), 4, 0, 1);
        // The preview is centred across, 18 + 76 + 18 = 112, and ends 66 points down. That leaves
        // 26 of the 92 for the label, whose middle is therefore 13 above the bottom edge.
        preview(dl, o.x + 18, o.y + 6, o.x + 18 + 76, o.y + 6 + 60, k.type, palette, t.text_muted.packed());
        fonts::push(fonts::Family::proportional, 11);
        const ImVec2 size = ImGui::CalcTextSize(label.c_str());
        dl->AddText(ImVec2(o.x + (112 - size.x) / 2, e.y - 13 - size.y / 2), t.text.packed(), label.c_str());
        fonts::pop();
        if (clicked) f.type = k.type;
        if (twice) chosen = k.type;
    }
    if (grid) dialogs::end_grid();
    // The buttons are drawn even when a tile was double-clicked, so the frame is complete before
    // anything is applied.
    const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
    std::optional<ChartType> apply;
    if (ok)
        apply = chosen ? *chosen : f.type;
    else if (chosen)
        apply = chosen;
    // Without OK or a double click nothing runs, and Cancel alone decides whether the dialog
    // closes.
    if (!apply) return cancel;
    const auto [id, args] = chart_type_command(f, *apply);
    return ctx.run(id, args).has_value() || cancel;
}

// ---- Edit Data ----

std::string detail::chart_value_text(double v) {
    // Fixed notation can be long: the largest double has 309 digits before the point, and the
    // smallest ones need over 320 places after it. 400 characters hold either, with the sign.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// Makes one row per category with one cell per series, the shape the other functions rely on. A
// missing value, or a series shorter than the categories, gives an empty cell: with 3 categories
// and 2 values the third cell is blank.
ChartDataForm ChartDataForm::of(const doc::chart::ChartSpec& chart) {
    ChartDataForm f;
    f.categories = chart.categories;
    for (const auto& s : chart.series) f.names.push_back(s.name);
    for (std::size_t r = 0; r < chart.categories.size(); ++r) {
        std::vector<std::string> row;
        for (const auto& s : chart.series)
            row.push_back(r < s.values.size() && s.values[r] ? chart_value_text(*s.values[r]) : std::string());
        f.cells.push_back(std::move(row));
    }
    return f;
}

std::optional<ChartDataForm> chart_data_form(const dialogs::DialogContext& ctx) {
    const auto chart = engine::cmd::chart::selected_chart(ctx.session);
    if (!chart) return std::nullopt;
    return ChartDataForm::of(**chart);
}

namespace {

// The whole text must be a number, so "12abc" gives none rather than 12. The plus sign is taken
// off first because `from_chars` doesn't accept one. Exponents are read, so "1e3" gives 1000; a
// number outside the range of a double gives none.
std::optional<double> read_decimal(std::string_view t) {
    if (t.starts_with('+')) t.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

// Gives the arguments of `chart.editData`, or the message to show when a cell can't be read. The
// form is stored by row and the command takes values by series, so the cells are walked column by
// column and the first bad one in that order is reported.
std::variant<nlohmann::json, std::string> ChartDataForm::params() const {
    nlohmann::json series = nlohmann::json::array();
    for (std::size_t s = 0; s < names.size(); ++s) {
        nlohmann::json values = nlohmann::json::array();
        for (std::size_t r = 0; r < cells.size(); ++r) {
            static const std::string kNone;
            const std::string& cell = s < cells[r].size() ? cells[r][s] : kNone;
            const std::string_view text = base::trim_white_space(cell);
            if (text.empty()) {
                // An empty cell holds its place as null, so the later values stay beside their
                // categories: 5, blank, 7 becomes [5, null, 7].
                values.push_back(nullptr);
                continue;
            }
            std::optional<double> v = read_decimal(text);
            // A second try takes commas as decimal signs, so "3,5" gives 3.5. They don't count as
            // thousands marks: "1,234" gives 1.234, and "1.234,5" is refused because it then has
            // two points.
            if (!v) {
                std::string dotted(text);
                std::replace(dotted.begin(), dotted.end(), ',', '.');
                v = read_decimal(dotted);
            }
            // `from_chars` also reads words such as "inf" and "nan", which JSON can't carry as
            // numbers, so they are refused like other text.
            if (!v || !std::isfinite(*v)) {
                // The message names the row by its category or, when that is empty, by its number
                // counted from 1.
                const std::string row =
                    r < categories.size() && !categories[r].empty() ? categories[r] : std::to_string(r + 1);
                return i18n::fmt(i18n::t("\u201C{text}\u201D ({row}, {series}) isn't a number."),
                                 {{"text", std::string(text)}, {"row", row}, {"series", names[s]}});
            }
            values.push_back(*v);
        }
        series.push_back({{"name", names[s]}, {"values", std::move(values)}});
    }
    return nlohmann::json{{"data", {{"categories", categories}, {"series", std::move(series)}}}};
}

// The name and its column of cells go together, or the later columns would slide under the wrong
// names. Each row is checked against its own length, so a short row is left as it is.
void detail::remove_series(ChartDataForm& f, std::size_t index) {
    if (f.names.size() < 2) return;
    if (index < f.names.size()) f.names.erase(f.names.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& row : f.cells)
        if (index < row.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(index));
}

void detail::remove_row(ChartDataForm& f, std::size_t index) {
    if (index >= f.categories.size() || f.categories.size() < 2) return;
    f.categories.erase(f.categories.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < f.cells.size()) f.cells.erase(f.cells.begin() + static_cast<std::ptrdiff_t>(index));
}

// The name comes from the count, not from the names in use: after "Category 2" of three is
// removed, the new row is a second "Category 3". Nothing here finds a row by its name, so
// duplicates do no harm to the cells.
void detail::add_row(ChartDataForm& f) {
    if (f.categories.size() >= kChartRowsMax) return;
    f.categories.push_back(i18n::fmt(i18n::t("Category {n}"), {{"n", std::to_string(f.categories.size() + 1)}}));
    // Makes a row of as many empty strings as there are series, not one string holding a number.
    f.cells.emplace_back(f.names.size());
}

void detail::add_series(ChartDataForm& f) {
    if (f.names.size() >= kChartSeriesMax) return;
    f.names.push_back(i18n::fmt(i18n::t("Series {n}"), {{"n", std::to_string(f.names.size() + 1)}}));
    // Every row gets a cell too, or the new series would have a name box with no boxes beneath it.
    for (auto& row : f.cells) row.emplace_back();
}

nlohmann::json chart_data_json(const ChartDataForm& f) {
    return {{"categories", f.categories}, {"names", f.names}, {"cells", f.cells}, {"message", f.message}};
}

namespace {

// The header and the rows both use this width, which is what keeps the name boxes above their
// values.
constexpr float kDataCell = 96;
constexpr float kDataRow = 24;

// The buttons all show the same sign, so the part after "##" is what tells them apart. The tooltip
// also appears while the button is disabled.
bool remove_button(const std::string& id, bool enabled, const char* tip) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = widgets::button(("\u00D7##" + id).c_str(), ImVec2(22, 20));
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) widgets::tooltip("%s", i18n::t(tip).c_str());
    return clicked && enabled;
}

// A one-line box 96 × 20 editing `text` in place, with a hint while empty when given.
void data_box(const char* id, std::string& text, const char* hint = nullptr) {
    // The box's height is the font size plus twice this padding: a 14-point font gets 3 above and
    // below to make 20. A font larger than 20 gets no padding, and the box grows with it.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(ImGui::GetStyle().FramePadding.x, std::max(0.0f, (20 - ImGui::GetFontSize()) / 2)));
    ImGui::SetNextItemWidth(kDataCell);
    widgets::line_field(id, text, 0, hint);
    ImGui::PopStyleVar();
}

// A caption in strong text, vertically centred in a box 96 × 20.
void caption_box(const std::string& caption) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    fonts::push(fonts::Family::semibold, 12);
    const float h = ImGui::GetTextLineHeight();
    // A translated caption may be wider than the box, and the clip keeps it from running over the
    // next column.
    ImGui::GetWindowDrawList()->PushClipRect(at, ImVec2(at.x + kDataCell, at.y + 20), true);
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x, at.y + (20 - h) / 2), ImGui::GetColorU32(ImGuiCol_Text),
                                        caption.c_str());
    ImGui::GetWindowDrawList()->PopClipRect();
    fonts::pop();
    // Painting on the draw list takes no room in the layout. This does, and it is also the item
    // whose rectangle the caller's `mark_item` records.
    ImGui::Dummy(ImVec2(kDataCell, 20));
}

}  // namespace

// The boxes' identifiers carry the series but not the row, so the caller has to push an identifier
// per row, or the same column's boxes would clash.
void detail::chart_data_row(ChartDataForm& f, std::size_t r, bool remove_allowed,
                            std::optional<std::size_t>& remove_request) {
    bool first = true;
    // Joins each item to the one before, whether or not the row has a category box. The first item
    // is left where the caller put the cursor.
    const auto next = [&] {
        if (!first) ImGui::SameLine();
        first = false;
    };
    if (r < f.categories.size()) {
        next();
        data_box("##category", f.categories[r]);
        dialogs::mark_item("chart.category." + std::to_string(r));
    }
    next();
    // The click is just noted here; erasing the row at once would pull it from under the loop that
    // is still drawing it.
    if (remove_button("rr", remove_allowed, "Remove row")) remove_request = r;
    dialogs::mark_item("chart.removeRow." + std::to_string(r), remove_allowed);
    // Each value under its series' name box; the room beside it is the series' remove button's
    // in the header.
    if (r < f.cells.size())
        for (std::size_t s = 0; s < f.cells[r].size(); ++s) {
            next();
            data_box(("##cell" + std::to_string(s)).c_str(), f.cells[r][s]);
            dialogs::mark_item("chart.cell." + std::to_string(r) + "." + std::to_string(s));
            next();
            ImGui::Dummy(ImVec2(22, 20));
        }
}

// Draws the table, then applies what was clicked, then handles the buttons. The form is edited in
// place throughout, but the document changes through the command run on OK.
bool data_ui(dialogs::DialogContext& ctx, ChartDataForm& f) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // A column takes 96 for its box, 22 for its button and two spacings. With a spacing of 8,
    // three series and the categories need 4 × 134 + 16 = 552; one series needs 284 and is widened
    // to 360.
    const float width =
        std::clamp((static_cast<float>(f.names.size()) + 1) * (118 + 2 * style.ItemSpacing.x) + 16, 360.0f, 760.0f);
    ImGui::Dummy(ImVec2(width, 0));
    ImGui::TextUnformatted(i18n::t("Type the categories down the side and a column of values per series.").c_str());
    widgets::space(6);
    // The same limits as in `remove_series` and `remove_row`, so a button is greyed when its click
    // would do nothing.
    const bool series_removable = f.names.size() >= 2, rows_removable = f.categories.size() >= 2;
    std::optional<std::size_t> drop_series, drop_row;
    const float table_width = (static_cast<float>(f.names.size()) + 1) * (kDataCell + 22 + 2 * style.ItemSpacing.x);
    // Up to 280 points the table grows with its rows, after which they scroll: with a spacing of 4
    // a row takes 28, so ten rows fill it.
    const float rows_height =
        std::min(280.0f, static_cast<float>(f.categories.size()) * (kDataRow + style.ItemSpacing.y));
    // Two nested scroll areas: this one moves the header and the rows sideways together, and the
    // inner one scrolls the rows alone, so the names stay in view above them.
    ImGui::BeginChild("chart_data_h",
                      ImVec2(std::min(width, 760.0f),
                             rows_height + ImGui::GetFrameHeightWithSpacing() + 2 * style.ItemSpacing.y + 16),
                      false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::BeginGroup();
    // Header: the categories' heading, room above the rows' remove buttons, then per series its
    // name and its remove button.
    ImGui::Dummy(ImVec2(0, ImGui::GetFrameHeight()));  // the row is as tall as a standard control
    ImGui::SameLine(0, 0);
    caption_box(i18n::t("Categories"));
    dialogs::mark_item("chart.categories");
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(22, 20));
    const std::string series_hint = i18n::t("Series name");
    for (std::size_t s = 0; s < f.names.size(); ++s) {
        ImGui::SameLine();
        data_box(("##series" + std::to_string(s)).c_str(), f.names[s], series_hint.c_str());
        dialogs::mark_item("chart.name." + std::to_string(s));
        ImGui::SameLine();
        if (remove_button("rs" + std::to_string(s), series_removable, "Remove series")) drop_series = s;
        dialogs::mark_item("chart.removeSeries." + std::to_string(s), series_removable);
    }
    ImGui::Separator();
    // A size of 0 would mean "the rest of the room" to `BeginChild`, hence the minimum of 1 when
    // there are no rows.
    ImGui::BeginChild("chart_data_v", ImVec2(std::max(table_width, 1.0f), std::max(rows_height, 1.0f)), false);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(f.categories.size()), kDataRow + style.ItemSpacing.y);
    // The clipper hands out the rows in view, so a table of thousands of rows stays quick to draw;
    // rows out of view aren't marked as items either.
    while (clipper.Step())
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const auto row = static_cast<std::size_t>(r);
            ImGui::PushID(r);
            // Every row is 24 points high, the height the clipper steps over unseen rows by.
            ImGui::Dummy(ImVec2(0, kDataRow));
            ImGui::SameLine(0, 0);
            chart_data_row(f, row, rows_removable, drop_row);
            ImGui::PopID();
        }
    ImGui::EndChild();
    ImGui::EndGroup();
    ImGui::EndChild();
    // Removal waits until both scroll areas are closed, when no loop is walking the names or the
    // rows any more.
    if (drop_series) remove_series(f, *drop_series);
    if (drop_row) remove_row(f, *drop_row);

    ImGui::BeginDisabled(f.categories.size() >= kChartRowsMax);
    if (dialogs::plain_button(i18n::t("Add Row"))) add_row(f);
    ImGui::EndDisabled();
    dialogs::mark_item("chart.addRow", f.categories.size() < kChartRowsMax);
    ImGui::SameLine();
    ImGui::BeginDisabled(f.names.size() >= kChartSeriesMax);
    if (dialogs::plain_button(i18n::t("Add Series"))) add_series(f);
    ImGui::EndDisabled();
    dialogs::mark_item("chart.addSeries", f.names.size() < kChartSeriesMax);
    // The message was set by an earlier frame's OK. It stays while the user edits, until another
    // OK replaces it or closes the dialog.
    dialogs::message_line(f.message);
    const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
    if (!ok) return cancel;
    auto args = f.params();
    // A cell that can't be read stops here, before any command runs, and the typed text is kept
    // for correction.
    if (auto* refusal = std::get_if<std::string>(&args)) {
        f.message = *refusal;
        return false;
    }
    auto r = ctx.run("chart.editData", std::get<nlohmann::json>(args));
    if (r) return true;
    // When the command itself fails, its error is shown in the same line and the form stays open
    // with what was typed.
    f.message = r.error().message();
    return false;
}

}  // namespace quirewell::interface::dialogs_chart
