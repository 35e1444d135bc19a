#include "engine/cmd/references/toc.hpp"

#include "doc/model/block.hpp"
#include "doc/model/block_list.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/references/field_code.hpp"

namespace quirewell::engine::cmd::references {

std::optional<std::string> toc_field(const std::vector<doc::para::InlineObject>& objects) {
    for (const doc::para::InlineObject& o : objects) {
        const auto* f = o.as<doc::para::obj::Field>();
        if (!f) continue;
        const FieldCode code = FieldCode::parse(f->instr);
        if (code.name == "TOC" && !code.has_switch(U'c')) return f->instr;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> toc_range(const doc::Blocks& body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        const doc::para::Paragraph* holder = body[i]->para();
        if (!holder || !toc_field(holder->objects)) continue;
        std::size_t end = i;
        while (end + 1 < body.size()) {
            const doc::para::Paragraph* p = body[end + 1]->para();
            if (!p || !p->props->style) break;
            const std::string& style = *p->props->style;
            if (!style.starts_with("TOC") || style == "TOCHeading") break;
            ++end;
        }
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd::references
