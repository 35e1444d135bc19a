// The credits lists, their orders and the two tabs that show them.
#include "interface/dialogs/credits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/text/unicode.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/host.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::credits {

// Steps their tests reach as well (declared again in them).
namespace detail {
// Covers the name, seven figures and two dates. A new column needs more than a higher count:
// kColumnNames, compare, ascending_first and the cells in `table` all go by the same index.
inline constexpr int kColumns = 10;
// A column's header and its long name (tooltip and sort list), both English.
std::string_view header(int column);
std::string_view long_name(int column);
// The compiled-in lists.
std::span<const Contributor> contributors();
std::span<const ModelCredit> models();
// Whether choosing the column sorts smallest first (name and commit times).
bool ascending_first(int column);
// A tool's share of all commits with one decimal: the commits × 100 over the total commit count,
// never less than 45 (34 commits of 45 or fewer gives "75.6%").
std::string share(uint64_t commits, uint64_t total_commits);
// The six texts of a tool's row in the models table: company, model, version, commits, share
// and "+added / −removed".
std::array<std::string, 6> model_row(const ModelCredit& m, uint64_t total_commits);
// "@user", or the display or real name when the style asks for one the contributor has.
std::string shown_name(const Contributor& c, NameStyle style);
// The Contributors tab over the contributors `list` in place of the built-in ones.
void contributors_ui(dialogs::DialogContext& ctx, std::span<const Contributor> list);
}  // namespace detail
using detail::ascending_first;
using detail::contributors;
using detail::header;
using detail::kColumns;
using detail::long_name;
using detail::model_row;
using detail::models;
using detail::share;
using detail::shown_name;

