// The command records of the `wordart` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/wordart/wordart.hpp"

namespace quirewell::engine::cmd::wordart {

// Each row ties an id to a handler declared in wordart.hpp, with its fields in the order of
// CommandSpec. That struct holds string views, so the texts must stay literals or other storage
// that outlives the registry. The argument help is plain text that nothing here compares with the
// handlers: a key renamed in a handler, such as "preset" or "adj" in transform, has to be renamed
// in its row too.
std::vector<CommandSpec> specs() {
    // All rows use `always`, so a command without a fitting target is refused by its handler
    // instead: transform answers "not available" when it finds no shape. The empty fourth field
    // means no default shortcut.
    return {
        {"insert.zuvaArt", "ZuvaArt", "Insert › Text", "",
         R"~({"text"?: string, "style"?: ZuvaArt style id (see format.textEffects), "transform"?: "textArchUp"|"textArchDown"|"textCircle"|"textWave1"|… (a DrawingML preset text warp)})~",
         always, insert, true},
        {"format.textEffects", "Text Effects", "Home › Font", "",
         R"~({"style"?: "solid"|"outlined"|"hollow"|"gradient"|"shadowed"|"glowing"|"reflected"|"sunset", "clear"?: bool, "fill"?: "RRGGBB"|"none" (hollow)|{"color": "RRGGBB", "transparency"?: %}|{"gradient": ["RRGGBB", …], "angle"?: deg}|null (the run's colour), "outline"?: "RRGGBB"|"none"|{"color"?: "RRGGBB"|null, "width"?: pt, "transparency"?: %}|null, "shadow"?: preset|{"color"?, "transparency"?, "blur"?, "distance"?, "angle"?}|null, "glow"?: pt|{"color"?, "size"?, "transparency"?}|null, "reflection"?: bool|{"transparency"?: %, "size"?: %, "distance"?: pt}|null}  (an omitted key is left as it is; with a shape selected or the caret in a text box, the box's whole text))~",
         always, text_effects, true},
        {"zuvaArt.style", "ZuvaArt Styles", "Shape Format › ZuvaArt Styles", "",
         R"~({"style": "solid"|"outlined"|"hollow"|"gradient"|"shadowed"|"glowing"|"reflected"|"sunset"})~", always,
         style, true},
        {"zuvaArt.textFill", "Text Fill", "Shape Format › ZuvaArt Styles", "",
         R"~({"fill": "RRGGBB"|"none"|{"gradient": ["RRGGBB", …], "angle"?: deg}|null})~", always, text_fill, true},
        {"zuvaArt.textOutline", "Text Outline", "Shape Format › ZuvaArt Styles", "",
         R"~({"color"?: "RRGGBB"|null, "width"?: pt} or {"outline": "none"|null})~", always, text_outline, true},
        {"zuvaArt.transform", "Transform", "Shape Format › ZuvaArt Styles", "",
         R"~({"preset": "textArchUp"|"textArchDown"|"textCircle"|"textWave1"|"textSlantUp"|"textSlantDown"|"textInflate"|"textDeflate"|"textChevron"|"textChevronInverted"|"textTriangle"|"textTriangleInverted"|… (any DrawingML preset text warp)|"none", "adj"?: n (the preset's adjust value)})~",
         always, transform, true},
    };
}

}  // namespace quirewell::engine::cmd::wordart
