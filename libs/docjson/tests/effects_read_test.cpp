// Reading the text effects of characters and the shadow and glow they share with shapes: every
// member may be left out and takes the record's own default, null leaves an optional member
// unset, and the same JSON gives the same record from a document's text, from a block held
// before it is read and from a command's value; only the words of a surplus array differ.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/drawing/wordart.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;

// The dump has its object members sorted by name and no spaces, so expected strings here follow
// the alphabet (angle, blur, color) and not the places of the array form. A null pointer gives
// "unset", which stays distinct from "{}", the form of effects that are present but have nothing
// set.
std::string form(const doc::wordart::TextEffects* fx) { return fx ? docjson::to_value(*fx).dump() : "unset"; }

// The effects read as a style sheet's default character properties, from the document's text.
std::string from_text(const std::string& effects) {
    // The effects are spliced in as raw text, so repeated names, odd order and stray commas reach
    // the reader exactly as a case wrote them. The three closing braces end defaultChr, styles and
    // the document.
    auto d = docjson::document_from_json(R"({"styles": {"defaultChr": {"textEffects": )" + effects + "}}}");
    // A failure comes back through the same string as a success, which lets one expected text per
    // case cover both outcomes.
    if (!d) return d.error().message;
    // The reference points into `d`, so the form has to be made before this function returns.
    const auto& fx = d->styles.defaultChr.text_effects;
    return form(fx ? &*fx : nullptr);
}

// The same as the properties of a paragraph mark, held with their block before they are read.
std::string from_held(const std::string& effects) {
    // The paragraph has empty text and no runs, so the mark is the one part of it that can fail.
    // The mark, the block, the list and the document are closed after the effects.
    auto d = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "", "runs": [], "mark": {"textEffects": )" + effects + "}}]}");
    if (!d) return d.error().message;
    // The literal above supplies one paragraph with a mark, so the block and the mark are
    // dereferenced directly; just the effects inside the mark are tested for being unset.
    const auto& mark = d->body.at(0)->para()->mark;
    return form(mark->text_effects ? &*mark->text_effects : nullptr);
}

// The same as a command's argument.
std::string from_value(const std::string& effects) {
    // json::parse throws on malformed text, so a case with broken syntax must not be passed here;
    // the callers leave such cases out.
    auto fx = docjson::from_value<doc::wordart::TextEffects>(json::parse(effects));
    return fx ? form(&*fx) : fx.error().message;
}

// A shadow given as {} or [] reads as this. By place the members run colour, transparency, blur,
// distance, angle, rotWithShape, so the array [[0, 0, 0], 60, 4, 3, 45, false] would spell the
// same record.
const std::string kShadow =
    R"({"angle":45.0,"blur":4.0,"color":[0,0,0],"distance":3.0,"rotWithShape":false,"transparency":60.0})";
// The default colour of a glow is not black, unlike that of the shadow and the outline; by place
// the colour comes first.
const std::string kGlow = R"({"color":[21,96,130],"size":5.0,"transparency":60.0})";
// Black stands here because the colour was left out. An explicit null is a different input and
// gives an outline whose colour is null.
const std::string kOutline = R"({"color":[0,0,0],"transparency":0.0,"width":0.75})";
// Transparency takes the first place of the array form: [10] changes it from 50 to 10 and leaves
// the other three members at these values.
const std::string kReflection = R"({"blur":0.5,"distance":0.0,"size":50.0,"transparency":50.0})";