namespace {

// No contributor data is built into this copy; the views say so. The tool is credited at two
// versions.
constexpr std::span<const Contributor> kContributors{};
// The figures run commits, lines added, lines removed, as the members of ModelCredit do; model_row
// turns those of the first row into "34", "75.6%" and "+61,120 / −2,060".
constexpr ModelCredit kModelRows[] = {
    {"Anthropic", "Claude", "Opus", 34, 61120, 2060},
    {"Anthropic", "Claude", "Sonnet", 1, 22, 1},
};
constexpr std::span<const ModelCredit> kModels{kModelRows};
// Goes into the count line of the Contributors tab and, as the total, into `share`. At 0 the floor
// in `share` takes over and the percentages are reckoned over 45.
constexpr uint64_t kTotalCommits = 0;

struct Column {
    std::string_view header, long_name;
};
// The position in this array is the number held in View::column, so it fixes both the table's
// left-to-right order and that of the sort list. A new View starts at 8, "First".
constexpr Column kColumnNames[kColumns] = {
    {"Name", "Name (A\u2013Z)"},     {"PRs", "Merged PRs"},
    {"Commits", "Commits"},          {"+LOC", "Lines added"},
    {"\u2212LOC", "Lines deleted"},  {"\u0394LOC", "Line delta"},
    {"+Bin", "Binary assets added"}, {"\u2212Bin", "Binary assets removed"},
    {"First", "First commit"},       {"Last", "Last commit"},
};

constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kNone = "\u2014";

// Both counts use the full 64 bits, so the difference needs a wider signed type. Widening before
// subtracting keeps 0 − 1 at −1 instead of wrapping to the largest unsigned value.
__int128 delta(const Contributor& c) { return static_cast<__int128>(c.added) - static_cast<__int128>(c.deleted); }

// Plain byte order, not the order of a language. For ISO 8601 UTC times written in one form it is
// also time order, which `times` relies on.
std::weak_ordering bytes(std::string_view a, std::string_view b) {
    const int r = a.compare(b);
    return r < 0 ? std::weak_ordering::less : r > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Empty times sort after every time.
std::weak_ordering times(std::string_view a, std::string_view b) {
    // When just one is empty, it is the greater. Two empty times go on to `bytes`, come out
    // equivalent and are left to the tie-breaks of `sorted`.
    if (a.empty() != b.empty()) return a.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
    return bytes(a, b);
}

// Without its leading "@" an account name sorts by letter among display and real names: "@birch"
// comes after "Aspen". A name that is empty or made of "@" alone gives an empty key, and
// lower-casing makes "Birch" and "birch" equal.
std::string name_key(const Contributor& c, NameStyle style) {
    std::string name = shown_name(c, style);
    name.erase(0, name.find_first_not_of('@') == std::string::npos ? name.size() : name.find_first_not_of('@'));
    return doc::unicode::to_lower(name);
}

// The first ten characters of an ISO 8601 time are year, month and day with their hyphens. A
// shorter text is shown whole, an empty one as the dash.
std::string date_of(std::string_view time) {
    return time.empty() ? std::string(kNone) : std::string(time.substr(0, 10));
}

std::string profile(const Contributor& c) { return "https://github.com/" + std::string(c.user); }

void name_link(dialogs::DialogContext& ctx, const Contributor& c, NameStyle style) {
    const std::string name = shown_name(c, style);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    // The account name is the ID, so two people with the same display name stay separate items. It
    // is passed as begin and end because a string_view need not end in a zero byte.
    ImGui::PushID(c.user.data(), c.user.data() + c.user.size());
    // Sizing the item to its text keeps it from taking the rest of the line, so the next name can
    // stand beside it. Without a host a click opens nothing.
    if (widgets::selectable(name.c_str(), false, 0, ImGui::CalcTextSize(name.c_str())) && ctx.host)
        ctx.host->open_url(profile(c));
    ImGui::PopID();
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) widgets::tooltip("%s", c.summary().c_str());
}

// Places the next item of a wrapping row, `width` wide: beside the last item when it ends before
// the right edge of the area, otherwise at the start of the next line.
void wrap_beside(float width) {
    // The content region is relative to the window, item rectangles are in screen coordinates,
    // hence the added window position. If the last item ends at 180 and spacing is 8, an item 40
    // wide ends at 228: it fits an area ending at 230 and wraps in one ending at 220.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
}

// A vertical separator between two groups of the controls row.
void separator() {
    wrap_beside(1);
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
}

// `order` was sorted before the call, so a click on a header changes `view` now and the order of
// the rows in the next frame.
void table(dialogs::DialogContext& ctx, View& view, const std::vector<const Contributor*>& order) {
    if (!ImGui::BeginTable("credits_table", kColumns, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) return;
    for (int col = 0; col < kColumns; ++col) {
        ImGui::TableNextColumn();
        std::string label = i18n::t(header(col));
        if (col == view.column) label += view.ascending ? " \u25B2" : " \u25BC";
        ImGui::PushID(col);
        fonts::push(fonts::Family::semibold, ImGui::GetFontSize());
        const bool clicked = widgets::small_button(label.c_str());
        fonts::pop();
        if (clicked) {
            // A click on the sorted column turns its order round; another column starts in its
            // default direction. From First, a click on Commits puts the most commits on top, and
            // a second click the fewest.
            if (col == view.column)
                view.ascending = !view.ascending;
            else {
                view.column = static_cast<uint8_t>(col);
                view.ascending = ascending_first(col);
            }
        }
        ImGui::PopID();
        if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t(long_name(col)).c_str());
    }
    for (const Contributor* c : order) {
        ImGui::TableNextColumn();
        name_link(ctx, *c, view.names);
        // Nine cells follow the name, in the order of kColumnNames from column 1 on. No row is
        // started explicitly: ten TableNextColumn calls fill one and the next call opens another,
        // so a missing cell would shift all that follow.
        for (const std::string& cell :
             {group(c->prs), group(c->commits), group(c->added), group(c->deleted), signed_(delta(*c)),
              group(c->assets_added), group(c->assets_removed), date_of(c->first), date_of(c->last)}) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(cell.c_str());
        }
    }
    ImGui::EndTable();
}

uint64_t total_commits() { return kTotalCommits; }

}  // namespace

std::span<const Contributor> detail::contributors() { return kContributors; }
std::span<const ModelCredit> detail::models() { return kModels; }

// An index outside the array is clamped: −1 gives "Name" and 12 gives "Last".
std::string_view detail::header(int column) { return kColumnNames[std::clamp(column, 0, kColumns - 1)].header; }
std::string_view detail::long_name(int column) { return kColumnNames[std::clamp(column, 0, kColumns - 1)].long_name; }
bool detail::ascending_first(int column) { return column == 0 || column == 8 || column == 9; }

