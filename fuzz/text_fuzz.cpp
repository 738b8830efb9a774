// Text drawing and measurement with any bytes, any format flags and any
// rectangle, in the stock fonts or a font made from any LOGFONT.
#include "FuzzInput.h"

#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(nullptr);
        SelectObject(d, CreateCompatibleBitmap(d, 96, 48));
        return d;
    }();
    fuzz::Input in(data, size);
    const int fontChoice = in.Range(0, 7);
    HFONT made = nullptr;
    if (fontChoice == 0) {
        LOGFONT lf;
        // Heights a dialog uses, now and then one out of range; the largest
        // valid ones only make the run slow.
        const int h = in.Range(-130, 130);
        lf.lfHeight = h > 120 ? 1024 + h - 120 : h < -120 ? -1024 + h + 120 : h;
        lf.lfWeight = in.Range(-10, 1010);
        lf.lfItalic = in.Read<std::uint8_t>();
        lf.lfUnderline = in.Read<std::uint8_t>();
        lf.lfStrikeOut = in.Read<std::uint8_t>();
        const std::string face = in.Bytes(LF_FACESIZE);
        std::memcpy(lf.lfFaceName, face.data(), face.size());
        made = CreateFontIndirect(&lf);
        const bool valid =
            lf.lfHeight >= -1024 && lf.lfHeight <= 1024 && lf.lfWeight >= 0 && lf.lfWeight <= 1000;
        FUZZ_CHECK(valid || made == nullptr);
    }
    HGDIOBJ old = SelectObject(
        dc, made ? HGDIOBJ(made) : GetStockObject(fontChoice & 1 ? SYSTEM_FONT : DEFAULT_GUI_FONT));
    const UINT format = in.Read<UINT>();
    RECT rc{in.Range(-200, 200), in.Range(-200, 200), 0, 0};
    rc.right = rc.left + in.Range(-50, 300);
    rc.bottom = rc.top + in.Range(-50, 300);
    SetBkMode(dc, in.Flag() ? OPAQUE : TRANSPARENT);
    SetTextAlign(dc, in.Read<UINT>() & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
    const std::string text = in.Rest();
    const int count = text.size() % 3 == 0 ? -1 : int(text.size());

    TEXTMETRIC tm;
    FUZZ_CHECK(GetTextMetrics(dc, &tm) != FALSE);
    SIZE extent{};
    FUZZ_CHECK(GetTextExtentPoint32(dc, text.data(), int(text.size()), &extent) != FALSE);
    FUZZ_CHECK(extent.cx >= 0 && extent.cy == tm.tmHeight);
    RECT calc = rc;
    const int calcHeight = DrawText(dc, text.c_str(), count, &calc, format | DT_CALCRECT);
    FUZZ_CHECK(calcHeight >= 0 && calc.right >= calc.left && calc.bottom >= calc.top);
    RECT draw = rc;
    // A centred or bottom line may end above the rectangle's top: in an
    // upside-down rectangle, or when there is no text (no line, but the
    // place of one cell is still centred).
    const int drawn = DrawText(dc, text.c_str(), count, &draw, format & ~UINT(DT_CALCRECT));
    FUZZ_CHECK(drawn >= 0 || rc.bottom < rc.top || calcHeight == 0);
    TextOut(dc, rc.left, rc.top, text.data(), int(text.size()));
    DrawState(dc, nullptr, nullptr, LPARAM(text.c_str()), WPARAM(text.size()), rc.left, rc.top,
              in.Range(0, 50), in.Range(0, 50),
              (format & 1 ? DST_PREFIXTEXT : DST_TEXT) | (format & 2 ? DSS_DISABLED : DSS_NORMAL));
    SelectObject(dc, old);
    if (made)
        FUZZ_CHECK(DeleteObject(made) != FALSE);
    return 0;
}
