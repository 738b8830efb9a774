/*
 * Keeps zeroed memory blocks behind checked handles and runs a clipboard session that trades UTF-8
 * text with the active display backend. A session runs from OpenClipboard to CloseClipboard: reads
 * fetch the backend's text into blocks on demand, writes only collect blocks, and the backend sees
 * the result at the close. The session state has no lock of its own and relies on the
 * user-interface thread check made first in each session call, while the block table has a mutex.
 * That mutex is not recursive, so clipboard code calls the Global functions without holding it.
 */
#include "platform/core/Clipboard.h"

#include "platform/base/Utf8.h"
#include "platform/core/CoreState.h"
#include "platform/core/Window.h"
#include "platform/display/Display.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

namespace utf8 = platform::utf8;

// --- Global memory ------------------------------------------------------------

struct Block {
    // Counts the uses of this slot, so a handle kept from an earlier use no longer matches. It
    // stays 0 only until the first allocation.
    std::uint32_t generation = 0;
    bool live = false;
    int locks = 0;
    std::vector<unsigned char> bytes;
};

struct Blocks {
    std::mutex mutex;
    std::vector<Block> slots; // handle = (generation << 16 | index + 1)
    // Zero-based indices of freed slots; the one freed last is reused first.
    std::vector<std::size_t> free;
    int live = 0;
};

Blocks& Memory() {
    static auto* blocks = new Blocks; // immortal: handles may be freed at exit
    return *blocks;
}

// Slot 4 at generation 3 gives 0x30005. The + 1 keeps the low 16 bits nonzero, so no handle equals
// null.
HGLOBAL HandleOf(std::size_t index, std::uint32_t generation) {
    return reinterpret_cast<HGLOBAL>(std::uintptr_t(generation) << 16 | (index + 1));
}

// The live block of a handle; caller holds the mutex.
Block* Find(HGLOBAL mem) {
    // Undoes HandleOf: 0x30005 splits into 5, which is slot 4, and generation 3. Null gives 0 in
    // the low bits and is turned away before the slots are indexed.
    auto v = reinterpret_cast<std::uintptr_t>(mem);
    std::size_t index = (v & 0xFFFF);
    if (index == 0 || index > Memory().slots.size())
        return nullptr;
    Block& b = Memory().slots[index - 1];
    return b.live && b.generation == std::uint32_t(v >> 16) ? &b : nullptr;
}

// --- Text conversion ------------------------------------------------------------

std::u16string Utf8ToUtf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        // The loop moves on by what DecodeOne returns, so it ends only if that is at least 1 for
        // each nonempty rest.
        i += utf8::DecodeOne(s.data() + i, s.size() - i, &cp);
        if (cp >= 0x10000) {
            // Code points above 0xFFFF need a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // whose top bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned c = s[i];
        // A high surrogate joins the next unit only if that is a low one inside the range: 0xD83D,
        // 0xDE00 become 0x1F600. A surrogate left alone becomes U+FFFD, as it has no valid UTF-8
        // form.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        utf8::Append(out, c);
    }
    return out;
}

// A block holding the text in a format, zero-terminated.
HGLOBAL BlockFor(UINT format, const std::string& utf8) {
    if (format == CF_UNICODETEXT) {
        std::u16string w = Utf8ToUtf16(utf8);
        // The extra unit is the terminator: the block comes zeroed and the copy stops short of it.
        // It also gives empty text a block of nonzero size. If the allocation fails, the lock of
        // the null handle fails too and null is returned.
        HGLOBAL h = GlobalAlloc(GHND, (w.size() + 1) * sizeof(char16_t));
        if (void* p = GlobalLock(h)) {
            std::memcpy(p, w.data(), w.size() * sizeof(char16_t));
            GlobalUnlock(h);
        }
        return h;
    }
    HGLOBAL h = GlobalAlloc(GHND, utf8.size() + 1);
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, utf8.data(), utf8.size());
        GlobalUnlock(h);
    }
    return h;
}

