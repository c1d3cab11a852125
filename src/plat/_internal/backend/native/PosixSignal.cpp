// SIGTERM and SIGINT over POSIX signal handlers and a thread that waits out the grace period.
#include "plat/_internal/backend/native/PosixSignal.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace plat::_internal::backend::native {

namespace {

std::atomic<int> firstSignal{0};  // the signal being answered; 0 before one came
std::atomic<int32_t> graceMs{500};
sem_t arrived;  // posted by the handler: sem_post is safe inside one, a condition variable is not

// Ends the process by `sig` with its default action, as if nothing had handled it, so that whoever
// waits for the process sees what ended it. Safe inside a handler.
void endBy(int sig) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);  // pending while the handler blocks it; delivered once unblocked
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
}

void onQuitSignal(int sig) {
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, sig)) {
        endBy(sig);
        return;
    }
    sem_post(&arrived);
}

void keepGrace() {
    // The handlers run on the other threads; this one only waits.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGTERM);
    sigaddset(&quit, SIGINT);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    while (sem_wait(&arrived) != 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(graceMs.load()));
    endBy(firstSignal.load());
}

}  // namespace

void plat_signal_watch_quit() {
    // Once per process: a child forked after the handlers were installed keeps them, but not the thread.
    static std::mutex installing;
    static pid_t watching = 0;
    std::lock_guard<std::mutex> lock(installing);
    if (watching == getpid()) return;
    if (watching == 0) {
        struct sigaction quit {};
        quit.sa_handler = onQuitSignal;
        sigemptyset(&quit.sa_mask);
        sigaddset(&quit.sa_mask, SIGTERM);
        sigaddset(&quit.sa_mask, SIGINT);
        quit.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &quit, nullptr);
        sigaction(SIGINT, &quit, nullptr);
    }
    sem_init(&arrived, 0, 0);
    std::thread(keepGrace).detach();
    watching = getpid();
}

void plat_signal_set_quit_grace(int32_t ms) { graceMs = std::max(ms, 0); }

bool plat_signal_quit_requested() { return firstSignal.load() != 0; }

}  // namespace plat::_internal::backend::native
