#include "engine/speech/read_aloud.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <limits>
#include <thread>

#include "base/error.hpp"
#include "base/log.hpp"
#include "base/thread_entry.hpp"
#include "engine/json_util.hpp"

extern char** environ;

namespace quirewell::engine::speech {

namespace detail {
int words_per_minute(float rate);

// Runs as the worker takes each utterance; tests put one that throws in its place.
void (*utterance_taken)() = [] {};
}  // namespace detail

namespace {

// A speech program: its argument vector up to its rate option, which the words per minute
// follow; it reads the text on its standard input.
using Program = std::vector<std::string>;
using Programs = std::vector<Program>;

// The speech programs, each reading the text on its standard input and ending with its rate
// option: `say`, and on a system without it espeak-ng, whose option for words per minute is -s
// (it has no -r).
Programs default_programs() { return {{"say", "-r"}, {"espeak-ng", "--stdin", "-s"}}; }

bool silent_by_environment() {
    const char* v = std::getenv("QUIREWELL_SPEECH");
    return v && std::string_view(v) == "off";
}

// A running speech program: its process and the write end of its standard input.
struct Child {
    pid_t pid = -1;
    int input = -1;
};

// The started program, or why it could not start.
std::expected<Child, base::OsError> spawn(const Program& program, int wpm) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(base::OsError(std::strerror(errno)));
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    if (null_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, null_fd, 1);
        posix_spawn_file_actions_adddup2(&actions, null_fd, 2);
    }
    std::vector<std::string> argv = program;
    argv.push_back(std::to_string(wpm));
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    if (null_fd >= 0) ::close(null_fd);
    if (rc != 0) {
        ::close(pipe_fds[1]);
        return std::unexpected(base::OsError(std::strerror(rc)));
    }
    return Child{pid, pipe_fds[1]};
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// What became of one utterance.
struct Outcome {
    enum Kind { finished, interrupted, failed } kind = finished;
    std::string message;
};

Outcome speak(Shared& sh, const Programs& programs, const std::string& text, std::uint64_t generation, float rate) {
    std::string last_error = "no speech program on this system";
    std::optional<Child> child;
    for (const auto& program : programs) {
        auto started = spawn(program, detail::words_per_minute(rate));
        if (started) {
            child = *started;
            break;
        }
        last_error = started.error().message();
    }
    if (!child) return {Outcome::failed, "Read Aloud couldn't start the speech program: " + last_error};
    write_all(child->input, text);
    ::close(child->input);
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(child->pid, &status, WNOHANG);
        if (done == child->pid) return {Outcome::finished, {}};
        if (done < 0 && errno != EINTR) return {Outcome::failed, std::strerror(errno)};
        {
            std::lock_guard lock(sh.mutex);
            if (sh.generation != generation) {
                ::kill(child->pid, SIGKILL);
                reap(child->pid);
                return {Outcome::interrupted, {}};
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

void work(const std::shared_ptr<Shared>& shared, bool silent, const std::shared_ptr<const Programs>& programs) {
    // A speech program that stops reading must not end the process with SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    Shared& sh = *shared;
    std::unique_lock lock(sh.mutex);
    while (true) {
        sh.wake.wait(lock, [&] { return sh.state != PlayState::paused; });
        if (sh.state == PlayState::stopped) break;
        if (sh.index >= sh.utterances.size()) {
            sh.state = PlayState::stopped;
            break;
        }
        detail::utterance_taken();
        const std::string text = sh.utterances[sh.index].text;
        const std::uint64_t g = sh.generation;
        const float rate = sh.rate;
        Outcome outcome{Outcome::interrupted, {}};
        if (silent) {
            sh.wake.wait(lock, [&] { return sh.generation != g; });
        } else {
            lock.unlock();
            try {
                outcome = speak(sh, *programs, text, g, rate);
            } catch (const std::exception& e) {
                outcome = {Outcome::failed, e.what()};
            }
            lock.lock();
        }
        if (sh.generation != g || outcome.kind == Outcome::interrupted) continue;
        if (outcome.kind == Outcome::failed) {
            sh.state = PlayState::stopped;
            sh.error = outcome.message;
            break;
        }
        if (++sh.index >= sh.utterances.size()) {
            sh.state = PlayState::stopped;
            break;
        }
    }
    sh.worker_running = false;
    timespec none{};
    lock.unlock();
    (void)::sigtimedwait(&pipe_signal, nullptr, &none);
}

void worker(std::shared_ptr<Shared> shared, bool silent, std::shared_ptr<const Programs> programs) {
    base::thread_entry(
        "read-aloud", [&] { work(shared, silent, programs); },
        [&]() noexcept {
            // Reading stops and the worker is known to be gone: with the flag still set, no later
            // start would begin a worker, and reading could never play again.
            std::lock_guard lock(shared->mutex);
            shared->state = PlayState::stopped;
            shared->worker_running = false;
        });
}

// The state's name in answers.
std::string_view state_name(PlayState state) {
    switch (state) {
    case PlayState::playing:
        return "playing";
    case PlayState::paused:
        return "paused";
    case PlayState::stopped:
        break;
    }
    return "stopped";
}

// The speed factor as stored: 0.5 to 3, 1 when not finite.
float clamp_rate(float rate) { return std::isfinite(rate) ? std::clamp(rate, 0.5f, 3.0f) : 1.0f; }

}  // namespace

namespace detail {

// The speed factor as the speech program's words per minute.
int words_per_minute(float rate) { return static_cast<int>(std::lround(static_cast<double>(rate) * 180.0)); }

}  // namespace detail

ReadAloud::ReadAloud() : ReadAloud(silent_by_environment(), default_programs()) {}

ReadAloud::ReadAloud(bool silent, Programs programs)
    : silent_(silent), programs_(std::make_shared<const Programs>(std::move(programs))) {}

ReadAloud::~ReadAloud() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->state = PlayState::stopped;
        wake_locked();
    }
    // The worker stops the speech program it runs and ends. It is waited for: left to run on, it
    // could still be polling when the process exits, and the speech program would go on speaking
    // after the window has gone.
    if (worker_.joinable()) worker_.join();
}

void ReadAloud::wake_locked() {
    ++shared_->generation;
    shared_->wake.notify_all();
}

void ReadAloud::ensure_worker() {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->state != PlayState::playing || shared_->worker_running) return;
    }
    // A worker that stopped has ended or is about to: it is joined before the next one starts.
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(shared_->mutex);
    shared_->worker_running = true;
    try {
        worker_ = std::thread(worker, shared_, silent_, programs_);
    } catch (const std::system_error& e) {
        shared_->worker_running = false;
        shared_->state = PlayState::stopped;
        shared_->error = std::string("couldn't start Read Aloud: ") + e.what();
    }
}

