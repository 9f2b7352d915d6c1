// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/fault_hook.h"

#include <atomic>
#include <mutex>

namespace {

struct HookSlot {
    // Read on every Open; the lock is taken only while a hook is set.
    std::atomic<bool> set{false};
    std::mutex mutex;
    std::shared_ptr<const CDirSearch::FaultHook> hook;
};

HookSlot& Slot() {
    static HookSlot slot;
    return slot;
}

} // namespace

std::shared_ptr<const CDirSearch::FaultHook> CurrentFaultHook() {
    HookSlot& slot = Slot();
    if (!slot.set.load(std::memory_order_acquire)) {
        return nullptr;
    }
    std::lock_guard lock(slot.mutex);
    return slot.hook;
}

void CDirSearch::SetFaultHookForTesting(FaultHook hook) {
    auto shared = hook ? std::make_shared<const FaultHook>(std::move(hook)) : nullptr;
    HookSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.hook = std::move(shared);
    slot.set.store(slot.hook != nullptr, std::memory_order_release);
}
