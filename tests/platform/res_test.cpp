// Resource tables, LoadString, LoadIcon, DrawIcon, DestroyIcon, the stock
// icons and system metrics.
#include "platform/core/Metrics.h"
#include "platform/res/Resources.h"
#include "support/GdiTest.h"

#include <climits>
#include <cstring>
#include <set>
#include <stdexcept>

using namespace gdisupport;
using platform::res::AppInstance;
using platform::res::Icon;
using platform::res::IconFromArt;
using platform::res::kVgaColors;

namespace {

// A picture with every colour and a transparent left quarter, top rows and
// diagonal: row y, column x >= 8 shows colour (x + y) % 16 unless x == y.
Icon Sampler() {
    // Bits are added to the mask with |=, so this relies on a new Icon starting with a clear mask.
    Icon icon;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A set mask bit means transparent, and the leftmost column is the highest bit: column
            // 0 sets bit 31, column 31 sets bit 0. Transparent pixels keep the colour entry the
            // Icon started with.
            bool clear = x < 8 || y < 2 || x == y;
            if (clear)
                icon.mask[std::size_t(y)] |= 1u << (31 - x);
            else
                icon.color[std::size_t(y)][std::size_t(x)] = BYTE((x + y) % 16);
        }
    return icon;
}

// The tests also use the next number as an id that is missing, and expect no stock icon under this
// one.
constexpr int kSamplerId = 300;

// String 8 is present but empty while 9 is absent, so both cases can be tested. The tests likewise
// rely on dialog 40 having two items and on there being no dialog 41.
platform::res::ResourceTable TestTable() {
    platform::res::ResourceTable t;
    t.strings[7] = "Hello";
    t.strings[8] = "";
    platform::res::DialogTemplate d;
    d.caption = "Test";
    d.items.push_back({5, "Button", "One", 1, 2, 3, 4, WS_CHILD, 0});
    d.items.push_back({6, "Static", "Two", 5, 6, 7, 8, WS_CHILD, 0});
    t.dialogs[40] = d;
    t.icons[kSamplerId] = Sampler();
    return t;
}

class Resources : public GdiTest {
protected:
    // A new table is registered before every test, since some tests replace it with an empty one.
    void SetUp() override {
        GdiTest::SetUp();
        platform::res::SetResources(TestTable());
    }
};