std::string group(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three;
        // testing `i` rules out a leading comma. For 1234567 that is at i = 1 (six left) and i = 4
        // (three left).
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string signed_(__int128 n) {
    // Negating the smallest __int128 would overflow, so a negative number is first moved up by one
    // and the one is added back unsigned: −1500 becomes −1499, then 1499, then 1500.
    const unsigned __int128 magnitude = n < 0 ? static_cast<unsigned __int128>(-(n + 1)) + 1 : n;
    const uint64_t shown = magnitude > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                            : static_cast<uint64_t>(magnitude);
    return (n < 0 ? std::string(kMinus) : std::string("+")) + group(shown);
}

// A style for which the contributor has no name falls through to the account name.
std::string detail::shown_name(const Contributor& c, NameStyle style) {
    if (style == NameStyle::display && c.display_name) return std::string(*c.display_name);
    if (style == NameStyle::real && c.real_name) return std::string(*c.real_name);
    return "@" + std::string(c.user);
}

std::string Contributor::summary() const {
    std::string out = "@" + std::string(user) + ": " + std::to_string(prs) + " PRs, " + std::to_string(commits) +
                      " commits, +" + group(added) + " / " + std::string(kMinus) + group(deleted) + " lines (\u0394 " +
                      signed_(delta(*this)) + "), +" + std::to_string(assets_added) + " / " + std::string(kMinus) +
                      std::to_string(assets_removed) + " binary assets, ";
    out += date_of(first) + " \u2013 " + date_of(last);
    return out;
}

// The result is for ascending order. `style` matters to names alone, and a column outside 1 to 9
// compares by name.
std::weak_ordering compare(const Contributor& a, const Contributor& b, NameStyle style, int column) {
    switch (column) {
    case 1:
        return a.prs <=> b.prs;
    case 2:
        return a.commits <=> b.commits;
    case 3:
        return a.added <=> b.added;
    case 4:
        return a.deleted <=> b.deleted;
    case 5:
        return delta(a) <=> delta(b);
    case 6:
        return a.assets_added <=> b.assets_added;
    case 7:
        return a.assets_removed <=> b.assets_removed;
    case 8:
        return times(a.first, b.first);
    case 9:
        return times(a.last, b.last);
    default:
        return bytes(name_key(a, style), name_key(b, style));
    }
}

// The result points into `list`, so it is good for as long as the storage behind the span is.
std::vector<const Contributor*> sorted(std::span<const Contributor> list, int column, NameStyle style, bool ascending) {
    std::vector<const Contributor*> out;
    for (const Contributor& c : list) out.push_back(&c);
    std::stable_sort(out.begin(), out.end(), [&](const Contributor* a, const Contributor* b) {
        // Descending order swaps the operands of this comparison alone, so names that share a
        // commit count still run from A to Z. Empty times, being the greatest, come first in a
        // descending list.
        const auto primary = ascending ? compare(*a, *b, style, column) : compare(*b, *a, style, column);
        if (primary != 0) return primary < 0;
        const auto by_name = compare(*a, *b, style, 0);
        if (by_name != 0) return by_name < 0;
        return a->user < b->user;
    });
    return out;
}

std::string detail::share(uint64_t commits, uint64_t total_commits) {
    // The floor also keeps the divisor from being 0: one commit of a total of 0 is 100 / 45, shown
    // as "2.2%".
    const uint64_t over = std::max<uint64_t>(total_commits, 45);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(commits) * 100.0 / static_cast<double>(over));
    return text;
}

void contributors_ui(dialogs::DialogContext& ctx) { detail::contributors_ui(ctx, contributors()); }

