// Reading the placement of a floating object and its wrap polygon: defaults, both forms, the
// enumerations and the words of each refusal.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;

// A picture placed by `placement`: its placement as a value, or the message of the failure.
std::string placement_of(const std::string& placement) {
    // The placement goes in as the picture's `float` member, inside a paragraph block. Block
    // content has its own wording for surplus array elements ("invalid length 5, expected 4
    // elements in sequence"), and the expected texts below rely on it.
    auto d = docjson::document_from_json(
        R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [{"type": "image", "media": "", "w": 1, "h": 1, "alt": "", "float": )" +
        placement + "}]}]}");
    if (!d) return d.error().message;
    // A placement that was read is written back to its value form and dumped, so one string
    // comparison covers both successes and failures. It also means that a case checks the writer
    // together with the reader.
    return docjson::to_value(d->body.at(0)->para()->objects.at(0))["float"].dump();
}

TEST(PlacementRead, DefaultsFormsAndRefusals) {
    // The default placement in value form. The keys stand in alphabetical order without spaces
    // because that is how nlohmann's `json` dumps an object, and the comparison is by text.
    // Members such as `rot`, `hidden` and `wrapText` are missing because the value form leaves
    // them out at their defaults.
    const std::string inline_ =
        R"({"dist":0.0,"distBottom":0.0,"distTop":0.0,"effect":[0.0,0.0,0.0,0.0],"hRel":"column","vRel":"column","wrap":"inline","x":0.0,"y":0.0})";
    // Builds an expected value from the defaults: `update` replaces or adds the given members and
    // `dump` sorts the keys again. Floats must be written with a fraction here, since 5 would dump
    // as `5` while the placement read dumps as `5.0`; polygon points are integers and stay without
    // one.
    auto with = [&](const std::string& members) {
        json v = json::parse(inline_);
        v.update(json::parse(members));
        return v.dump();
    };
    const std::string wraps =
        "unknown variant `Tight`, expected one of `inline`, `square`, `tight`, `through`, `topAndBottom`, "
        "`behindText`, `inFrontOfText`";
    // `want` holds either a dumped placement or a failure message. In the array form `wrap` and
    // `wrapText` come first, and the eighteenth element is `hidden`, so a nineteenth is one too
    // many. Too few and too many elements are worded differently: three effect extents give
    // "expected an array of length 4", five give "expected 4 elements in sequence". The coordinate
    // 2147483648 is 2^31, one past the largest i32.
    struct Case {
        const char* what;
        std::string placement, want;
    } cases[] = {
        {"empty object", "{}", inline_},
        {"empty array", "[]", inline_},
        {"square with text on the left", R"(["square", "left"])", with(R"({"wrap": "square", "wrapText": "left"})")},
        {"null alignment", R"({"hAlign": null})", inline_},
        {"alignment keeps the offset", R"({"hAlign": "center", "x": 5})", with(R"({"hAlign": "center", "x": 5.0})")},
        {"wrap as a unit object", R"({"wrap": {"tight": null}})", with(R"({"wrap": "tight"})")},
        {"wrap as an object of an empty object", R"({"wrap": {"tight": {}}})", with(R"({"wrap": "tight"})")},
        {"numbers kept as written", R"({"x": -12.5, "dist": -3, "rot": 450})",
         with(R"({"x": -12.5, "dist": -3.0, "rot": 450.0})")},
        {"any anchor either way", R"({"hRel": "line", "vRel": "character"})",
         with(R"({"hRel": "line", "vRel": "character"})")},
        {"effect extents", R"({"effect": [0, 0, 0.5, 0]})", with(R"({"effect": [0.0, 0.0, 0.5, 0.0]})")},
        {"no polygon", R"({"wrapPolygon": null})", inline_},
        {"polygon of three points", R"({"wrapPolygon": {"points": [[0, 0], [0, 21600], [21600, 21600]]}})",
         with(R"({"wrapPolygon": {"edited": false, "points": [[0, 0], [0, 21600], [21600, 21600]]}})")},
        {"edited polygon without points", R"({"wrapPolygon": {"edited": true}})",
         with(R"({"wrapPolygon": {"edited": true, "points": []}})")},
        {"unknown member skipped", R"({"kind": [1, {"a": null}]})", inline_},
        {"eighteen elements, no polygon",
         R"(["inline", "bothSides", "column", "column", 0, 0, null, null, 0, 0, 0, [0, 0, 0, 0], 0, false, false, null, {}, true])",
         with(R"({"hidden": true})")},
        {"nineteen elements",
         R"(["inline", "bothSides", "column", "column", 0, 0, null, null, 0, 0, 0, [0, 0, 0, 0], 0, false, false, null, {}, false, 3])",
         "invalid length 19, expected 18 elements in sequence"},
        {"wrap of an integer", R"({"wrap": {"tight": 1}})", "invalid type: integer `1`, expected unit"},
        {"wrap of no member", R"({"wrap": {}})", "invalid value: map, expected map with a single key"},
        {"wrap of two members", R"({"wrap": {"tight": null, "square": null}})",
         "invalid value: map, expected map with a single key"},
        {"wrap of other case", R"({"wrap": "Tight"})", wraps},
        {"three effect extents", R"({"effect": [1, 2, 3]})", "invalid length 3, expected an array of length 4"},
        {"five effect extents", R"({"effect": [1, 2, 3, 4, 5]})", "invalid length 5, expected 4 elements in sequence"},
        {"flip as a number", R"({"flipH": 1})", "invalid type: integer `1`, expected a boolean"},
        {"point with a fraction", R"({"wrapPolygon": {"points": [[0.5, 1]]}})",
         "invalid type: floating point `0.5`, expected i32"},
        {"point of one coordinate", R"({"wrapPolygon": {"points": [[1]]}})",
         "invalid length 1, expected an array of length 2"},
        {"point of three coordinates", R"({"wrapPolygon": {"points": [[1, 2, 3]]}})",
         "invalid length 3, expected 2 elements in sequence"},
        {"coordinate past 32 bits", R"({"wrapPolygon": {"points": [[1, 2147483648]]}})",
         "invalid value: integer `2147483648`, expected i32"},
        {"polygon of three elements", R"({"wrapPolygon": [true, [], 3]})",
         "invalid length 3, expected 2 elements in sequence"},
        {"polygon as a number", R"({"wrapPolygon": 3})", "invalid type: integer `3`, expected struct WrapPolygon"},
        {"rotation twice", R"({"rot": 1, "rot": 2})", "duplicate field `rot`"},
        {"placement as a number", "3", "invalid type: integer `3`, expected struct Float"},
    };
    // `what` names the failing row, since many inputs look alike once they are inside the wrapper.
    for (const Case& c : cases) EXPECT_EQ(placement_of(c.placement), c.want) << c.what;
}

}  // namespace
