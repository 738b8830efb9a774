// CString and the geometry classes.
#include "platform/framework/CString.h"
#include "platform/framework/Geometry.h"
#include "platform/res/Resources.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

TEST(CStringTest, FormatsTheReadoutFormats) {
    struct Row {
        CString got;
        const char* expected;
    };
    // Every row starts from a string that already holds text, so a Format that appended to it or
    // left old characters behind would fail the comparison.
    auto format = [](auto... args) {
        CString s("previous");
        s.Format(args...);
        return s;
    };
    // -123.45678 rounds to -123.4568 at four places and 99.999 rounds up to 100.00 at two. In
    // "%%%.2f" the first pair prints a literal percent sign ahead of the number, which gives
    // "%100.00".
    const Row rows[] = {
        {format("%.4f", 0.5), "0.5000"},
        {format("%.4f", -123.45678), "-123.4568"},
        {format("%.4f", 1.0 / 3.0), "0.3333"},
        {format("%d", -42), "-42"},
        {format("%d", 255), "255"},
        {format("%%%.2f", 50.0), "%50.00"},
        {format("%%%.2f", 99.999), "%100.00"},
        {format("%s", ""), ""},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.got, row.expected);
        // The text comparison stops at the terminator, so the stored length is checked on its own.
        EXPECT_EQ(row.got.GetLength(), int(std::string(row.expected).size()));
    }
}

TEST(CStringTest, FormatHasNoLengthLimitAndMayReadItself) {
    std::string big(100000, 'x');
    CString s;
    s.Format("[%s]", big.c_str());
    // 100000 characters plus two brackets make 100002, so the closing bracket sits at index
    // 100001.
    EXPECT_EQ(s.GetLength(), 100002);
    EXPECT_EQ(s[0], '[');
    EXPECT_EQ(s[100001], ']');

    // The star takes the width from the arguments: 7 is padded to 5000 characters, with 4999 zeros
    // in front of it.
    s.Format("%0*d", 5000, 7);
    EXPECT_EQ(s.GetLength(), 5000);
    EXPECT_EQ(s[4999], '7');

    // The arguments may be the string's own text.
    s = "abc";
    // Both pointers lead into the buffer that Format is about to replace, so the result must be
    // complete before the old text is overwritten or released.
    s.Format("<%s|%s>", s.GetString(), static_cast<const char*>(s));
    EXPECT_STREQ(s, "<abc|abc>");
    s.AppendFormat("%d", 12);
    EXPECT_STREQ(s, "<abc|abc>12");
}

// FormatV takes a va_list, which has to come from a variadic function; this one passes its
// arguments on and ends the list afterwards.
void FormatThrough(CString& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
}

TEST(CStringTest, FormatThatFailsKeepsTheText) {
    CString s("keep");
    // A null format counts as a failure and leaves the string as it was.
    FormatThrough(s, nullptr);
    EXPECT_STREQ(s, "keep");
    // A wide character the "C" locale cannot encode is an encoding error.
    s.Format("%ls", L"\u00e9");
    EXPECT_STREQ(s, "keep");
}

