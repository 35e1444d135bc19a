// The command records of the `equation` module, in registry order.
#include "engine/cmd/records.hpp"

namespace quirewell::engine::cmd::equation {

std::vector<CommandSpec> records() {
    return {
        {"insert.equation", "Equation", "Insert › Symbols", "Alt+=",
         R"~({"linear"?: string, "latex"?: string, "builtin"?: "pythagoras|area|quadratic|binomial|expansion|euler|derivative|taylor|gaussian|fourier|trig1|trig2|normal|bayes", "display"?: bool, "edit"?: bool (default true)})~",
         always, not_built::equations, true},
        {"equation.edit", "Edit Equation", "Equation", "", R"~({"pos"?: {"path": [[node, child]…], "off": n}})~",
         equation::near_equation, not_built::equations, false},
        {"equation.exit", "Leave Equation", "Equation", "", R"~({"before"?: bool})~", equation::editing,
         not_built::equations, false},
        {"equation.type", "Type in Equation", "Equation", "", R"~({"text": string})~", equation::editing,
         not_built::equations, true, CmdFlag::typing},
        {"equation.insertStructure", "Insert Structure", "Equation › Structures", "",
         R"~({"id"?: string (see equation.gallery), "linear"?: string, "latex"?: string})~", always,
         not_built::equations, true},
        {"equation.insertSymbol", "Insert Symbol", "Equation › Symbols", "", R"~({"char": string})~", always,
         not_built::equations, true},
        {"equation.move", "Move in Equation", "Equation", "", R"~({"dir": "left|right|up|down|home|end|next|prev"})~",
         equation::editing, not_built::equations, false},
        {"equation.backspace", "Delete Back in Equation", "Equation", "", R"~({})~", equation::editing,
         not_built::equations, true},
        {"equation.delete", "Delete in Equation", "Equation", "", R"~({})~", equation::editing, not_built::equations,
         true},
        {"equation.enter", "Enter in Equation", "Equation", "", R"~({})~", equation::editing, not_built::equations,
         true},
        {"equation.convert", "Convert", "Equation › Conversions", "",
         R"~({"to": "professional|linear", "all"?: bool})~", always, not_built::equations, true},
        {"equation.inputFormat", "Input Format", "Equation › Conversions", "", R"~({"format": "unicode|latex"})~",
         always, not_built::equations, false},
        {"equation.normalText", "Normal Text", "Equation › Tools", "", R"~({"value"?: bool})~", always,
         not_built::equations, false},
        {"equation.display", "Change to Display", "Equation", "", R"~({"value"?: bool})~", equation::near_equation,
         not_built::equations, true},
        {"equation.justify", "Justification", "Equation", "", R"~({"jc": "centerGroup|center|left|right"})~",
         equation::near_equation, not_built::equations, true},
        {"equation.number", "Equation Number", "Equation", "", R"~({"value"?: bool})~", equation::near_equation,
         not_built::equations, true},
        {"equation.set", "Set Equation", "Equation", "", R"~({"linear"?: string, "latex"?: string})~",
         equation::near_equation, not_built::equations, true},
        {"equation.get", "Equation Info", "Equation", "", R"~({})~", equation::near_equation, not_built::equations,
         false},
        {"equation.gallery", "Equation Gallery", "Equation › Structures", "", R"~({})~", always, not_built::equations,
         false},
        {"equation.structureActions", "Structure Actions", "Equation", "", R"~({})~", equation::editing,
         not_built::equations, false},
        {"equation.structure", "Change Structure", "Equation", "",
         R"~({"action": string (see equation.structureActions), "level"?: n})~", equation::editing,
         not_built::equations, true},
    };
}

}  // namespace quirewell::engine::cmd::equation
