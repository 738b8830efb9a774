// The stock icons: the pictures LoadIcon gives for IDI_* with a null instance.
// Each is 32 rows of 32 pixels: a hex digit names a VGA colour, '.' is
// transparent.
#include "platform/res/StockIcons.h"

namespace platform::res {

namespace {
// Application (IDI_APPLICATION): a window with a title bar.
constexpr Icon kApplication = IconFromArt({
    "................................", "................................",
    "................................", "................................",
    "..0000000000000000000000000000..", "..04444444444444444444444444408.",
    "..04444444444444444444447774408.", "..04444444444444444444447774408.",
    "..04444444444444444444444444408.", "..00000000000000000000000000008.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.",
    "..0FFFFFFFFFFFFFFFFFFFFFFFFFF08.", "..00000000000000000000000000008.",
    "...8888888888888888888888888888.", "................................",
    "................................", "................................",
});

// Error (IDI_ERROR): a red disc with a white cross.
constexpr Icon kError = IconFromArt({
    "................................", "..........11111111111...........",
    "........111999999999111.........", ".......11999999999999911........",
    ".....119999999999999999911......", "....11999999999999999999911.....",
    "....19999999999999999999991.....", "...1999999999999999999999991....",
    "..119999999999999999999999911...", "..199999FFFF99999999FFFF99991...",
    ".11999999FFFF999999FFFF9999911..", ".199999999FFFF9999FFFF99999991..",
    ".1999999999FFFF99FFFF999999991..", ".19999999999FFFFFFFF9999999991..",
    ".199999999999FFFFFF99999999991..", ".1999999999999FFFF999999999991..",
    ".199999999999FFFFFF99999999991..", ".19999999999FFFFFFFF9999999991..",
    ".1999999999FFFF99FFFF999999991..", ".199999999FFFF9999FFFF99999991..",
    ".11999999FFFF999999FFFF9999911..", "..199999FFFF99999999FFFF99991...",
    "..119999999999999999999999911...", "...1999999999999999999999991....",
    "....19999999999999999999991.....", "....11999999999999999999911.....",
    ".....119999999999999999911......", ".......11999999999999911........",
    "........111999999999111.........", "..........11111111111...........",
    "................................", "................................",
});

// Question (IDI_QUESTION): a speech balloon with a blue question mark.
constexpr Icon kQuestion = IconFromArt({
    "................................", "...........000000000............",
    ".........000FFFFFFF000..........", ".......00FFFFFFFFFFFFF00........",
    "......00FFFFFFFFFFFFFFF00.......", ".....00FFFFFFFFFFFFFFFFF00......",
    ".....0FFFFFFFCCCCCFFFFFFF0......", "....0FFFFFFFCCCFFCCCFFFFFF0.....",
    "....0FFFFFFCCCFFFFCCCFFFFF0.....", "...00FFFFFFFFFFFFFCCCFFFFF00....",
    "...0FFFFFFFFFFFFFCCCFFFFFFF0....", "...0FFFFFFFFFFFFCCCFFFFFFFF0....",
    "...0FFFFFFFFFFFCCCFFFFFFFFF0....", "...0FFFFFFFFFFFCCCFFFFFFFFF0....",
    "...0FFFFFFFFFFFFFFFFFFFFFFF0....", "...0FFFFFFFFFFFCCCFFFFFFFFF0....",
    "...0FFFFFFFFFFFCCCFFFFFFFFF0....", "...00FFFFFFFFFFCCCFFFFFFFF00....",
    "....0FFFFFFFFFFFFFFFFFFFFF0.....", "....0FFFFFFFFFFFFFFFFFFFFF0.....",
    ".....0FFFFFFFFFFFFFFFFFFF0......", ".....00FFFFFFFFFFFFFFFFF00......",
    "......00FFFFFFFFFFFFFFF00.......", ".......00FFFFFFFFFFFFF00........",
    ".........0FFFFFFFFF000..........", "........0FF000000000............",
    ".......0FF0.....................", "......0F00......................",
    "......00........................", "................................",
    "................................", "................................",
});

// Warning (IDI_WARNING): a yellow triangle with an exclamation mark.
constexpr Icon kWarning = IconFromArt({
    "................................", "................................",
    "...............0................", "..............0B0...............",
    "..............0B0...............", ".............0BBB0..............",
    ".............0BBB0..............", "............0BBBBB0.............",
    "...........00BBBBB00............", "...........0BBBBBBB0............",
    "..........00BB0000B00...........", "..........0BBB0000BB0...........",
    ".........0BBBB0000BBB0..........", ".........0BBBB0000BBB0..........",
    "........0BBBBB0000BBBB0.........", "........0BBBBB0000BBBB0.........",
    ".......0BBBBBB0000BBBBB0........", "......00BBBBBB0000BBBBB00.......",
    "......0BBBBBBB0000BBBBBB0.......", ".....00BBBBBBBB00BBBBBBB00......",
    ".....0BBBBBBBBB00BBBBBBBB0......", "....0BBBBBBBBBB00BBBBBBBBB0.....",
    "....0BBBBBBBBBBBBBBBBBBBBB0.....", "...0BBBBBBBBBBB00BBBBBBBBBB0....",
    "...0BBBBBBBBBB0000BBBBBBBBB0....", "..0BBBBBBBBBBBB00BBBBBBBBBBB0...",
    "..0BBBBBBBBBBBBBBBBBBBBBBBBB0...", ".0BBBBBBBBBBBBBBBBBBBBBBBBBBB0..",
    "0000000000000000000000000000000.", "0000000000000000000000000000000.",
    "................................", "................................",
});

// Information (IDI_INFORMATION): a speech balloon with a blue i.
constexpr Icon kInformation = IconFromArt({
    "................................", "...........000000000............",
    ".........000FFFFFFF000..........", ".......00FFFFFFFFFFFFF00........",
    "......00FFFFFFFFFFFFFFF00.......", ".....00FFFFFFFFCCCFFFFFF00......",
    ".....0FFFFFFFFFCCCFFFFFFF0......", "....0FFFFFFFFFFCCCFFFFFFFF0.....",
    "....0FFFFFFFFFFFFFFFFFFFFF0.....", "...00FFFFFFFFFFFFFFFFFFFFF00....",
    "...0FFFFFFFFCCCCCCFFFFFFFFF0....", "...0FFFFFFFFFFFCCCFFFFFFFFF0....",
    "...0FFFFFFFFFFFCCCFFFFFFFFF0....", "...0FFFFFFFFFFFCCCFFFFFFFFF0....",
    "...0FFFFFFFFFFFCCCFFFFFFFFF0....", "...0FFFFFFFFFFFCCCFFFFFFFFF0....",
    "...0FFFFFFFFFFFCCCFFFFFFFFF0....", "...00FFFFFFFFFFCCCFFFFFFFF00....",
    "....0FFFFFFFCCCCCCCCCFFFFF0.....", "....0FFFFFFFFFFFFFFFFFFFFF0.....",
    ".....0FFFFFFFFFFFFFFFFFFF0......", ".....00FFFFFFFFFFFFFFFFF00......",
    "......00FFFFFFFFFFFFFFF00.......", ".......00FFFFFFFFFFFFF00........",
    ".........0FFFFFFFFF000..........", "........0FF000000000............",
    ".......0FF0.....................", "......0F00......................",
    "......00........................", "................................",
    "................................", "................................",
});

} // namespace

// Picks the picture by position, so index is a place in kStockIconIds and not an IDI_* value. The
// registry in Resources.cpp calls this once for each index from 0 to 4 while it is being built,
// and its icon list is still empty then, so stock icon i lands in slot i. LoadIcon later finds the
// identifier's position and returns the handle of that slot without coming back here. For example,
// IDI_WARNING is 32515, found at position 3; slot 3 holds the picture of kWarning, and the handle
// is 0x49000004 (tag 0x49, slot + 1).
Icon StockIcon(int index) {
    // The order here must match kStockIconIds entry for entry, since the position is the only link
    // between an identifier and its picture: swapping kError and kQuestion would compile and make
    // IDI_ERROR show the balloon. A new stock icon needs kStockIconCount raised, its identifier
    // appended there and its picture appended here. With the count raised but no entry added, the
    // last pointer would be null and the dereference below would be undefined; one entry too many
    // does not compile. The table can be constexpr because the pictures are constants at namespace
    // scope, whose addresses are fixed, so nothing has to be set up at run time.
    static constexpr const Icon* kIcons[kStockIconCount] = {&kApplication, &kError, &kQuestion,
                                                            &kWarning, &kInformation};
    // The index is used as it comes, so the caller must keep it within 0 to kStockIconCount - 1,
    // as the registry's loop does. Returning by value copies the whole picture, 1024 colour bytes
    // and 32 mask words, so the registry owns its icons just as it does those copied from a
    // resource table. Both parts matter: in kApplication, row 4 has two transparent pixels, 28
    // black ones and two more transparent ones. All 32 colour entries are 0, because a transparent
    // pixel leaves its colour at the default, and only the mask, 0xC0000003, tells the black
    // border from the see-through edge.
    return *kIcons[index];
}

} // namespace platform::res