// Turns a COLORREF into the 0x00RRGGBB order of MemCanvas::At, so decoded pixels can be compared
// with the canvas.
std::uint32_t Rgb(COLORREF c) {
    return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

TEST_F(Resources, LoadStringCopiesTruncatesAndTerminates) {
    struct Case {
        HINSTANCE instance;
        UINT id;
        // The size counts the terminator, the result does not.
        int size;
        int result;
        const char* text; // the buffer afterwards
    };
    // Size 6 just holds "Hello" and its terminator; size 5 cuts it to "Hell" and returns 4; size 1
    // has room for the terminator alone. An id of 0x10007 cut to 16 bits would be 7 and find
    // "Hello", so it must be refused instead.
    const Case cases[] = {
        {AppInstance(), 7, 32, 5, "Hello"},
        {nullptr, 7, 32, 5, "Hello"}, // null stands for the application
        {AppInstance(), 7, 6, 5, "Hello"},
        {AppInstance(), 7, 5, 4, "Hell"},
        {AppInstance(), 7, 1, 0, ""},
        {AppInstance(), 8, 32, 0, ""},           // empty string
        {AppInstance(), 9, 32, 0, ""},           // missing
        {AppInstance(), 7 + 0x10000, 32, 0, ""}, // beyond 16 bits, not a wrap-around
        {reinterpret_cast<HINSTANCE>(std::uintptr_t(0x1234)), 7, 32, 0, ""},
    };
    for (const Case& c : cases) {
        // Larger than any size in the table, so that buffer[c.size] is still a valid element and
        // can act as a guard byte.
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadString(c.instance, c.id, buffer, c.size), c.result) << c.id << "/" << c.size;
        // The buffer was filled with 'x', so an empty result shows that a terminator is written
        // even when the lookup fails.
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    }
    // With a size of zero or less there is no room even for a terminator, so the buffer must keep
    // its content.
    char untouched[4] = "abc";
    EXPECT_EQ(LoadString(AppInstance(), 7, untouched, 0), 0);
    EXPECT_EQ(LoadString(AppInstance(), 7, untouched, -5), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(LoadString(AppInstance(), 7, nullptr, 10), 0);
}

TEST_F(Resources, TablesAreCopiedAndTemplatesOutliveReplacement) {
    platform::res::ResourceTable t = TestTable();
    platform::res::SetResources(t);
    // Changes the caller's table after it was registered; the lookup below must still see the old
    // caption.
    t.dialogs[40].caption = "Changed";
    const platform::res::DialogTemplate* d = platform::res::FindDialogTemplate(40);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Test");
    ASSERT_EQ(d->items.size(), 2u);
    EXPECT_EQ(d->items[0].id, 5);
    EXPECT_EQ(d->items[1].text, "Two");
    EXPECT_EQ(platform::res::FindDialogTemplate(41), nullptr);

    // Replacing the table hides dialog 40 from new lookups, but the pointer obtained before is
    // still read below. Templates in use must therefore not be freed or moved by a replacement.
    platform::res::SetResources(platform::res::ResourceTable{});
    EXPECT_EQ(platform::res::FindDialogTemplate(40), nullptr);
    EXPECT_EQ(d->caption, "Test") << "an earlier table's template must stay valid";
    char buffer[8];
    EXPECT_EQ(LoadString(nullptr, 7, buffer, 8), 0);
}

TEST_F(Resources, LoadIconSharesHandlesAndRefusesWhatIsNotThere) {
    HICON a = LoadIcon(AppInstance(), MAKEINTRESOURCE(kSamplerId));
    ASSERT_NE(a, nullptr);
    // Loading the same icon twice gives the same handle, not a new copy.
    EXPECT_EQ(LoadIcon(AppInstance(), MAKEINTRESOURCE(kSamplerId)), a);
    EXPECT_EQ(LoadIcon(AppInstance(), MAKEINTRESOURCE(kSamplerId + 1)), nullptr);
    EXPECT_EQ(LoadIcon(AppInstance(), "Sampler"), nullptr); // names are not supported
    EXPECT_EQ(LoadIcon(AppInstance(), nullptr), nullptr);
    // For icons a null instance means the stock set, unlike LoadString, where it stands for the
    // application. The two sets do not mix, so a stock id fails with the application's instance
    // too.
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(kSamplerId)), nullptr);
    EXPECT_EQ(LoadIcon(AppInstance(), IDI_ERROR), nullptr);
    EXPECT_EQ(
        LoadIcon(reinterpret_cast<HINSTANCE>(std::uintptr_t(0x1234)), MAKEINTRESOURCE(kSamplerId)),
        nullptr);

    std::set<HICON> stock;
    for (const char* id :
         {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION}) {
        HICON h = LoadIcon(nullptr, id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(LoadIcon(nullptr, id), h);
        stock.insert(h);
    }
    // A set drops duplicates, so five entries mean five distinct handles.
    EXPECT_EQ(stock.size(), 5u);
    EXPECT_EQ(stock.count(a), 0u);
    // IDI_HAND and IDI_ERROR are two names for one id.
    EXPECT_EQ(LoadIcon(nullptr, IDI_HAND), LoadIcon(nullptr, IDI_ERROR));
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(32517)), nullptr);

    // Re-registering keeps old handles working.
    platform::res::SetResources(platform::res::ResourceTable{});
    EXPECT_EQ(LoadIcon(AppInstance(), MAKEINTRESOURCE(kSamplerId)), nullptr);
    Icon picture;
    // The id can no longer be found, yet the handle loaded from the earlier table still leads to
    // its picture.
    EXPECT_TRUE(GetIconPicture(a, &picture));
}

