#pragma once
// Values made on worker threads ahead of the thread that takes them in order: item i is made by
// `make(i)` at most `window` items beyond the last one taken, so a writer that takes item after
// item finds most of them ready while it writes the one before. What `make` throws is thrown by
// `take` of that item. Idle workers are woken only once half the window is free, and the taker
// only when it waits, so that a busy machine does not switch threads at every item.
//
//   Ahead<PageDraws> ahead(pages, 3, 16, [&](std::size_t i) { return draws_of(i); });
//   for (std::size_t i = 0; i < pages; ++i) ahead.use(i, [&](const PageDraws& d) { write(d); });
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/thread_entry.hpp"

namespace quirewell::pdf {

template <class T>
class Ahead {
public:
    Ahead(std::size_t count, unsigned workers, std::size_t window, std::function<T(std::size_t)> make)
        : make_(std::move(make)),
          window_(std::max<std::size_t>(window, 2)),
          count_(count),
          slots_(std::min(count, window_ + 1)) {
        spent_.resize(std::min<std::size_t>(workers, count));
        for (unsigned w = 0; w < spent_.size(); ++w)
            pool_.emplace_back([this, w] { base::thread_entry("pdf pages", [this, w] { work(w); }); });
    }
    ~Ahead() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (auto& t : pool_) t.join();
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    // Item i (each once, in order) given to `use`; made on the calling thread when no worker
    // has begun it. A worker's item goes back to it to be let go, as freeing memory on another
    // thread than the one that took it makes the threads wait for each other's allocator.
    template <class Use>
    void use(std::size_t i, Use&& use) {
        std::unique_lock lock(mutex_);
        taken_ = std::max(taken_, i + 1);
        if (idle_ > 0 && next_ + window_ / 2 <= taken_ + window_) room_.notify_all();
        if (next_ <= i) {
            next_ = i + 1;
            lock.unlock();
            const T made = make_(i);
            use(made);
            return;
        }
        waiting_ = true;
        Slot& at = slots_[i % slots_.size()];
        ready_.wait(lock, [&] { return at.item == i && at.value.index() != 0; });
        waiting_ = false;
        Slot slot = std::exchange(at, Slot{});
        lock.unlock();
        if (auto* e = std::get_if<std::exception_ptr>(&slot.value)) std::rethrow_exception(*e);
        use(std::as_const(std::get<T>(slot.value)));
        lock.lock();
        spent_[slot.maker].push_back(std::move(std::get<T>(slot.value)));
    }

private:
    struct Slot {
        std::variant<std::monostate, T, std::exception_ptr> value;
        std::size_t item = 0;
        unsigned maker = 0;
    };
    void work(unsigned me) {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::vector<T> spent = std::exchange(spent_[me], {});
            if (!spent.empty()) {
                lock.unlock();
                spent.clear();
                lock.lock();
            }
            ++idle_;
            room_.wait(lock, [&] { return stopping_ || (next_ < count_ && next_ < taken_ + window_); });
            --idle_;
            if (stopping_) return;
            const std::size_t i = next_++;
            lock.unlock();
            Slot made{{}, i, me};
            try {
                made.value = make_(i);
            } catch (...) {
                made.value = std::current_exception();
            }
            lock.lock();
            slots_[i % slots_.size()] = std::move(made);
            if (waiting_) ready_.notify_one();
        }
    }

    std::function<T(std::size_t)> make_;
    std::size_t window_;
    std::mutex mutex_;
    std::condition_variable room_, ready_;  // workers wait for room, the taker for its item
    std::size_t count_;
    // The items made and not yet taken, item i at i modulo its size: those begun are at most
    // the window beyond the last one taken, and the one being waited for.
    std::vector<Slot> slots_;
    std::size_t next_ = 0;   // the next item to begin
    std::size_t taken_ = 0;  // items taken so far
    unsigned idle_ = 0;      // workers waiting for room
    bool waiting_ = false;   // the taker waits for its item
    bool stopping_ = false;
    std::vector<std::vector<T>> spent_;  // items used, by the worker that made them
    std::vector<std::thread> pool_;
};

}  // namespace quirewell::pdf
