// Records that only occur inside tagged records of a native document (placements, shapes, note
// references, ruby, charts, frames, content controls and their wrappers) and the document's
// bibliography sources: what reads, what each reads as, and the words of each refusal.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "doc/control/content_control.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/props/para_props.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"

namespace quirewell {
namespace {

using nlohmann::json;

// The read document, or the message of its failure.
struct Read {
    std::optional<doc::Document> doc;
    std::string error;
};
Read read(const std::string& text) {
    auto d = docjson::document_from_json(text);
    if (!d) return {std::nullopt, d.error().message};
    return {std::move(*d), ""};
}

// A document whose one paragraph holds the object `obj`.
std::string with_object(const std::string& obj) {
    return R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)" + obj + "]}]}";
}

// The value form of the first object of the first paragraph, or the failure's message.
std::string first_object(const std::string& obj) {
    Read r = read(with_object(obj));
    if (!r.doc) return r.error;
    const auto* p = r.doc->body.at(0)->para();
    if (!p || p->objects.empty()) return "no object";
    return docjson::to_value(p->objects[0]).dump();
}

struct EnumCase {
    const char* what;
    std::string obj;
    std::string member;  // JSON pointer into the object's value form
    std::string want;    // the value there, or the failure's message
};

TEST(EmbeddedEnumerations, SpellingsObjectFormsAndRefusals) {
    const std::string shape = R"({"type": "shape", "kind": "ellipse", "w": 5, "h": 5, "float": {"wrap": )";
    const std::string wraps =
        "one of `inline`, `square`, `tight`, `through`, `topAndBottom`, `behindText`, `inFrontOfText`";
    const std::string note = R"({"type": "noteRef", "id": 0, "kind": )";
    const std::string ruby = R"({"type": "ruby", "base": "x", "ruby": "y", "size": 5, "raise": 1, "align": )";
    const std::string placed = R"({"type": "shape", "kind": "ellipse", "w": 5, "h": 5, "float": {"hRel": )";
    const EnumCase cases[] = {
        {"text", shape + R"("square"}})", "/float/wrap", "square"},
        {"object naming it, null", shape + R"({"square": null}}})", "/float/wrap", "square"},
        {"object naming it, empty object", shape + R"({"square": {}}}})", "/float/wrap", "square"},
        {"object naming it, a number", shape + R"({"square": 1}}})", "", "invalid type: integer `1`, expected unit"},
        {"letter case counts", shape + R"("Square"}})", "", "unknown variant `Square`, expected " + wraps},
        {"a number", shape + R"(1}})", "", "invalid type: integer `1`, expected string or map"},
        {"empty object", shape + R"({}}})", "", "invalid value: map, expected map with a single key"},
        {"two names", shape + R"({"square": null, "tight": null}}})", "",
         "invalid value: map, expected map with a single key"},
        {"last wrap", shape + R"("inFrontOfText"}})", "/float/wrap", "inFrontOfText"},
        {"shape kind", R"({"type": "shape", "kind": "curvedConnector", "w": 5, "h": 5})", "/kind", "curvedConnector"},
        {"footnote", note + R"("footnote"})", "/kind", "footnote"},
        {"endnote as object", note + R"({"endnote": null}})", "/kind", "endnote"},
        {"note kind offers two", note + R"("endNote"})", "",
         "unknown variant `endNote`, expected `footnote` or `endnote`"},
        {"ruby alignment", ruby + R"("rightVertical"})", "/align", "rightVertical"},
        {"ruby alignment case", ruby + R"("Center"})", "",
         "unknown variant `Center`, expected one of `center`, `distributeLetter`, `distributeSpace`, `left`, "
         "`right`, `rightVertical`"},
        {"anchor line", placed + R"("line"}})", "/float/hRel", "line"},
        {"anchor case", placed + R"("Line"}})", "",
         "unknown variant `Line`, expected one of `column`, `margin`, `page`, `paragraph`, `leftMargin`, "
         "`rightMargin`, `topMargin`, `bottomMargin`, `insideMargin`, `outsideMargin`, `character`, `line`"},
        {"alignment", placed + R"("page", "hAlign": "outside"}})", "/float/hAlign", "outside"},
    };
    for (const EnumCase& c : cases) {
        const std::string got = first_object(c.obj);
        if (c.member.empty()) {
            EXPECT_EQ(got, c.want) << c.what;
            continue;
        }
        const json v = json::parse(got, nullptr, false);
        ASSERT_FALSE(v.is_discarded()) << c.what << ": " << got;
        EXPECT_EQ(v.value(json::json_pointer(c.member), json()), c.want) << c.what << ": " << got;
    }
}

