#pragma once

// A lookup that may wait on a device, a FUSE daemon or a server, run where it can't freeze the caller.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace nomer {

class LimitedLookup {
public:
    static constexpr std::chrono::milliseconds DefaultLimit{1000};

    explicit LimitedLookup(std::chrono::milliseconds limit = DefaultLimit) : limit_(limit) {}
    // A lookup still waiting is left to end by itself, or with the process: waiting for it here would hang.
    ~LimitedLookup() = default;
    LimitedLookup(const LimitedLookup&) = delete;
    LimitedLookup& operator=(const LimitedLookup&) = delete;

    // Runs lookup on a thread of its own and waits for its answer (or its exception) for at most the limit;
    // then throws the error "... Timed out", and the thread is left to finish. The next call takes that thread's
    // answer instead of starting another, waiting for it within its own limit, and so do calls from other threads
    // made while it runs: however often and from however many threads it is called, at most one thread waits on
    // a stalled device.
    std::uint32_t Run(std::function<std::uint32_t()> lookup);

private:
    struct Pending;
    std::chrono::milliseconds limit_;
    std::mutex mutex_;                 // guards current_
    std::shared_ptr<Pending> current_; // the lookup still running, or finished and not yet taken
};

} // namespace nomer
