// The real program under a display: while an equation is being edited the Equation tab shows,
// its option buttons are enabled and carry out their commands, typed keys go into the equation,
// and closing the equation takes the tab away.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace equation_program_test {

using namespace quirewell::testing;

// The small buttons of Tools and Equation Options go by their tooltips: each one's name, as the
// ribbon lists it, is the text its tooltip shows.
struct Tips {
    const char *unicode, *latex, *normal_text, *display, *inline_, *number;
};
constexpr Tips kTip{"Type equations in the linear format (UnicodeMath)",
                    "Type equations in LaTeX",
                    "Type normal (non-math) text in the equation",
                    "Show the equation on a line of its own",
                    "Show the equation in the line of text",
                    "Number the equation; the number sits at the right margin (or type # then the number)"};

Json control_of(const Json& ribbon, const std::string& id, const std::string& label) {
    for (const Json& c : ribbon["controls"])
        if (c["id"] == id && c["label"] == label) return c;
    return nullptr;
}

void click_centre(Program& p, const Json& c) {
    const auto& rc = c["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", rc[0].get<float>() + rc[2].get<float>() / 2},
                                  {"y", rc[1].get<float>() + rc[3].get<float>() / 2}})["ok"],
              true);
}

Json equation(Program& p) { return run(p, "equation.get")["result"]; }

