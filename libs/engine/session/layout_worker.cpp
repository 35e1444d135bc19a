#include "engine/session/layout_worker.hpp"

#include <exception>

#include "base/log.hpp"
#include "base/thread_entry.hpp"

namespace quirewell::engine {

LayoutWorker::~LayoutWorker() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    woken_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void LayoutWorker::run(std::move_only_function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { base::thread_entry("layout", [this] { serve(); }); });
        work_.push_back(std::move(work));
    }
    woken_.notify_one();
}

void LayoutWorker::serve() {
    std::unique_lock lock(mutex_);
    while (true) {
        woken_.wait(lock, [this] { return ending_ || !work_.empty(); });
        if (work_.empty()) return;
        std::move_only_function<void()> work = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        // Work that fails ends alone: the thread goes on with the next (a layout waited for that
        // never ran would hold the window).
        try {
            work();
        } catch (const std::exception& e) {
            QW_LOG_ERROR("quirewell::engine::layout", "layout thread: {}", e.what());
        } catch (...) {
            QW_LOG_ERROR("quirewell::engine::layout", "layout thread: an unknown exception");
        }
        work = nullptr;  // what it holds goes before the next is taken
        lock.lock();
    }
}

}  // namespace quirewell::engine
