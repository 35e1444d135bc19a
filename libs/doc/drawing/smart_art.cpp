/*
 * Turns user-given ids into diagram layouts and colour schemes, supplies starter outlines, and
 * keeps an outline's nesting consistent. The outline is a flat list in which depth is only a
 * number per item, so the tree is worked out from the order of the items. `sanitize` first makes
 * the levels free of gaps, and `parents` then reads the tree from them.
 */
#include "doc/drawing/smart_art.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "doc/drawing/chart.hpp"
#include "doc/user_id.hpp"

namespace quirewell::doc::smart_art {
namespace {

constexpr std::size_t kMaxItems = 100;
constexpr int kMaxLevel = 7;

}  // namespace

// The extra name "list" is tried before the layout keywords.
std::optional<SmartArtLayout> smart_art_layout_from_id(std::string_view id) {
    static constexpr std::array<std::string_view, 1> aliases{"list"};
    if (user_id_index(aliases, id)) return SmartArtLayout::basicList;
    return from_user_id<SmartArtLayout>(id);
}

std::optional<SmartArtColors> smart_art_colors_from_id(std::string_view id) { return from_user_id<SmartArtColors>(id); }

std::string clean_text(std::string_view text) { return chart::clean_text(text); }

// The levels written here already keep the rule that `sanitize` enforces: the first item is at 0
// and no item is more than one level below its predecessor.
SmartArtSpec SmartArtSpec::sample(SmartArtLayout layout) {
    SmartArtSpec s;
    s.layout = layout;
    s.colors = SmartArtColors::accent1;
    auto top = [](std::initializer_list<const char*> texts) {
        std::vector<SmartArtItem> items;
        for (const char* t : texts) items.push_back({t, 0});
        return items;
    };
    switch (layout) {
    case SmartArtLayout::basicList:
        s.items = top({"Ideas", "Notes", "Drafts", "Edits", "Final"});
        break;
    case SmartArtLayout::process:
    case SmartArtLayout::cycle:
        s.items = top({"Plan", "Build", "Test", "Ship"});
        break;
    case SmartArtLayout::hierarchy:
        s.items = {{"Lead", 0}, {"Design", 1}, {"Sketches", 2}, {"Build", 1}, {"Code", 2}, {"Tests", 2}};
        break;
    case SmartArtLayout::pyramid:
    case SmartArtLayout::venn:
        s.items = top({"People", "Process", "Tools"});
        break;
    case SmartArtLayout::radial:
        s.items = {{"Goal", 0}, {"Plan", 1}, {"Build", 1}, {"Test", 1}, {"Ship", 1}};
        break;
    case SmartArtLayout::matrix:
        s.items = top({"Strengths", "Weaknesses", "Chances", "Risks"});
        break;
    }
    return s;
}

// Items are corrected front to back because each limit uses the already corrected level before it.
// Levels 3, 5, 5 become 0, 1, 2.
void SmartArtSpec::sanitize() {
    if (items.size() > kMaxItems) items.resize(kMaxItems);
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto& item = items[i];
        item.text = smart_art::clean_text(item.text);
        if (i == 0) {
            item.level = 0;
        } else {
            const int limit = std::min(items[i - 1].level + 1, kMaxLevel);
            item.level = static_cast<std::uint8_t>(std::min<int>(item.level, limit));
        }
    }
}

// The stack holds the chain of open ancestors, one per level. An item first cuts the stack to its
// own level, which closes deeper branches, and then takes the last entry as its parent. For levels
// 0, 1, 2, 1 the fourth item cuts the stack to the first item alone, so its parent is index 0.
std::vector<std::optional<std::size_t>> SmartArtSpec::parents() const {
    std::vector<std::optional<std::size_t>> out;
    out.reserve(items.size());
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t level = items[i].level;
        if (stack.size() > level) stack.resize(level);
        if (level > 0 && !stack.empty())
            out.push_back(stack.back());
        else
            out.push_back(std::nullopt);
        stack.push_back(i);
    }
    return out;
}

}  // namespace quirewell::doc::smart_art