TEST(CStringTest, BuildsComparesAndIndexesSafely) {
    // A null pointer builds an empty string, and that string still converts to a pointer to "" and
    // not to null.
    CString empty(static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty, "");
    // The count is an upper limit: 3 cuts "abcdef" to "abc", while 10 stops at the end of "ab".
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString("ab", 10), "ab");
    EXPECT_EQ(CString('-', 3), "---");

    CString s = "R -  &Red";
    EXPECT_EQ(s.GetLength(), 9);
    EXPECT_TRUE(s == "R -  &Red");
    EXPECT_TRUE("R -  &Red" == s);
    EXPECT_TRUE(s != CString("R - &Red"));
    EXPECT_TRUE(CString("a") < "b");
    EXPECT_TRUE("b" > CString("a"));
    EXPECT_EQ(CString("Blue").CompareNoCase("bLUE"), 0);
    // Null is accepted as an operand and sorts before any text such as this.
    EXPECT_GT(s.Compare(nullptr), 0);

    CString caption;
    for (char c : std::string("Red")) {
        caption += c;
        caption += "\n";
    }
    EXPECT_EQ(caption, "R\ne\nd\n");
    EXPECT_EQ(CString("B") + ' ' + "l" + CString(" u"), "B l u");
    EXPECT_EQ("x" + CString("y"), "xy");

    EXPECT_EQ(s[0], 'R');
    // Reads outside the nine characters give a terminator instead of failing. The unsigned
    // overload must hold to this as well: size_t(-1) is the largest index there is, not the one
    // before the first.
    EXPECT_EQ(s[-1], '\0');
    EXPECT_EQ(s[9], '\0');
    EXPECT_EQ(s[std::size_t(5)], '&');
    EXPECT_EQ(s[std::size_t(-1)], '\0');
    s.SetAt(100, 'z'); // ignored
    s.SetAt(0, 'G');
    EXPECT_EQ(s, "G -  &Red");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, LoadStringReadsStringsOfAnyLengthAndKeepsTheTextOnFailure) {
    platform::res::ResourceTable table;
    table.strings[101] = "&About Tintara...";
    table.strings[7] = std::string(1000, 'x'); // longer than the first buffer
    table.strings[8] = "";
    platform::res::SetResources(table);

    CString s("keep");
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s, "&About Tintara...");
    EXPECT_TRUE(s.LoadString(7));
    EXPECT_EQ(std::string(s), std::string(1000, 'x'));
    s = "keep";
    // An empty resource and a missing one both return FALSE, so a caller cannot tell them apart by
    // the result.
    EXPECT_FALSE(s.LoadString(8)); // empty
    EXPECT_FALSE(s.LoadString(9)); // missing
    EXPECT_STREQ(s, "keep");
}

TEST(GeometryTest, RectanglesExcludeRightAndBottom) {
    CRect rc(10, 20, 110, 70);
    EXPECT_EQ(rc.Width(), 100);
    EXPECT_EQ(rc.Height(), 50);
    // The left and top edges belong to the rectangle and the right and bottom do not: x runs from
    // 10 to 109 and y from 20 to 69.
    EXPECT_TRUE(rc.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(rc.PtInRect(CPoint(110, 20)));
    EXPECT_FALSE(rc.PtInRect(CPoint(10, 70)));
    EXPECT_TRUE(rc.PtInRect(CPoint(109, 69)));

    rc.DeflateRect(2, 2);
    EXPECT_EQ(rc, CRect(12, 22, 108, 68));
    // Four arguments shrink left, top, right and bottom in that order: 12+1, 22+2, 108-3 and 68-4.
    rc.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(rc, CRect(13, 24, 105, 64));
    rc.OffsetRect(-13, -24);
    EXPECT_EQ(rc, CRect(0, 0, 92, 40));
    rc.InflateRect(1, 1);
    EXPECT_EQ(rc, CRect(-1, -1, 93, 41));
    EXPECT_EQ(rc.CenterPoint(), CPoint(46, 20));

    CRect flipped(5, 5, 0, 0);
    EXPECT_TRUE(flipped.IsRectEmpty());
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(0, 0, 5, 5));

    CRect overlap;
    EXPECT_TRUE(overlap.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(overlap, CRect(5, 5, 10, 10));
    // The two share the edge x = 10, which the first excludes, so nothing overlaps and the earlier
    // result is zeroed.
    EXPECT_FALSE(overlap.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
    EXPECT_TRUE(overlap.IsRectNull());
    CRect both;
    // An empty operand is left out of the union; counted in, it would pull the corner to (0, 0).
    EXPECT_TRUE(both.UnionRect(CRect(), CRect(1, 2, 3, 4)));
    EXPECT_EQ(both, CRect(1, 2, 3, 4));

    RECT plain = CRect(CPoint(1, 2), CSize(3, 4));
    EXPECT_EQ(plain.right, 4);
    EXPECT_EQ(plain.bottom, 6);
    // MAKELPARAM packs two 16-bit halves, so the point must sign-extend them to get -5 back
    // instead of 65531.
    EXPECT_EQ(CPoint(MAKELPARAM(-5, 6)), CPoint(-5, 6));
    EXPECT_EQ(CPoint(7, 8) - CPoint(2, 3), CSize(5, 5));
}

} // namespace
