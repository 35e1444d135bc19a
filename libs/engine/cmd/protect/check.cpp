#include "engine/cmd/protect/check.hpp"

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/command.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::protect {
namespace {

bool formatting_limited(std::string_view id) {
    if (id.starts_with("format."))
        return id != "format.state" && id != "format.changeCase" && id != "format.fontDialog";
    if (id.starts_with("para.")) return id != "para.dialog" && id != "para.sort";
    for (std::string_view prefix : {"styles.create", "styles.modify", "styles.update", "styles.delete"})
        if (id.starts_with(prefix)) return true;
    return false;
}

// The style a style command applies; none for other commands and for a style command that
// names none.
std::optional<std::string> applied_style(std::string_view id, const nlohmann::json& args) {
    if (id == "para.style" || id == "format.charStyle") {
        if (auto name = p::str(args, "style")) return std::string(*name);
        return std::nullopt;
    }
    if (id == "para.normal") return "Normal";
    if (id == "para.heading1") return "Heading1";
    if (id == "para.heading2") return "Heading2";
    if (id == "para.heading3") return "Heading3";
    return std::nullopt;
}

bool comment_command(std::string_view id) {
    return (id.starts_with("review.") && id.find("Comment") != std::string_view::npos) || id == "review.reply";
}

}  // namespace

std::expected<bool, CmdError> check_before(const Session& s, const CommandSpec& command, const nlohmann::json& args) {
    const doc::Settings& settings = s.doc.settings;
    if (!settings.protection) return false;
    if (command.has(CmdFlag::ignores_protection)) return false;
    const std::string_view id = command.id;
    auto refuse = [&](std::string_view why) {
        return std::unexpected(CmdError::not_available(std::string(id) + std::string(why)));
    };
    if (id == "developer.properties" && args.is_object() && (args.contains("lockEdit") || args.contains("lockDelete")))
        return refuse(": stop protection before changing a content control's locks");
    if (settings.protectFormatting) {
        if (auto style = applied_style(id, args)) {
            for (const auto& st : s.doc.styles.styles)
                if (st.locked && (st.id == *style || base::ascii_iequal(st.name, *style)))
                    return refuse(": the style " + nlohmann::json(*style).dump() + " is locked in this document");
        } else if (formatting_limited(id)) {
            return refuse(": formatting is limited to the document's styles");
        }
    }
    const std::string& mode = *settings.protection;
    // Editable regions (permission ranges of the user, fillable content controls) would let a
    // command run and be compared afterwards; until that comparison exists they count as absent.
    if (mode == "readOnly" || mode == "forms") return refuse(": the document is protected (read only)");
    if (mode == "comments") {
        if (comment_command(id)) return false;
        return refuse(": only comments are allowed in this document");
    }
    return false;
}

bool outside_unchanged(const doc::Document&, const doc::Document&, std::string_view) {
    // Not built: `check_before` never asks for the comparison; a caller that does gets "changed".
    return false;
}

std::vector<doc::PermRange> user_ranges(std::vector<doc::PermRange> ranges, std::string_view author) {
    const std::string_view user = base::trim_white_space(author);
    std::erase_if(ranges, [&](const doc::PermRange& r) {
        return !r.everyone() && (r.editor.empty() || !base::ascii_iequal(r.editor, user));
    });
    return ranges;
}

}  // namespace quirewell::engine::cmd::protect
