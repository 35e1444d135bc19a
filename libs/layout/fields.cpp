#include "layout/fields.hpp"

#include "base/ascii.hpp"
#include "base/white_space.hpp"

namespace quirewell::layout {

std::string field_name(std::string_view instr) {
    std::string_view s = base::trim_white_space(instr);
    while (!s.empty() && s.front() == '=') s.remove_prefix(1);
    s = base::trim_white_space(s);
    std::size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t' && s[n] != '\r' && s[n] != '\n') ++n;
    return base::ascii_upper(s.substr(0, n));
}

std::string field_code_text(std::string_view instr) { return "{ " + std::string(base::trim_white_space(instr)) + " }"; }

std::pair<std::string, bool> field_text_on(std::string_view instr, std::string_view result, const FieldCtx& ctx,
                                           std::uint32_t page) {
    std::string name = field_name(instr);
    if (name == "PAGE") return {std::to_string(page), true};
    if (name == "NUMPAGES") return {std::to_string(ctx.total_pages), false};
    if (name == "SECTIONPAGES") return {std::to_string(ctx.section_pages), false};
    return {std::string(result), false};
}

std::string note_mark(const FieldCtx& ctx, std::uint32_t id, doc::section::NumFormat fmt) {
    auto it = ctx.notes.find(id);
    if (it == ctx.notes.end()) return fmt.format(1);
    return it->second.format.format(it->second.number);
}

}  // namespace quirewell::layout
