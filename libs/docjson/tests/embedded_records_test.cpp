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
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"

namespace quirewell {
namespace {

using nlohmann::json;

// The read document, or the message of its failure.
struct Read {
    // Set on success alone; callers test this member, not the text of `error`, to tell the two
    // outcomes apart.
    std::optional<doc::Document> doc;
    std::string error;
};
// The result owns the document. Callers keep it in a named local, because the pointers and
// references they take lead into `doc`.
Read read(const std::string& text) {
    auto d = docjson::document_from_json(text);
    if (!d) return {std::nullopt, d.error().message};
    // The document is moved out of the reader's result, so it outlives that result without being
    // copied.
    return {std::move(*d), ""};
}

// A document whose one paragraph holds the object `obj`.
std::string with_object(const std::string& obj) {
    // The run length of 3 is the UTF-8 size of the single U+FFFC character in the text. `obj` goes
    // in as raw text, so repeated member names and malformed records reach the reader unchanged.
    return R"({"body": [{"kind": "para", "text": "\uFFFC", "runs": [{"len": 3}], "objects": [)" + obj + "]}]}";
}

// The value form of the first object of the first paragraph, or the failure's message.
std::string first_object(const std::string& obj) {
    // `r` has to live to the end of the function, since `p` below points into its document.
    Read r = read(with_object(obj));
    if (!r.doc) return r.error;
    const auto* p = r.doc->body.at(0)->para();
    // A text of its own for a paragraph that read but kept no object, so that outcome cannot pass
    // for a refusal or a record. The null test comes first because the second operand dereferences
    // `p`.
    if (!p || p->objects.empty()) return "no object";
    // The dump sorts members by name, so expected strings follow the alphabet whatever the order
    // of the input. A refusal message is not valid JSON, which is how the callers below tell it
    // from a record.
    return docjson::to_value(p->objects[0]).dump();
}

// Serves accepted and refused spellings alike: a filled `member` means the object must read and
// hold `want` at that pointer, an empty one means the whole result must be the message `want`.
struct EnumCase {
    const char* what;
    std::string obj;
    std::string member;  // JSON pointer into the object's value form
    std::string want;    // the value there, or the failure's message
};

TEST(EmbeddedEnumerations, SpellingsObjectFormsAndRefusals) {
    // These prefixes stop right before the enumerated value, so a case supplies the value and all
    // the brackets still open. Here two braces are due, for the float and the shape; after the
    // note prefix one is enough.
    const std::string shape = R"({"type": "shape", "kind": "ellipse", "w": 5, "h": 5, "float": {"wrap": )";
    // The list is kept apart because its order is part of the message: names appear as the reader
    // offers them, not sorted.
    const std::string wraps =
        "one of `inline`, `square`, `tight`, `through`, `topAndBottom`, `behindText`, `inFrontOfText`";
    // The kind is placed last so that it can be the open end of the text. An enumeration of two
    // names is worded "`a` or `b`" in its refusal, while the longer ones say "one of".
    const std::string note = R"({"type": "noteRef", "id": 0, "kind": )";
    // Base, ruby text, size and raise are filled in, because a ruby cannot be read without them
    // and their absence would hide the refusal about the alignment.
    const std::string ruby = R"({"type": "ruby", "base": "x", "ruby": "y", "size": 5, "raise": 1, "align": )";
    const std::string placed = R"({"type": "shape", "kind": "ellipse", "w": 5, "h": 5, "float": {"hRel": )";
    // An enumeration reads from its name or from an object with that name as its single key, whose
    // value must be null or an empty object. So {"square": {}} is square, {"square": 1} fails on
    // the 1, and an object with no key or with two fails before any name is looked at.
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
        // A refusal is compared whole and leaves the loop step here, before the text is parsed as
        // JSON.
        if (c.member.empty()) {
            EXPECT_EQ(got, c.want) << c.what;
            continue;
        }
        // With exceptions switched off, a result that is not JSON gives a discarded value instead
        // of throwing, so the assertion below can print the unexpected message.
        const json v = json::parse(got, nullptr, false);
        ASSERT_FALSE(v.is_discarded()) << c.what << ": " << got;
        // The default of null makes a missing member an ordinary mismatch, reported with the whole
        // object, where a plain lookup would throw.
        EXPECT_EQ(v.value(json::json_pointer(c.member), json()), c.want) << c.what << ": " << got;
    }
}

// An inline object given as a parsed value (a command's argument) reads its enumerations as the
// same object read from a document does, the object form with an empty object included.
TEST(EmbeddedEnumerations, ParsedValueReadsAsTheDocumentText) {
    // The object is parsed first, so repeated member names are already merged; cases about
    // duplicates do not belong in this test.
    auto from_value = [](const std::string& obj) {
        auto v = docjson::from_value<doc::para::InlineObject>(json::parse(obj));
        return v ? docjson::to_value(*v).dump() : v.error().message;
    };
    const std::string shape = R"({"type": "shape", "w": 5, "h": 5, "kind": )";
    const std::string wrap = R"({"type": "shape", "kind": "ellipse", "w": 5, "h": 5, "float": {"wrap": )";
    const std::string note = R"({"type": "noteRef", "id": 0, "kind": )";
    const std::string ruby = R"({"type": "ruby", "base": "x", "ruby": "y", "size": 5, "raise": 1, "align": )";
    struct Case {
        std::string obj;
        // The pointer is looked up in the form made from the parsed value; the document's form is
        // covered by comparing the two results with each other.
        std::string member;  // JSON pointer to the value read, empty for a refusal
        std::string want;    // that value, or the refusal's message
    };
    // An empty object as the value of the name passes, while {"a": 1} in the same place is refused
    // as a map. An object with two names is refused although both are known.
    const Case cases[] = {
        {shape + R"("ellipse"})", "/kind", "ellipse"},
        {shape + R"({"ellipse": null}})", "/kind", "ellipse"},
        {shape + R"({"ellipse": {}}})", "/kind", "ellipse"},
        {wrap + R"({"square": {}}}})", "/float/wrap", "square"},
        {note + R"({"endnote": {}}})", "/kind", "endnote"},
        {ruby + R"({"rightVertical": {}}})", "/align", "rightVertical"},
        {shape + R"({"ellipse": {"a": 1}}})", "", "invalid type: map, expected unit"},
        {shape + R"({"ellipse": 1}})", "", "invalid type: integer `1`, expected unit"},
        {shape + R"({}})", "", "invalid value: map, expected map with a single key"},
        {shape + R"({"ellipse": {}, "line": {}}})", "", "invalid value: map, expected map with a single key"},
        {shape + R"({"Ellipse": {}}})", "",
         "unknown variant `Ellipse`, expected one of `rectangle`, `roundedRectangle`, `ellipse`, `triangle`, "
         "`rightTriangle`, `diamond`, `line`, `arrow`, `star`, `heart`, `textBox`, `freeform`, "
         "`straightConnector`, `elbowConnector`, `curvedConnector`"},
    };
    for (const Case& c : cases) {
        const std::string by_value = from_value(c.obj);
        const std::string by_text = first_object(c.obj);
        // The two routes are compared before the expected text is, so what is checked on
        // `by_value` afterwards holds for the document as well.
        EXPECT_EQ(by_value, by_text) << c.obj;
        if (c.member.empty()) {
            EXPECT_EQ(by_value, c.want) << c.obj;
            continue;
        }
        const json v = json::parse(by_value, nullptr, false);
        // Stops the test when a refusal came back, because the lookup that follows needs an
        // object.
        ASSERT_FALSE(v.is_discarded()) << c.obj << ": " << by_value;
        EXPECT_EQ(v.value(json::json_pointer(c.member), json()), c.want) << c.obj << ": " << by_value;
    }
    // Outside a tagged record a parsed value keeps to null: a shape kind or an underline given alone.
    auto kind = docjson::from_value<doc::para::ShapeKind>(json::parse(R"({"ellipse": {}})"));
    // error() is meaningful only on a failed result, so a success has to end the test here.
    ASSERT_FALSE(kind);
    EXPECT_EQ(kind.error().message, "invalid type: map, expected unit");
    // Null is accepted in both settings; the empty object is the form that depends on being inside
    // a tagged record.
    EXPECT_TRUE(docjson::from_value<doc::para::ShapeKind>(json::parse(R"({"ellipse": null})")));
    // The underline belongs to character properties read by themselves, with no tag around them,
    // so {"single": {}} is refused just as the lone shape kind is.
    auto props = docjson::from_value<doc::props::CharProps>(json::parse(R"({"underline": {"single": {}}})"));
    ASSERT_FALSE(props);
    EXPECT_EQ(props.error().message, "invalid type: map, expected unit");
}

TEST(EmbeddedEnumerations, ChartTypeAndLegend) {
    auto chart = [](const std::string& members) {
        // The series list is supplied so that a refusal can only concern the type or the legend.
        // `members` follows a comma and therefore must not be empty.
        auto v = docjson::from_value<doc::graphic::Graphic>(
            json::parse(R"({"kind": "chart", "chart": {"series": [], )" + members + "}}"));
        return v ? docjson::to_value(*v)["chart"].dump() : v.error().message;
    };
    // Searches for the one member because the dump also carries the chart's other members, which
    // are not the subject here.
    EXPECT_NE(chart(R"("type": "doughnut")").find(R"("type":"doughnut")"), std::string::npos);
    EXPECT_EQ(chart(R"("type": "donut")"),
              "unknown variant `donut`, expected one of `column`, `columnStacked`, `bar`, `barStacked`, `line`, "
              "`area`, `pie`, `doughnut`, `scatter`");
    // A null legend is accepted and written back as null rather than left out. It is not the same
    // as the word `none`, which is refused below because it is not among the four positions.
    EXPECT_NE(chart(R"("type": "pie", "legend": null)").find(R"("legend":null)"), std::string::npos);
    EXPECT_NE(chart(R"("type": "pie", "legend": "left")").find(R"("legend":"left")"), std::string::npos);
    EXPECT_EQ(chart(R"("type": "pie", "legend": "none")"),
              "unknown variant `none`, expected one of `right`, `left`, `top`, `bottom`");
}

// The frame of the first paragraph as its value form, "unset" without one, or the failure.
std::string frame_of(const std::string& frame) {
    // The frame sits in the properties of a paragraph, so it is read from the held block, where a
    // surplus element is reported with its length.
    Read r = read(R"({"body": [{"kind": "para", "text": "", "runs": [], "props": {"frame": )" + frame + "}}]}");
    if (!r.doc) return r.error;
    // The input gives the paragraph a props object, so it is dereferenced untested; just the frame
    // can be unset. The reference is good as long as `r` lives.
    const auto& props = *r.doc->body.at(0)->para()->props;
    return props.frame ? docjson::to_value(*props.frame).dump() : "unset";
}

TEST(EmbeddedFrames, MembersDefaultsAndRefusals) {
    // Two sorts of members show here: sizes and alignments that may be unset are written as null,
    // while anchors, wrap, offsets and spaces have an empty text or zero. The same split decides
    // what null does on reading: xAlign takes it, hAnchor refuses it.
    const std::string empty =
        R"({"h":null,"hAnchor":"","hExact":false,"hSpace":0.0,"vAnchor":"","vSpace":0.0,"w":null,"wrap":"","x":0.0,)"
        R"("xAlign":null,"y":0.0,"yAlign":null})";
    // Unknown names are skipped without a look at their values, and names are compared with their
    // case, so {"W": 5} leaves the width unset. Flags take neither 1 nor "true". A null counts as
    // a first occurrence, so xAlign given as null and then as text is a repeat.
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
    // The table holds records, "unset" and messages alike, since frame_of returns all three as
    // plain text.
    for (const Case& c : cases) EXPECT_EQ(frame_of(c.frame), c.want) << c.what;

    // Reads one frame with mixed values: -1.5e1 is -15, a null width stays unset, and the wrap
    // word is not matched against any list.
    const json set = json::parse(frame_of(R"({"h": 0, "w": null, "x": -1.5e1, "y": 3, "wrap": "AROUND"})"));
    EXPECT_EQ(set["h"], 0.0) << "a zero height is set";
    EXPECT_TRUE(set["w"].is_null());
    EXPECT_EQ(set["x"], -15.0);
    EXPECT_EQ(set["y"], 3.0);
    EXPECT_EQ(set["wrap"], "AROUND") << "kept as written";
    // From a document's text (a style sheet's paragraph defaults) the same frames read alike, and a
    // surplus element is the text's own failure.
    auto text_frame = [](const std::string& frame) {
        // The style sheet's defaults are read straight from the text, unlike the paragraph used by
        // frame_of, and so exercise the other reader on the same record.
        Read r = read(R"({"styles": {"defaultPara": {"frame": )" + frame + "}}}");
        if (!r.doc) return r.error;
        const auto& f = r.doc->styles.defaultPara.frame;
        return f ? docjson::to_value(*f).dump() : std::string("unset");
    };
    // Each entry is checked against the other reader's result and not a fixed string, refusals
    // included. The last entry has both a wrongly typed value and a repeated name, so it also asks
    // that both readers report the same one first.
    for (const char* same : {"{}", "[]", "null", R"({"xAlign": null, "w": 0, "wrap": "AROUND"})", "[1, null, true]",
                             R"({"hAnchor": null})", R"({"wrap": 1, "wrap": 2})"})
        EXPECT_EQ(text_frame(same), frame_of(same)) << same;
    // The thirteen elements are those of the held case above, which names the length; from the
    // text the reader stops at the thirteenth, with no count to report.
    EXPECT_EQ(text_frame(R"([1, 1, true, 0, 0, null, null, "", "", "", 0, 0, 0])"), "trailing characters");
    EXPECT_EQ(text_frame("[1, ]"), "trailing comma");

    // The first three places are width, height and exact height. A null holds a place without
    // setting it, and places not reached keep their defaults, such as the empty anchor.
    const json short_array = json::parse(frame_of("[1, null, true]"));
    EXPECT_EQ(short_array["w"], 1.0);
    EXPECT_TRUE(short_array["h"].is_null());
    EXPECT_EQ(short_array["hExact"], true);
    EXPECT_EQ(short_array["hAnchor"], "");
}

TEST(EmbeddedSources, ReadFromTheDocumentAndFromValues) {
    auto sources = [](const std::string& list) {
        // The list is spliced in unparsed, so repeated names inside a source survive up to the
        // reader.
        Read r = read(R"({"sources": )" + list + "}");
        if (!r.doc) return r.error;
        json out = json::array();
        // Each source is turned back into its value form, which lets the test look at the defaults
        // of members the input left out.
        for (const doc::Source& s : r.doc->sources) out.push_back(docjson::to_value(s));
        return out.dump();
    };
    EXPECT_EQ(sources("[]"), "[]");
    // An empty object does not stand for an empty list, although it does stand for an empty record
    // inside the list.
    EXPECT_EQ(sources("{}"), "invalid type: map, expected a sequence");
    // The repeat is judged by the name alone: equal values do not make it acceptable.
    EXPECT_EQ(sources(R"([{"tag": "a", "tag": "a"}])"), "duplicate field `tag`");
    // A year is text in this record, and a number is not converted into one.
    EXPECT_EQ(sources(R"([{"year": 2020}])"), "invalid type: integer `2020`, expected a string");
    // Members of a source have no unset state: one that is left out becomes the empty string, and
    // null is refused.
    EXPECT_EQ(sources(R"([{"doi": null}])"), "invalid type: null, expected a string");
    // `Tag` is an unknown name and is skipped, so the first source reads with all its defaults.
    // The second fills tag, kind and author from its three elements and leaves the title empty.
    const json two = json::parse(sources(R"([{"Tag": "x"}, ["a", "b", "c"]])"));
    // The size must hold before the elements are indexed, so a mismatch ends the test.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["tag"], "") << "names are compared with their case";
    EXPECT_EQ(two[1]["tag"], "a");
    EXPECT_EQ(two[1]["kind"], "b");
    EXPECT_EQ(two[1]["author"], "c");
    EXPECT_EQ(two[1]["title"], "");

    // One array serves both routes: dumped into the list for the document reader, and handed over
    // as it is for the value reader.
    const json nineteen = json::array(
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19"});
    EXPECT_EQ(sources("[" + nineteen.dump() + "]"), "trailing characters");
    // Reads a single source with no document or list around it, so a refusal here is worded by the
    // value reader.
    auto value = [](const json& v) {
        auto s = docjson::from_value<doc::Source>(v);
        return s ? docjson::to_value(*s).dump() : s.error().message;
    };
    EXPECT_EQ(value(nineteen), "invalid length 19, expected fewer elements in array");
    EXPECT_EQ(value("x"), R"(invalid type: string "x", expected struct Source)");
    // Both forms without content must give the same record, whatever its defaults are, so this
    // line needs no change when a member is added.
    EXPECT_EQ(value(json::object()), value(json::array()));
}

TEST(EmbeddedControls, ControlsAndTheirWrappers) {
    auto control = [](const std::string& c) {
        // The marker is tagged by its type and holds the control as a member, so the control is
        // read inside a tagged record; that is why {"contentLocked": {}} passes further down.
        const std::string got = first_object(R"({"type": "controlStart", "control": )" + c + "}");
        const json v = json::parse(got, nullptr, false);
        return v.is_discarded() ? got : v["control"].dump();
    };
    // The form of a control with nothing given. The id and the extra list are absent because they
    // are written only when set, while empty texts and false flags are written out.
    const std::string none =
        R"({"block":false,"kind":{"type":"richText"},"lock":"unlocked","placeholder":"","placeholderText":"",)"
        R"("showingPlaceholder":false,"tag":"","temporary":false,"title":""})";
    // Null is taken for the id but refused for the kind, the lock and the extra list, which may be
    // left out all the same. The id is a signed 64-bit integer: 9223372036854775808 is 2 to the
    // power 63, one past the largest, and is refused, not wrapped.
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

    // The id and the tag are the first two places, and a negative id is kept as it stands.
    const json a = json::parse(control(R"([-1, "t"])"));
    EXPECT_EQ(a["id"], -1);
    EXPECT_EQ(a["tag"], "t");
    // The three spellings of a lock, by name and by an object with null or an empty object, must
    // end in the same value and are written back as the plain name.
    for (const char* lock : {R"({"contentLocked": null})", R"({"contentLocked": {}})", R"("contentLocked")"})
        EXPECT_EQ(json::parse(control(std::string(R"({"lock": )") + lock + "}"))["lock"], "contentLocked") << lock;
    // A combo box with no entries and no last value is given no placeholder text, and the member
    // is written back empty.
    const json combo = json::parse(control(R"({"kind": {"type": "comboBox", "items": [], "lastValue": ""}})"));
    EXPECT_EQ(combo["placeholderText"], "") << "reading puts in no placeholder text";
    // The kind is the eighth place of a control and is itself in array form here: the tag takes
    // its first element and multiLine the next. Compared as parsed values, the order of its
    // members does not matter.
    const json plain =
        json::parse(control(R"([null, "", "", "unlocked", "", false, false, ["text", true], "", false, "", [], ""])"));
    EXPECT_EQ(plain["kind"], (json{{"type", "text"}, {"multiLine", true}}));
    // A marker made without its control is written with the empty control, which reads back.
    const json made = docjson::to_value(doc::para::InlineObject{doc::para::obj::ControlStart{}});
    EXPECT_EQ(made["control"].dump(), none);
    // Feeds the written control to the reader as text, so the form made without input and the form
    // read from it have to be identical.
    EXPECT_EQ(control(made["control"].dump()), none);

    auto wrap = [](const std::string& controls) -> std::string {
        // The table is kept small, with one grid column, one row and one cell holding an empty
        // paragraph, so that a refusal can only come from the controls.
        Read r = read(R"({"body": [{"kind": "table", "grid": [1], "controls": )" + controls +
                      R"(, "rows": [{"cells": [{"blocks": [{"kind": "para", "text": "", "runs": []}]}]}]}]})");
        if (!r.doc) return r.error;
        // The reference leads into the document held by `r`, so the text is built before `r` goes
        // away.
        const doc::control::ControlWrap& w = r.doc->body.at(0)->table()->controls;
        // Sums up a wrapper as counts and titles: two opened controls and nothing closed gives
        // "open 2 close 0 outer inner".
        std::string out = "open " + std::to_string(w.open.size()) + " close " + std::to_string(w.close);
        for (const auto& c : w.open) out += " " + c.title;
        return out;
    };
    EXPECT_EQ(wrap("{}"), "open 0 close 0");
    EXPECT_EQ(wrap("[]"), "open 0 close 0");
    EXPECT_EQ(wrap(R"({"close": 2})"), "open 0 close 2");
    // 4294967295 is the largest unsigned 32-bit value and is kept. One more and -1 are both
    // refused by the range, in the same words.
    EXPECT_EQ(wrap(R"({"close": 4294967295})"), "open 0 close 4294967295");
    EXPECT_EQ(wrap(R"({"close": 4294967296})"), "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(wrap(R"({"close": -1})"), "invalid value: integer `-1`, expected u32");
    // The two places are the opened controls and then the count of closed ones; a third element is
    // refused with its length.
    EXPECT_EQ(wrap(R"([[], 1, 2])"), "invalid length 3, expected 2 elements in sequence");
    // Opened controls keep the order of the list, which the titles make visible; a change in their
    // order would alter this string.
    EXPECT_EQ(wrap(R"({"open": [{"title": "outer"}, {"title": "inner"}]})"), "open 2 close 0 outer inner");
    EXPECT_EQ(wrap(R"("x")"), R"(invalid type: string "x", expected struct ControlWrap)");
}

// The kind of a content control: tagged by `type` (a name, or in held content its number), with
// the settings of its own kind; the entries of a list.
TEST(EmbeddedControls, KindsTheirSettingsAndListEntries) {
    auto kind = [](const std::string& k) {
        // The kind is two levels inside the object. A refusal anywhere on the way comes back as
        // the bare message, which the next lines pass on unchanged.
        const std::string got = first_object(R"({"type": "controlStart", "control": {"kind": )" + k + "}}");
        const json v = json::parse(got, nullptr, false);
        return v.is_discarded() ? got : v["control"]["kind"].dump();
    };
    // The order of these names is also their numbering from 0: richText is 0 and
    // repeatingSectionItem is 9. A kind inserted in the middle would shift the numbers that held
    // content may use as tags.
    const std::string kinds =
        "expected one of `richText`, `text`, `checkBox`, `comboBox`, `dropDown`, `date`, `picture`, `gallery`, "
        "`repeatingSection`, `repeatingSectionItem`";
    // Gives four of the five settings, with no braces and without uncheckedFont, so one case can
    // add the last font and another can leave it missing.
    const std::string box = R"("checked": true, "checkedChar": "x", "checkedFont": "F", "uncheckedChar": "o")";
    // In the array form the tag is not counted: ["picture", 5] is reported as length 1 and a check
    // box with four settings as length 4. When several members are missing, the first in the
    // record's order is named, so a check box with just its two characters fails over `checked`.
    struct Case {
        const char* what;
        std::string kind, want;
    } cases[] = {
        {"rich text", R"({"type": "richText"})", R"({"type":"richText"})"},
        {"rich text as an array", R"(["richText"])", R"({"type":"richText"})"},
        {"first kind by number", R"({"type": 0})", R"({"type":"richText"})"},
        {"last kind by number", R"({"type": 9})", R"({"type":"repeatingSectionItem"})"},
        {"a number past the kinds", R"({"type": 10})",
         "invalid value: integer `10`, expected variant index 0 <= i < 10"},
        {"a tag that is a flag", R"({"type": true})", "invalid type: boolean `true`, expected variant identifier"},
        {"no tag", R"({"multiLine": true})", "missing field `type`"},
        {"an empty array", "[]", "missing field `type`"},
        {"a kind as text", R"("text")", R"(invalid type: string "text", expected internally tagged enum ControlKind)"},
        {"a name of another case", R"({"type": "CheckBox"})", "unknown variant `CheckBox`, " + kinds},
        {"a plain kind skips other members", R"({"type": "picture", "items": 5})", R"({"type":"picture"})"},
        {"a plain kind with an element", R"(["picture", 5])", "invalid length 1, expected 0 elements in sequence"},
        {"text on one line", R"({"type": "text"})", R"({"multiLine":false,"type":"text"})"},
        {"text on several lines", R"(["text", true])", R"({"multiLine":true,"type":"text"})"},
        {"a whole check box", R"({"type": "checkBox", )" + box + R"(, "uncheckedFont": "G"})",
         R"({"checked":true,"checkedChar":"x","checkedFont":"F","type":"checkBox","uncheckedChar":"o","uncheckedFont":"G"})"},
        {"a check box without its last font", R"({"type": "checkBox", )" + box + "}", "missing field `uncheckedFont`"},
        {"a check box lacking two", R"({"type": "checkBox", "checkedChar": "x", "uncheckedChar": "o"})",
         "missing field `checked`"},
        {"a character beyond the basic plane", R"(["checkBox", false, "\ud834\udd1e", "F", "o", "G"])",
         R"({"checked":false,"checkedChar":"𝄞","checkedFont":"F","type":"checkBox","uncheckedChar":"o","uncheckedFont":"G"})"},
        {"two characters", R"(["checkBox", false, "xy", "F", "o", "G"])",
         R"(invalid value: string "xy", expected a character)"},
        {"no character", R"(["checkBox", false, "", "F", "o", "G"])",
         R"(invalid value: string "", expected a character)"},
        {"a check box of four settings", R"(["checkBox", true, "x", "F", "o"])",
         "invalid length 4, expected struct variant ControlKind::CheckBox with 5 elements"},
        {"a drop-down without entries", R"({"type": "dropDown"})", "missing field `items`"},
        {"a drop-down with no entries", R"({"type": "dropDown", "items": []})",
         R"({"items":[],"lastValue":"","type":"dropDown"})"},
        {"a drop-down of no settings", R"(["dropDown"])",
         "invalid length 0, expected struct variant ControlKind::DropDown with 2 elements"},
        {"a combo box of one setting", R"(["comboBox", [{}, [], ["d", "v"]]])",
         R"({"items":[{"display":"","value":""},{"display":"","value":""},{"display":"d","value":"v"}],"lastValue":"","type":"comboBox"})"},
        {"an entry as text", R"({"type": "comboBox", "items": ["a"]})",
         R"(invalid type: string "a", expected struct ListItem)"},
        {"an entry of three", R"({"type": "comboBox", "items": [["a", "b", "c"]]})",
         "invalid length 3, expected 2 elements in sequence"},
        {"an entry's value twice", R"({"type": "comboBox", "items": [{"value": "a", "value": "b"}]})",
         "duplicate field `value`"},
        {"a date of nothing", R"({"type": "date"})",
         R"({"calendar":"","format":"","fullDate":"","lid":"","storeAs":"","type":"date"})"},
        {"a building-block list", R"({"type": "gallery", "list": true})",
         R"({"category":"","gallery":"","list":true,"type":"gallery","unique":false})"},
        {"an untitled repeating section", R"({"type": "repeatingSection"})",
         R"({"noInsertDelete":false,"title":"","type":"repeatingSection"})"},
        {"a setting twice", R"({"type": "text", "multiLine": true, "multiLine": true})", "duplicate field `multiLine`"},
    };
    // Records and refusals share this one comparison, as the helper returns either as text.
    for (const Case& c : cases) EXPECT_EQ(kind(c.kind), c.want) << c.what;
}

// The free-form drawing of a shape and its paths: every member may be left out, values are kept
// as written, points are pairs.
TEST(EmbeddedDrawings, FreeformsAndTheirPaths) {
    auto drawing = [](const std::string& f) {
        // Kind, width and height are given so that the shape itself reads; what remains to fail is
        // the free-form drawing.
        const std::string got =
            first_object(R"({"type": "shape", "kind": "rectangle", "w": 5, "h": 5, "freeform": )" + f + "}");
        const json v = json::parse(got, nullptr, false);
        return v.is_discarded() ? got : v["freeform"].dump();
    };
    // The opacity defaults to 1, not 0. The ink tool and the order are left out of the form while
    // unset, so a null for either gives this same text.
    const std::string empty = R"({"alpha":1.0,"h":0.0,"paths":[],"w":0.0})";
    // Nothing is adjusted on reading: an alpha of 2.5 and a width of -10 stay, and a highlighter
    // does not change the opacity. The order must fit an unsigned 32-bit integer, so 4294967295
    // passes and -1 does not.
    struct Case {
        const char* what;
        // By place the width and height come first, and a path gives its points and then its
        // closed flag. A point is an array of exactly two numbers: one that is short, or not an
        // array, is refused with "an array of length 2", and one that is long with its element
        // count.
        std::string freeform, want;
    } cases[] = {
        {"empty object", "{}", empty},
        {"empty array", "[]", empty},
        {"a box alone", "[10, 20]", R"({"alpha":1.0,"h":20.0,"paths":[],"w":10.0})"},
        {"a highlighter keeps the opacity given", R"({"ink": "highlighter", "paths": []})",
         R"({"alpha":1.0,"h":0.0,"ink":"highlighter","paths":[],"w":0.0})"},
        {"no tool", R"({"ink": null, "order": null})", empty},
        {"an ink stroke's order", R"({"order": 4294967295})",
         R"({"alpha":1.0,"h":0.0,"order":4294967295,"paths":[],"w":0.0})"},
        {"values kept as written", R"({"alpha": 2.5, "w": -10})", R"({"alpha":2.5,"h":0.0,"paths":[],"w":-10.0})"},
        {"unknown members", R"({"color": [1, 2], "paths": [{"color": 1}]})",
         R"({"alpha":1.0,"h":0.0,"paths":[{"closed":false,"pts":[]}],"w":0.0})"},
        {"paths of each form", R"({"paths": [{"pts": [[0, 0], [10, 5.5]]}, [], {"closed": true}, [[[1, 2]], true]]})",
         R"({"alpha":1.0,"h":0.0,"paths":[{"closed":false,"pts":[[0.0,0.0],[10.0,5.5]]},{"closed":false,"pts":[]},)"
         R"({"closed":true,"pts":[]},{"closed":true,"pts":[[1.0,2.0]]}],"w":0.0})"},
        {"a tool of another case", R"({"ink": "Pen"})",
         "unknown variant `Pen`, expected one of `pen`, `pencil`, `highlighter`"},
        {"a point of three", R"({"paths": [{"pts": [[1, 2, 3]]}]})",
         "invalid length 3, expected 2 elements in sequence"},
        {"a point of one", R"({"paths": [{"pts": [[1]]}]})", "invalid length 1, expected an array of length 2"},
        {"a point as an object", R"({"paths": [{"pts": [{"x": 1, "y": 2}]}]})",
         "invalid type: map, expected an array of length 2"},
        {"a point as a number", R"({"paths": [{"pts": [1]}]})",
         "invalid type: integer `1`, expected an array of length 2"},
        {"a drawing of seven", "[0, 0, [], 1, null, null, 1]", "invalid length 7, expected 6 elements in sequence"},
        {"a path of three", R"({"paths": [[[], false, 1]]})", "invalid length 3, expected 2 elements in sequence"},
        {"a width as text", R"({"w": "10"})", R"(invalid type: string "10", expected f32)"},
        {"closed as a number", R"({"paths": [{"closed": 1}]})", "invalid type: integer `1`, expected a boolean"},
        {"a negative order", R"({"order": -1})", "invalid value: integer `-1`, expected u32"},
        {"a fractional order", R"({"order": 1.5})", "invalid type: floating point `1.5`, expected u32"},
        {"a width twice", R"({"w": 1, "w": 1})", "duplicate field `w`"},
    };
    // The label carries the case, since many of the expected forms differ in a single member.
    for (const Case& c : cases) EXPECT_EQ(drawing(c.freeform), c.want) << c.what;
}

// Graphics, permission ranges, equations, ruby and kept markup in a paragraph: required members,
// defaults, the array form and the refusals.
TEST(EmbeddedObjects, GraphicsPermissionsEquationsRubyAndMarkup) {
    // Left without braces so that a case can open the object, add members after a comma and close
    // it. Size and raise are missing on purpose: a case has to give both before a ruby reads.
    const std::string ruby = R"("type": "ruby", "base": "x", "ruby": "y")";
    // A short array reports the place of the first required member it lacks, counted from 0 after
    // the tag, and not its own length. In ["ruby", "x", "y"] base and ruby take places 0 and 1,
    // the alignment at 2 has a default, and the size at 3 is missing, hence "invalid length 3".
    struct Case {
        const char* what;
        // The tag may follow the members it governs. Repeats are refused for members the kind has:
        // base twice fails, but `w` twice in a ruby is skipped as unknown. The ruby's base size
        // goes by base_size, so baseSize changes nothing. Its formatting may be left out or empty,
        // and is then not written, but null is refused.
        std::string obj, want;
    } cases[] = {
        {"a graphic without its height", R"({"type": "graphic", "w": 100, "graphic": {"kind": "ink"}})",
         "missing field `h`"},
        {"a graphic without width and content", R"({"type": "graphic", "h": 50})", "missing field `w`"},
        {"a graphic of two members", R"(["graphic", 100, 50])",
         "invalid length 4, expected struct variant InlineObject::Graphic with 5 elements"},
        {"a permission range for nobody", R"({"type": "permStart", "id": 7})", R"({"id":7,"type":"permStart"})"},
        {"the tag after the members", R"({"id": 7, "group": "everyone", "type": "permStart"})",
         R"({"group":"everyone","id":7,"type":"permStart"})"},
        {"a negative range id", R"({"type": "permStart", "id": -1})", "invalid value: integer `-1`, expected u32"},
        {"a range id too large", R"({"type": "permStart", "id": 4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {"a fractional range id", R"({"type": "permStart", "id": 2.5})",
         "invalid type: floating point `2.5`, expected u32"},
        {"a range end without id", R"({"type": "permEnd"})", "missing field `id`"},
        {"a range end alone", R"(["permEnd"])",
         "invalid length 0, expected struct variant InlineObject::PermEnd with 1 element"},
        {"a range end of two", R"(["permEnd", 7, 8])", "invalid length 2, expected 1 element in sequence"},
        {"an equation as linear text", R"({"type": "equation", "linear": "a^2+b^2=c^2"})",
         R"({"display":false,"linear":"a^2+b^2=c^2","type":"equation"})"},
        {"a display flag as text", R"({"type": "equation", "linear": "a", "display": "yes"})",
         R"(invalid type: string "yes", expected a boolean)"},
        {"an equation tree without linear text",
         R"({"type": "equation", "math": {"nodes": [{"t": "run", "text": "x"}]}})", "missing field `linear`"},
        {"the least ruby", "{" + ruby + R"(, "size": 5, "raise": 10})",
         R"({"align":"center","base":"x","base_size":0.0,"raise":10.0,"ruby":"y","size":5.0,"type":"ruby"})"},
        {"a ruby spread", "{" + ruby + R"(, "size": 5, "raise": 10, "align": "distributeSpace"})",
         R"({"align":"distributeSpace","base":"x","base_size":0.0,"raise":10.0,"ruby":"y","size":5.0,"type":"ruby"})"},
        {"sizes kept as written", "{" + ruby + R"(, "size": -4, "raise": 0, "base_size": 12, "baseSize": 30})",
         R"({"align":"center","base":"x","base_size":12.0,"raise":0.0,"ruby":"y","size":-4.0,"type":"ruby"})"},
        {"an alignment of another case", "{" + ruby + R"(, "size": 5, "raise": 1, "align": "Center"})",
         "unknown variant `Center`, expected one of `center`, `distributeLetter`, `distributeSpace`, `left`, `right`, "
         "`rightVertical`"},
        {"an alignment null", "{" + ruby + R"(, "size": 5, "raise": 1, "align": null})",
         "invalid type: null, expected string or map"},
        {"a ruby of two", R"(["ruby", "x", "y"])",
         "invalid length 3, expected struct variant InlineObject::Ruby with 8 elements"},
        {"a ruby by place", R"(["ruby", "x", "y", "left", 5, 10])",
         R"({"align":"left","base":"x","base_size":0.0,"raise":10.0,"ruby":"y","size":5.0,"type":"ruby"})"},
        {"markup that is none", R"({"type": "opaque", "format": "docx", "xml": "not < markup"})",
         R"({"format":"docx","text":"","type":"opaque","xml":"not < markup"})"},
        {"markup without its markup", R"({"type": "opaque", "format": "docx", "text": "t"})", "missing field `xml`"},
        {"a member of the kind twice", "{" + ruby + R"(, "base": "z", "size": 5, "raise": 1})",
         "duplicate field `base`"},
        {"a member another kind has, twice", "{" + ruby + R"(, "size": 5, "raise": 1, "w": 1, "w": 2})",
         R"({"align":"center","base":"x","base_size":0.0,"raise":1.0,"ruby":"y","size":5.0,"type":"ruby"})"},
        {"a member name in capitals", R"({"type": "ruby", "Base": "x", "ruby": "y", "size": 5, "raise": 1})",
         "missing field `base`"},
        {"a ruby of nine", R"(["ruby", "x", "y", "left", 5, 10, 0, "ja-JP", {}, 1])",
         "invalid length 9, expected 8 elements in sequence"},
        {"a ruby with its language and formatting",
         "{" + ruby + R"(, "size": 5, "raise": 1, "lang": "ja-JP", "props": {"bold": true}})",
         R"({"align":"center","base":"x","base_size":0.0,"lang":"ja-JP","props":{"bold":true},"raise":1.0,"ruby":"y","size":5.0,"type":"ruby"})"},
        {"ruby formatting null", "{" + ruby + R"(, "size": 5, "raise": 1, "props": null})",
         "invalid type: null, expected struct CharProps"},
        {"ruby formatting null by place", R"(["ruby", "x", "y", "left", 5, 10, 0, "", null])",
         "invalid type: null, expected struct CharProps"},
        {"ruby formatting empty", "{" + ruby + R"(, "size": 5, "raise": 1, "props": {}})",
         R"({"align":"center","base":"x","base_size":0.0,"raise":1.0,"ruby":"y","size":5.0,"type":"ruby"})"},
        {"an equation of one element", R"(["equation"])",
         "invalid length 0, expected struct variant InlineObject::Equation with 3 elements"},
        {"a range start by place", R"(["permStart", 7, "", "someone"])",
         R"({"editor":"someone","id":7,"type":"permStart"})"},
    };
    // Goes through the document reader, so the repeated names in some cases are still there to be
    // refused or skipped.
    for (const Case& c : cases) EXPECT_EQ(first_object(c.obj), c.want) << c.what;

    // A graphic's own alternative text and its placement's are two texts.
    const json g = json::parse(first_object(
        R"({"type": "graphic", "w": 100, "h": 50, "alt": "own", "float": {"alt": {"text": "placed"}}, "graphic": {"kind": "ink"}})"));
    // Both texts are set in one input, with different words, so a reader that let one overwrite
    // the other would fail on this line or the next.
    EXPECT_EQ(g["alt"], "own");
    EXPECT_EQ(g["float"]["alt"]["text"], "placed");
    EXPECT_EQ(g["w"], 100.0);
    // The placement gave only its alternative text, so the wrap shows its default.
    EXPECT_EQ(g["float"]["wrap"], "inline");
}

}  // namespace
// The extra settings of a shape: drawing id, glued connector ends, arrowheads and corner, by
// name and by place, with the refusals of both records.
// A graphic frame's items are held with their block: the tag names the item by its name or by
// its place among the four, and each item needs the members its kind cannot do without.
TEST(EmbeddedFrames, ItemsByTagNameOrPlace) {
    auto items = [](const std::string& list) {
        // The frame around the list has its kind, width and height, so a refusal comes from the
        // items.
        const std::string got =
            first_object(R"({"type": "graphic", "w": 10, "h": 10, "graphic": {"kind": "ink", "items": )" + list + "}}");
        const json v = json::parse(got, nullptr, false);
        return v.is_discarded() ? got : v["graphic"]["items"].dump();
    };
    // The places are shape 0, path 1, text 2 and image 3. A 4 is a well-formed tag out of range
    // and says so with the allowed range, while -1 is refused as no identifier at all, before any
    // range applies.
    struct Case {
        const char* what;
        // A text item needs its box, text, size and colour; left off, the remaining three become
        // no font, not bold and centred. A box must have four numbers, with one wording for three
        // and another for five. A path step that takes coordinates cannot be given by its bare
        // name.
        std::string list, want;
    } cases[] = {
        {"an image by its place", R"([{"type": 3, "rect": [0, 0, 1, 1], "media": "m"}])",
         R"([{"media":"m","rect":[0.0,0.0,1.0,1.0],"type":"image"}])"},
        {"a shape by its place", R"([{"type": 0, "rect": [0, 0, 1, 1], "kind": "ellipse"}])",
         R"([{"fill":null,"kind":"ellipse","rect":[0.0,0.0,1.0,1.0],"stroke":null,"stroke_width":0.0,"type":"shape"}])"},
        {"a text item in array form, its last three left off", R"([["text", [0, 0, 100, 20], "Q1", 9, [0, 0, 0]]])",
         R"([{"align":"center","bold":false,"color":[0,0,0],"font":null,"rect":[0.0,0.0,100.0,20.0],"size":9.0,"text":"Q1","type":"text"}])"},
        {"a place past the four", R"([{"type": 4, "rect": [0, 0, 1, 1], "media": "m"}])",
         "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        {"a negative place", R"([{"type": -1}])", "invalid type: integer `-1`, expected variant identifier"},
        {"a name of another case", R"([{"type": "Image", "rect": [0, 0, 1, 1], "media": "m"}])",
         "unknown variant `Image`, expected one of `shape`, `path`, `text`, `image`"},
        {"no tag", R"([{"rect": [0, 0, 1, 1], "media": "m"}])", "missing field `type`"},
        {"an image without its media", R"([{"type": "image", "rect": [0, 0, 1, 1]}])", "missing field `media`"},
        {"a short box", R"([{"type": "image", "rect": [0, 0, 1], "media": "m"}])",
         "invalid length 3, expected an array of length 4"},
        {"a long box", R"([{"type": "image", "rect": [0, 0, 1, 1, 1], "media": "m"}])",
         "invalid length 5, expected 4 elements in sequence"},
        {"a path that only moves by name", R"([{"type": "path", "segs": ["move"]}])",
         "invalid type: unit variant, expected tuple variant"},
        {"a short line", R"([{"type": "path", "segs": [{"line": [1]}]}])",
         "invalid length 1, expected tuple variant PathSeg::Line with 2 elements"},
        {"a text item's alignment of another case",
         R"([{"type": "text", "rect": [0, 0, 1, 1], "text": "a", "size": 1, "color": [0, 0, 0], "align": "Left"}])",
         "unknown variant `Left`, expected one of `left`, `center`, `right`"},
    };
    // Items are compared as a whole list, so an item that was dropped or added would show as well.
    for (const Case& c : cases) EXPECT_EQ(items(c.list), c.want) << c.what;
}

TEST(EmbeddedShapeExtras, ConnectorEndsAndShapeExtras) {
    // Returns the extra settings as text, with "{}" for none, so that input with nothing set can
    // be compared in the same way as the rest.
    auto extra = [](const std::string& e) {
        const std::string got = first_object(
            R"({"type": "shape", "kind": "rectangle", "w": 10, "h": 10, "fill": null, "stroke": null, "extra": )" + e +
            "}");
        const json v = json::parse(got, nullptr, false);
        if (v.is_discarded()) return got;
        // Settings that are all unset are not written at all, and the missing member is shown as
        // "{}" here. The literal is made a std::string because the returns of a lambda without a
        // declared type must agree.
        return v.contains("extra") ? v["extra"].dump() : std::string("{}");
    };
    // A glued end needs both its id and its site, by name or by place, with a separate wording for
    // each lack. Null for an end means not glued. The corner is kept at 80000 but must not be
    // negative.
    struct Case {
        const char* what;
        // In [5, null, null, null, true] the fifth place is the arrowhead at the start, and the
        // nulls leave their members unset. The array form has seven places and the rule width is
        // not one of them: {"rulePct": 50} reads, while an eighth element is refused.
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
    // The members left out of the expected form matter too: a flag that is false or an end that is
    // unset must not appear.
    for (const Case& c : cases) EXPECT_EQ(extra(c.extra), c.want) << c.what;
}

// A diagram's description: the layout is required and named exactly, the scheme defaults to the
// first accent, and the items are a flat list whose levels are kept as read.
TEST(EmbeddedSmartArt, LayoutSchemeAndItemsAsRead) {
    auto diagram = [](const std::string& s) {
        // The graphic around it is complete, so what is refused is the description itself.
        const std::string got = first_object(
            R"({"type": "graphic", "w": 100, "h": 50, "graphic": {"kind": "diagram", "smartArt": )" + s + "}}");
        const json v = json::parse(got, nullptr, false);
        if (v.is_discarded()) return got;
        // A null description is the same as none and is not written, so the member is looked for
        // before it is read.
        return v["graphic"].contains("smartArt") ? v["graphic"]["smartArt"].dump() : std::string("none");
    };
    // Shared by the two refusals of a layout name; there is no loose matching, so neither "list"
    // nor "Venn" is taken for one of these.
    const std::string layouts =
        "one of `basicList`, `process`, `cycle`, `hierarchy`, `pyramid`, `radial`, `matrix`, `venn`";
    // The places are layout, items and scheme. In ["cycle", [["A"], ["B", 1]]] the item A gets
    // level 0 by default and B has level 1, and the scheme falls to accent1. Only the layout is
    // required, yet an empty array is refused in words that count all three members.
    struct Case {
        const char* what;
        // A level fits one byte: 255 is kept and 256 is refused. It is not checked against the
        // items before it, so the first item may have the deepest level. An item needs its text,
        // which may be empty.
        std::string given, want;
    } cases[] = {
        {"a layout alone", R"({"layout": "process"})", R"({"colors":"accent1","items":[],"layout":"process"})"},
        {"no layout", R"({"items": [], "colors": "colorful"})", "missing field `layout`"},
        {"a layout alone by place", R"(["cycle"])", R"({"colors":"accent1","items":[],"layout":"cycle"})"},
        {"items by place", R"(["cycle", [["A"], ["B", 1]]])",
         R"({"colors":"accent1","items":[{"level":0,"text":"A"},{"level":1,"text":"B"}],"layout":"cycle"})"},
        {"an empty array", "[]", "invalid length 0, expected struct SmartArtSpec with 3 elements"},
        {"four elements", R"(["cycle", [], "accent2", 1])", "invalid length 4, expected 3 elements in sequence"},
        {"a loose layout name", R"({"layout": "list"})", "unknown variant `list`, expected " + layouts},
        {"a layout of another case", R"({"layout": "Venn"})", "unknown variant `Venn`, expected " + layouts},
        {"a scheme", R"({"layout": "venn", "colors": "colorful"})",
         R"({"colors":"colorful","items":[],"layout":"venn"})"},
        {"an unknown scheme", R"({"layout": "venn", "colors": "accent7"})",
         "unknown variant `accent7`, expected one of `accent1`, `accent2`, `accent3`, `accent4`, `accent5`, "
         "`accent6`, `colorful`"},
        {"an item without text", R"({"layout": "venn", "items": [{"level": 1}]})", "missing field `text`"},
        {"an empty item array", R"({"layout": "venn", "items": [[]]})",
         "invalid length 0, expected struct SmartArtItem with 2 elements"},
        {"an item of three elements", R"({"layout": "venn", "items": [["x", 0, 1]]})",
         "invalid length 3, expected 2 elements in sequence"},
        {"an empty text and the top level", R"({"layout": "venn", "items": [{"text": "", "level": 0}]})",
         R"({"colors":"accent1","items":[{"level":0,"text":""}],"layout":"venn"})"},
        {"the deepest level, first", R"({"layout": "venn", "items": [{"text": "x", "level": 255}]})",
         R"({"colors":"accent1","items":[{"level":255,"text":"x"}],"layout":"venn"})"},
        {"a level past a byte", R"({"layout": "venn", "items": [{"text": "x", "level": 256}]})",
         "invalid value: integer `256`, expected u8"},
        {"unknown members", R"({"layout": "matrix", "zz": 1, "items": [{"text": "a", "zz": [2]}]})",
         R"({"colors":"accent1","items":[{"level":0,"text":"a"}],"layout":"matrix"})"},
        {"layout twice", R"({"layout": "matrix", "layout": "venn"})", "duplicate field `layout`"},
        {"null", "null", "none"},
    };
    // A plain comparison of the returned text serves the records, the refusals and the "none" of a
    // null description.
    for (const Case& c : cases) EXPECT_EQ(diagram(c.given), c.want) << c.what;
}

}  // namespace quirewell