TEST(EquationProgram, TheEquationTabRunsItsCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("equation-tab");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Area "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    const Json inserted = run(p, "insert.equation", {{"linear", "A=πr^2"}});
    ASSERT_EQ(inserted["ok"], true) << inserted.dump();
    ASSERT_EQ(inserted["result"]["editing"], true);
    ASSERT_EQ(inserted["result"]["display"], false);  // text stands before it

    ASSERT_EQ(p.call("ui.tab", {{"tab", "Equation"}})["ok"], true);
    frames(p, 3);
    Json ribbon = inspect_after_frame(p)["ribbon"];
    EXPECT_EQ(ribbon["tab"], "Equation");
    for (auto [id, label] : {std::pair{"equation.display", kTip.display},
                             {"equation.display", kTip.inline_},
                             {"equation.number", kTip.number},
                             {"equation.exit", "Close Equation"},
                             {"equation.inputFormat", kTip.latex},
                             {"equation.normalText", kTip.normal_text}}) {
        const Json c = control_of(ribbon, id, label);
        ASSERT_TRUE(c.is_object()) << label;
        EXPECT_EQ(c["enabled"], true) << label;
    }
    shots.take(p, "equation-tab");

    click_centre(p, control_of(ribbon, "equation.display", kTip.display));
    EXPECT_TRUE(until([&] { return equation(p)["display"] == true; }));
    click_centre(p, control_of(inspect_after_frame(p)["ribbon"], "equation.display", kTip.display));
    frames(p, 3);
    EXPECT_EQ(equation(p)["display"], true) << "Display sets the flag, it does not toggle it";
    click_centre(p, control_of(inspect_after_frame(p)["ribbon"], "equation.display", kTip.inline_));
    EXPECT_TRUE(until([&] { return equation(p)["display"] == false; }));

    click_centre(p, control_of(inspect_after_frame(p)["ribbon"], "equation.number", kTip.number));
    EXPECT_TRUE(until([&] { return equation(p)["linear"] == "A=πr^2#"; })) << equation(p).dump();
    EXPECT_EQ(equation(p)["display"], true);
    click_centre(p, control_of(inspect_after_frame(p)["ribbon"], "equation.number", kTip.number));
    EXPECT_TRUE(until([&] { return equation(p)["linear"] == "A=πr^2"; })) << equation(p).dump();

    // Typed keys go into the equation and build up.
    ASSERT_EQ(run(p, "equation.move", {{"dir", "end"}})["ok"], true);
    ASSERT_EQ(p.call("ui.focus")["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "+a/b "}})["ok"], true);
    EXPECT_TRUE(until([&] { return equation(p)["linear"] == "A=πr^2+a/b"; })) << equation(p).dump();
    frames(p, 3);
    shots.take(p, "equation-typed");

    click_centre(p, control_of(inspect_after_frame(p)["ribbon"], "equation.exit", "Close Equation"));
    EXPECT_TRUE(until([&] { return equation(p)["editing"] == false; }));
    frames(p, 3);
    const Json tabs = inspect_after_frame(p)["ribbon"]["tabs"];
    EXPECT_EQ(std::find(tabs.begin(), tabs.end(), Json("Equation")), tabs.end()) << tabs.dump();
}

// Keywords typed with a backslash become their symbols at the space after them, and an operator
// made so waits for the operand typed next: the root, the sum and the bar hold what follows.
TEST(EquationProgram, TypedKeywordsTakeTheOperandTypedAfterThem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("equation-keywords");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Typed "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "insert.equation", {{"linear", ""}})["ok"], true);
    ASSERT_EQ(p.call("ui.focus")["ok"], true);
    const struct {
        const char* typed;
        const char* linear;
    } steps[] = {
        {"\\sqrt ", "\u221A"},
        {"(a+b) ", "\u221A(a+b)"},
        {"+\\sum _(k=1)^n", "\u221A(a+b)+\u2211_(k=1)^n"},
        {"\u2592k ", "\u221A(a+b)+\u2211_(k=1)^n\u2592k"},
        {"+\\overbar (xy) ", "\u221A(a+b)+\u2211_(k=1)^n\u2592k+\u00AFxy"},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(p.call("ui.text", {{"text", step.typed}})["ok"], true);
        EXPECT_TRUE(until([&] { return equation(p)["linear"] == step.linear; }))
            << step.typed << " gave " << equation(p).dump();
    }
    frames(p, 3);
    shots.take(p, "keywords-typed");
}

// The buttons of Tools and Equation Options show what is in force: the input format, normal
// text, and whether the equation at the caret stands on its own line and is numbered.
TEST(EquationProgram, TheEquationTabShowsTheFormatAndTheEquationsLook) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Area "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "insert.equation", {{"linear", "A=\u03C0r^2"}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Equation"}})["ok"], true);
    frames(p, 3);
    const auto checked = [&](const char* id, const char* label) {
        const Json c = control_of(inspect_after_frame(p)["ribbon"], id, label);
        EXPECT_TRUE(c.is_object()) << label;
        return c.is_object() && c["checked"] == true;
    };
    struct Look {
        bool unicode, latex, normal, display, inline_, number;
    };
    const auto expect_look = [&](const Look& want, const char* when) {
        EXPECT_EQ(checked("equation.inputFormat", kTip.unicode), want.unicode) << when;
        EXPECT_EQ(checked("equation.inputFormat", kTip.latex), want.latex) << when;
        EXPECT_EQ(checked("equation.normalText", kTip.normal_text), want.normal) << when;
        EXPECT_EQ(checked("equation.display", kTip.display), want.display) << when;
        EXPECT_EQ(checked("equation.display", kTip.inline_), want.inline_) << when;
        EXPECT_EQ(checked("equation.number", kTip.number), want.number) << when;
    };
    expect_look({true, false, false, false, true, false}, "an inline equation in the linear format");
    ASSERT_EQ(run(p, "equation.inputFormat", {{"format", "latex"}})["ok"], true);
    ASSERT_EQ(run(p, "equation.normalText")["ok"], true);
    ASSERT_EQ(run(p, "equation.number")["ok"], true);  // numbering puts it on a line of its own
    frames(p, 3);
    expect_look({false, true, true, true, false, true}, "LaTeX, normal text, a numbered display equation");
    ASSERT_EQ(run(p, "equation.number")["ok"], true);
    ASSERT_EQ(run(p, "equation.display", {{"value", false}})["ok"], true);
    frames(p, 3);
    expect_look({false, true, true, false, true, false}, "the number taken away, inline again");
}

