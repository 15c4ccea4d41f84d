#pragma once

#include "core/RemoveUnlessKept.h"

#include <mutex>
#include <string>

namespace nomer {

// A name the new file has for a moment, removed again unless it has become the target's: by the destructor
// on every failure, and by a signal handler when a signal from outside ends the program meanwhile (a logout's
// SIGTERM or SIGHUP, the terminal's SIGINT or SIGQUIT, SIGUSR1, a timer's SIGALRM...). The handlers are installed only
// while the name exists, and the actions the program had are put back afterwards; a signal the program ignores stays
// ignored, and one it handles itself, but for SIGTERM, SIGHUP and SIGINT, is left to its handler. SIGKILL and a power
// loss can't be caught: a name made just before either stays. One pending name per process at a time: a save in another
// thread waits here for the first one's name to go.
class PendingName {
public:
    // Registers the name before it is made, so that no moment is left uncovered.
    PendingName(int folder, std::string name);
    PendingName(const PendingName&) = delete;
    PendingName& operator=(const PendingName&) = delete;

    const std::string& Name() const { return name_; }
    // The name is no longer the save's to remove: it has become the target's, or was never made.
    void Forget();

private:
    // The handlers, from the name's registration until it is gone; the program's own actions come back after.
    class SignalCover {
    public:
        SignalCover(int folder, const std::string& name);
        ~SignalCover();
        SignalCover(const SignalCover&) = delete;
        SignalCover& operator=(const SignalCover&) = delete;
        void Uncover();
    };
    struct Removal {
        int folder;
        const std::string* name;
        void operator()() const;
    };

    // Destroyed in reverse: the name is removed while the handlers still cover it, then they are taken back.
    std::unique_lock<std::mutex> turn_;
    std::string name_;
    SignalCover cover_;
    RemoveUnlessKept<Removal> removal_;
};

// Whether the name holds a regular file: the only thing a pending name's removal takes away, so that a device,
// pipe or link another process put at the name meanwhile stays. Async-signal-safe.
bool HoldsRegularFile(int folder, const char* name);

// A fresh temporary name: short and never derived from the target's, so any valid target name can be saved.
std::string TemporaryName();

// Whether the name is one that TemporaryName makes.
bool IsTemporaryName(const std::string& name);

} // namespace nomer
