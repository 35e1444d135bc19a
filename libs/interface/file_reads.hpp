#pragma once
// Documents opened once the window runs are read on a thread of their own while the window goes
// on drawing and answering; the open itself (the document replacing the one shown, the reply,
// the notices, the password dialog) then happens in the frame that finds the read done, exactly
// as when the file is read there. Reads go one at a time, in the order asked. One that takes
// longer than half a second says so in the status line until it ends. Closing the program waits
// a while for the read under way.
// Kept beside file.open's own synchronous read: read in the frame, a file of 1,000 pages froze the
// window for 1.2 s and one of 5,000 for 8 s, with no frame drawn and no request answered.
#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/file_access.hpp"
#include "interface/control.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::file_reads {

// The delay before a read under way says so in the status line, in milliseconds.
inline constexpr double kShowAfterMs = 500;

// What comes once the file is read: the reply to a script's request, the window's own open
// (`ZuvaApp::run`, which asks about unsaved changes made meanwhile), or the open that an answer
// to that question let go on (`ZuvaApp::run_after_prompt`; the reply to a script's answer, when
// a script gave it, carries the open's result as when the file was read at once).
enum class Then : uint8_t { reply, window, answered };

struct Job;

struct Reading {
    Then then = Then::window;
    nlohmann::json args;
    std::shared_ptr<ReplySender> reply;  // for `Then::reply`, and `Then::answered` from a script
    // For `Then::answered`: the document's edits when the answer was given. Edits made while the
    // file is read were not asked about: they are, before the document read replaces them.
    uint64_t edits = 0;
    // The folders a script's open may read, installed around the read and the open after it as
    // around the request or the scripted input that asked for it; null for a person's own.
    engine::file_access::Grant roots;
    std::chrono::steady_clock::time_point asked;
    std::shared_ptr<Job> job;  // none until it is its turn; shared with its thread
};

struct State {
    std::deque<Reading> reads;  // the first is the one being read
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Waits a while for the read under way; one that does not end by then (a file that never
    // comes) is left to end by itself, no longer waking the window.
    ~State();
};

// Whether file.open with these arguments reads a file (or given bytes) that the window may read
// beside it now: it runs, the arguments name a path, and it is not the read just made for them.
bool reads_beside(const ZuvaApp& app, const nlohmann::json& args);
// Queues the read; it starts at once when no other read is under way.
void begin(ZuvaApp& app, Then then, const nlohmann::json& args, std::shared_ptr<ReplySender> reply = nullptr);
// Once a frame: opens the documents whose reads are done, in order, starts the next read, and
// keeps the status line telling of a read that runs longer than half a second.
void poll(ZuvaApp& app);
// Once the window has placed its pages in a frame: the read under way draws the first page of a
// long document where they stand now, when it has not yet come to it.
void pages_placed(const ZuvaApp& app);
// ui.inspect's "opening": null, or {"path", "waiting" (reads asked for after it), "shown"
// (whether the status line tells of it)} of the read under way.
nlohmann::json inspect(const ZuvaApp& app);

}  // namespace quirewell::interface::file_reads
