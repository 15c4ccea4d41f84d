// A press where "/" has an anonymous device number (a tmpfs, as in a container) and the mount table holds 18 and
// then 10,000 mounts: set up in a private mount namespace of the benchmark's own, entered with chroot. Needs
// root; prints why not otherwise.
#include "bench/PressAsTheWindow.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int MountTableLength()
{
    std::ifstream table("/proc/self/mountinfo");
    int lines = 0;
    for (std::string line; std::getline(table, line);)
        ++lines;
    return lines;
}

// The namespace's mounts: those it was copied with, the tmpfs root, and bind mounts under it added on demand.
class MountedRoot {
public:
    bool Enter(std::string& why)
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("no private mount namespace: ") + std::strerror(errno);
            return false;
        }
        if (::mkdtemp(folder_) == nullptr || ::mount("tmpfs", folder_, "tmpfs", 0, "size=64m") != 0) {
            why = std::string("no tmpfs root: ") + std::strerror(errno);
            return false;
        }
        mounts_ = MountTableLength();
        return true;
    }

    // Once the toolkit has loaded what it needs from the real root.
    bool ChangeRoot() { return ::chroot(folder_) == 0 && ::chdir("/") == 0 && ::mkdir("/empty", 0755) == 0; }

    bool GrowTo(int mounts)
    {
        for (; mounts_ < mounts; ++mounts_) {
            const std::string target = "/m" + std::to_string(mounts_);
            if (::mkdir(target.c_str(), 0755) != 0 || ::mount("/empty", target.c_str(), nullptr, MS_BIND, nullptr) != 0)
                return false;
        }
        return true;
    }

private:
    char folder_[29] = "/tmp/nomer-bench-root-XXXXXX";
    int mounts_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (::geteuid() != 0) {
        std::printf("skipped: a private mount namespace needs root\n");
        return 0;
    }
    // Before the toolkit starts any thread: a process with threads can't take a mount namespace of its own.
    MountedRoot root;
    std::string why;
    if (!root.Enter(why)) {
        std::printf("skipped: %s\n", why.c_str());
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    PressAsTheWindow window;
    window.area.Fill();
    window.Press();
    if (!root.ChangeRoot()) {
        std::printf("skipped: chroot refused: %s\n", std::strerror(errno));
        return 0;
    }
    for (const int mounts : {18, 10000}) {
        benchmark::RegisterBenchmark(("PressWithMounts/" + std::to_string(mounts)).c_str(),
                                     [&, mounts](benchmark::State& state) {
                                         if (!root.GrowTo(mounts)) {
                                             state.SkipWithError("cannot add the mounts");
                                             return;
                                         }
                                         for (auto _ : state) {
                                             window.Press();
                                             benchmark::DoNotOptimize(window.area.Shown()->Data());
                                         }
                                     });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
