#pragma once
// The status bar along the bottom of the window: page, word count, editing story, switches and
// the latest message on the left; view buttons, focus, zoom and the zoom percentage on the right.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "doc/forward.hpp"
#include "engine/forward.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace chrome {

struct StatusBarContext;

// The document's word total, counted beside the window when counting would take long: counted in
// the frame after every edit, a long document would hold the window still at each key. A total
// is counted at once, on the caller's thread, when no count runs or waits and the count will be
// quick: the last one took less than `quick` (the memo of the paragraphs makes a count after a
// small edit quick), or the document is short. The frame that shows an edit, or a whole new
// text, then shows its total too. The first total is always counted at once. Otherwise the count runs on a worker thread from a copy of the document while
// the last known total keeps showing. One count runs at a time, a newer request replaces one
// still waiting, and a finished count whose key is no longer the newest asked for is dropped.
//
// While edits come in quick succession (typing) the worker waits for them to pause: it counts
// once no newer request came for `pause`, or once the oldest uncounted one waited `longest`.
// Typing thus pays for one count per pause, not one per key, and the total is right `pause`
// after the last key.
class WordCountCache {
public:
    // Counts the words of a document, with or without the notes.
    using Counter = std::function<uint64_t(const doc::Document&, bool include_notes)>;
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPause{500};
    static constexpr std::chrono::milliseconds kLongest{2000};
    static constexpr std::chrono::milliseconds kQuick{4};

    // `counted` runs on the worker after a fresh total is stored (to ask for a frame). A `quick`
    // of 0 leaves every count after the first to the worker.
    explicit WordCountCache(std::function<void()> counted = {}, Counter counter = {},
                            std::chrono::milliseconds pause = kPause, std::chrono::milliseconds longest = kLongest,
                            std::chrono::milliseconds quick = kQuick);
    ~WordCountCache();
    WordCountCache(const WordCountCache&) = delete;
    WordCountCache& operator=(const WordCountCache&) = delete;

    // The total to show for `doc` at `key`; asks for a count when `key` is neither the counted
    // one nor the newest one asked for.
    uint64_t total(const doc::Document& doc, uint64_t key, bool include_notes);
    // Takes `count` as the total at `key`, counted elsewhere in `cost`, unless a count runs or
    // waits: the next count after it is made on the caller's thread only if that cost was quick.
    void take(uint64_t key, uint64_t count, Clock::duration cost);

private:
    friend struct WordCountSteps;  // the tests' way to wait for a count
    // Waits until no count runs or waits; a count waiting for a pause in the edits starts at once.
    void wait_idle();
    struct Request {
        uint64_t key = 0;
        bool include_notes = false;
        std::shared_ptr<const doc::Document> doc;
    };
    void work();

    std::function<void()> counted_;
    Counter counter_;
    std::chrono::milliseconds pause_, longest_, quick_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<uint64_t> key_;  // the key of `count_`, none before the first count
    uint64_t count_ = 0;
    uint64_t newest_ = 0;  // the newest key asked for
    std::optional<Request> waiting_;
    Clock::time_point asked_at_;   // when `waiting_` was last replaced
    Clock::duration last_cost_{};  // how long the last count took
    int hurried_ = 0;              // callers of `wait_idle` waiting: no pause is waited for
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

// Draws the strip at the bottom of a window `width` × `height` points.
void status_bar(StatusBarContext& ctx, const theme::Tokens& t, float width, float height);

}  // namespace chrome
}  // namespace quirewell::interface
