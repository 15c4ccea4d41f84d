#pragma once

#include "core/RemoveUnlessKept.h"

#include <string>

namespace nomer {

// A name the new file has for a moment, removed again on every failure unless it has become the target's. A
// signal from outside can't end the program meanwhile: the program holds such signals back until the save has
// ended (DeferredSignals.h).
class PendingName {
public:
    PendingName(int folder, std::string name);
    PendingName(const PendingName&) = delete;
    PendingName& operator=(const PendingName&) = delete;

    const std::string& Name() const { return name_; }
    // The name is no longer the save's to remove: it has become the target's, or was never made.
    void Forget() { removal_.Keep(); }

private:
    struct Removal {
        int folder;
        const std::string* name;
        void operator()() const;
    };

    std::string name_;
    RemoveUnlessKept<Removal> removal_;
};

// Whether the name holds a regular file: the only thing a pending name's removal takes away, so that a device,
// pipe or link another process put at the name meanwhile stays.
bool HoldsRegularFile(int folder, const char* name);

// A fresh temporary name: short and never derived from the target's, so any valid target name can be saved.
std::string TemporaryName();

// Whether the name is one that TemporaryName makes.
bool IsTemporaryName(const std::string& name);

} // namespace nomer
