// Reading the formatting of table rows and cells: defaults, the object and array forms, and the
// words of each refusal.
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

// A one-cell table whose row (or cell) carries `props`, in a document with one formatting
// revision; the read properties as a value, or the message of the failure.
std::string read_props(const std::string& props, bool of_cell) {
    // The table always has one cell with no blocks; only the place of `props` changes. With `{}`
    // for a cell the row is `{"cells": [{"props": {}, "blocks": []}]}`.
    const std::string row = of_cell ? R"({"cells": [{"props": )" + props + R"(, "blocks": []}]})"
                                    : R"({"props": )" + props + R"(, "cells": [{"blocks": []}]})";
    // The one revision stands at index 0, so that the cases with `"rev": 0` or `"ins": 0` have an
    // entry to point at.
    auto d = docjson::document_from_json(
        R"({"revisions": [{"kind": "format", "author": "a", "date": ""}], "body": [{"kind": "table", "grid": [10], "rows": [)" +
        row + "]}]}");
    // A refusal comes back through the same string as a successful read, which lets one `want`
    // column hold both kinds of outcome.
    if (!d) return d.error().message;
    // `at()` throws when an element is absent, so a table read with no row or cell fails the test
    // instead of reading out of bounds.
    const auto& r = d->body.at(0)->table()->rows.at(0);
    // The JSON library keeps object keys sorted, so `dump()` gives the members alphabetically
    // whatever order they were read in; the wanted texts must be written in that order.
    return of_cell ? docjson::to_value(*r.cells.at(0).props).dump() : docjson::to_value(*r.props).dump();
}

TEST(RowCellProps, RowsReadBothForms) {
    // Four members are written even at their defaults, with an unset height as null. The grid
    // counts, `wAfter`, `ins` and `fmtChange` appear only in cases that set them.
    const std::string none = R"({"cantSplit":false,"header":false,"height":null,"heightRule":"auto"})";
    // The nine-element case shows the places: the third element, true, comes back as `header`, the
    // seventh as `gridAfter`, the eighth as `wAfter` and the ninth as `fmtChange`. `ins` has no
    // place in the array: it is read by name, while a tenth element is refused.
    struct Case {
        const char* what;
        std::string props, want;
    } cases[] = {
        {"empty object", "{}", none},
        {"empty array", "[]", none},
        {"unknown member skipped", R"({"heights": [1, {"a": 2}], "Header": true})", none},
        {"exact height", R"({"height": 20, "heightRule": "exact"})",
         R"({"cantSplit":false,"header":false,"height":20.0,"heightRule":"exact"})"},
        {"rule without height", R"([null, "exact"])",
         R"({"cantSplit":false,"header":false,"height":null,"heightRule":"exact"})"},
        {"grid columns before", R"({"gridBefore": 2})",
         R"({"cantSplit":false,"gridBefore":2,"header":false,"height":null,"heightRule":"auto"})"},
        {"tracked change as the ninth element",
         R"([null, "auto", true, false, 0, null, 1, 7.5, {"rev": 0, "old": {"header": false}}])",
         R"({"cantSplit":false,"fmtChange":{"old":{"cantSplit":false,"header":false,"height":null,"heightRule":"auto"},"rev":0},"gridAfter":1,"header":true,"height":null,"heightRule":"auto","wAfter":7.5})"},
        {"null rule", R"({"heightRule": null})", "invalid type: null, expected string or map"},
        {"rule of other case", R"({"heightRule": "Exact"})",
         "unknown variant `Exact`, expected one of `auto`, `atLeast`, `exact`"},
        {"negative grid count", R"({"gridBefore": -1})", "invalid value: integer `-1`, expected u32"},
        {"grid count with a point", R"({"gridBefore": 2.0})", "invalid type: floating point `2.0`, expected u32"},
        {"grid count too large", R"({"gridBefore": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {"member twice", R"({"header": false, "header": true})", "duplicate field `header`"},
        {"ten elements", "[null, \"auto\", false, false, 0, null, 0, null, null, 1]",
         "invalid length 10, expected 9 elements in sequence"},
        {"a row's insertion read by name, names the record lacks skipped",
         R"({"hidden": true, "align": "center", "cellSpacing": 2, "wBeforePct": 5, "exceptions": {}, "ins": 0})",
         R"({"cantSplit":false,"header":false,"height":null,"heightRule":"auto","ins":0})"},
    };
    // The check is non-fatal, so one wrong case does not hide the others; `what` tells which one
    // failed.
    for (const Case& c : cases) EXPECT_EQ(read_props(c.props, false), c.want) << c.what;
}

TEST(RowCellProps, CellsReadBothForms) {
    const std::string none =
        R"({"borders":null,"margins":null,"noWrap":false,"shading":null,"span":0,"textDirection":"horizontal","valign":"top","vmerge":"none","width":null})";
    // Builds a wanted text from the defaults by laying the given members over them, replacing a
    // key or adding one such as `hideMark`. Numbers keep their spelling through `dump()`, so a
    // member read as floating point must be given with a point: 50.0, not 50.
    auto with = [&](const std::string& member) {
        json v = json::parse(none);
        v.update(json::parse(member));
        return v.dump();
    };
    // The array has twelve places with `span` third, so `[null, null, 3]` sets only the span and a
    // thirteenth element is refused. An enumeration may be a text or a one-key object holding
    // null, but not its number.
    struct Case {
        const char* what;
        std::string props, want;
    } cases[] = {
        {"empty object", "{}", none},
        {"empty array", "[]", none},
        {"merge start over three columns", R"({"span": 3, "vmerge": "restart"})",
         with(R"({"span": 3, "vmerge": "restart"})")},
        {"span as third element", "[null, null, 3]", with(R"({"span": 3})")},
        {"margins top, left, bottom, right", R"({"margins": [2, 5.5, 3, 4]})",
         with(R"({"margins": [2.0, 5.5, 3.0, 4.0]})")},
        {"no margins", R"({"margins": null})", none},
        {"alignment as a unit object", R"({"valign": {"bottom": null}})", with(R"({"valign": "bottom"})")},
        {"hidden end mark and percentage", R"({"hideMark": true, "widthPct": 50, "noWrap": true})",
         with(R"({"hideMark": true, "widthPct": 50.0, "noWrap": true})")},
        {"null span", R"({"span": null})", "invalid type: null, expected u32"},
        {"alignment of other case", R"({"valign": "Top"})",
         "unknown variant `Top`, expected one of `top`, `center`, `bottom`"},
        {"alignment as a number", R"({"valign": 0})", "invalid type: integer `0`, expected string or map"},
        {"direction unknown", R"({"textDirection": "left"})",
         "unknown variant `left`, expected one of `horizontal`, `down`, `up`"},
        {"member twice", R"({"noWrap": true, "noWrap": false})", "duplicate field `noWrap`"},
        {"a text", R"("cell")", R"(invalid type: string "cell", expected struct CellProps)"},
        {"thirteen elements",
         "[null, null, 1, \"none\", null, null, \"top\", null, \"horizontal\", false, false, null, 1]",
         "invalid length 13, expected 12 elements in sequence"},
        {"names the record lacks skipped",
         R"({"noShading": true, "shadingTheme": {"name": "accent1"}, "shadingPattern": {"pattern": "pct25"}})", none},
    };
    for (const Case& c : cases) EXPECT_EQ(read_props(c.props, true), c.want) << c.what;
}

}  // namespace
