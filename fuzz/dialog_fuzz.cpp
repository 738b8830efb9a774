// Dialogs made from any template: any styles, captions, font names and
// sizes, positions and sizes, control classes and texts. A dialog is made or
// refused, shown, painted and destroyed, and nothing is left behind.
#include "FuzzInput.h"
#include "Monkey.h"

#include "platform/base/Workers.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialog.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "support/TestWindows.h"

#include <cstdlib>

using platform::res::DialogItem;
using platform::res::DialogTemplate;

namespace {
const char* const kClasses[] = {
    "Button", "Static", "SysTabControl32", "ComboBox", "msctls_trackbar32", "#32770"};

std::string ClassName(fuzz::Input& in) {
    const int k = in.Range(0, 7);
    return k < 6 ? kClasses[k] : in.Bytes(24);
}

INT_PTR Proc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Mostly sizes a dialog has; now and then any 16-bit value.
short Extent(fuzz::Input& in) {
    return in.Read<std::uint8_t>() < 32 ? in.Read<short>() : short(in.Range(-50, 400));
}

int Baseline() {
    static const int base = [] {
        // Small surfaces: a huge window then costs what a small one does
        // instead of painting 64 MB several times over, and the clamp, the
        // same code at any limit, is exercised far more often.
        platform::display::SetSurfaceSideLimit(512);
        HWND top = testsupport::MakeTopLevel({0, 0, 50, 50}, WS_POPUP | WS_CAPTION | WS_VISIBLE);
        platform::PumpUntilIdle();
        DestroyWindow(top);
        testsupport::ResetPlatform();
        return GdiLiveTotal();
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int base = Baseline();
    fuzz::Input in(data, size);
    DialogTemplate t;
    t.style = in.Read<DWORD>();
    t.exStyle = in.Read<DWORD>();
    t.caption = in.Bytes(40);
    t.fontName = in.Flag() ? std::string("MS Sans Serif") : in.Bytes(40);
    t.pointSize = in.Range(-100, 100);
    t.x = Extent(in);
    t.y = Extent(in);
    t.cx = Extent(in);
    t.cy = Extent(in);
    const int items = in.Range(0, 8);
    for (int i = 0; i < items; ++i) {
        DialogItem item;
        item.id = in.Read<std::int16_t>();
        item.className = ClassName(in);
        item.text = in.Bytes(40);
        item.x = Extent(in);
        item.y = Extent(in);
        item.cx = Extent(in);
        item.cy = Extent(in);
        item.style = in.Read<DWORD>();
        item.exStyle = in.Read<DWORD>();
        t.items.push_back(item);
    }
    HWND dlg = CreateDialogIndirectParam(nullptr, &t, nullptr, Proc, 0);
    if (dlg) {
        FUZZ_CHECK(IsWindow(dlg) != FALSE);
        ShowWindow(dlg, SW_SHOW);
        platform::PumpUntilIdle(2000);
        FUZZ_CHECK(DestroyWindow(dlg) != FALSE);
    }
    testsupport::ResetPlatform();
    FUZZ_CHECK(platform::RunningWorkerCount() == 0);
    FUZZ_CHECK(monkey::LiveWindowCount() == 0);
    FUZZ_CHECK(GdiLiveTotal() == base);
    return 0;
}
