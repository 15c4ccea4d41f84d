/*
 * Makes the random names a new file carries until it gets its final one, and removes such a name
 * on destruction unless Forget was called first.
 */
#include "core/linux/PendingName.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace nomer {

// The removal points at name_, so name_ must stay declared before it: built first, destroyed last.
PendingName::PendingName(int folder, std::string name) : name_(std::move(name)), removal_(Removal{folder, &name_})
{
}

void PendingName::Removal::operator()() const
{
    if (HoldsRegularFile(folder, name->c_str()))
        ::unlinkat(folder, name->c_str(), 0);
}

bool HoldsRegularFile(int folder, const char* name)
{
    struct stat status = {};
    // A link is judged itself, not its target; a missing name or failed call gives false, so
    // nothing is removed.
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

namespace {

constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view TemporaryPrefix = ".nomer-";
constexpr std::size_t TemporaryLetters = 8;

} // namespace

std::string TemporaryName()
{
    unsigned char random[TemporaryLetters] = {};
    // Collisions are tolerable: NewFile retries on EEXIST.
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
    // Exactly 7 + 8 = 15 characters.
    return name.size() == TemporaryPrefix.size() + TemporaryLetters && name.starts_with(TemporaryPrefix) &&
           name.find_first_not_of(Letters, TemporaryPrefix.size()) == std::string::npos;
}

} // namespace nomer
