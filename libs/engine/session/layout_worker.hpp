#pragma once
// The one thread a session lays out on behind the window (`Session::view_layout`), kept for the
// session's life. A thread started afresh for every layout would leave, once it ended, the
// layout it made to be freed into an arena no thread of the program uses any more: the memory the
// frames free as they replace its pages and paragraphs stays with that arena, resident. Laid out
// on one thread, each layout reuses what the frames freed of the last.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quirewell::engine {

class LayoutWorker {
public:
    LayoutWorker() = default;
    // Runs the work given and not yet run, then ends the thread.
    ~LayoutWorker();
    LayoutWorker(const LayoutWorker&) = delete;
    LayoutWorker& operator=(const LayoutWorker&) = delete;

    // Runs `work` on the worker thread once the work given before is done, starting the thread
    // the first time. Throws std::system_error when the thread cannot be started.
    void run(std::move_only_function<void()> work);

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable woken_;
    std::deque<std::move_only_function<void()>> work_;
    bool ending_ = false;
    std::thread thread_;  // last: started once the rest is there
};

}  // namespace quirewell::engine
