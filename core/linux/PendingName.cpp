#include "core/linux/PendingName.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace nomer {

namespace {

// Every signal whose default action ends the program and that comes from outside it (a logout, a terminal's
// interrupt or quit key, kill, a timer); not the faults, which the program itself raises. The first ones, a
// logout's and the terminal's interrupt, are covered even where the program has a handler of its own, which is
// then called; the others only where they would end the program, since a handler (a profiler's timer) may
// just go on.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGPIPE, SIGPOLL, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
constexpr int SignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
constexpr int HandledSignalCount = 3;

// A signal handler can reach nothing but static state: this is the one piece of global state, and the mutex
// gives it to one pending name at a time.
struct HandlerState {
    std::atomic<int> folder{-1}; // -1 while no name is pending
    char name[NAME_MAX + 1] = {};
    struct sigaction previous[SignalCount] = {};
    bool installed[SignalCount] = {};
};
HandlerState state;
std::mutex stateTurn;
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");

// Async-signal-safe only: fstatat, unlinkat, sigaction and raise.
extern "C" void RemovePendingName(int signal)
{
    const int savedErrno = errno;
    if (const int folder = state.folder.exchange(-1); folder >= 0 && HoldsRegularFile(folder, state.name))
        ::unlinkat(folder, state.name, 0);
    // The program's own action for the signal (the default: the end of the program) takes it on return.
    for (int index = 0; index < SignalCount; ++index)
        if (EndingSignals[index] == signal)
            ::sigaction(signal, &state.previous[index], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

PendingName::PendingName(int folder, std::string name)
    : turn_(stateTurn), name_(std::move(name)), cover_(folder, name_), removal_(Removal{folder, &name_})
{
}

void PendingName::Forget()
{
    cover_.Uncover();
    removal_.Keep();
}

void PendingName::Removal::operator()() const
{
    if (HoldsRegularFile(folder, name->c_str()))
        ::unlinkat(folder, name->c_str(), 0);
}

bool HoldsRegularFile(int folder, const char* name)
{
    struct stat status = {};
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

PendingName::SignalCover::SignalCover(int folder, const std::string& name)
{
    std::memset(state.name, 0, sizeof state.name);
    name.copy(state.name, sizeof state.name - 1);
    struct sigaction handler = {};
    handler.sa_handler = RemovePendingName;
    ::sigemptyset(&handler.sa_mask);
    for (const int signal : EndingSignals)
        ::sigaddset(&handler.sa_mask, signal);
    for (int index = 0; index < SignalCount; ++index) {
        state.installed[index] = false;
        if (::sigaction(EndingSignals[index], nullptr, &state.previous[index]) == 0 &&
            (index < HandledSignalCount ? state.previous[index].sa_handler != SIG_IGN
                                        : state.previous[index].sa_handler == SIG_DFL))
            state.installed[index] = ::sigaction(EndingSignals[index], &handler, nullptr) == 0;
    }
    state.folder.store(folder);
}

PendingName::SignalCover::~SignalCover()
{
    Uncover();
    for (int index = 0; index < SignalCount; ++index)
        if (state.installed[index])
            ::sigaction(EndingSignals[index], &state.previous[index], nullptr);
}

void PendingName::SignalCover::Uncover()
{
    state.folder.store(-1);
}

namespace {

constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view TemporaryPrefix = ".nomer-";
constexpr std::size_t TemporaryLetters = 8;

} // namespace

std::string TemporaryName()
{
    unsigned char random[TemporaryLetters] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (auto& byte : random)
            byte = static_cast<unsigned char>(std::rand());
    std::string name(TemporaryPrefix);
    for (const unsigned char byte : random)
        name.push_back(Letters[byte % (sizeof Letters - 1)]);
    return name;
}

bool IsTemporaryName(const std::string& name)
{
    return name.size() == TemporaryPrefix.size() + TemporaryLetters && name.starts_with(TemporaryPrefix) &&
           name.find_first_not_of(Letters, TemporaryPrefix.size()) == std::string::npos;
}

} // namespace nomer
