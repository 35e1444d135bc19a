#include "engine/cmd/index/commands.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/citations/lists.hpp"
#include "engine/cmd/citations/update.hpp"
#include "engine/cmd/index/rebuild.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::index {

namespace {

const Json* member(const Json& args, const char* name) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
}

// The column count the "columns" member asks for: 1 unless it is a number from 2 on.
std::uint32_t asked_columns(const Json& args) {
    const Json* c = member(args, "columns");
    if (!c || !c->is_number()) return 1;
    if (c->is_number_unsigned()) return static_cast<std::uint32_t>(std::min<std::uint64_t>(c->get<std::uint64_t>(), 4));
    if (c->is_number_integer()) {
        const std::int64_t v = c->get<std::int64_t>();
        return v < 0 ? 1 : static_cast<std::uint32_t>(std::min<std::int64_t>(v, 4));
    }
    const double v = c->get<double>();
    if (!(v >= 0)) return 1;
    return static_cast<std::uint32_t>(std::min(std::trunc(v), 4.0));
}

std::optional<doc::props::TabLeader> asked_leader(const Json& args) {
    const Json* l = member(args, "tabLeader");
    if (!l || !l->is_string()) return std::nullopt;
    const std::string& v = l->get_ref<const std::string&>();
    using L = doc::props::TabLeader;
    if (v == "none") return L::none;
    if (v == "hyphen") return L::hyphen;
    if (v == "underscore") return L::underscore;
    if (v == "middleDot") return L::middleDot;
    return L::dot;
}

}  // namespace

std::string index_instr(const Json& args) {
    std::string out = "INDEX";
    const Json* h = member(args, "headings");
    if (!h || !h->is_boolean() || h->get<bool>()) out += " \\h \"A\"";
    if (const std::uint32_t c = asked_columns(args); c >= 2) out += " \\c \"" + std::to_string(c) + "\"";
    if (const Json* r = member(args, "rightAlign"); r && r->is_boolean() && r->get<bool>()) out += " \\e \"\t\"";
    if (const Json* t = member(args, "type"); t && t->is_string() && t->get_ref<const std::string&>() == "runIn")
        out += " \\r";
    return out;
}

CmdResult insert_index(Session& s, const Json& args) {
    const std::string instr = index_instr(args);
    if (auto found = index_field(s.doc.body)) {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(static_cast<std::uint32_t>(found->first)));
        if (!p) return std::unexpected(from_doc(p.error()));
        for (auto& o : (*p)->objects)
            if (auto* f = o.as<doc::para::obj::Field>(); f && references::FieldCode::parse(f->instr).name == "INDEX")
                f->instr = instr;
        (*p)->touch();
    } else {
        QW_TRY(citations::generated_list(s, instr, "Index"));
    }
    if (auto found = index_field(s.doc.body)) QW_TRY(rebuild(s, found->first, asked_leader(args)));
    s.clamp_selection();
    return sel_result(s);
}

CmdResult update_index(Session& s, const Json&) {
    QW_TRY(citations::update_generated(s));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::index
