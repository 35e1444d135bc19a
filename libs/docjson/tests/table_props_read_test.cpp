// Reading the formatting of a table: the defaults of every member and of the look, the object
// and array forms, floating placement, and the words of each refusal.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;

// A one-cell table carrying `props`; the read properties as a value, or the message of the
// failure.
std::string read_props(const std::string& props) {
    // The fragment is inserted as it stands, so a row can pass an array, a string or a number
    // where an object is usual. The rest is a fixed table of one row and one cell, so a failure
    // comes from the properties.
    auto d = docjson::document_from_json(
        R"({"revisions": [{"kind": "format", "author": "a", "date": ""}], "body": [{"kind": "table", "grid": [10], "props": )" +
        props + R"(, "rows": [{"cells": [{"blocks": []}]}]}]})");
    if (!d) return d.error().message;
    // The properties are written out again before the comparison, so the rows depend on the writer
    // as well as on the reader.
    return docjson::to_value(*d->body.at(0)->table()->props).dump();
}

// The look written when nothing is given: banded rows, first column and header row are on, the
// other three off.
const std::string kLook =
    R"({"bandedColumns":false,"bandedRows":true,"firstColumn":true,"headerRow":true,"lastColumn":false,"totalRow":false})";

// The written form of a table without settings, with `member` (an object) laid over it.
std::string none_with(const std::string& member = "{}") {
    json v = json::parse(
        R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,"cellMargins":null,"fixed":false,"look":)" +
        kLook + R"(,"shading":null,"caption":null})");
    // A merge patch goes into nested objects, so {"look": {"headerRow": false}} changes one flag
    // and keeps the other five. Arrays are replaced whole. A null in the patch removes the member
    // instead of setting it to null, so this helper cannot be used to expect a null.
    v.merge_patch(json::parse(member));
    return v.dump();
}

TEST(TablePropsRead, BothFormsDefaultsAndRefusals) {
    const std::string none = none_with();
    // The float member is present only for a floating table, which is why it is missing from the
    // plain form and why "float": null must read back as that form.
    json floating = json::parse(none);
    // Assigned directly because none_with would lose hAlign and vAlign: its merge patch drops
    // members that are null.
    floating["float"] = json::parse(
        R"({"dist":[0.0,0.0,0.0,0.0],"hAlign":null,"hRel":"column","overlap":false,"vAlign":null,"vRel":"column","x":0.0,"y":0.0})");
    // The want of a row is either the written form of the properties or an error message, and the
    // loop below tells the two apart. Repeats are judged by name and not by value, so a width of
    // null followed by 200 is still a duplicate.
    struct Case {
        const char* what;
        std::string props, want;
    } cases[] = {
        {"empty object", "{}", none},
        {"empty array", "[]", none},
        {"the form written for a table without settings", none, none},
        {"empty look object", R"({"look": {}})", none},
        {"empty look array", R"({"look": []})", none},
        {"look without header row, by name", R"({"look": {"headerRow": false}})",
         none_with(R"({"look": {"headerRow": false}})")},
        {"look without header row, by place", R"({"look": [false]})", none_with(R"({"look": {"headerRow": false}})")},
        {"null look", R"({"look": null})", "invalid type: null, expected struct TableLook"},
        {"null fixed", R"({"fixed": null})", "invalid type: null, expected a boolean"},
        {"whole width", R"({"width": 360})", none_with(R"({"width": 360.0})")},
        {"fractional width", R"({"width": 360.0})", none_with(R"({"width": 360.0})")},
        {"width as text", R"({"width": "360"})", "invalid type: string \"360\", expected f32"},
        {"width twice", R"({"width": 100, "width": 200})", "duplicate field `width`"},
        {"width null then set", R"({"width": null, "width": 200})", "duplicate field `width`"},
        {"cell margins", R"({"cellMargins": [0, 5.5, 0, 5.5]})", none_with(R"({"cellMargins": [0.0, 5.5, 0.0, 5.5]})")},
        {"three cell margins", R"({"cellMargins": [0, 5.5, 0]})", "invalid length 3, expected an array of length 4"},
        {"five cell margins", R"({"cellMargins": [0, 5.5, 0, 5.5, 1]})",
         "invalid length 5, expected 4 elements in sequence"},
        {"floating at its defaults", R"({"float": {}})", floating.dump()},
        {"not floating", R"({"float": null})", none},
        {"null float offset", R"({"float": {"x": null}})", "invalid type: null, expected f32"},
        {"null float distances", R"({"float": {"dist": null}})", "invalid type: null, expected an array of length 4"},
        {"members of other names skipped", R"({"Width": "wide", "widths": [1, {"a": 2}]})", none},
        {"spacing, theme fill and pattern are no members",
         R"({"cellSpacing": 2, "shadingTheme": {"name": "accent1"}, "shadingPattern": {"pattern": "pct25"}})", none},
        {"sixteen elements", "[null,null,null,null,null,null,null,false,[],null,null,null,null,null,false,1]",
         "invalid length 16, expected 15 elements in sequence"},
        {"seven look elements", R"({"look": [true, true, true, true, true, true, true]})",
         "invalid length 7, expected 6 elements in sequence"},
        {"text for the record", R"("wide")", "invalid type: string \"wide\", expected struct TableProps"},
        {"number for the look", R"({"look": 5})", "invalid type: integer `5`, expected struct TableLook"},
        {"true for the placement", R"({"float": true})", "invalid type: boolean `true`, expected struct TableFloat"},
    };
    for (const Case& c : cases) {
        const std::string got = read_props(c.props);
        // Successes compare as values, so that member order does not matter.
        const json want = json::parse(c.want, nullptr, false);
        // Parsing with exceptions off yields a discarded value for text that is not JSON. An
        // expected message such as "duplicate field `width`" therefore goes to the plain text
        // comparison. If an object was expected but the read failed, the message in got is
        // discarded too, compares unequal and is printed, with no exception thrown.
        if (!want.is_discarded() && want.is_object())
            EXPECT_EQ(json::parse(got, nullptr, false), want) << c.what << ": " << got;
        else
            EXPECT_EQ(got, c.want) << c.what;
    }
}

}  // namespace
