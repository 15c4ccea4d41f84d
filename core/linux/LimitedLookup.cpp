#include "core/linux/LimitedLookup.h"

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

namespace {

// Detached: a thread stuck in the kernel can't be joined without hanging, and it touches nothing but what it
// shares with its callers; the process's end ends it.
template <typename Pending>
void StartWorker(const std::shared_ptr<Pending>& pending, std::function<std::uint32_t()> lookup)
{
    try {
        std::thread([pending, lookup = std::move(lookup)] {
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
        }).detach();
    } catch (const std::system_error& error) {
        throw CannotReadSerialNumber(error.code().message());
    }
}

} // namespace

std::uint32_t LimitedLookup::Run(std::function<std::uint32_t()> lookup)
{
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    // A lookup still running, or one that outlived an earlier call's limit: its answer, whenever it comes, is
    // newer than any this caller has had, and it is this call's answer.
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard lock(mutex_);
        if (!current_) {
            auto started = std::make_shared<Pending>();
            StartWorker(started, std::move(lookup));
            current_ = std::move(started);
        }
        pending = current_;
    }
    {
        std::unique_lock lock(pending->mutex);
        if (!pending->finished.wait_until(lock, deadline, [&] { return pending->done; }))
            throw CannotReadSerialNumber("Timed out: the volume did not answer in time");
    }
    {
        // Taken: the next call looks afresh.
        std::lock_guard lock(mutex_);
        if (current_ == pending)
            current_.reset();
    }
    if (pending->error)
        std::rethrow_exception(pending->error);
    return *pending->serial;
}

} // namespace nomer
