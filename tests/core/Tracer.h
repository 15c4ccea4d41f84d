#pragma once

// strace holding up or failing system calls of a process the tests made, and the calls as each architecture
// has them.

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// A system call as strace names it and as /proc/<pid>/syscall numbers it.
struct SystemCall {
    std::string name;
    long number;
};

// The calls that rename, those of them this architecture has (arm64 has no rename; riscv64 and loong64 neither
// rename nor renameat).
std::vector<SystemCall> RenameCalls();
// The call behind glibc's fstatfs: fstatfs64 where the architecture has one (i386, armhf, s390x), else fstatfs.
SystemCall FstatfsCall();
// The calls' names as strace takes a list: "a,b".
std::string StraceList(const std::vector<SystemCall>& calls);
std::vector<long> Numbers(const std::vector<SystemCall>& calls);

// strace on one process, without -f: it holds or fails the calls of the process's first thread as "-e inject="
// says, until Stop() or the object's end.
class Tracer {
public:
    // Starts strace and waits, within a time limit, until the kernel shows it tracing the process or it has ended.
    Tracer(pid_t process, const std::string& injection);
    ~Tracer();
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // Whether strace traces the process; where not, why (what strace said: ptrace refused, ...).
    bool Attached() const { return attached_; }
    const std::string& Refusal() const { return refusal_; }
    // Ends strace: a call it holds goes on.
    void Stop();

private:
    pid_t strace_ = -1;
    int messages_ = -1; // what strace writes to its standard error
    bool attached_ = false;
    std::string refusal_;
};

// Whether the process's first thread waits in one of the calls, polled within a minute.
bool WaitsIn(pid_t process, const std::vector<long>& numbers);

// Whether the condition comes true, polled within a minute.
bool WaitFor(const std::function<bool()>& condition);
// The number after the label in the first line of /proc/<pid>/<file> that starts with it ("TracerPid:",
// "Threads:", or "" for the system call the first thread waits in); -1 where there is none, or "running".
long ProcNumber(pid_t process, const std::string& file, const std::string& label);
