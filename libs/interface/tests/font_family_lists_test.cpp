// The family lists of the font boxes, kept in the preview cache for the interface language, and
// what the frame logic does when fonts are added or removed: the document is laid out again and
// the lists are built again, with the new family in them.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_entry.hpp"
#include "fonts/fontdb.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/previews/preview_cache.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::previews {
struct PreviewsSteps {
    static bool has_family_list(const Previews& cache) { return cache.has_family_list(); }
};
}  // namespace quirewell::interface::previews

namespace font_family_lists_test {

using namespace quirewell;
using namespace quirewell::interface;
namespace qf = quirewell::fonts;

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct InLanguage {
    explicit InLanguage(const char* code) { i18n::CURRENT = *i18n::Lang::from_code(code); }
    ~InLanguage() { i18n::CURRENT = *i18n::Lang::from_code("en"); }
};

// Liberation Mono renamed to a family no folder holds (`word` has ten letters, as "Liberation").
std::string renamed_font(const std::string& word) {
    std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto wide = [](const std::string& s) {
        std::string out;
        for (char c : s) out += std::string{'\0', c};
        return out.substr(1);
    };
    for (const auto& [from, to] : {std::pair{std::string("Liberation"), word}, {wide("Liberation"), wide(word)}})
        for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
            bytes.replace(at, from.size(), to);
    return bytes;
}

// The list has every family once, hidden ones left out and the two Aptos families always there,
// sorted by the lower-case form; names show and store in the interface language, a shown name in
// another language passing through unchanged, and a change of language builds the lists again.
TEST(FontFamilyLists, ListsAndNamesFollowTheInterfaceLanguage) {
    previews::Previews cache(nullptr);
    const InLanguage en("en");
    const std::vector<std::string> families = cache.families();
    EXPECT_TRUE(listed(families, "Aptos") && listed(families, "Aptos Display"));
    EXPECT_TRUE(listed(families, "BIZ UDMincho"));
    EXPECT_TRUE(
        std::none_of(families.begin(), families.end(), [](const std::string& n) { return n.starts_with('.'); }));
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end()) << "each once";
    EXPECT_EQ(cache.font_shown("biz udmincho"), "biz udmincho") << "no other name in English";
    EXPECT_EQ(cache.font_stored("BIZ UD\u660E\u671D"), "BIZ UD\u660E\u671D")
        << "a Japanese name is not an English one: it passes through";
    EXPECT_TRUE(listed(cache.east_asian_families(), "BIZ UDMincho"));

    const InLanguage ja("ja");
    const std::vector<std::string> in_japanese = cache.families();
    EXPECT_TRUE(listed(in_japanese, "BIZ UD\u660E\u671D"));
    EXPECT_FALSE(listed(in_japanese, "BIZ UDMincho"));
    EXPECT_EQ(cache.font_shown("biz udmincho"), "BIZ UD\u660E\u671D") << "whatever the case of the stored name";
    EXPECT_EQ(cache.font_shown("BIZ UDMincho"), "BIZ UD\u660E\u671D");
    EXPECT_EQ(cache.font_stored("BIZ UD\u660E\u671D"), "BIZ UDMincho");
    EXPECT_EQ(cache.font_stored("Typed Family"), "Typed Family");
    const std::vector<std::string> east_asian = cache.east_asian_families();
    EXPECT_TRUE(listed(east_asian, "BIZ UD\u660E\u671D"));
    EXPECT_FALSE(listed(east_asian, "BIZ UDMincho")) << "built again for the language";
}

// A font change seen by the frame logic lays the document out again and makes the lists be built
// again, so that the boxes offer the added family; frames without a change keep both.
TEST(FontFamilyLists, TheFrameLogicTakesInAddedAndRemovedFonts) {
    ToolkitContext context;
    TextureHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, &host);
    engine::Services services;
    services.layout = engine::page_layout_service();
    app.session->set_services(std::move(services));
    previews::Previews& cache = app.previews;
    const char* family = "Listingful Mono";
    ASSERT_FALSE(listed(cache.families(), family));
    frame_with(false, [&] { app.logic(); });  // the first frame gives the session its editing language
    ASSERT_TRUE(app.session->layout());
    frame_with(false, [&] { app.logic(); });
    EXPECT_TRUE(app.session->cached_layout.has_value()) << "no change: the layout is kept";
    EXPECT_TRUE(previews::PreviewsSteps::has_family_list(cache)) << "and the list";

    qf::FontDb::global().fonts_changed();  // as a document's embedded fonts do
    const int repaints = host.repaints;
    frame_with(false, [&] { app.logic(); });
    EXPECT_FALSE(app.session->cached_layout.has_value()) << "laid out again with the fonts there are now";
    EXPECT_FALSE(previews::PreviewsSteps::has_family_list(cache));
    EXPECT_GT(host.repaints, repaints);
    ASSERT_TRUE(app.session->layout());
    ASSERT_FALSE(listed(cache.families(), family));

    const std::string bytes = renamed_font("Listingful");
    ASSERT_FALSE(bytes.empty()) << "scripts/setup installs Liberation";
    auto added = qf::FontDb::global().install_font("listable.ttf",
                                                   {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(added) << added.error().message();
    ASSERT_EQ(added->first.faces.at(0).first, family);
    EXPECT_FALSE(listed(cache.families(), family)) << "until the frame logic sees the change";
    frame_with(false, [&] { app.logic(); });
    EXPECT_TRUE(listed(cache.families(), family));
    EXPECT_FALSE(app.session->cached_layout.has_value());

    ASSERT_TRUE(qf::FontDb::global().remove_user_font(family));
    frame_with(false, [&] { app.logic(); });
    EXPECT_FALSE(listed(cache.families(), family));
}

}  // namespace font_family_lists_test