TEST(EmbeddedEnumerations, ChartTypeAndLegend) {
    auto chart = [](const std::string& members) {
        auto v = docjson::from_value<doc::graphic::Graphic>(
            json::parse(R"({"kind": "chart", "chart": {"series": [], )" + members + "}}"));
        return v ? docjson::to_value(*v)["chart"].dump() : v.error().message;
    };
    EXPECT_NE(chart(R"("type": "doughnut")").find(R"("type":"doughnut")"), std::string::npos);
    EXPECT_EQ(chart(R"("type": "donut")"),
              "unknown variant `donut`, expected one of `column`, `columnStacked`, `bar`, `barStacked`, `line`, "
              "`area`, `pie`, `doughnut`, `scatter`");
    EXPECT_NE(chart(R"("type": "pie", "legend": null)").find(R"("legend":null)"), std::string::npos);
    EXPECT_NE(chart(R"("type": "pie", "legend": "left")").find(R"("legend":"left")"), std::string::npos);
    EXPECT_EQ(chart(R"("type": "pie", "legend": "none")"),
              "unknown variant `none`, expected one of `right`, `left`, `top`, `bottom`");
}

// The frame of the first paragraph as its value form, "unset" without one, or the failure.
std::string frame_of(const std::string& frame) {
    Read r = read(R"({"body": [{"kind": "para", "text": "", "runs": [], "props": {"frame": )" + frame + "}}]}");
    if (!r.doc) return r.error;
    const auto& props = *r.doc->body.at(0)->para()->props;
    return props.frame ? docjson::to_value(*props.frame).dump() : "unset";
}

TEST(EmbeddedFrames, MembersDefaultsAndRefusals) {
    const std::string empty =
        R"({"h":null,"hAnchor":"","hExact":false,"hSpace":0.0,"vAnchor":"","vSpace":0.0,"w":null,"wrap":"","x":0.0,)"
        R"("xAlign":null,"y":0.0,"yAlign":null})";
    struct Case {
        const char* what;
        std::string frame, want;
    } cases[] = {
        {"empty object", "{}", empty},
        {"empty array", "[]", empty},
        {"names of other case, fields and records are skipped",
         R"({"W": 5, "hexact": true, "h_exact": true, "dropCap": 1})", empty},
        {"null frame", "null", "unset"},
        {"a text frame", R"("x")", R"(invalid type: string "x", expected struct TextFrame)"},
        {"a number frame", "1", "invalid type: integer `1`, expected struct TextFrame"},
        {"xAlign null", R"({"xAlign": null})", empty},
        {"hAnchor null", R"({"hAnchor": null})", "invalid type: null, expected a string"},
        {"hExact number", R"({"hExact": 1})", "invalid type: integer `1`, expected a boolean"},
        {"hExact text", R"({"hExact": "true"})", R"(invalid type: string "true", expected a boolean)"},
        {"x text", R"({"x": "3"})", R"(invalid type: string "3", expected f32)"},
        {"wrap twice", R"({"wrap": "around", "wrap": "none"})", "duplicate field `wrap`"},
        {"xAlign null, then text", R"({"xAlign": null, "xAlign": "left"})", "duplicate field `xAlign`"},
        {"thirteen elements", R"([1, 1, true, 0, 0, null, null, "", "", "", 0, 0, 0])",
         "invalid length 13, expected 12 elements in sequence"},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_of(c.frame), c.want) << c.what;

    const json set = json::parse(frame_of(R"({"h": 0, "w": null, "x": -1.5e1, "y": 3, "wrap": "AROUND"})"));
    EXPECT_EQ(set["h"], 0.0) << "a zero height is set";
    EXPECT_TRUE(set["w"].is_null());
    EXPECT_EQ(set["x"], -15.0);
    EXPECT_EQ(set["y"], 3.0);
    EXPECT_EQ(set["wrap"], "AROUND") << "kept as written";
    const json short_array = json::parse(frame_of("[1, null, true]"));
    EXPECT_EQ(short_array["w"], 1.0);
    EXPECT_TRUE(short_array["h"].is_null());
    EXPECT_EQ(short_array["hExact"], true);
    EXPECT_EQ(short_array["hAnchor"], "");
}

