#include "stop_signals.hpp"

#include <signal.h>

#include <atomic>

#include "loop_wake.hpp"

namespace quirewell::host {

namespace {

std::atomic<int> g_stop{0};
std::atomic<LoopWake*> g_wake{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<LoopWake*>::is_always_lock_free);

// Only async-signal-safe work: an atomic store and the wake-up's atomic flag and write.
void on_stop_signal(int sig) {
    g_stop.store(sig);
    if (LoopWake* wake = g_wake.load()) wake->request();
}

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void hold_stop_signals() {
    const sigset_t set = stop_set();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void catch_stop_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT}) ::sigaction(sig, &sa, nullptr);
    // A signal that came while they were held is taken here.
    const sigset_t set = stop_set();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void wake_on_stop(LoopWake* wake) {
    g_wake.store(wake);
    if (wake && g_stop.load() != 0) wake->request();
}

int take_stop_signal() { return g_stop.exchange(0); }

}  // namespace quirewell::host
