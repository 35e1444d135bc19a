#pragma once
// What the parts of the window ask of the interface root while a frame is made, answered at the
// time they ask: whether something modal is over the window, where the keys go, the status line,
// closing the window and the frame's time accounting.
#include <optional>
#include <string>

#include "interface/frame_times.hpp"

namespace quirewell::interface {

// Where this frame's keys go. The pages hold the keyboard unless a dialog is open, a text field
// of the toolkit is being edited (in this frame or the last), or a new comment's box asked for
// the keyboard and takes it in the next frame; `none` when the pages gave it up (a press beside
// them) and nothing else took it.
enum class Keyboard { pages, field, dialog, none };

class FrameServices {
public:
    // Whether a dialog, the built-in file browser or the unsaved-changes prompt is over the window
    // (the pages get no keys, clicks or wheel turns).
    virtual bool modal_open() const = 0;
    // Whether a document is open (not closed to the empty window).
    virtual bool document_open() const = 0;
    virtual Keyboard keyboard() const = 0;
    // Shows a message in the status line.
    virtual void status(std::string text) = 0;
    // Whether the window may close now (else it asks about unsaved changes first).
    virtual bool close_requested() = 0;
    // Adds `measured` to the frame's `part`, less the time the session spent laying out since
    // the last charge, which goes to the layout part. A part measured from its start takes the
    // layout before it out first (`take_layout_time`, which returns it).
    virtual void charge_frame_part(FramePart part, Span measured) = 0;
    virtual Span take_layout_time() = 0;
    // The media name of the picture the selection holds, if it holds exactly one.
    virtual std::optional<std::string> selected_picture_media() const = 0;
    // Whether the shell reads the system pasteboard (a paste without a text takes it from there).
    virtual bool reads_pasteboard() const = 0;

protected:
    ~FrameServices() = default;
};

}  // namespace quirewell::interface
