// The application's resources as plain C++ data: dialog templates, icons and
// string tables, registered once by the application, and the loaders that
// read them (LoadString, LoadIcon) together with DrawIcon and DestroyIcon.
//
// Threading: every function here may be called from any thread (the table
// is guarded); DrawIcon follows the rules of the context it draws on.
#pragma once

#include "platform/base/Types.h"
#include "platform/res/Styles.h"

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// An integer resource identifier passed where a name is expected. A name whose
// value fits in 16 bits is such an identifier.
#define MAKEINTRESOURCE(id) (reinterpret_cast<const char*>(std::uintptr_t(WORD(id))))
#define IS_INTRESOURCE(name) ((reinterpret_cast<std::uintptr_t>(name) >> 16) == 0)

// Stock icons, passed as the name to LoadIcon with a null instance.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_ERROR MAKEINTRESOURCE(32513)
#define IDI_HAND IDI_ERROR
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_WARNING MAKEINTRESOURCE(32515)
#define IDI_EXCLAMATION IDI_WARNING
#define IDI_INFORMATION MAKEINTRESOURCE(32516)
#define IDI_ASTERISK IDI_INFORMATION

namespace platform::res {

// --- Dialog templates -----------------------------------------------------------

// One control of a dialog template. Position and size are in dialog units.
struct DialogItem {
    int id = 0;            // -1 (or any id) for controls the program never addresses
    std::string className; // "Button", "Static", "msctls_trackbar32", ...
    std::string text;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
};

// A dialog box: its window styles, caption, font and size (dialog units),
// and its controls in template order, which is also their tab order.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string caption;
    std::string fontName; // used when style has DS_SETFONT
    int pointSize = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::vector<DialogItem> items;
};

// --- Icons ------------------------------------------------------------------------

constexpr int kIconSize = 32; // icons are 32 x 32 pixels

// The 16 colours an icon pixel can name: the standard VGA colours, in their
// usual order (0 black, 1 dark red, 2 dark green, 3 dark yellow, 4 dark blue,
// 5 dark magenta, 6 dark cyan, 7 light grey, 8 dark grey, 9 red, 10 green,
// 11 yellow, 12 blue, 13 magenta, 14 cyan, 15 white).
extern const std::array<COLORREF, 16> kVgaColors;

// A 32 x 32 picture in 16 colours with a 1-bit mask: where a mask bit is set
// the pixel is transparent (what lies below shows) and its colour is unused.
// Row 0 is the top row; in mask rows bit 31 is the leftmost pixel.
struct Icon {
    std::array<std::array<BYTE, kIconSize>, kIconSize> color{}; // indices into kVgaColors
    std::array<std::uint32_t, kIconSize> mask{};

    bool Transparent(int x, int y) const { return (mask[y] >> (31 - x)) & 1; }
};

// Builds an icon from 32 rows of 32 characters: '0'..'9' and 'A'..'F' (or
// 'a'..'f') name a VGA colour, '.' a transparent pixel. Usable at compile
// time; a malformed picture throws std::invalid_argument (at compile time:
// does not compile).
constexpr Icon IconFromArt(const std::array<std::string_view, kIconSize>& rows);

// --- The resource table -------------------------------------------------------------

// Everything an application's executable would carry, keyed by resource id.
struct ResourceTable {
    std::map<int, DialogTemplate> dialogs;
    std::map<int, std::string> strings;
    std::map<int, Icon> icons;
};

// Registers the application's resources; a copy is taken. A later call
// replaces the table for the loaders; pointers and icon handles obtained from
// an earlier table stay valid for the life of the process.
void SetResources(const ResourceTable& table);

// The handle of the application's module: the instance that LoadString and
// LoadIcon read the registered table through.
HINSTANCE AppInstance();

// The registered template with that id, or null. Valid for the life of the
// process.
const DialogTemplate* FindDialogTemplate(int id);

} // namespace platform::res

// Copies string resource id into buffer, truncated to size - 1 characters and
// always terminated with a zero. Returns the number of characters copied (not
// counting the zero); 0 when the string does not exist, is empty, or the
// buffer is null or has no room (size <= 0). A missing string leaves an empty
// buffer. The instance is the application's module (AppInstance(), or null
// for the application itself); any other instance fails with 0.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);

// With the application's instance: the registered icon named by an integer
// identifier (MAKEINTRESOURCE). With a null instance: a stock icon
// (IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION).
// Null when there is no such icon, for a string name, and for any other
// instance. Loaded icons are shared: loading the same icon again returns the
// same handle, and the handle stays valid for the life of the process.
HICON LoadIcon(HINSTANCE instance, const char* name);

// Draws the icon with its upper-left corner at (x, y), leaving the pixels
// under transparent mask bits as they are; clipped like any drawing. Works on
// every context and depth (colours are matched to the context as for any
// bitmap). FALSE for a bogus or null icon and for a context that cannot be
// drawn on.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// Icons from LoadIcon are shared and are never freed: DestroyIcon on them
// returns TRUE and the handle keeps working. FALSE for a bogus or null handle.
BOOL DestroyIcon(HICON icon);

// The picture behind an icon handle (for drawing it elsewhere and for tests):
// false for a bogus handle.
bool GetIconPicture(HICON icon, platform::res::Icon* out);

// --- Implementation of IconFromArt ---------------------------------------------------

namespace platform::res {

constexpr Icon IconFromArt(const std::array<std::string_view, kIconSize>& rows) {
    Icon icon;
    for (int y = 0; y < kIconSize; ++y) {
        if (rows[std::size_t(y)].size() != std::size_t(kIconSize))
            throw std::invalid_argument("icon rows must be 32 characters long");
        for (int x = 0; x < kIconSize; ++x) {
            char c = rows[std::size_t(y)][std::size_t(x)];
            int index = -1;
            if (c >= '0' && c <= '9')
                index = c - '0';
            else if (c >= 'A' && c <= 'F')
                index = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                index = c - 'a' + 10;
            else if (c != '.')
                throw std::invalid_argument("icon pixels are 0-9, A-F or '.'");
            if (index < 0)
                icon.mask[std::size_t(y)] |= std::uint32_t(1) << (31 - x);
            else
                icon.color[std::size_t(y)][std::size_t(x)] = BYTE(index);
        }
    }
    return icon;
}

} // namespace platform::res
