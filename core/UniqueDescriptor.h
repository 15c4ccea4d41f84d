#pragma once

#include <utility>

namespace nomer {

// Owns one descriptor-like value: a number or handle whose "none" is a value of its own (-1 for a file
// descriptor, INVALID_HANDLE_VALUE for a Win32 file) rather than a null pointer, which LibraryHandle covers.
// Closes it once, through Closer, which names the value's type and its "none" and may carry state (the Windows
// saver closes through its table of calls).
template <typename Closer>
class UniqueDescriptor {
public:
    using Value = typename Closer::Value;

    UniqueDescriptor() = default;
    explicit UniqueDescriptor(Value value, Closer closer = {}) : value_(value), closer_(std::move(closer)) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept
        : value_(std::exchange(other.value_, Closer::None())), closer_(other.closer_)
    {
    }
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept
    {
        if (this != &other) {
            Reset();
            closer_ = other.closer_;
            value_ = std::exchange(other.value_, Closer::None());
        }
        return *this;
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor() { Reset(); }

    Value Get() const { return value_; }
    bool IsOpen() const { return value_ != Closer::None(); }
    // Closes now and reports the closer's own result, for callers that must know the data reached the file.
    auto Close() { return closer_.Close(std::exchange(value_, Closer::None())); }
    void Reset(Value value = Closer::None())
    {
        if (IsOpen())
            closer_.Close(value_);
        value_ = value;
    }

private:
    Value value_ = Closer::None();
    Closer closer_;
};

} // namespace nomer