// The structure galleries of the Equation tab: each cell runs the insertion of its template, and
// templates that share their text differ in where the limits of their operator go.
TEST(EquationProgram, StructureGalleryCellsInsertTheirTemplates) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("equation-structures");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Sum "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "insert.equation", {{"linear", "x"}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Equation"}})["ok"], true);
    frames(p, 3);

    struct Case {
        const char* gallery;
        const char* id;
        const char* section;  // the heading the cell stands under
        const char* lim_loc;  // where the inserted operator's limits go
    };
    const Case cases[] = {
        {"Integral", "int.limits", "Integrals", "subSup"},
        {"Integral", "int.stacked", "Integrals", "undOvr"},
        {"Large Operator", "nary.sumLimits", "Summations", "undOvr"},
        {"Large Operator", "nary.sumScripts", "Summations", "subSup"},
    };
    std::size_t operators = 0;
    for (const Case& c : cases) {
        const Json button = control_of(inspect_after_frame(p)["ribbon"], "equation.insertStructure", c.gallery);
        ASSERT_TRUE(button.is_object()) << c.gallery;
        click_centre(p, button);
        frames(p, 6);
        const Json menu = inspect_after_frame(p)["menu"];
        ASSERT_TRUE(menu.is_object()) << c.gallery;
        Json cell;
        std::string section;
        for (const Json& i : menu["items"]) {
            if (i["kind"] == "heading") section = i["label"];
            if (i["kind"] == "cell" && i["args"] == Json{{"id", c.id}}) {
                cell = i;
                break;
            }
        }
        ASSERT_TRUE(cell.is_object()) << c.id << " in " << menu.dump();
        EXPECT_EQ(cell["id"], "equation.insertStructure");
        EXPECT_EQ(section, c.section) << c.id;
        if (std::string(c.id) == "int.stacked") shots.take(p, "integral-gallery");
        click_centre(p, cell);
        // The new operator is the last n-ary node at the equation's top level.
        Json nary;
        EXPECT_TRUE(until([&] {
            const Json objects = run(p, "document.inspect")["result"]["blocks"][0]["objects"];
            if (!objects.is_array() || objects.empty()) return false;
            std::size_t count = 0;
            for (const Json& n : objects[0]["math"]["nodes"])
                if (n["t"] == "nary") {
                    ++count;
                    nary = n;
                }
            return count == operators + 1;
        })) << c.id
            << " at " << cell["rect"].dump();
        ++operators;
        EXPECT_EQ(nary["lim_loc"], std::string(c.lim_loc)) << c.id << ": " << nary.dump();
        EXPECT_TRUE(until([&] { return inspect_after_frame(p)["focused"] == true; }))
            << c.id << ": the pick gives the pages the keyboard back";
        ASSERT_EQ(run(p, "equation.move", {{"dir", "end"}})["ok"], true);
    }
    frames(p, 3);
    shots.take(p, "operators-inserted");
}

// A gallery longer than its scroll area tells which cells are out of view and how far it is
// scrolled: the Accent gallery's last cell is hidden at first, shows once the wheel has scrolled the
// area (the pages behind the menu stay put), and a click on where the inspection then gives it
// inserts that cell's template.
TEST(EquationProgram, GalleryCellsOutOfViewAreMarkedUntilScrolledIn) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("equation-gallery-scroll");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Mean "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "insert.equation")["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Equation"}})["ok"], true);
    frames(p, 3);
    const Json button = control_of(inspect_after_frame(p)["ribbon"], "equation.insertStructure", "Accent");
    ASSERT_TRUE(button.is_object());
    click_centre(p, button);
    frames(p, 6);
    Json menu = inspect_after_frame(p)["menu"];
    ASSERT_TRUE(menu.is_object());
    const Json first = menu["items"][1], last = menu["items"].back();
    ASSERT_EQ(first["kind"], "cell");
    ASSERT_EQ(last["kind"], "cell");
    EXPECT_EQ(first["visible"], true);
    EXPECT_EQ(last["visible"], false);
    EXPECT_EQ(last["scroll"], Json::array({0.0, 0.0}));
    const Json view = last["view"];
    ASSERT_TRUE(view.is_array()) << last.dump();
    const float view_bottom = view[1].get<float>() + view[3].get<float>();
    EXPECT_GT(last["rect"][1].get<float>() + last["rect"][3].get<float>(), view_bottom) << "below what shows";
    shots.take(p, "top");

    const Json pages_scroll = inspect_after_frame(p)["scroll"];
    Json cell = last;
    for (int turn = 0; turn < 20 && cell["visible"] != true; ++turn) {
        ASSERT_EQ(p.call("ui.wheel", {{"x", view[0].get<float>() + view[2].get<float>() / 2},
                                      {"y", view[1].get<float>() + view[3].get<float>() / 2},
                                      {"dy", -40}})["ok"],
                  true);
        frames(p, 2);
        menu = inspect_after_frame(p)["menu"];
        ASSERT_TRUE(menu.is_object()) << "the wheel keeps the menu open";
        for (const Json& i : menu["items"])
            if (i["args"] == last["args"]) cell = i;
    }
    ASSERT_EQ(cell["visible"], true) << cell.dump();
    EXPECT_EQ(inspect_after_frame(p)["scroll"], pages_scroll)
        << "the wheel over the menu left the pages where they were";
    EXPECT_GT(cell["scroll"][1].get<float>(), 0.0f);
    EXPECT_LE(cell["rect"][1].get<float>() + cell["rect"][3].get<float>(), view_bottom);
    EXPECT_FALSE(menu["items"][1]["visible"]) << "the first cells went out of view at the top";
    shots.take(p, "scrolled");
    click_centre(p, cell);
    EXPECT_TRUE(until([&] { return equation(p)["linear"] == last["label"]; })) << equation(p).dump();
}

}  // namespace equation_program_test