// Each case goes through the document text, the held block and the parsed value against a single
// expected string, so a change in one reader's defaults or wording shows up as a difference
// between sources.
TEST(EffectsRead, DefaultsNullsAndRefusalsAreTheSameFromEverySource) {
    struct Case {
        const char* what;
        // `effects` is the JSON put under textEffects; `want` is either the sorted dump of the
        // record read or the exact message of the refusal.
        std::string effects, want;
    };
    // The places of the array form are fill, outline, shadow, glow, reflection. In [null, null,
    // {}, null, {}] the third and fifth elements therefore give a default shadow and a default
    // reflection, and the dump lists the reflection first because of its name. A null counts as a
    // first occurrence, so a shadow that is null and then set is still a repeat.
    const Case cases[] = {
        {"empty object", "{}", "{}"},
        {"empty array", "[]", "{}"},
        {"every member null", R"({"fill": null, "outline": null, "shadow": null, "glow": null, "reflection": null})",
         "{}"},
        {"five nulls as an array", "[null, null, null, null, null]", "{}"},
        {"empty shadow", R"({"shadow": {}})", R"({"shadow":)" + kShadow + "}"},
        {"shadow as an empty array", R"({"shadow": []})", R"({"shadow":)" + kShadow + "}"},
        {"empty glow", R"({"glow": {}})", R"({"glow":)" + kGlow + "}"},
        {"outline without colour is black", R"({"outline": {}})", R"({"outline":)" + kOutline + "}"},
        {"outline with a null colour has none", R"({"outline": {"color": null}})",
         R"({"outline":{"color":null,"transparency":0.0,"width":0.75}})"},
        {"empty reflection", R"({"reflection": {}})", R"({"reflection":)" + kReflection + "}"},
        {"reflection of one element", R"({"reflection": [10]})",
         R"({"reflection":{"blur":0.5,"distance":0.0,"size":50.0,"transparency":10.0}})"},
        {"members in array places", R"([null, null, {}, null, {}])",
         R"({"reflection":)" + kReflection + R"(,"shadow":)" + kShadow + "}"},
        {"shadow of a colour alone", R"({"shadow": ["#FF8000"]})",
         R"({"shadow":{"angle":45.0,"blur":4.0,"color":[255,128,0],"distance":3.0,"rotWithShape":false,"transparency":60.0}})"},
        {"values kept out of range", R"({"shadow": {"transparency": 150, "angle": -30}})",
         R"({"shadow":{"angle":-30.0,"blur":4.0,"color":[0,0,0],"distance":3.0,"rotWithShape":false,"transparency":150.0}})"},
        {"names of other case and spelling are skipped",
         R"({"shadow": {"Color": "zz", "rot_with_shape": 5, "rotwithshape": true}, "Glow": 1})",
         R"({"shadow":)" + kShadow + "}"},
        {"shadow with a null colour", R"({"shadow": {"color": null}})",
         "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {"shadow as [null]", R"({"shadow": [null]})",
         "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
        {"blur as text", R"({"shadow": {"blur": "4"}})", R"(invalid type: string "4", expected f32)"},
        {"rotWithShape as a number", R"({"shadow": {"rotWithShape": 0}})",
         "invalid type: integer `0`, expected a boolean"},
        {"glow size null", R"({"glow": {"size": null}})", "invalid type: null, expected f32"},
        {"outline width as text", R"({"outline": {"width": "1"}})", R"(invalid type: string "1", expected f32)"},
        {"blur twice", R"({"shadow": {"blur": 1, "blur": 1}})", "duplicate field `blur`"},
        {"shadow null, then set", R"({"shadow": null, "shadow": {}})", "duplicate field `shadow`"},
        {"effects as text", R"("glow")", R"(invalid type: string "glow", expected struct TextEffects)"},
        {"effects as a number", "5", "invalid type: integer `5`, expected struct TextEffects"},
        {"effects as a flag", "true", "invalid type: boolean `true`, expected struct TextEffects"},
        {"shadow as text", R"({"shadow": "x"})", R"(invalid type: string "x", expected struct Shadow)"},
        {"glow as a number", R"({"glow": 1})", "invalid type: integer `1`, expected struct Glow"},
        {"outline as a flag", R"({"outline": false})", "invalid type: boolean `false`, expected struct TextOutline"},
        {"reflection as text", R"({"reflection": "x"})", R"(invalid type: string "x", expected struct Reflection)"},
        {"fill kind of another case", R"({"fill": {"type": "Solid", "color": [0, 0, 0]}})",
         "unknown variant `Solid`, expected one of `none`, `solid`, `gradient`"},
    };
    // EXPECT records a mismatch and goes on, so one run reports all differing cases; the label
    // names both the source and the case.
    for (const Case& c : cases) {
        EXPECT_EQ(from_text(c.effects), c.want) << "text: " << c.what;
        EXPECT_EQ(from_held(c.effects), c.want) << "held: " << c.what;
        // A parsed value keeps one of two members of the same name: repeats cannot reach it.
        if (c.want.starts_with("duplicate")) continue;
        // Whether this line runs depends on the wording of `want`: the repeated blur and the
        // repeated shadow stop before it. A new case whose expected text begins with "duplicate"
        // would also be left out here.
        EXPECT_EQ(from_value(c.effects), c.want) << "value: " << c.what;
    }
}

// The same surplus is worded in three ways: the document text stops at the element after the last
// place, the held reader names the length and the member count, and the value reader names the
// length alone.
TEST(EffectsRead, SurplusArrayElementsFailInTheWordsOfTheirSource) {
    struct Case {
        const char* what;
        // An empty `held` marks a case that is tried from the document text alone.
        std::string effects, in_text, held;
    };
    // The arrays go one element past the record they fill: shadow takes six, glow three, outline
    // three, reflection four and the effects themselves five.
    const Case cases[] = {
        {"seven shadow elements", R"({"shadow": [[0, 0, 0], 60, 4, 3, 45, false, 1]})", "trailing characters",
         "invalid length 7, expected 6 elements in sequence"},
        {"four glow elements", R"({"glow": [[0, 0, 0], 5, 60, 1]})", "trailing characters",
         "invalid length 4, expected 3 elements in sequence"},
        {"four outline elements", R"({"outline": [null, 1, 0, 1]})", "trailing characters",
         "invalid length 4, expected 3 elements in sequence"},
        {"five reflection elements", R"({"reflection": [50, 50, 0, 0.5, 1]})", "trailing characters",
         "invalid length 5, expected 4 elements in sequence"},
        {"six effect elements", "[null, null, null, null, null, null]", "trailing characters",
         "invalid length 6, expected 5 elements in sequence"},
        {"a comma before the bracket", R"({"shadow": [[0, 0, 0],]})", "trailing comma", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(from_text(c.effects), c.in_text) << c.what;
        // The stray comma is not valid JSON, so this skip also keeps it from json::parse in
        // from_value, which would throw.
        if (c.held.empty()) continue;
        EXPECT_EQ(from_held(c.effects), c.held) << c.what;
        // Cuts at the first comma: "invalid length 7, expected 6 elements in sequence" leaves
        // "invalid length 7", to which the value reader's own ending is added. The length is thus
        // checked in both without being written twice.
        const std::string length = c.held.substr(0, c.held.find(','));
        EXPECT_EQ(from_value(c.effects), length + ", expected fewer elements in array") << c.what;
    }
}

// A shape's shadow and glow are the same records, read from the shape's held object.
TEST(EffectsRead, AShapesShadowAndGlowTakeTheSameDefaults) {
    auto effects = [](const std::string& fx) {
        // U+FFFC takes three bytes in UTF-8, which is the length given to the run; the shape is
        // the one entry in the paragraph's objects.
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)"
            R"({"type": "shape", "kind": "ellipse", "w": 5, "h": 5, "effects": )" +
            fx + "}]}]}");
        if (!d) return d.error().message;
        const json v = docjson::to_value(d->body.at(0)->para()->objects.at(0));
        // A shape with no effect set is written without the member, hence the test. The lambda
        // declares no return type, so its returns must agree and the literal is made a std::string
        // like the result of dump().
        return v.contains("effects") ? v["effects"].dump() : std::string("none");
    };
    // An empty array stands for the default record just as an empty object does, and glow precedes
    // shadow by name.
    EXPECT_EQ(effects(R"({"shadow": {}, "glow": []})"), R"({"glow":)" + kGlow + R"(,"shadow":)" + kShadow + "}");
    EXPECT_EQ(effects(R"({"shadow": null})"), "none");
    // Holding the block keeps both members of the same name, so the repeat is still seen when the
    // glow is read, even with equal values.
    EXPECT_EQ(effects(R"({"glow": {"size": 8, "size": 8}})"), "duplicate field `size`");
    EXPECT_EQ(effects(R"({"shadow": {"rotWithShape": 1}})"), "invalid type: integer `1`, expected a boolean");
}

