#pragma once

#include <utility>

namespace nomer {

// Removes what it guards (a temporary name, a backup) when the scope ends, unless Keep() was called: a file
// that became the user's on success, and must be gone after every failure.
template <typename Remove>
class RemoveUnlessKept {
public:
    explicit RemoveUnlessKept(Remove remove) : remove_(std::move(remove)) {}
    RemoveUnlessKept(const RemoveUnlessKept&) = delete;
    RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
    ~RemoveUnlessKept()
    {
        if (!kept_)
            remove_();
    }

    void Keep() { kept_ = true; }

private:
    Remove remove_;
    bool kept_ = false;
};

} // namespace nomer
