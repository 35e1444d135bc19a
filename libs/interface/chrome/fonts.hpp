#pragma once
// The interface fonts: a proportional, a medium and a semibold family, with East Asian faces
// added when the interface language or a shown document name needs them. The toolkit's font
// atlas holds only the characters needed, and is rebuilt when new ones are wanted.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace quirewell::interface {
namespace i18n {
struct LangInfo;
}

namespace fonts {

enum class Family { proportional, medium, semibold };

// The font file of a family (and of the East Asian fallback), before the compiled-in faces exist.
std::string face_path(Family family);
std::string cjk_face_path(Family family);

// The display's pixels per interface point; the atlas is rasterised for it on the next `ensure`.
void set_pixels_per_point(float scale);
// An atlas built ahead of the toolkit's context, on any thread, while the window is made.
struct Prebuilt {
    std::unique_ptr<ImFontAtlas> atlas;  // handed to the toolkit's context, which then shares it
    std::set<unsigned short> chars;
    std::vector<unsigned short> ranges;
    const i18n::LangInfo* lang = nullptr;
    float scale = 1.0f;
    ImFont* fonts[3] = {nullptr, nullptr, nullptr};
};
Prebuilt prebuild(const i18n::LangInfo& lang, float scale, std::string_view extra);
// Takes over a prebuilt atlas (the toolkit context must use `built.atlas`); the next `ensure`
// rebuilds only when it needs more characters or another scale.
void adopt(Prebuilt& built);

// Makes sure the atlas covers the language's texts and `extra`; true when it was rebuilt (the
// renderer must upload the new atlas before the next frame).
bool ensure(const i18n::LangInfo& lang, std::string_view extra);
// Asks for the characters of `text` (East Asian ones with the East Asian faces) in the atlas the
// next `ensure` builds; true when the atlas lacks some of them, so that the caller asks for
// another frame.
bool want(std::string_view text);
// Lets go of the fonts of a toolkit context that is about to be destroyed: until the next
// `ensure` or `adopt`, a push uses the context's current font.
void forget();
// Uses a family at a size in points until `pop`.
void push(Family family, float size);
void pop();

}  // namespace fonts
}  // namespace quirewell::interface
