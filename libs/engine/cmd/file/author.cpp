#include "engine/cmd/file/author.hpp"

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::file {

namespace {

// The name as stored: trimmed, control characters dropped, at most 255 characters, trimmed
// again; the "`name` must not be blank" error when nothing remains.
std::expected<std::string, CmdError> author_name(std::string_view given) {
    std::string_view trimmed = base::trim_white_space(given);
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < trimmed.size() && kept < 255;) {
        auto d = base::utf8::decode(trimmed, i);
        if (!(d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F))) {
            out.append(trimmed, i, d.len);
            ++kept;
        }
        i += d.len;
    }
    out.resize(base::trim_white_space_end(out).size());
    if (out.empty()) return std::unexpected(CmdError::bad_params("`name` must not be blank"));
    return out;
}

}  // namespace

CmdResult set_author(Session& s, const Json& args) {
    auto given = QW_TRY(p::req_str(args, "name"));
    s.author = QW_TRY(author_name(given));
    Json out = sel_result(s);
    out["name"] = s.author;
    return out;
}

}  // namespace quirewell::engine::cmd::file