void detail::contributors_ui(dialogs::DialogContext& ctx, std::span<const Contributor> list) {
    // The view's choices live in the interface memory, the defaults until first stored.
    const ImGuiID id = memory::id("credits_view");
    const std::optional<View> kept = memory::get<View>(id);
    View view = kept ? *kept : View{};

    // The controls row wraps where the view is too narrow for it.
    const auto text_width = [](const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; };
    const float button_pad = 2 * ImGui::GetStyle().FramePadding.x;
    ImGui::TextUnformatted(i18n::t("Show").c_str());
    // The order must be that of NameStyle, as the loop index is cast to it; `layouts` below is
    // tied to Layout in the same way.
    const char* styles[] = {"Username", "Display name", "Real name"};
    for (int i = 0; i < 3; ++i) {
        const std::string label = i18n::t(styles[i]);
        wrap_beside(text_width(label));
        if (widgets::selectable(label.c_str(), static_cast<int>(view.names) == i, 0,
                                ImGui::CalcTextSize(label.c_str())))
            view.names = static_cast<NameStyle>(i);
    }
    separator();
    wrap_beside(text_width(i18n::t("Sort")));
    ImGui::TextUnformatted(i18n::t("Sort").c_str());
    wrap_beside(170);
    ImGui::SetNextItemWidth(170);
    if (widgets::combo_begin("##credits_sort", i18n::t(long_name(view.column)).c_str())) {
        for (int col = 0; col < kColumns; ++col)
            if (widgets::selectable(i18n::t(long_name(col)).c_str(), col == view.column)) {
                // Picking the column already sorted by puts its default direction back, where a
                // click on its table header reverses the order.
                view.column = static_cast<uint8_t>(col);
                view.ascending = ascending_first(col);
            }
        widgets::combo_end();
    }
    const char* arrow = view.ascending ? "\u25B2" : "\u25BC";
    wrap_beside(text_width(arrow) + button_pad);
    if (widgets::small_button(arrow)) view.ascending = !view.ascending;
    if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t("Reverse the order").c_str());
    separator();
    const char* layouts[] = {"Grab bag", "Table"};
    for (int i = 0; i < 2; ++i) {
        const std::string label = i18n::t(layouts[i]);
        wrap_beside(text_width(label));
        if (widgets::selectable(label.c_str(), static_cast<int>(view.layout) == i, 0,
                                ImGui::CalcTextSize(label.c_str())))
            view.layout = static_cast<Layout>(i);
    }

    ImGui::TextDisabled("%s",
                        i18n::fmt(i18n::t("{contributors} contributors \u00B7 {commits} commits"),
                                  {{"contributors", std::to_string(list.size())}, {"commits", group(total_commits())}})
                            .c_str());
    ImGui::Separator();
    if (ImGui::BeginChild("credits_scroll", ImVec2(0, 0))) {
        // Sorted anew in each frame that draws the list, after the controls above, so a change
        // made there shows at once.
        const auto order = sorted(list, view.column, view.names, view.ascending);
        if (order.empty())
            ImGui::TextUnformatted(i18n::t("No contributor data was built into this copy.").c_str());
        else if (view.layout == Layout::table)
            table(ctx, view, order);
        else
            // One wrapping row: each link and each dot between two goes on the line it fits.
            for (std::size_t i = 0; i < order.size(); ++i) {
                // The widths tested are those of the texts drawn next, so a name that does not fit
                // moves to a new line whole.
                if (i) {
                    wrap_beside(ImGui::CalcTextSize("\u00B7").x);
                    ImGui::TextDisabled("\u00B7");
                    wrap_beside(ImGui::CalcTextSize(shown_name(*order[i], view.names).c_str()).x);
                }
                name_link(ctx, *order[i], view.names);
            }
    }
    // ImGui wants EndChild whatever BeginChild returned, so this stands outside the `if`.
    ImGui::EndChild();
    // Stored last, so that clicks on the table headers, which write to `view` inside the child,
    // are kept too.
    memory::set(id, view);
}

std::array<std::string, 6> detail::model_row(const ModelCredit& m, uint64_t total_commits) {
    return {std::string(m.company),          std::string(m.model),
            std::string(m.version),          group(m.commits),
            share(m.commits, total_commits), "+" + group(m.added) + " / " + std::string(kMinus) + group(m.removed)};
}

void models_ui() {
    if (!ImGui::BeginChild("credits_models_scroll", ImVec2(0, 0))) {
        ImGui::EndChild();
        return;
    }
    if (ImGui::BeginTable("credits_models", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        for (const char* h : {"Company", "Model", "Version", "Commits", "% of all commits", "Lines +/\u2212"}) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(i18n::t(h).c_str());
        }
        // Each tool's six texts fill one row under the six headings, so model_row must keep to
        // their order and number.
        for (const ModelCredit& m : models())
            for (const std::string& cell : model_row(m, total_commits())) {
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(cell.c_str());
            }
        ImGui::EndTable();
    }
    ImGui::EndChild();
}

}  // namespace quirewell::interface::credits
