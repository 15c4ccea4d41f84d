#include "tests/core/IsolatedChild.h"

#include "tests/core/TestFiles.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ChildAnswer(const std::function<std::string()>& body)
{
    try {
        return body();
    } catch (const SkipInChild& skip) {
        return "skip: " + skip.reason;
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

void WriteAll(int descriptor, const std::string& text)
{
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += static_cast<std::size_t>(count);
    }
}

} // namespace

void MountOrSkip(const std::string& command)
{
    if (RunCommand(command + " 2>/dev/null") != 0)
        throw SkipInChild{"this machine refuses the mount (loop devices?): " + command};
}

std::string RunInPrivateMountNamespace(const std::function<std::string()>& body, int timeLimitSeconds)
{
    return RunInPrivateMountNamespace(body, timeLimitSeconds, [](pid_t) {});
}

std::string RunInPrivateMountNamespace(const std::function<std::string()>& body, int timeLimitSeconds,
                                       const std::function<void(pid_t child)>& meanwhile)
{
    return RunInChild(
        [&body] {
            if (::unshare(CLONE_NEWNS) != 0)
                return std::string("skip: this machine refuses a private mount namespace: ") + std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("skip: this machine refuses private mount propagation: ") + std::strerror(errno);
            return body();
        },
        timeLimitSeconds, meanwhile);
}

std::string RunInChild(const std::function<std::string()>& body, int timeLimitSeconds)
{
    return RunInChild(body, timeLimitSeconds, [](pid_t) {});
}

std::string RunInChild(const std::function<std::string()>& body, int timeLimitSeconds,
                       const std::function<void(pid_t child)>& meanwhile)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return "error: pipe failed";
    const pid_t child = ::fork();
    if (child < 0)
        return "error: fork failed";
    if (child == 0) {
        ::close(channel[0]);
        WriteAll(channel[1], ChildAnswer(body));
        ::_exit(0);
    }
    ::close(channel[1]);
    meanwhile(child);
    std::string answer;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    while (!ended) {
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{channel[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t count = ::read(channel[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            ended = true;
        else
            answer.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended)
        return "hang";
    if (answer.empty() && WIFSIGNALED(status))
        return std::string("killed: ") + ::strsignal(WTERMSIG(status));
    return answer.empty() ? "crash" : answer;
}
