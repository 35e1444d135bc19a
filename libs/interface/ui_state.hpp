#pragma once
// The persisted interface settings (`ui.json`): the record, its defaults, its JSON form and the
// lenient reading that costs a bad member only that member.
//
// The editing preferences, the key map and the ribbon layout are held through Shared records
// (copy-on-write holders: each record has its own value, as a plain member would), so this header,
// which every interface unit includes, names them only: a unit that reads or changes them includes
// engine/settings/prefs.hpp, keymap.hpp or ribbon.hpp itself.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/shared.hpp"
#include "engine/forward.hpp"
#include "engine/json_util.hpp"
#include "interface/chrome/appearance.hpp"
#include "interface/chrome/window_geometry.hpp"
#include "interface/error.hpp"
#include "interface/file_view/print_settings.hpp"

namespace quirewell::interface {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// "auto" (no percentage) or a whole percentage from 50 to 300.
struct InterfaceSize {
    std::optional<std::uint16_t> percent;
    friend bool operator==(const InterfaceSize&, const InterfaceSize&) = default;
};

namespace dialogs_insert {
// A recently inserted symbol: the character as text and its font (empty for the normal text font).
struct RecentSymbol {
    std::string ch;
    std::string font;
    friend bool operator==(const RecentSymbol&, const RecentSymbol&) = default;
};
}  // namespace dialogs_insert

struct UiState {
    // The defaults (made where the shared records' members are known).
    UiState();

    std::string tab = "Home";
    bool backstage = false;
    std::string backstagePage = "home";
    bool ribbonCollapsed = false;
    std::vector<std::string> recent;
    std::vector<dialogs_insert::RecentSymbol> recentSymbols;
    std::vector<std::string> recentColors;
    Appearance theme = Appearance::light;
    InterfaceSize uiScale;
    std::optional<engine::JsonBox> interfaceSize;  // older member: read, never written
    Animations animations = Animations::system;
    std::optional<bool> dark;  // older member: read, never written
    std::string navTab = "headings";
    bool showDiscord = true;
    std::string author;
    std::optional<WindowGeometry> window;
    std::string language = "auto";
    base::Shared<engine::session::Prefs> editing;
    float readAloudRate = 1.0f;
    bool readAloudSkipCitations = true;
    bool keytipsEnabled = true;  // key tips on at all; spelt as its settings key, as every member here
    bool darkPage = false;
    bool caretAnimation = true;
    base::Shared<engine::KeyMap> keyboard;
    base::Shared<engine::RibbonLayout> ribbon;
    std::vector<std::string> captionLabels;
    std::vector<engine::JsonBox> inkPens;  // pen objects {"kind", "color", "width"}, at most 24
    std::string initials;
    std::string optionsPane = "general";
    uint64_t recentCount = 12;
    bool miniToolbar = true;
    bool alignmentGuides = true;
    bool startScreen = true;
    bool printBackgrounds = false;
    bool updateFieldsBeforePrint = false;
    std::vector<std::string> dictionary;

    // Kept for the run, neither written nor read: the Print page's choices.
    print_page::PrintSettings print_settings;

    // The 34 members of the file in their order.
    OrderedJson serialize(FloatText floats = FloatText::widened) const;
    // The file's text: two-space indentation, no line feed at the end.
    std::string to_file_text() const;
    // The strict reader: every known member must read; unknown members are skipped.
    static std::expected<UiState, UiError> from_value(const Json& v);
    // The settings of a file's text, read leniently; none when the text is not a JSON object.
    static std::optional<UiState> from_json(std::string_view text);
};

namespace options {

// The settings of a stored value: the stored members laid over the defaults one at a time, a
// member that does not read keeping its default. Never fails.
UiState lenient(const Json& stored);
// Lays the members of `stored` over the object at `path` inside `root` (edited in place), in the
// byte order of their names, each kept only when the whole record still reads with it; objects
// over objects are merged member by member down to four levels below the top (`depth` counts
// them). A path that leads to no object stops the merge at that level.
void overlay(Json& root, std::vector<std::string>& path, const Json& stored, int depth);

}  // namespace options

}  // namespace quirewell::interface
