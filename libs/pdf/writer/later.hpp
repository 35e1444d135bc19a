#pragma once
// Internal: object bodies made on worker threads while the pages are still being drawn (their
// compressed content streams, their images). A job reads only what it holds; `finish` waits for
// every job, the calling thread doing those no worker has begun, and gives each body to `set`
// (not those that `keep_with`'s keeper took as they were done).
// Workers start with the first job, so a document without any starts none.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/thread_entry.hpp"

namespace quirewell::pdf::writer {

class Later {
public:
    Later() = default;
    ~Later() { stop(); }
    Later(const Later&) = delete;
    Later& operator=(const Later&) = delete;

    // Object `ref` gets the body `make` gives.
    // An idle worker is woken once a few jobs wait, so that a busy machine does not switch
    // threads at every page, or at once for a big job (`big`: one that takes long enough to
    // hold up the end of the document if it waited). One worker at a time: a worker woken
    // wakes the next only while a few jobs still wait after the one it took, as one mostly
    // keeps up with the pages, and waking every idle worker for each few jobs cost more
    // processor time in switching threads than the jobs they found.
    void add(int ref, std::function<std::string()> make, bool big = false) {
        adopt();
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{ref, std::move(make), {}, {}});
        if (pool_.empty()) {
            const unsigned processors = std::thread::hardware_concurrency();
            const unsigned workers = processors > 2 ? std::min(processors - 2, 3u) : 0;
            for (unsigned w = 0; w < workers; ++w)
                pool_.emplace_back([this] { base::thread_entry("pdf streams", [this] { work(); }); });
        }
        if (idle_ > 0 && (big || jobs_.size() - next_ >= kBatch)) wake_.notify_one();
    }

    // What is asked of each body done, on the calling thread as jobs are added: whether it has
    // taken the body away (then empty) to hand over later by other means.
    using Keep = std::function<bool(int ref, std::string& body)>;
    void keep_with(Keep keep) { keep_ = std::move(keep); }
    // The threads at work or waiting for jobs.
    std::size_t workers() const { return pool_.size(); }
    // The jobs held: those waiting, being done, and those done after them or after one that
    // failed.
    std::size_t held() {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }

    // Waits for every job and hands the bodies over in the order they were added; rethrows what
    // a job threw.
    template <class Set>
    void finish(Set&& set) {
        {  // idle workers take their share of what waits
            std::lock_guard lock(mutex_);
            if (idle_ > 0 && next_ < jobs_.size()) wake_.notify_all();
        }
        for (;;) {  // the calling thread takes its share
            std::unique_lock lock(mutex_);
            if (next_ >= jobs_.size()) break;
            Job& job = jobs_[next_++];
            lock.unlock();
            run(job);
        }
        stop();
        for (auto& [ref, body] : bodies_) set(ref, std::move(body));
        bodies_.clear();
        for (Job& job : jobs_) {
            if (job.failure) std::rethrow_exception(job.failure);
            set(job.ref, std::move(job.body));
        }
        jobs_.clear();
        next_ = 0;
        adopted_ = 0;
    }

private:
    struct Job {
        int ref = 0;
        std::function<std::string()> make;
        std::string body;
        std::exception_ptr failure;
        bool done = false;  // made by a worker, which no longer touches it
        bool kept = false;  // the keeper took its body
    };
    // The bodies of the jobs done so far, in order, copied into memory of the calling thread:
    // a worker's allocations come from an allocator arena of its own, which then stays as small
    // as the few bodies it has in hand, while the calling thread's copies fill the room that
    // what it let go of left. Big bodies are kept where they are.
    void adopt() {
        std::size_t end;
        {
            std::lock_guard lock(mutex_);
            end = adopted_;
            while (end < jobs_.size() && jobs_[end].done) ++end;
        }
        for (; adopted_ < end; ++adopted_) {
            Job& job = jobs_[adopted_];
            if (job.failure) continue;
            if (keep_ && keep_(job.ref, job.body)) {
                job.kept = true;
                continue;
            }
            if (job.body.size() <= kAdopt) job.body = std::string(job.body);
        }
        // The jobs in front that are done go, rather than wait for the end of a long document
        // beside the few being done: a body the keeper took has nothing left to hand over, one
        // it left waits on its own.
        std::size_t gone = 0;
        for (; gone < adopted_ && !jobs_[gone].failure; ++gone)
            if (!jobs_[gone].kept) bodies_.emplace_back(jobs_[gone].ref, std::move(jobs_[gone].body));
        if (gone == 0) return;
        std::lock_guard lock(mutex_);
        jobs_.erase(jobs_.begin(), jobs_.begin() + std::ptrdiff_t(gone));
        next_ -= gone;
        adopted_ -= gone;
    }
    static void run(Job& job) {
        try {
            job.body = job.make();
        } catch (...) {
            job.failure = std::current_exception();
        }
        job.make = nullptr;  // lets go of what the job held
    }
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [&] { return stopping_ || next_ < jobs_.size(); });
            --idle_;
            if (next_ >= jobs_.size()) return;  // stopping, and nothing left
            Job& job = jobs_[next_++];
            if (idle_ > 0 && jobs_.size() - next_ >= kBatch) wake_.notify_one();
            lock.unlock();
            run(job);
            lock.lock();
            job.done = true;
        }
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : pool_) t.join();
        pool_.clear();
        stopping_ = false;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;                             // a job keeps its place while others are added
    std::vector<std::pair<int, std::string>> bodies_;  // those of the jobs gone before jobs_
    static constexpr std::size_t kBatch = 4;
    static constexpr std::size_t kAdopt = 64 * 1024;
    std::size_t next_ = 0;     // the next job to begin
    std::size_t adopted_ = 0;  // jobs before it have their bodies in the calling thread's memory
    unsigned idle_ = 0;        // workers waiting for jobs
    bool stopping_ = false;
    std::vector<std::thread> pool_;
    Keep keep_;
};

}  // namespace quirewell::pdf::writer
