#pragma once

#include "model/Preset.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace karun
{
// A library's 100 user slots. They start as the bank file's slots as the process parsed them,
// shared with every other library that read the same version, and become this library's own copy
// at the first access that may change them (the non-const forms), on the message thread. Both
// stay alive as long as the library, so a const read on another thread (a host's program call)
// always finds one or the other whole.
class UserSlots
{
public:
    explicit UserSlots(std::shared_ptr<const std::vector<Preset>> slots) : base(std::move(slots)), view(base.get()) {}

    // A snapshot: the same slots, shared where they still are.
    UserSlots(const UserSlots& other)
        : base(other.base), own(other.own != nullptr ? std::make_unique<std::vector<Preset>>(*other.own) : nullptr),
          view(own != nullptr ? own.get() : base.get())
    {
    }
    UserSlots& operator=(const UserSlots&) = delete;

    // Shares `slots` from here on; only while no copy of its own was made.
    void share(std::shared_ptr<const std::vector<Preset>> slots)
    {
        if (own != nullptr)
            return;
        base = std::move(slots);
        view.store(base.get(), std::memory_order_release);
    }

    bool shared() const { return own == nullptr; }

    const Preset& operator[](std::size_t slot) const { return slots()[slot]; }
    Preset& operator[](std::size_t slot) { return edit()[slot]; }
    std::size_t size() const { return slots().size(); }
    const Preset* data() const { return slots().data(); }
    std::vector<Preset>::const_iterator begin() const { return slots().begin(); }
    std::vector<Preset>::const_iterator end() const { return slots().end(); }

    const std::vector<Preset>& slots() const { return *view.load(std::memory_order_acquire); }
    operator const std::vector<Preset>&() const { return slots(); }

    // This library's own slots, copied from the shared ones at the first call.
    std::vector<Preset>& edit()
    {
        if (own == nullptr)
        {
            own = std::make_unique<std::vector<Preset>>(*base);
            view.store(own.get(), std::memory_order_release);
        }
        return *own;
    }

private:
    std::shared_ptr<const std::vector<Preset>> base;
    std::unique_ptr<std::vector<Preset>> own;
    std::atomic<const std::vector<Preset>*> view;
};
} // namespace karun