// A gradient fill keeps its stops as given and each stop needs its position and colour; a text
// warp needs its preset and takes adjustments as pairs of a name and an integer. Both are read
// from the held block that holds them.
TEST(EffectsRead, GradientStopsAndTextWarpsNeedTheirLeadingMembers) {
    struct Case {
        const char* what;
        // The second table reuses this struct, and there `fill` carries the JSON of a text warp.
        std::string fill, want;
    };
    // The stop [80, "FF0000"] gives position, then colour, and its transparency falls to 0; it
    // stays ahead of the stop at 20 because stops are not sorted. An array that is too short names
    // the struct GradStop, one that is too long names the element count.
    const Case fills[] = {
        {"stops kept in the order given",
         R"({"type": "gradient", "stops": [[80, "FF0000"], {"color": [0, 0, 255], "pos": 20, "transparency": 30}], "angle": 90})",
         R"({"fill":{"angle":90.0,"stops":[{"color":[255,0,0],"pos":80.0,"transparency":0.0},)"
         R"({"color":[0,0,255],"pos":20.0,"transparency":30.0}],"type":"gradient"}})"},
        {"no stops", R"(["gradient", []])", R"({"fill":{"angle":0.0,"stops":[],"type":"gradient"}})"},
        {"a stop of one element", R"({"type": "gradient", "stops": [[40]]})",
         "invalid length 1, expected struct GradStop with 3 elements"},
        {"a stop of no element", R"({"type": "gradient", "stops": [[]]})",
         "invalid length 0, expected struct GradStop with 3 elements"},
        {"a stop of four elements", R"({"type": "gradient", "stops": [[40, [0, 0, 0], 0, 1]]})",
         "invalid length 4, expected 3 elements in sequence"},
        {"a stop without position", R"({"type": "gradient", "stops": [{"color": [0, 0, 0]}]})", "missing field `pos`"},
        {"a stop without colour", R"({"type": "gradient", "stops": [{"pos": 5}]})", "missing field `color`"},
        {"a stop as text", R"({"type": "gradient", "stops": ["x"]})",
         R"(invalid type: string "x", expected struct GradStop)"},
        {"null stops", R"({"type": "gradient", "stops": null})", "invalid type: null, expected a sequence"},
    };
    for (const Case& c : fills) {
        EXPECT_EQ(from_held(R"({"fill": )" + c.fill + "}"), c.want) << "held: " << c.what;
        // Here even a stop of four elements gets the wording with its length from the document
        // text, not "trailing characters" as a surplus shadow element does.
        EXPECT_EQ(from_text(R"({"fill": )" + c.fill + "}"), c.want) << "text: " << c.what;
    }

    auto warp = [](const std::string& w) {
        auto d = docjson::document_from_json(
            R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)"
            R"({"type": "shape", "kind": "rectangle", "w": 5, "h": 5, "extra": {"warp": )" +
            w + "}}]}]}");
        if (!d) return d.error().message;
        const json v = docjson::to_value(d->body.at(0)->para()->objects.at(0));
        // A null warp leaves the shape without extra settings, and they are then not written. `v`
        // is const, where operator[] needs an existing key, so contains has to come first.
        return v.contains("extra") ? v["extra"]["warp"].dump() : std::string("none");
    };
    // The preset name is not checked against a list and adjustments keep their order, so adj2 may
    // precede adj1. Adjustments are written only when there are some, as the preset alone shows.
    // Their values must be integers: 1.5 is refused, not rounded.
    const Case warps[] = {
        {"a preset alone", R"({"preset": "textWave1"})", R"({"preset":"textWave1"})"},
        {"any preset and adjustments as given", R"(["noSuchWarp", [["adj2", -5], ["adj1", 21600]]])",
         R"({"adj":[["adj2",-5],["adj1",21600]],"preset":"noSuchWarp"})"},
        {"null warp", "null", "none"},
        {"no preset", R"({"adj": []})", "missing field `preset`"},
        {"an empty array", "[]", "invalid length 0, expected struct TextWarp with 2 elements"},
        {"three elements", R"(["textPlain", [], 1])", "invalid length 3, expected 2 elements in sequence"},
        {"null adjustments", R"({"preset": "textWave1", "adj": null})", "invalid type: null, expected a sequence"},
        {"a fractional adjustment", R"({"preset": "textWave1", "adj": [["adj", 1.5]]})",
         "invalid type: floating point `1.5`, expected i64"},
        {"an adjustment without value", R"({"preset": "textWave1", "adj": [["adj"]]})",
         "invalid length 1, expected a tuple of size 2"},
        {"a preset as a number", R"({"preset": 5})", "invalid type: integer `5`, expected a string"},
        {"a warp as text", R"("textWave1")", R"(invalid type: string "textWave1", expected struct TextWarp)"},
    };
    for (const Case& c : warps) EXPECT_EQ(warp(c.fill), c.want) << c.what;
}

}  // namespace
