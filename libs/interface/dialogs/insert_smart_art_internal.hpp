#pragma once
// The layouts' words that the SmartArt page, the SmartArt Design tab's layout gallery and their
// tests share: each layout's command id, title, category and description, and the categories.
#include <array>
#include <string_view>

#include "interface/dialogs/insert_smart_art.hpp"

namespace quirewell::interface::dialogs_smart_art {

struct LayoutText {
    SmartArtLayout layout;
    std::string_view id;      // the command's layout id
    const char* title;        // English
    const char* category;     // English
    const char* description;  // English
};
extern const std::array<LayoutText, 8> kLayouts;
extern const std::array<const char*, 8> kCategories;  // "All" first
const LayoutText& layout_text(SmartArtLayout layout);

}  // namespace quirewell::interface::dialogs_smart_art
