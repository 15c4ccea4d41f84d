#include "tests/core/IsolatedChild.h"

#include "tests/core/TestFiles.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ChildAnswer(const std::function<std::string()>& body)
{
    // SkipInChild does not derive from std::exception, so it needs a handler of its own to become
    // a "skip: " answer.
    try {
        return body();
    } catch (const SkipInChild& skip) {
        return "skip: " + skip.reason;
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

// A write may take fewer bytes than offered, so the loop goes on from where the last one stopped;
// 10 bytes may go as 4 and then 6. An interrupted call is repeated, and another error gives up the
// rest.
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

// What the keeper of a PID namespace takes as its end: the test's end (its parent's death signal, SIGHUP, which
// emulators map as well), and what ends a process group or a program by its name.
const int EndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// In the first process of a PID namespace: kills every other process in it and waits until they have gone.
void EndEveryOtherProcess()
{
    ::kill(-1, SIGKILL);
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

void EndEveryOtherProcessAndExit(int)
{
    EndEveryOtherProcess();
    ::_exit(128 + SIGKILL);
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
    // The child makes a PID namespace whose first process, the keeper, runs the body in a process of its own.
    // A FUSE daemon that outlives the mount namespace's other processes deadlocks as it ends (the unmount waits
    // for its own answer, and sync waits for that): so, however the body ends, and when the child or the test
    // dies, the keeper kills every process in its namespace and waits for them before it lets the mounts go.
    int workers[2]; // the body's process number, as the test's process sees it
    if (::pipe2(workers, O_CLOEXEC) != 0)
        return "error: pipe failed";
    const std::string answer = RunInChild(
        [&]() -> std::string {
            ::close(workers[0]);
            if (::unshare(CLONE_NEWNS | CLONE_NEWPID) != 0)
                return std::string("skip: this machine refuses private mount and process namespaces: ") +
                       std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("skip: this machine refuses private mount propagation: ") + std::strerror(errno);
            const pid_t keeper = ::fork();
            if (keeper < 0)
                return "error: fork failed";
            if (keeper == 0) {
                // Out of the test's process group and name, so that what ends them all at once (a timeout's
                // signal to the group, a kill by name) ends the others first; every such signal starts the ending.
                ::setsid();
                struct sigaction ending = {};
                ending.sa_handler = EndEveryOtherProcessAndExit;
                for (const int signal : EndingSignals)
                    ::sigaction(signal, &ending, nullptr);
                ::prctl(PR_SET_PDEATHSIG, SIGHUP);
                const pid_t worker = ::fork();
                if (worker == 0) {
                    for (const int signal : EndingSignals)
                        std::signal(signal, SIG_DFL);
                    char self[32] = {};
                    if (::readlink("/proc/self", self, sizeof self - 1) > 0) {
                        const pid_t number = static_cast<pid_t>(std::atol(self));
                        (void)!::write(workers[1], &number, sizeof number);
                    }
                    ::close(workers[1]);
                    return body(); // answered as RunInChild's child answers
                }
                ::close(workers[1]);
                ::prctl(PR_SET_NAME, "mount keeper");
                int status = 0;
                while (worker > 0 && ::waitpid(worker, &status, 0) < 0 && errno == EINTR) {
                }
                EndEveryOtherProcess();
                ::_exit(worker < 0 ? 1 : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0);
            }
            ::close(workers[1]);
            int status = 0;
            while (::waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
            }
            // The worker has answered; this process ends as it did, and answers nothing itself.
            if (WIFEXITED(status) && WEXITSTATUS(status) > 128) {
                std::signal(WEXITSTATUS(status) - 128, SIG_DFL);
                ::raise(WEXITSTATUS(status) - 128);
            }
            ::_exit(0);
        },
        timeLimitSeconds,
        [&](pid_t) {
            ::close(workers[1]);
            pid_t worker = -1;
            if (::read(workers[0], &worker, sizeof worker) == sizeof worker)
                meanwhile(worker);
            ::close(workers[0]);
        });
    return answer;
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
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        return "error: fork failed";
    if (child == 0) {
        // Ends with the test, however the test ends.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(1);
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
