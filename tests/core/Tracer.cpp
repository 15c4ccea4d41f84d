/*
 * Attaches strace to a running process so that chosen system calls are held or failed, and polls
 * /proc for that process's state. The constructor forks strace and waits until TracerPid names it,
 * strace ends or the time runs out; without an attachment, the reason is left in refusal_. Stop()
 * and the destructor rely on strace_, where -1 means that there is no child left to end. WaitFor
 * is the polling loop behind both the constructor and WaitsIn.
 */
#include "tests/core/Tracer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ProcLine(pid_t process, const std::string& file, const std::string& label)
{
    std::ifstream stream("/proc/" + std::to_string(process) + "/" + file);
    for (std::string line; std::getline(stream, line);)
        if (line.starts_with(label))
            return line.substr(label.size());
    return {};
}

} // namespace

long ProcNumber(pid_t process, const std::string& file, const std::string& label)
{
    try {
        // stol skips leading blanks and stops after the digits, so "257 0xffffff9c ..." gives 257.
        // A missing file or label yields an empty text, which throws just as "running" does.
        return std::stol(ProcLine(process, file, label));
    } catch (const std::exception&) {
        return -1; // none, or "running"
    }
}

bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<SystemCall> RenameCalls()
{
    return {
#ifdef SYS_rename
        {"rename", SYS_rename},
#endif
#ifdef SYS_renameat
        {"renameat", SYS_renameat},
#endif
        {"renameat2", SYS_renameat2},
    };
}

SystemCall FstatfsCall()
{
#ifdef SYS_fstatfs64
    return {"fstatfs64", SYS_fstatfs64};
#else
    return {"fstatfs", SYS_fstatfs};
#endif
}

std::string StraceList(const std::vector<SystemCall>& calls)
{
    std::string list;
    for (const SystemCall& call : calls)
        list += (list.empty() ? "" : ",") + call.name;
    return list;
}

std::vector<long> Numbers(const std::vector<SystemCall>& calls)
{
    std::vector<long> numbers;
    for (const SystemCall& call : calls)
        numbers.push_back(call.number);
    return numbers;
}

Tracer::Tracer(pid_t process, const std::string& injection)
{
    int messages[2];
    // Close-on-exec shuts both original ends in strace; the copy that dup2 puts on its standard
    // error lacks the flag and stays open.
    if (::pipe2(messages, O_CLOEXEC) != 0) {
        refusal_ = "no pipe for strace";
        return;
    }
    const std::string target = std::to_string(process);
    const std::string inject = "inject=" + injection;
    strace_ = ::fork();
    if (strace_ == 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(messages[1], STDERR_FILENO);
        ::execlp("strace", "strace", "-qq", "-o", "/dev/null", "-p", target.c_str(), "-e", inject.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(messages[1]);
    messages_ = messages[0];
    if (strace_ < 0) {
        refusal_ = "strace could not be started";
        return;
    }
    bool ended = false;
    WaitFor([&] {
        attached_ = ProcNumber(process, "status", "TracerPid:") == strace_;
        ended = !attached_ && ::waitpid(strace_, nullptr, WNOHANG) == strace_;
        return attached_ || ended;
    });
    // waitpid has already reaped this child, so its number may be reused and Stop() must not
    // signal it.
    if (ended)
        strace_ = -1;
    if (!attached_) {
        // strace must be gone before its messages are read: the loop below ends only when no
        // writing end is open, and this process closed its own after the fork.
        Stop();
        char buffer[4096];
        for (ssize_t count; (count = ::read(messages_, buffer, sizeof buffer)) > 0;)
            refusal_.append(buffer, static_cast<std::size_t>(count));
        while (!refusal_.empty() && refusal_.back() == '\n')
            refusal_.pop_back();
        std::replace(refusal_.begin(), refusal_.end(), '\n', ' ');
        if (refusal_.empty())
            refusal_ = ended ? "strace ended at once" : "strace did not attach within a minute";
    }
}

Tracer::~Tracer()
{
    Stop();
    if (messages_ >= 0)
        ::close(messages_);
}

void Tracer::Stop()
{
    if (strace_ <= 0)
        return;
    ::kill(strace_, SIGTERM);
    // A signal may interrupt the wait, which is then repeated so that strace is reaped.
    while (::waitpid(strace_, nullptr, 0) < 0 && errno == EINTR) {
    }
    strace_ = -1;
}

bool WaitsIn(pid_t process, const std::vector<long>& numbers)
{
    return WaitFor(
        [&] { return std::find(numbers.begin(), numbers.end(), ProcNumber(process, "syscall", "")) != numbers.end(); });
}
