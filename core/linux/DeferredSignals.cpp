#include "core/DeferredSignals.h"

#include "core/linux/FileDescriptor.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace nomer {

namespace {

// Every signal whose default action ends the program and that comes from outside it (a logout, a terminal's
// interrupt or quit key, kill, a timer, a pipe's reader gone, a power failure, the real-time signals); not the
// faults, which the program itself raises and which can't wait.
sigset_t EndingSignals()
{
    sigset_t signals;
    ::sigemptyset(&signals);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGPOLL, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR})
        ::sigaddset(&signals, signal);
#ifdef SIGSTKFLT // not on every architecture (MIPS, SPARC)
    ::sigaddset(&signals, SIGSTKFLT);
#endif
    // Those the C library keeps for its threads lie below SIGRTMIN.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        ::sigaddset(&signals, signal);
    return signals;
}

// A forked child (D-Bus's autolaunch of its daemon) would keep the hold through exec, with nothing to take its
// signals: it starts without it.
extern "C" void ReleaseInChild()
{
    const sigset_t signals = EndingSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

} // namespace

struct DeferredSignals::Hold {
    sigset_t previous;
    FileDescriptor waiting;
};

DeferredSignals::DeferredSignals() : hold_(std::make_unique<Hold>())
{
    ::pthread_atfork(nullptr, nullptr, ReleaseInChild);
    sigset_t held = EndingSignals();
    // One the program was started with blocked stays blocked, as it would without the hold: never taken.
    sigset_t blocked;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action = {};
        if (::sigismember(&held, signal) == 1 &&
            (::sigismember(&blocked, signal) == 1 ||
             (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)))
            ::sigdelset(&held, signal);
    }
    hold_->waiting.Reset(::signalfd(-1, &held, SFD_NONBLOCK | SFD_CLOEXEC));
    // Without the descriptor nothing would take them: nothing is held then.
    if (!hold_->waiting.IsOpen())
        ::sigemptyset(&held);
    ::pthread_sigmask(SIG_BLOCK, &held, &hold_->previous);
}

int DeferredSignals::Descriptor() const
{
    return hold_->waiting.Get();
}

DeferredSignals::~DeferredSignals()
{
    hold_->waiting.Reset();
    ::pthread_sigmask(SIG_SETMASK, &hold_->previous, nullptr);
}

void DeferredSignals::TakeWaiting() noexcept
{
    signalfd_siginfo taken = {};
    while (::read(hold_->waiting.Get(), &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken)) {
        sigset_t one;
        ::sigemptyset(&one);
        ::sigaddset(&one, static_cast<int>(taken.ssi_signo));
        // Raised again where it is not held, so that its action applies here and now.
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(static_cast<int>(taken.ssi_signo));
        ::pthread_sigmask(SIG_BLOCK, &one, nullptr);
    }
}

} // namespace nomer
