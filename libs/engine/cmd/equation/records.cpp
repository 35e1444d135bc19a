// The command records of the `equation` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/equation/handlers.hpp"

namespace quirewell::engine::cmd::equation {

// Each entry runs in the same order: id, label, place, shortcut, argument shape, availability
// test, handler, flag. The first five are all plain text, so two swapped strings still compile and
// show up only at run time. The flag is true on entries that write to the document and false on
// those that move the caret, switch an input mode or report something. `equation.move` carries
// false although leaving typed text can build it up, which is why its handler asks protection and
// takes the undo checkpoint itself.
std::vector<CommandSpec> specs() {
    // Ids are looked up by their text: the move handler asks the registry for "equation.move"
    // before it builds anything up, so renaming the entry here alone would leave pending text
    // unbuilt on every move, without an error. Backspace and delete share one handler that takes a
    // direction instead of arguments, hence the two small lambdas: true deletes backward, false
    // forward. The ~ in the raw strings lets an argument shape hold quotes, and even a closing
    // parenthesis followed by a quote, without ending the literal.
    return {
        {"insert.equation", "Equation", "Insert › Symbols", "Alt+=",
         R"~({"linear"?: string, "latex"?: string, "builtin"?: "pythagoras|area|quadratic|binomial|expansion|euler|derivative|taylor|gaussian|fourier|trig1|trig2|normal|bayes", "display"?: bool, "edit"?: bool (default true)})~",
         always, equation::insert, true},
        {"equation.edit", "Edit Equation", "Equation", "", R"~({"pos"?: {"path": [[node, child]…], "off": n}})~",
         equation::near_equation, equation::edit, false},
        {"equation.exit", "Leave Equation", "Equation", "", R"~({"before"?: bool})~", equation::editing, equation::exit,
         false},
        {"equation.type", "Type in Equation", "Equation", "", R"~({"text": string})~", equation::editing,
         equation::type_text, true},
        {"equation.insertStructure", "Insert Structure", "Equation › Structures", "",
         R"~({"id"?: string (see equation.gallery), "linear"?: string, "latex"?: string})~", always,
         equation::insert_structure, true},
        {"equation.insertSymbol", "Insert Symbol", "Equation › Symbols", "", R"~({"char": string})~", always,
         equation::insert_symbol, true},
        {"equation.move", "Move in Equation", "Equation", "", R"~({"dir": "left|right|up|down|home|end|next|prev"})~",
         equation::editing, equation::move_caret, false},
        {"equation.backspace", "Delete Back in Equation", "Equation", "", R"~({})~", equation::editing,
         [](Session& s, const Json&) { return equation::delete_(s, true); }, true},
        {"equation.delete", "Delete in Equation", "Equation", "", R"~({})~", equation::editing,
         [](Session& s, const Json&) { return equation::delete_(s, false); }, true},
        {"equation.enter", "Enter in Equation", "Equation", "", R"~({})~", equation::editing, equation::enter, true},
        {"equation.convert", "Convert", "Equation › Conversions", "",
         R"~({"to": "professional|linear", "all"?: bool})~", always, equation::convert, true},
        {"equation.inputFormat", "Input Format", "Equation › Conversions", "", R"~({"format": "unicode|latex"})~",
         always, equation::input_format, false},
        {"equation.normalText", "Normal Text", "Equation › Tools", "", R"~({"value"?: bool})~", always,
         equation::normal_text, false},
        {"equation.display", "Change to Display", "Equation", "", R"~({"value"?: bool})~", equation::near_equation,
         equation::set_display, true},
        {"equation.justify", "Justification", "Equation", "", R"~({"jc": "centerGroup|center|left|right"})~",
         equation::near_equation, equation::justify, true},
        {"equation.number", "Equation Number", "Equation", "", R"~({"value"?: bool})~", equation::near_equation,
         equation::number, true},
        {"equation.set", "Set Equation", "Equation", "", R"~({"linear"?: string, "latex"?: string})~",
         equation::near_equation, equation::set, true},
        {"equation.get", "Equation Info", "Equation", "", R"~({})~", equation::near_equation, equation::get, false},
        {"equation.gallery", "Equation Gallery", "Equation › Structures", "", R"~({})~", always, equation::gallery,
         false},
        {"equation.structureActions", "Structure Actions", "Equation", "", R"~({})~", equation::editing,
         equation::structure_actions, false},
        {"equation.structure", "Change Structure", "Equation", "",
         R"~({"action": string (see equation.structureActions), "level"?: n})~", equation::editing, equation::structure,
         true},
    };
}

}  // namespace quirewell::engine::cmd::equation
