#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// Runs body in a forked child, for identities, limits and mounts that must not touch the test itself.
// The child's answer comes back as text: what body returned; "skip: <why>" where body says the machine
// refuses what it needs; "error: <message>" for an exception; "hang" when the child has not answered within
// the time limit (it is then killed); "killed: <signal>" when a signal ended it without an answer; "crash"
// when it ended without an answer otherwise. The child is killed when the test's process ends.
std::string RunInChild(const std::function<std::string()>& body, int timeLimitSeconds = 60);

// The same, with meanwhile run in the parent as soon as the child exists (to trace it, signal it, ...).
std::string RunInChild(const std::function<std::string()>& body, int timeLimitSeconds,
                       const std::function<void(pid_t child)>& meanwhile);

// The same in a child that has a private mount namespace and a PID namespace of its own, so that what it mounts
// is seen by nobody else and goes away with it, and what it starts (FUSE daemons) ends with it, however it ends;
// "skip: <why>" where the machine refuses namespaces. meanwhile is given that child.
std::string RunInPrivateMountNamespace(const std::function<std::string()>& body, int timeLimitSeconds = 60);
std::string RunInPrivateMountNamespace(const std::function<std::string()>& body, int timeLimitSeconds,
                                       const std::function<void(pid_t child)>& meanwhile);

// Inside such a child: runs a mount command, or answers "skip: ..." through the exception it throws.
void MountOrSkip(const std::string& command);

struct SkipInChild {
    std::string reason;
};
