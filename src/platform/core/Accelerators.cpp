/*
 * Keeps accelerator tables in a vector of slots behind one mutex and hands out handles made of a
 * slot's index and generation. Creating a table copies the entries into a free slot; destroying it
 * empties the slot and moves the generation on, so old handles no longer resolve. Users of a
 * handle go through SlotOf with the mutex held.
 */
#include "platform/core/Accelerators.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr BYTE kKnownFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

// Handles: the slot index in the low 16 bits (plus one, so that no handle is
// null) and the slot's generation above; a freed slot's generation moves on.
struct Slot {
    std::unique_ptr<std::vector<ACCEL>> table;
    std::uint32_t generation = 1;
};

struct Tables {
    std::mutex mu;
    std::vector<Slot> slots;
};

Tables& State() {
    static Tables state;
    return state;
}

// Index 2 with generation 1 gives 0x10003.
HACCEL MakeHandle(std::size_t index, std::uint32_t generation) {
    std::uintptr_t value = (std::uintptr_t(generation) << 16) | std::uintptr_t(index + 1);
    return reinterpret_cast<HACCEL>(value);
}

// Under State().mu.
Slot* SlotOf(HACCEL table) {
    auto value = reinterpret_cast<std::uintptr_t>(table);
    std::size_t index = value & 0xFFFF;
    auto& slots = State().slots;
    if (index == 0 || index > slots.size())
        return nullptr;
    Slot& slot = slots[index - 1];
    // A stale handle is caught here: the slot is empty, or it was reused under a newer generation.
    if (!slot.table || std::uintptr_t(slot.generation) != (value >> 16))
        return nullptr;
    return &slot;
}

struct Modifiers {
    bool shift, control;
};

bool Matches(const ACCEL& a, const MSG& msg, Modifiers held) {
    const bool alt = (a.fVirt & FALT) != 0;
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        const bool altHeld = (std::uintptr_t(msg.lParam) & (1u << 29)) != 0;
        // Modifiers must agree both ways, so an entry for Ctrl+S does not match Ctrl+Shift+S.
        return msg.wParam == a.key && alt == altHeld && ((a.fVirt & FSHIFT) != 0) == held.shift &&
               ((a.fVirt & FCONTROL) != 0) == held.control;
    }
    if (msg.message != (alt ? WM_SYSCHAR : WM_CHAR))
        return false;
    // Shift and Ctrl are not compared for characters, since the character code already reflects
    // them.
    return msg.wParam == a.key;
}

} // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0)
        return nullptr;
    // One bad entry refuses the whole table, before any slot is touched.
    for (int i = 0; i < count; ++i)
        if (entries[i].fVirt & ~kKnownFlags)
            return nullptr;
    auto table = std::make_unique<std::vector<ACCEL>>(entries, entries + count);
    std::lock_guard lock(State().mu);
    auto& slots = State().slots;
    // Freed slots are reused first, each with the generation its last destruction left.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].table) {
            slots[i].table = std::move(table);
            return MakeHandle(i, slots[i].generation);
        }
    }
    // The index plus one has to fit in 16 bits, so 65535 slots is the limit.
    if (slots.size() >= 0xFFFF)
        return nullptr;
    slots.push_back(Slot{std::move(table), 1});
    return MakeHandle(slots.size() - 1, 1);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    // Declared before the lock so that it is destroyed after it: the entries are freed with the
    // mutex released.
    std::unique_ptr<std::vector<ACCEL>> gone;
    std::lock_guard lock(State().mu);
    Slot* slot = SlotOf(table);
    if (!slot)
        return FALSE;
    gone = std::move(slot->table);
    slot->generation = (slot->generation + 1) & 0x7FFF; // stays within the handle
    // After 0x7FFF the mask gives 0, which is skipped, so generations run from 1 to 0x7FFF and
    // then start over.
    if (slot->generation == 0)
        slot->generation = 1;
    return TRUE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
    std::lock_guard lock(State().mu);
    Slot* slot = SlotOf(table);
    if (!slot)
        return 0;
    const auto& list = *slot->table;
    if (!entries)
        return int(list.size());
    int n = count < int(list.size()) ? count : int(list.size());
    for (int i = 0; i < n; ++i)
        entries[i] = list[std::size_t(i)];
    // A negative count copies nothing and reports 0.
    return n < 0 ? 0 : n;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !IsWindow(hwnd) || !IsWindowEnabled(hwnd))
        return 0;
    const Modifiers held{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0};
    // Copied out under the lock, because the table may be gone by the time the command is sent.
    WORD cmd = 0;
    bool found = false;
    {
        // The command is sent after the lock is let go: its handler may
        // create or destroy tables, this one included.
        std::lock_guard lock(State().mu);
        Slot* slot = SlotOf(table);
        if (!slot)
            return 0;
        for (const ACCEL& a : *slot->table) {
            if (Matches(a, *msg, held)) {
                cmd = a.cmd;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return 0;
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return 1;
}