TEST_F(Resources, SharedIconsSurviveDestroyIconAndBogusHandlesFail) {
    HICON shared = LoadIcon(AppInstance(), MAKEINTRESOURCE(kSamplerId));
    HICON stock = LoadIcon(nullptr, IDI_WARNING);
    // Destroying a shared icon reports success but leaves the icon in place, as the drawing below
    // shows.
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_TRUE(DestroyIcon(stock));
    EXPECT_TRUE(DestroyIcon(shared)); // again: still shared, still there
    MemCanvas canvas(40, 40);
    EXPECT_TRUE(DrawIcon(canvas.dc, 0, 0, shared));
    EXPECT_TRUE(DrawIcon(canvas.dc, 0, 0, stock));

    // The last entry keeps the low bits of a live handle and changes the top byte alone, so
    // looking at the slot number is not enough to accept a handle.
    const HICON bogus[] = {
        nullptr,
        reinterpret_cast<HICON>(std::uintptr_t(0x49000000)),          // slot 0 is never used
        reinterpret_cast<HICON>(std::uintptr_t(0x49FFFFFF)),          // beyond every slot
        reinterpret_cast<HICON>(std::uintptr_t(0x43007F00)),          // a stock cursor
        reinterpret_cast<HICON>(canvas.bitmap),                       // another kind of handle
        reinterpret_cast<HICON>(std::uintptr_t(shared) + (1u << 24)), // wrong tag
    };
    for (HICON h : bogus) {
        EXPECT_FALSE(DestroyIcon(h)) << h;
        EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, h)) << h;
        EXPECT_FALSE(GetIconPicture(h, nullptr)) << h;
    }
    // Here the icon is valid and the context is not, so the failure comes from the context.
    EXPECT_FALSE(DrawIcon(reinterpret_cast<HDC>(std::uintptr_t(0xDEAD)), 0, 0, shared));
}

TEST_F(Resources, DrawIconHonoursTheMaskAtEveryDepth) {
    HICON icon = LoadIcon(AppInstance(), MAKEINTRESOURCE(kSamplerId));
    const Icon picture = Sampler();
    const COLORREF background = RGB(0, 0, 255);
    for (int depth : {32, 24, 16, 15, 8}) {
        // The depth is set before the canvas is made, and the format used for the expected colours
        // must belong to the same depth.
        platform::display::SetDepth(depth);
        auto format = platform::display::FormatForDepth(depth);
        MemCanvas canvas(40, 40, background);
        // Read back from the canvas, because at a low depth the stored background may differ from
        // the colour asked for.
        const std::uint32_t bg = canvas.At(0, 0);
        ASSERT_TRUE(DrawIcon(canvas.dc, 4, 3, icon)) << depth;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // Converts canvas to icon coordinates. With the icon at (4, 3), canvas pixel (12,
                // 6) is icon pixel (8, 3), which is opaque and has colour (8 + 3) % 16 = 11.
                int ix = x - 4, iy = y - 3;
                bool inside = ix >= 0 && iy >= 0 && ix < 32 && iy < 32;
                std::uint32_t want = bg;
                if (inside && !picture.Transparent(ix, iy)) {
                    COLORREF c = kVgaColors[picture.color[std::size_t(iy)][std::size_t(ix)]];
                    // Encoding and decoding again gives the colour as this depth can store it,
                    // which is what the canvas returns.
                    want = Rgb(platform::display::DecodePixel(
                        format, platform::display::EncodePixel(format, c)));
                }
                ASSERT_EQ(canvas.At(x, y), want) << "depth " << depth << " at " << x << "," << y;
            }
    }
}

TEST_F(Resources, DrawIconIsClippedAndFailsOnADeadWindow) {
    HICON icon = LoadIcon(AppInstance(), MAKEINTRESOURCE(kSamplerId));
    const Icon picture = Sampler();
    MemCanvas canvas(16, 16, RGB(10, 20, 30)); // no VGA colour
    const std::uint32_t bg = canvas.At(0, 0);
    // The icon's top-left part lies off the canvas: canvas (0, 0) shows icon pixel (20, 10), and
    // from column 12 on the icon has ended.
    EXPECT_TRUE(DrawIcon(canvas.dc, -20, -10, icon));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int ix = x + 20, iy = y + 10;
            bool drawn = ix < 32 && iy < 32 && !picture.Transparent(ix, iy);
            EXPECT_EQ(canvas.At(x, y) != bg, drawn) << x << "," << y;
        }
    // Wholly outside: nothing to do.
    EXPECT_TRUE(DrawIcon(canvas.dc, 100, 100, icon));
    // At these positions adding the icon's 32 pixels to x would overflow. Like any icon wholly
    // outside, it counts as drawn.
    EXPECT_TRUE(DrawIcon(canvas.dc, INT_MAX, INT_MIN, icon));

    HWND top = MakeTop(0, 0, 50, 50);
    HDC dc = GetDC(top);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
    DestroyWindow(top);
    // The context was obtained while the window existed and is not yet released, but drawing must
    // fail once the window is gone.
    EXPECT_FALSE(DrawIcon(dc, 0, 0, icon));
    ReleaseDC(top, dc);
}