// The text of a block in a format, up to its first zero (or its end).
std::string TextOf(UINT format, HGLOBAL h) {
    std::size_t size = GlobalSize(h);
    const void* p = GlobalLock(h);
    if (!p)
        return {};
    std::string out;
    if (format == CF_UNICODETEXT) {
        // The size is rounded down to whole units, so an odd last byte is ignored. The search for
        // the zero is bounded, as a caller's block need not contain one.
        std::vector<char16_t> w(size / sizeof(char16_t));
        std::memcpy(w.data(), p, w.size() * sizeof(char16_t));
        std::size_t n = 0;
        while (n < w.size() && w[n])
            ++n;
        out = Utf16ToUtf8(w.data(), n);
    } else {
        const char* c = static_cast<const char*>(p);
        out.assign(c, strnlen(c, size));
    }
    GlobalUnlock(h);
    return out;
}

// --- Clipboard --------------------------------------------------------------------

struct ClipboardState {
    bool open = false;
    HWND opener = nullptr;
    // Set once the session has emptied or replaced the data. From then on reads no longer fall
    // back to the backend's text, and the close writes to the backend.
    bool changed = false;
    std::map<UINT, HGLOBAL> data; // blocks the clipboard owns while it is open
};

ClipboardState& Clip() {
    static ClipboardState state;
    return state;
}

// The core mutex is held for this check alone, so it is free again when the caller goes on to the
// backend.
bool OnUi() {
    auto lock = platform::core::detail::Locked();
    return platform::core::detail::OnUiThread();
}

bool TextFormat(UINT format) {
    return format == CF_TEXT || format == CF_UNICODETEXT;
}

// Handles that GetClipboardData gave out in this session go stale here.
void FreeData() {
    for (auto& [format, h] : Clip().data)
        GlobalFree(h);
    Clip().data.clear();
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    // Exactly 1 GiB is still accepted; larger requests fail before a slot is taken.
    if (bytes > (std::size_t(1) << 30))
        return nullptr;
    std::lock_guard<std::mutex> lock(Memory().mutex);
    Blocks& m = Memory();
    std::size_t index;
    if (!m.free.empty()) {
        index = m.free.back();
        m.free.pop_back();
    } else {
        // Index + 1 must fit in the handle's 16 bits, so the last usable index is 0xFFFE.
        if (m.slots.size() >= 0xFFFF)
            return nullptr;
        index = m.slots.size();
        m.slots.emplace_back();
    }
    Block& b = m.slots[index];
    // Stepped at allocation, within 24 bits: a new slot goes from 0 to 1, and 0xFFFFFF is followed
    // by 1.
    b.generation = (b.generation + 1) & 0xFFFFFF;
    if (b.generation == 0)
        b.generation = 1;
    b.live = true;
    b.locks = 0;
    b.bytes.assign(bytes, 0); // zeroed whether GMEM_ZEROINIT asked or not
    (void)flags;
    ++m.live;
    return HandleOf(index, b.generation);
}

void* GlobalLock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Memory().mutex);
    Block* b = Find(mem);
    if (!b)
        return nullptr;
    ++b->locks;
    // A block of 0 bytes still has an address, as a lock of it must not fail.
    return b->bytes.empty() ? static_cast<void*>(b) : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Memory().mutex);
    Block* b = Find(mem);
    if (!b || b->locks == 0)
        return FALSE;
    // TRUE means that locks remain: after two locks the first unlock returns TRUE and the second
    // FALSE. An unlock without a lock is FALSE as well.
    return --b->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Memory().mutex);
    Block* b = Find(mem);
    return b ? b->bytes.size() : 0;
}

// The lock count is not consulted, so an address from GlobalLock is dead after this even if it was
// never unlocked.
HGLOBAL GlobalFree(HGLOBAL mem) {
    std::lock_guard<std::mutex> lock(Memory().mutex);
    Block* b = Find(mem);
    if (!b)
        return mem;
    b->live = false;
    // The swap gives the storage back at once, where clear() would keep the capacity in the free
    // slot.
    std::vector<unsigned char>().swap(b->bytes);
    Memory().free.push_back(std::size_t(b - Memory().slots.data()));
    --Memory().live;
    return nullptr;
}

