// The menus of the References tab: Table of Contents, Add Text, Insert Citation and Citation Style.
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/cmd/citations/styles.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

void toc_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Automatic Table 1 (3 levels)"), "references.toc", Json{{"levels", 3}});
    mi_text(ctx, i18n::t("Automatic Table 2 (2 levels)"), "references.toc",
            Json{{"levels", 2}, {"title", "Table of Contents"}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Custom Table of Contents\u2026"), "ui.dialog", Json{{"name", "toc"}});
    mi_text(ctx, i18n::t("Remove Table of Contents"), "references.removeToc", Json::object());
}

void add_text_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Do Not Show in TOC"), "references.addText", Json{{"level", 0}});
    // Each level's label is one text of the catalogue, number included.
    for (int n = 1; n <= 3; ++n)
        mi_text(ctx, i18n::t("Level " + std::to_string(n)), "references.addText", Json{{"level", n}});
}

namespace {

// An Insert Citation item: the source's author, a spaced em dash and its title, as stored.
std::string source_label(const doc::Source& source) { return source.author + " \u2014 " + source.title; }

}  // namespace

void citation_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    const auto& sources = ctx.session.doc.sources;
    for (const doc::Source& source : sources)
        mi_text(ctx, source_label(source), "references.citation", Json{{"tag", source.tag}});
    if (!sources.empty()) menus::separator(ctx);
    mi_text(ctx, i18n::t("Add New Source\u2026"), "ui.dialog", Json{{"name", "createSource"}});
}

void citation_style_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    const std::string& current = ctx.session.citation_style;
    for (const auto& style : engine::cmd::citations::STYLES) {
        const std::string name(style.display_name);
        mi_check(ctx, name, name == current, "references.citationStyle", Json{{"style", name}});
    }
}

}  // namespace quirewell::interface::ribbon
