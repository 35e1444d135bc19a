// The command records of the `canvas` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/canvas/commands.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::canvas {

// Each record pairs a handler with a test of whether the command can run now: no reason means it
// can, a text says why not. The commands that work on an existing canvas share has_canvas;
// inserting one depends on the story that holds the caret instead.
std::vector<CommandSpec> specs() {
    return {
        {"insert.canvas", "Drawing Canvas", "Insert › Illustrations", "",
         R"~({"width"?: pt (default 432 = 6"), "height"?: pt (default 216 = 3"), "fill"?: "RRGGBB", "outline"?: "RRGGBB"}  (in line with text at the caret; it stays selected, so the next Pictures, Shapes or Text Box goes inside it))~",
         [](const Session& s) -> Reason {
             // The focus decides, not the anchor, because the new canvas goes in at the caret.
             const doc::StoryRef& story = s.selection.focus.story;
             if (story.is_body()) return std::nullopt;
             // The body is not looked up among the parts. Any other story is refused only if its
             // part is found and is a text box; a part of another kind, or an id with no part, is
             // allowed.
             auto it = s.doc.parts.find(story.id);
             if (it != s.doc.parts.end() && it->second.kind == doc::PartKind::textBox)
                 return "a drawing canvas can't go inside a text box";
             return std::nullopt;
         },
         canvas::insert, true},
        {"canvas.fit", "Fit", "Shape Format › Drawing Canvas", "",
         R"~({}  (shrinks the selected canvas's frame to its drawing: the members move to its top-left corner))~",
         canvas::has_canvas, canvas::fit, true},
        {"canvas.expand", "Expand", "Shape Format › Drawing Canvas", "",
         R"~({"by"?: pt (default 36)}  (grows the frame right and down; at least enough to show every member))~",
         canvas::has_canvas, canvas::expand, true},
        {"canvas.scale", "Scale Drawing", "Shape Format › Drawing Canvas", "",
         R"~({"factor": number (0.1–10)}  (scales the frame and every member together))~", canvas::has_canvas,
         canvas::scale, true},
        {"canvas.member", "Canvas Member", "Shape Format › Drawing Canvas", "",
         R"~({"index": n, "x"?: pt, "y"?: pt, "width"?: pt, "height"?: pt, "delete"?: bool}  (moves, resizes or removes member `index` of the selected canvas; x/y from the canvas's top-left; with no change, returns the members))~",
         canvas::has_canvas, canvas::member, true},
    };
}

}  // namespace quirewell::engine::cmd::canvas