TEST_F(Resources, StockIconsHaveTransparentCornersAndDifferentPictures) {
    std::vector<Icon> seen;
    for (const char* id :
         {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION}) {
        Icon icon;
        ASSERT_TRUE(GetIconPicture(LoadIcon(nullptr, id), &icon));
        EXPECT_TRUE(icon.Transparent(0, 0) && icon.Transparent(31, 0) && icon.Transparent(0, 31))
            << reinterpret_cast<std::uintptr_t>(id);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += !icon.Transparent(x, y);
        // At least 301 of the 1024 pixels must be opaque, so an almost empty picture does not
        // pass.
        EXPECT_GT(opaque, 300) << reinterpret_cast<std::uintptr_t>(id);
        // Each picture is compared with all those before it, which covers all ten pairs.
        for (const Icon& other : seen)
            EXPECT_NE(other.color, icon.color);
        seen.push_back(icon);
    }
}

TEST(IconArt, ParsesColoursAndTransparencyAndRefusesMalformedRows) {
    std::array<std::string_view, 32> rows;
    // 22 hexadecimal digits in either case, then ten dots for transparent pixels, make up the 32
    // columns.
    rows.fill("0123456789ABCDEFabcdef..........");
    // The rows are built by a lambda called on the spot, so that they are a constant and can feed
    // the constexpr icon below.
    constexpr std::array<std::string_view, 32> kAllBlack = [] {
        std::array<std::string_view, 32> r;
        r.fill("00000000000000000000000000000000");
        return r;
    }();
    constexpr Icon black = IconFromArt(kAllBlack); // usable at compile time
    // Digit 0 is opaque black, not transparency, so no mask bit may be set.
    static_assert(black.mask[0] == 0);
    Icon icon = IconFromArt(rows);
    // The colour array is indexed by row and then column, while Transparent takes x first. Column
    // 21 holds the last digit 'f', which is 15, and column 22 the first dot.
    EXPECT_EQ(icon.color[5][10], 10);
    EXPECT_EQ(icon.color[5][21], 15);
    EXPECT_FALSE(icon.Transparent(21, 5));
    EXPECT_TRUE(icon.Transparent(22, 5));
    // Columns 22 to 31 are dots and map to bits 9 to 0, which together make 0x3FF.
    EXPECT_EQ(icon.mask[0], 0x3FFu);

    // A row that is too short, and after it one with a character that is neither a digit nor a
    // dot. At run time such art throws; in a constant expression the throw would stop the
    // compilation.
    rows[3] = "0000";
    EXPECT_THROW(IconFromArt(rows), std::invalid_argument);
    rows[3] = "0000000000000000000000000000000G";
    EXPECT_THROW(IconFromArt(rows), std::invalid_argument);
}

TEST(SystemMetrics, ClassicValuesAndTheDisplaysSize) {
    // The screen size is taken from the display module instead of being fixed, so the test holds
    // for any size.
    SIZE screen = platform::display::ScreenSize();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.cx);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.cy);
    // The other metrics are constants of the classic look. The last two indexes, -1 and 1000, name
    // no metric and must give 0.
    const std::pair<int, int> fixed[] = {
        {SM_CXICON, 32},
        {SM_CYICON, 32},
        {SM_CXSMICON, 16},
        {SM_CYSMICON, 16},
        {SM_CYCAPTION, 19},
        {SM_CXBORDER, 1},
        {SM_CYBORDER, 1},
        {SM_CXDLGFRAME, 3},
        {SM_CYDLGFRAME, 3},
        {SM_CXFIXEDFRAME, 3},
        {SM_CYFIXEDFRAME, 3},
        {SM_CXSIZE, 18},
        {SM_CYSIZE, 18},
        {SM_CXFRAME, 4},
        {SM_CXEDGE, 2},
        {SM_CXMENUCHECK, 13},
        {-1, 0},
        {1000, 0},
    };
    for (auto [index, value] : fixed)
        EXPECT_EQ(GetSystemMetrics(index), value) << index;
}

} // namespace
