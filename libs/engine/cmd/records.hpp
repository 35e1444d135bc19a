#pragma once
// The command record lists of the command modules and the enabled tests they name.
//
// Folders: each command family keeps everything of its own in cmd/<family>/ — records.cpp (its
// records in registry order, namespace cmd::<family>), its handlers and their helpers (e.g.
// cmd/table/records.cpp, mouse_records.cpp, sort_keys.cpp, pointer.cpp). What several families
// share stays in cmd/: this header, registry.cpp (the registry order), enabled.cpp (enabled
// tests), target.hpp (the story, paragraphs and selection result of a command),
// text_edit.hpp (typing, deleting and paragraph edits), clock.hpp, position_json.hpp,
// languages.hpp and unit_rules.hpp.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/command.hpp"

namespace quirewell::engine::cmd {

// The registry of a new session: every command record of the program, in its fixed order.
Registry registry();

using Reason = std::optional<std::string_view>;

#define QW_MODULE_RECORDS(m)          \
    namespace m {                     \
    std::vector<CommandSpec> specs(); \
    }
QW_MODULE_RECORDS(text)
QW_MODULE_RECORDS(caret)
QW_MODULE_RECORDS(edit)
QW_MODULE_RECORDS(format)
QW_MODULE_RECORDS(para)
QW_MODULE_RECORDS(view)
QW_MODULE_RECORDS(outline)
QW_MODULE_RECORDS(insert)
QW_MODULE_RECORDS(equation)
QW_MODULE_RECORDS(page)
QW_MODULE_RECORDS(table)
QW_MODULE_RECORDS(table_mouse)
QW_MODULE_RECORDS(review)
QW_MODULE_RECORDS(file)
QW_MODULE_RECORDS(options)
QW_MODULE_RECORDS(design)
QW_MODULE_RECORDS(references)
QW_MODULE_RECORDS(fields)
QW_MODULE_RECORDS(mailings)
QW_MODULE_RECORDS(citations)
QW_MODULE_RECORDS(objects)
QW_MODULE_RECORDS(smart_art)
QW_MODULE_RECORDS(chart)
QW_MODULE_RECORDS(draw)
QW_MODULE_RECORDS(canvas)
QW_MODULE_RECORDS(wordart)
QW_MODULE_RECORDS(tools)
QW_MODULE_RECORDS(templates)
QW_MODULE_RECORDS(speech)
QW_MODULE_RECORDS(controls)
#undef QW_MODULE_RECORDS

// Enabled tests named by the records. Each gives the reason shown when the command can't run.
namespace edit {
Reason has_sel(const Session&);    // "nothing is selected"
Reason has_clips(const Session&);  // "the Clipboard pane is empty"
}  // namespace edit
namespace outline {
Reason in_outline(const Session&);  // "only in Outline view"
}
namespace equation {
Reason editing(const Session&);        // "not editing an equation"
Reason near_equation(const Session&);  // "no equation at the caret"
}  // namespace equation
namespace table {
Reason in_table(const Session&);  // "the cursor isn't in a table"
}
namespace mailings {
Reason has_list(const Session&);        // "select recipients first"
Reason has_recipients(const Session&);  // "select recipients first"
}  // namespace mailings
namespace objects {
Reason has_object(const Session&);
Reason has_movable(const Session&);
Reason has_sizable(const Session&);
Reason has_picture(const Session&);
Reason has_floating(const Session&);
Reason has_shape(const Session&);
Reason has_shape_or_canvas(const Session&);
Reason has_text_box(const Session&);
Reason can_group(const Session&);
Reason has_group(const Session&);
Reason can_link(const Session&);
Reason has_linked_text_box(const Session&);
}  // namespace objects
namespace smart_art {
Reason has_smart_art(const Session&);
}
namespace chart {
Reason has_chart(const Session&);
}
namespace canvas {
Reason has_canvas(const Session&);
}
namespace connectors {
Reason has_connector(const Session&);  // "select a connector first"
}

}  // namespace quirewell::engine::cmd
