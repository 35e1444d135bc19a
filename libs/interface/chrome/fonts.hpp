#pragma once
// The interface fonts: a proportional, a medium, a semibold and a monospace family drawn with the
// compiled-in faces (Inter in three weights, Source Sans 3 behind them, JetBrains Mono), the
// toolkit's own face, and East Asian and other faces behind them all. The font definitions name
// the faces and list each family's; the toolkit's font atlas is made from them and holds only the
// characters needed, and is rebuilt when new ones are wanted. The toolkit takes no font
// definitions of its own, only an atlas of rasterised glyphs, so this module builds that atlas from
// the definitions (and keeps built atlases on disk, so that a start need not rasterise them again).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/face.hpp"
#include "fonts/ui_fallback.hpp"

struct ImFont;
struct ImFontAtlas;

namespace quirewell::interface {
namespace i18n {
struct LangInfo;
struct CjkFontText;
}  // namespace i18n

namespace fonts {

enum class Family { proportional, medium, semibold, monospace };
inline constexpr int kFamilies = 4;

// A face the definitions register: its font bytes, never copied (the program's own, or a face
// loaded for the run), and its place in a collection; drawn with the toolkit's default
// adjustments (scale 1, no offsets).
struct FontData {
    std::span<const uint8_t> bytes;
    uint32_t index = 0;
};
// A family of the definitions: the proportional or the monospace one, or one by its name.
struct FontFamily {
    enum class Kind { proportional, monospace, name };
    Kind kind = Kind::proportional;
    std::string name;
    friend bool operator==(const FontFamily&, const FontFamily&) = default;
};
inline const FontFamily kProportional{FontFamily::Kind::proportional, {}};
inline const FontFamily kMonospace{FontFamily::Kind::monospace, {}};
// The family a `Family` is drawn with: "medium" and "semibold" by their names.
FontFamily font_family(Family family);

// The faces of the interface's text under the names they are registered by, and each family as
// the ordered list of those names (the first face that has a glyph wins).
struct FontDefinitions {
    std::vector<std::pair<std::string, FontData>> font_data;  // in the order registered
    std::vector<std::pair<FontFamily, std::vector<std::string>>> families;

    const FontData* data(std::string_view name) const;
    // The family's list; none when the definitions lack the family.
    std::vector<std::string>* family(const FontFamily& family);
    const std::vector<std::string>* family(const FontFamily& family) const;
};

// The display's pixels per interface point; the atlas is rasterised for it on the next `ensure`.
void set_pixels_per_point(float scale);
// An atlas built ahead of the toolkit's context, on any thread, while the window is made.
struct Prebuilt {
    std::unique_ptr<ImFontAtlas> atlas;  // handed to the toolkit's context, which then shares it
    std::set<unsigned short> chars;
    std::vector<unsigned short> ranges;
    const i18n::LangInfo* lang = nullptr;
    float scale = 1.0f;
    ImFont* fonts[kFamilies + 1] = {};  // each family's, then the proportional one at the toolkit's own size
    bool system_cjk = false;            // the system East Asian face was wanted
};
Prebuilt prebuild(const i18n::LangInfo& lang, float scale, std::string_view extra);
// Takes over a prebuilt atlas (the toolkit context must use `built.atlas`); the next `ensure`
// rebuilds only when it needs more characters or another scale.
void adopt(Prebuilt& built);

// Makes sure the atlas covers the language's texts and `extra`, with the system East Asian face
// behind the others once `cjk_wanted` asks for it (it stays for the run); true when it was rebuilt
// (the renderer must upload the new atlas before the next frame).
bool ensure(const i18n::LangInfo& lang, std::string_view extra, bool cjk_wanted = false);
// Whether the atlas is built with the system East Asian face behind the others (a system without
// one adds nothing).
bool with_system_cjk();
// Asks for the characters of `text` (East Asian ones with the East Asian faces) in the atlas the
// next `ensure` builds; true when the atlas lacks some of them, so that the caller asks for
// another frame.
bool want(std::string_view text);
// Whether characters asked for wait for the next `ensure` (the window then draws another frame).
bool waiting();
// Lets go of the fonts of a toolkit context that is about to be destroyed: until the next
// `ensure` or `adopt`, a push uses the context's current font.
void forget();
// Whether the atlas's font of the family draws every character of `text`.
bool covers(Family family, std::string_view text);
// The size in points of text drawn without a size of its own (the body text once an atlas is
// built; the toolkit's own size before).
float default_points();
// Uses a family at a size in points until `pop`.
void push(Family family, float size);
// The toolkit font of a family (the current font while no atlas has been built), for drawing
// text at a given size without pushing it.
ImFont* face(Family family);
void pop();

}  // namespace fonts
}  // namespace quirewell::interface

namespace quirewell::interface::theme {

// The interface's font definitions: the toolkit's, the five compiled-in faces ("Inter",
// "InterMedium", "InterSemiBold", "SourceSans", "Mono"), the families proportional ("Inter", the
// toolkit's faces, "SourceSans"), monospace ("Mono", the toolkit's faces), "medium"
// ("InterMedium", "Inter", "SourceSans") and "semibold" ("InterSemiBold", "Inter",
// "SourceSans"), and behind each of the four the compiled-in East Asian faces (the Chinese one
// first when `chinese_first`) and, with `with_system_cjk`, the system East Asian face for that
// order when there is one ("system " and its name).
fonts::FontDefinitions font_definitions(bool chinese_first, bool with_system_cjk);
// Appends the faces to the definitions behind every family they have, each registered as
// "fallback ", its family, its style and its place in its file, joined by spaces.
void add_fallback_faces(fonts::FontDefinitions& definitions, std::span<const ::quirewell::fonts::FacePtr> faces);

}  // namespace quirewell::interface::theme

namespace quirewell::interface::theme::system_cjk_font {

// The system face for the East Asian characters of a Chinese (`ZH`) or any other (`OTHER`)
// interface that the compiled-in faces lack; none when they lack none or no system face draws
// them. Each is searched on its first use (the first caller searches, others wait) and kept for
// the rest of the run; computing one leaves the other alone.
const std::optional<::quirewell::fonts::ui_fallback::SystemUiFont>& ZH();
const std::optional<::quirewell::fonts::ui_fallback::SystemUiFont>& OTHER();

}  // namespace quirewell::interface::theme::system_cjk_font