void ReadAloud::start(std::vector<Utterance> utterances) {
    open = true;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->utterances = std::move(utterances);
        shared_->index = 0;
        shared_->error.reset();
        shared_->state = shared_->utterances.empty() ? PlayState::stopped : PlayState::playing;
        wake_locked();
    }
    ensure_worker();
}

void ReadAloud::play_pause() {
    {
        std::lock_guard lock(shared_->mutex);
        Shared& sh = *shared_;
        if (sh.state == PlayState::playing) {
            sh.state = PlayState::paused;
        } else if (!sh.utterances.empty()) {
            if (sh.index >= sh.utterances.size()) sh.index = 0;
            sh.state = PlayState::playing;
        } else {
            sh.state = PlayState::stopped;
        }
        wake_locked();
    }
    ensure_worker();
}

void ReadAloud::skip(long step) {
    {
        std::lock_guard lock(shared_->mutex);
        Shared& sh = *shared_;
        const long count = static_cast<long>(sh.utterances.size());
        const long from = std::min<long>(static_cast<long>(sh.index), count);
        long to =
            step > 0 && from > std::numeric_limits<long>::max() - step ? std::numeric_limits<long>::max() : from + step;
        to = count == 0 ? 0 : std::clamp(to, 0L, count - 1);
        sh.index = static_cast<std::size_t>(to);
        if (sh.state == PlayState::stopped && count > 0) sh.state = PlayState::playing;
        wake_locked();
    }
    ensure_worker();
}

void ReadAloud::stop() {
    open = false;
    std::lock_guard lock(shared_->mutex);
    shared_->state = PlayState::stopped;
    wake_locked();
}

void ReadAloud::set_rate(float rate) {
    bool playing = false;
    {
        std::lock_guard lock(shared_->mutex);
        playing = shared_->state == PlayState::playing;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->rate = clamp_rate(rate);
        if (playing) wake_locked();
    }
    if (playing) ensure_worker();
}

float ReadAloud::rate() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->rate;
}

PlayState ReadAloud::state() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

std::pair<std::size_t, std::size_t> ReadAloud::progress() const {
    std::lock_guard lock(shared_->mutex);
    return {shared_->index, shared_->utterances.size()};
}

std::optional<Utterance> ReadAloud::current() const {
    std::lock_guard lock(shared_->mutex);
    if (shared_->state == PlayState::stopped || shared_->index >= shared_->utterances.size()) return std::nullopt;
    return shared_->utterances[shared_->index];
}

std::optional<std::string> ReadAloud::error() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

nlohmann::json ReadAloud::status() const {
    const auto [index, count] = progress();
    const auto now = current();
    const auto err = error();
    const float r = rate();
    return nlohmann::json{{"state", state_name(state())},
                          {"open", open},
                          {"index", index},
                          {"count", count},
                          {"rate", std::isfinite(r) ? f32_value(r) : nlohmann::json(nullptr)},
                          {"skipCitations", skip_citations},
                          {"current", now ? now->to_json() : nlohmann::json(nullptr)},
                          {"error", err ? nlohmann::json(*err) : nlohmann::json(nullptr)}};
}

}  // namespace quirewell::engine::speech