TEST(EmbeddedSources, ReadFromTheDocumentAndFromValues) {
    auto sources = [](const std::string& list) {
        Read r = read(R"({"sources": )" + list + "}");
        if (!r.doc) return r.error;
        json out = json::array();
        for (const doc::Source& s : r.doc->sources) out.push_back(docjson::to_value(s));
        return out.dump();
    };
    EXPECT_EQ(sources("[]"), "[]");
    EXPECT_EQ(sources("{}"), "invalid type: map, expected a sequence");
    EXPECT_EQ(sources(R"([{"tag": "a", "tag": "a"}])"), "duplicate field `tag`");
    EXPECT_EQ(sources(R"([{"year": 2020}])"), "invalid type: integer `2020`, expected a string");
    EXPECT_EQ(sources(R"([{"doi": null}])"), "invalid type: null, expected a string");
    const json two = json::parse(sources(R"([{"Tag": "x"}, ["a", "b", "c"]])"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["tag"], "") << "names are compared with their case";
    EXPECT_EQ(two[1]["tag"], "a");
    EXPECT_EQ(two[1]["kind"], "b");
    EXPECT_EQ(two[1]["author"], "c");
    EXPECT_EQ(two[1]["title"], "");

    const json nineteen = json::array(
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"});
    EXPECT_EQ(sources("[" + nineteen.dump() + "]"), "trailing characters");
    auto value = [](const json& v) {
        auto s = docjson::from_value<doc::Source>(v);
        return s ? docjson::to_value(*s).dump() : s.error().message;
    };
    EXPECT_EQ(value(nineteen), "invalid length 19, expected fewer elements in array");
    EXPECT_EQ(value("x"), R"(invalid type: string "x", expected struct Source)");
    EXPECT_EQ(value(json::object()), value(json::array()));
}

TEST(EmbeddedControls, ControlsAndTheirWrappers) {
    auto control = [](const std::string& c) {
        const std::string got = first_object(R"({"type": "controlStart", "control": )" + c + "}");
        const json v = json::parse(got, nullptr, false);
        return v.is_discarded() ? got : v["control"].dump();
    };
    const std::string none =
        R"({"block":false,"kind":{"type":"richText"},"lock":"unlocked","placeholder":"","placeholderText":"",)"
        R"("showingPlaceholder":false,"tag":"","temporary":false,"title":""})";
    struct Case {
        const char* what;
        std::string control, want;
    } cases[] = {
        {"empty object", "{}", none},
        {"empty array", "[]", none},
        {"id null", R"({"id": null})", none},
        {"unknown member", R"({"zz": [1, 2]})", none},
        {"title twice", R"({"title": "a", "title": "b"})", "duplicate field `title`"},
        {"id too large", R"({"id": 9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"kind null", R"({"kind": null})", "invalid type: null, expected internally tagged enum ControlKind"},
        {"lock null", R"({"lock": null})", "invalid type: null, expected string or map"},
        {"extra null", R"({"extra": null})", "invalid type: null, expected a sequence"},
        {"flag as text", R"({"block": "x"})", R"(invalid type: string "x", expected a boolean)"},
        {"lock case", R"({"lock": "ContentLocked"})",
         "unknown variant `ContentLocked`, expected one of `unlocked`, `sdtLocked`, `contentLocked`, "
         "`sdtContentLocked`"},
        {"lock without name", R"({"lock": {}})", "invalid value: map, expected map with a single key"},
        {"fourteen elements",
         R"([null, "", "", "unlocked", "", false, false, {"type": "richText"}, "", false, "", [], "", 1])",
         "invalid length 14, expected 13 elements in sequence"},
    };
    for (const Case& c : cases) EXPECT_EQ(control(c.control), c.want) << c.what;

    const json a = json::parse(control(R"([-1, "t"])"));
    EXPECT_EQ(a["id"], -1);
    EXPECT_EQ(a["tag"], "t");
    for (const char* lock : {R"({"contentLocked": null})", R"({"contentLocked": {}})", R"("contentLocked")"})
        EXPECT_EQ(json::parse(control(std::string(R"({"lock": )") + lock + "}"))["lock"], "contentLocked") << lock;
    const json combo = json::parse(control(R"({"kind": {"type": "comboBox", "items": [], "lastValue": ""}})"));
    EXPECT_EQ(combo["placeholderText"], "") << "reading puts in no placeholder text";
    const json plain =
        json::parse(control(R"([null, "", "", "unlocked", "", false, false, ["text", true], "", false, "", [], ""])"));
    EXPECT_EQ(plain["kind"], (json{{"type", "text"}, {"multiLine", true}}));

    auto wrap = [](const std::string& controls) -> std::string {
        Read r = read(R"({"body": [{"kind": "table", "grid": [1], "controls": )" + controls +
                      R"(, "rows": [{"cells": [{"blocks": [{"kind": "para", "text": "", "runs": []}]}]}]}]})");
        if (!r.doc) return r.error;
        const doc::control::ControlWrap& w = r.doc->body.at(0)->table()->controls;
        std::string out = "open " + std::to_string(w.open.size()) + " close " + std::to_string(w.close);
        for (const auto& c : w.open) out += " " + c.title;
        return out;
    };
    EXPECT_EQ(wrap("{}"), "open 0 close 0");
    EXPECT_EQ(wrap("[]"), "open 0 close 0");
    EXPECT_EQ(wrap(R"({"close": 2})"), "open 0 close 2");
    EXPECT_EQ(wrap(R"({"close": 4294967295})"), "open 0 close 4294967295");
    EXPECT_EQ(wrap(R"({"close": 4294967296})"), "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(wrap(R"({"close": -1})"), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(wrap(R"([[], 1, 2])"), "invalid length 3, expected 2 elements in sequence");
    EXPECT_EQ(wrap(R"({"open": [{"title": "outer"}, {"title": "inner"}]})"), "open 2 close 0 outer inner");
    EXPECT_EQ(wrap(R"("x")"), R"(invalid type: string "x", expected struct ControlWrap)");
}

}  // namespace
// The extra settings of a shape: drawing id, glued connector ends, arrowheads and corner, by
// name and by place, with the refusals of both records.
TEST(EmbeddedShapeExtras, ConnectorEndsAndShapeExtras) {
    auto extra = [](const std::string& e) {
        const std::string got = first_object(
            R"({"type": "shape", "kind": "rectangle", "w": 10, "h": 10, "fill": null, "stroke": null, "extra": )" + e +
            "}");
        const json v = json::parse(got, nullptr, false);
        if (v.is_discarded()) return got;
        return v.contains("extra") ? v["extra"].dump() : std::string("{}");
    };
    struct Case {
        const char* what;
        std::string extra, want;
    } cases[] = {
        {"empty object", "{}", "{}"},
        {"empty array", "[]", "{}"},
        {"start glued by name", R"({"start": {"id": 12, "site": 3}})", R"({"start":{"id":12,"site":3}})"},
        {"start null", R"({"start": null})", "{}"},
        {"end glued by place", R"({"end": [12, 3]})", R"({"end":{"id":12,"site":3}})"},
        {"end of one element", R"({"end": [12]})", "invalid length 1, expected struct ConnEnd with 2 elements"},
        {"end of no element", R"({"end": []})", "invalid length 0, expected struct ConnEnd with 2 elements"},
        {"end of three elements", R"({"end": [12, 3, 4]})", "invalid length 3, expected 2 elements in sequence"},
        {"end without id", R"({"end": {"site": 3}})", "missing field `id`"},
        {"end without site", R"({"end": {"id": 3}})", "missing field `site`"},
        {"corner kept as read", R"({"corner": 80000})", R"({"corner":80000})"},
        {"negative corner", R"({"corner": -1})", "invalid value: integer `-1`, expected u32"},
        {"arrowhead at the end", R"({"arrowEnd": true})", R"({"arrowEnd":true})"},
        {"array form", "[5, null, null, null, true]", R"({"arrowStart":true,"id":5})"},
        {"unknown members", R"({"zz": 1, "end": {"id": 1, "site": 0, "zz": [2]}})", R"({"end":{"id":1,"site":0}})"},
        {"id twice", R"({"id": 1, "id": 2})", "duplicate field `id`"},
        {"arrowhead as a number", R"({"arrowStart": 1})", "invalid type: integer `1`, expected a boolean"},
        {"rule width, by name only", R"({"rulePct": 50})", R"({"rulePct":50.0})"},
        {"eight elements", "[0, null, null, null, false, false, null, 50]",
         "invalid length 8, expected 7 elements in sequence"},
    };
    for (const Case& c : cases) EXPECT_EQ(extra(c.extra), c.want) << c.what;
}

}  // namespace quirewell