BOOL OpenClipboard(HWND owner) {
    if (!OnUi() || (owner && !IsWindow(owner)))
        return FALSE;
    ClipboardState& c = Clip();
    if (c.open && c.opener && !IsWindow(c.opener))
        c.opener = nullptr, c.open = false; // its window is gone: it was never closed
    // Opening again for the same owner succeeds but does not nest: the first CloseClipboard ends
    // the session. Null counts as an owner like another here.
    if (c.open)
        return c.opener == owner ? TRUE : FALSE;
    c.open = true;
    c.opener = owner;
    c.changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!OnUi() || !Clip().open)
        return FALSE;
    ClipboardState& c = Clip();
    // A session that only read leaves the backend's text alone. One that emptied without setting
    // anything hands over empty text.
    if (c.changed) {
        // Unicode text is the richer of the two where both were given.
        auto w = c.data.find(CF_UNICODETEXT);
        auto a = c.data.find(CF_TEXT);
        if (w != c.data.end())
            platform::display::ActiveBackend().SetClipboardText(TextOf(CF_UNICODETEXT, w->second));
        else if (a != c.data.end())
            platform::display::ActiveBackend().SetClipboardText(TextOf(CF_TEXT, a->second));
        else
            platform::display::ActiveBackend().SetClipboardText("");
    }
    FreeData();
    c.open = false;
    c.opener = nullptr;
    c.changed = false;
    return TRUE;
}

// The backend keeps its old text until the close.
BOOL EmptyClipboard() {
    if (!OnUi() || !Clip().open)
        return FALSE;
    FreeData();
    Clip().changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
    // A size of 0 rules out null and stale handles as well as empty blocks. On a null return the
    // block still belongs to the caller.
    if (!OnUi() || !Clip().open || !TextFormat(format) || GlobalSize(mem) == 0)
        return nullptr;
    ClipboardState& c = Clip();
    auto it = c.data.find(format);
    // Setting the same handle again must not free the block that is about to be stored.
    if (it != c.data.end() && it->second != mem)
        GlobalFree(it->second);
    // The other format was made from earlier text: it goes.
    UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    if (auto o = c.data.find(other); o != c.data.end() && !c.changed) {
        GlobalFree(o->second);
        c.data.erase(o);
    }
    c.data[format] = mem;
    c.changed = true;
    return mem;
}

HANDLE GetClipboardData(UINT format) {
    if (!OnUi() || !Clip().open || !TextFormat(format))
        return nullptr;
    ClipboardState& c = Clip();
    if (auto it = c.data.find(format); it != c.data.end())
        return it->second;
    std::string text;
    UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    // Text held in the session comes before the backend's, so data just set can be read back in
    // the other format before the close. After EmptyClipboard neither source applies and the
    // result is null.
    if (auto o = c.data.find(other); o != c.data.end())
        text = TextOf(other, o->second);
    else if (c.changed || !platform::display::ActiveBackend().GetClipboardText(&text))
        return nullptr;
    HGLOBAL h = BlockFor(format, text);
    // Kept so that a second request returns the same handle and FreeData releases it.
    if (h)
        c.data[format] = h;
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (!OnUi() || !TextFormat(format))
        return FALSE;
    ClipboardState& c = Clip();
    // Either format will do, since GetClipboardData converts one into the other. Before a change
    // the answer comes from the backend, open session or not.
    if (c.open && c.changed)
        return c.data.empty() ? FALSE : TRUE;
    return platform::display::ActiveBackend().GetClipboardText(nullptr) ? TRUE : FALSE;
}

namespace platform {

int GlobalLiveCount() {
    std::lock_guard<std::mutex> lock(Memory().mutex);
    return Memory().live;
}

bool ClipboardText(std::string* text) {
    return display::ActiveBackend().GetClipboardText(text);
}

// Goes past the session: an open one keeps its blocks, and if it was changed its close overwrites
// this text.
void SetClipboardText(const std::string& text) {
    display::ActiveBackend().SetClipboardText(text);
}

} // namespace platform
