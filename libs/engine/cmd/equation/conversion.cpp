// Linear and built-up form, the two input switches, display, justification and numbering.
#include <algorithm>

#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_latex.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/equation/editing.hpp"
#include "engine/cmd/equation/handlers.hpp"
#include "engine/cmd/equation/numbering.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::equation {

namespace detail {

// Each row of a numbered equation's array without its number.
std::vector<doc::math::Row> without_numbers(std::vector<doc::math::Row> rows) {
    for (doc::math::Row& row : rows) row = without_number(std::move(row));
    return rows;
}

}  // namespace detail

namespace {

namespace me = doc::math_edit;
using doc::math::MNode;
using doc::math::MRun;

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Switches one equation between the built-up form and its linear form (LaTeX source when
// `latex`); an equation already in the wanted form stays as it is.
void convert_math(doc::math::Math& m, bool professional, bool latex) {
    if (professional) {
        if (!m.linear) return;
        std::string text;
        for (const MNode& n : m.nodes)
            if (const auto* r = std::get_if<MRun>(&n.v)) text += r->text;
        m.nodes = latex ? doc::math_latex::parse_latex(text) : doc::math_linear::parse(text);
        m.linear = false;
        return;
    }
    if (m.linear) return;
    MRun run(latex ? doc::math_latex::to_latex(m.nodes) : doc::math::to_linear(m.nodes));
    run.lit = true;
    m.nodes = {MNode{std::move(run)}};
    m.linear = true;
}

// Every equation of the document converted: the body, then the parts in the order of their ids.
std::expected<std::size_t, CmdError> convert_all(Session& s, bool professional) {
    std::vector<doc::StoryRef> stories{doc::StoryRef::Body()};
    for (const auto& [id, part] : s.doc.parts) stories.push_back(doc::StoryRef::Part(id));
    std::size_t count = 0;
    for (const doc::StoryRef& story : stories)
        for (const doc::Path& path : s.doc.para_paths(story)) {
            const doc::para::Paragraph* p = s.doc.para(story, path);
            if (!p) continue;
            for (std::size_t off : p->object_offsets()) {
                const doc::para::InlineObject* o = p->object_at(off);
                if (!o || !o->is<Equation>()) continue;
                Opened opened = QW_TRY(open(s, doc::Pos{story, path, off}));
                convert_math(opened.eq->math, professional, s.equation_latex);
                opened.refresh();
                p = opened.para;
                ++count;
            }
        }
    return count;
}

bool numbered(const doc::math::Row& nodes) {
    if (nodes.size() != 1) return false;
    const auto* arr = std::get_if<doc::math::EqArr>(&nodes[0].v);
    return arr && std::any_of(arr->rows.begin(), arr->rows.end(), doc::math::has_number_mark);
}

}  // namespace

CmdResult convert(Session& s, const Json& args) {
    const bool professional = ascii_lower(p::str(args, "to").value_or("")) != "linear";
    if (p::bool_(args, "all") == std::optional<bool>(true)) {
        const std::size_t count = QW_TRY(convert_all(s, professional));
        set_caret(s, MathPos{{}, 0});
        s.clamp_selection();
        return Json{{"converted", count}};
    }
    Opened o = QW_TRY(open_near(s));
    convert_math(o.eq->math, professional, s.equation_latex);
    o.refresh();
    set_caret(s, MathPos{{}, me::units(o.nodes())});
    return result(s);
}

CmdResult input_format(Session& s, const Json& args) {
    if (auto format = p::str(args, "format")) s.equation_latex = ascii_lower(*format) == "latex";
    return Json{{"format", s.equation_latex ? "latex" : "unicode"}};
}

CmdResult normal_text(Session& s, const Json& args) {
    s.equation_normal_text = p::bool_(args, "value").value_or(!s.equation_normal_text);
    return Json{{"normalText", s.equation_normal_text}};
}

CmdResult set_display(Session& s, const Json& args) {
    Opened o = QW_TRY(open_near(s));
    o.eq->display = p::bool_(args, "value").value_or(!o.eq->display);
    o.refresh();
    return result(s);
}

CmdResult justify(Session& s, const Json& args) {
    const std::string_view jc = p::str(args, "jc").value_or("");
    Opened o = QW_TRY(open_near(s));
    o.eq->math.jc = jc == "center"  ? doc::math::MathJc::center
                    : jc == "left"  ? doc::math::MathJc::left
                    : jc == "right" ? doc::math::MathJc::right
                                    : doc::math::MathJc::centerGroup;
    o.eq->display = true;
    o.refresh();
    return result(s);
}

CmdResult number(Session& s, const Json& args) {
    Opened o = QW_TRY(open_near(s));
    // An equation shown in linear form is one run of its text: the number goes into the tree
    // that text stands for, and the equation is shown in linear form again afterwards (one whose
    // number stays as it is keeps its text as typed). Worked on as it stands, its literal run
    // would never count as numbered, and adding a mark would wrap that run in an equation array:
    // no longer one run of text, it would come back empty when built up, the equation lost.
    const bool linear = o.eq->math.linear;
    const doc::math::Math typed = o.eq->math;
    if (linear) convert_math(o.eq->math, true, s.equation_latex);
    doc::math::Row& nodes = o.nodes();
    const bool has = numbered(nodes);
    const bool want = p::bool_(args, "value").value_or(!has);
    const bool changes = has != want;
    if (changes && has) {
        std::vector<doc::math::Row> rows = detail::without_numbers(std::get<doc::math::EqArr>(nodes[0].v).rows);
        if (rows.size() == 1)
            nodes = std::move(rows[0]);
        else
            nodes = {MNode{doc::math::EqArr{std::move(rows)}}};
    } else if (changes) {
        nodes.push_back(MNode{MRun("#")});
        doc::math::EqArr arr;
        arr.rows.push_back(std::move(nodes));
        nodes = {MNode{std::move(arr)}};
        o.eq->display = true;
    }
    if (linear && changes)
        convert_math(o.eq->math, false, s.equation_latex);
    else if (linear)
        o.eq->math = typed;
    o.refresh();
    if (changes) set_caret(s, MathPos{{}, 0});
    s.clamp_selection();
    return result(s);
}

}  // namespace quirewell::engine::cmd::equation
