#pragma once

#include <memory>

namespace nomer {

// The signals from outside whose default ends the program (a logout's SIGTERM or SIGHUP, the terminal's SIGINT or
// SIGQUIT, kill's SIGUSR1, a timer's SIGALRM...), held back from the moment this is made and taken only between
// two of the things the program does: a save under way ends whole, its temporary name gone, and each signal then
// does what it would have done. One mechanism for every such signal and every thread: made first in main, before
// any thread starts, since threads inherit what is held back. Only SIGKILL and a power loss still end a save
// half way. A signal the program ignores or blocks when this is made stays so; a process the program forks starts
// without the hold. One per process. Linux supplies it; Windows has no such signals.
class DeferredSignals {
public:
    DeferredSignals();
    // The hold ends: a signal still waiting takes effect now.
    ~DeferredSignals();
    DeferredSignals(const DeferredSignals&) = delete;
    DeferredSignals& operator=(const DeferredSignals&) = delete;

    // Readable while a held signal waits, for the event loop to watch; -1 where the system offers no such
    // descriptor, and then nothing is held.
    int Descriptor() const;
    // Takes every signal that waits, each as it would have been taken without the hold: its default action
    // ends the program by that very signal; a handler the program has since installed runs.
    void TakeWaiting() noexcept;

private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
};

} // namespace nomer
