#include "engine/cmd/index/commands.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/citations/lists.hpp"
#include "engine/cmd/citations/update.hpp"
#include "engine/cmd/index/rebuild.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::index {

namespace {

// The column count the "columns" member asks for: 1 unless it is a number from 2 on.
std::uint32_t asked_columns(const Json& args) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(p::u64(args, "columns").value_or(1), 4));
}

std::optional<doc::props::TabLeader> asked_leader(const Json& args) {
    const auto v = p::str(args, "tabLeader");
    if (!v) return std::nullopt;
    using L = doc::props::TabLeader;
    if (*v == "none") return L::none;
    if (*v == "hyphen") return L::hyphen;
    if (*v == "underscore") return L::underscore;
    if (*v == "middleDot") return L::middleDot;
    return L::dot;
}

}  // namespace

std::string index_instr(const Json& args) {
    std::string out = "INDEX";
    if (p::bool_(args, "headings").value_or(true)) out += " \\h \"A\"";
    if (const std::uint32_t c = asked_columns(args); c >= 2) out += " \\c \"" + std::to_string(c) + "\"";
    if (p::bool_(args, "rightAlign").value_or(false)) out += " \\e \"\t\"";
    if (p::str(args, "type") == "runIn") out += " \\r";
    return out;
}

CmdResult insert_index(Session& s, const Json& args) {
    const std::string instr = index_instr(args);
    if (auto found = index_field(s.doc.body)) {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(static_cast<std::uint32_t>(found->first)));
        if (!p) return std::unexpected(CmdError::from(p.error()));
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
