#include "interface/chrome/quick_access_internal.hpp"

#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::chrome {

std::string quick_access_hover_text(const widgets::WidgetContext& ctx, const std::string& id) {
    const engine::Session& session = ctx.session;
    std::string label;
    if (id == "edit.undo")
        label = session.undo_stack.empty() ? i18n::t("Undo") : i18n::prefixed("Undo", session.undo_stack.back()->name);
    else if (id == "edit.redo")
        label = i18n::t("Redo");
    else if (id == "file.save")
        label = i18n::t("Save");
    else if (const auto* record = session.registry->get(id))
        label = i18n::t(record->title);
    return widgets::tooltip_text(ctx, label, id).title;
}

}  // namespace quirewell::interface::chrome
