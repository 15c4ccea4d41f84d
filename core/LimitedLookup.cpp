#include "core/LimitedLookup.h"

#include "core/SerialNumber.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace nomer {

// Shared by the caller and the thread, so that either may go first.
struct LimitedLookup::Pending {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<std::uint32_t> serial;
    std::exception_ptr error;
    bool done = false;
};

std::uint32_t LimitedLookup::Run(std::function<std::uint32_t()> lookup)
{
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    // The last call's lookup outlived its limit: its answer, whenever it comes, is newer than any this caller has
    // had, and it is this call's answer.
    std::shared_ptr<Pending> pending = std::move(stalled_);
    if (!pending) {
        pending = std::make_shared<Pending>();
        // Detached: a thread stuck in the kernel can't be joined without hanging, and it touches nothing but
        // what it shares with us here; the process's end ends it.
        std::thread worker;
        try {
            worker = std::thread([pending, lookup = std::move(lookup)] {
                std::optional<std::uint32_t> serial;
                std::exception_ptr error;
                try {
                    serial = lookup();
                } catch (...) {
                    error = std::current_exception();
                }
                std::lock_guard lock(pending->mutex);
                pending->serial = serial;
                pending->error = error;
                pending->done = true;
                pending->finished.notify_all();
            });
        } catch (const std::system_error& error) {
            throw CannotReadSerialNumber(error.code().message());
        }
        worker.detach();
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->finished.wait_until(lock, deadline, [&] { return pending->done; })) {
        lock.unlock();
        stalled_ = std::move(pending);
        throw CannotReadSerialNumber("Timed out: the volume did not answer in time");
    }
    if (pending->error)
        std::rethrow_exception(pending->error);
    return *pending->serial;
}

} // namespace nomer
