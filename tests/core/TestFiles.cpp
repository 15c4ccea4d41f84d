/*
 * Runs shell commands for the tests, either for their exit status or for their standard output,
 * with the sbin folders searched last.
 */
#include "tests/core/TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/wait.h>

namespace {
std::string WithToolPath(const std::string& command)
{
    return "PATH=\"$PATH:/usr/sbin:/sbin\"; " + command;
}
} // namespace

int RunCommand(const std::string& command)
{
    const int status = std::system(WithToolPath(command).c_str());
    // A command ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A function object rather than &::pclose, whose attributes a deleter's type would drop (GCC 14 warns).
struct PipeCloser {
    void operator()(FILE* pipe) const { ::pclose(pipe); }
};

std::string CommandOutput(const std::string& command)
{
    // Where popen fails the pipe is null, the loop is skipped and the output stays empty.
    std::unique_ptr<FILE, PipeCloser> pipe(::popen(WithToolPath(command).c_str(), "r"));
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    return output;
}
