// The monkey against the program itself: its main dialog run modally as the
// application runs it, started again whenever it is closed. After every wait,
// besides the monkey's own checks: exactly one of the sphere dialog being
// visible and "Show Sphere" being enabled holds, and the read-outs agree with
// the model, units, angle mode and colour the dialog shows, as the models
// library computes them. MONKEY_SEED and MONKEY_EVENTS replay one seed or
// make a long run.
#include "Monkey.h"

#include "models/ColorModels.h"
#include "models/Readout.h"
#include "platform/base/Workers.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "support/TestWindows.h"
#include "ui/DisplayDepth.h"
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"
#include "ui/ProgramTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

CExplorerApp theApp;

namespace {

constexpr long kEvents = monkey::kThreadSanitizer ? 300 : 2500;

long EnvLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

std::string Text(HWND hwnd) {
    char buffer[256] = {};
    ::GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

bool Checked(HWND dlg, int id) {
    return ::SendMessage(::GetDlgItem(dlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int Channel(PackedColor c, int shift) {
    return int((c >> shift) & 0xFF);
}

// What must hold of the main dialog whenever the program is idle.
std::string CheckProgram() {
    auto* dlg = dynamic_cast<CExplorerDlg*>(theApp.m_pMainWnd);
    if (!dlg || !dlg->m_hWnd || !::IsWindow(dlg->m_hWnd))
        return {};
    const HWND h = dlg->m_hWnd;
    const bool sphereShown = dlg->m_sphereDlg.m_hWnd && ::IsWindowVisible(dlg->m_sphereDlg.m_hWnd);
    const bool showEnabled = ::IsWindowEnabled(::GetDlgItem(h, IDC_SHOW_SPHERE)) != FALSE;
    if (sphereShown == showEnabled)
        return std::string("the sphere dialog is ") + (sphereShown ? "shown" : "hidden") +
               " and Show Sphere is " + (showEnabled ? "enabled" : "disabled");

    const int model = int(::SendMessage(::GetDlgItem(h, IDC_MODEL_TABS), TCM_GETCURSEL, 0, 0));
    if (model != dlg->m_model || model < 0 || model >= kModelCount)
        return "tab " + std::to_string(model) + " is selected, the dialog shows model " +
               std::to_string(dlg->m_model);
    int unit = -1;
    for (int i = 0; i < 4; ++i)
        if (Checked(h, IDC_ABSOLUTE + i))
            unit = unit == -1 ? i : -2;
    if (unit != dlg->m_unitMode)
        return "unit radios say " + std::to_string(unit) + ", the dialog uses " +
               std::to_string(dlg->m_unitMode);
    const int angle = Checked(h, IDC_RADIANS) ? kAngleRadians : kAngleDegrees;
    if (Checked(h, IDC_DEGREES) == Checked(h, IDC_RADIANS) || angle != dlg->m_angleMode)
        return "the angle radios do not match the angle mode";

    // The read-outs: the dialog's values formatted for what the radios say.
    const ModelDescriptor& d = g_modelTable[model];
    const int shown = model == kModelCmyk ? 4 : 3;
    for (int i = 0; i < shown; ++i) {
        std::string expected;
        if (!FormatReadout(dlg->m_values[i], d.absoluteScale[i], d.absoluteOffset[i], unit, angle,
                           &expected))
            return "read-out " + std::to_string(i) + " cannot be formatted";
        const std::string text = Text(::GetDlgItem(h, IDC_VALUE0 + i));
        if (text != expected)
            return "read-out " + std::to_string(i) + " shows '" + text + "', expected '" +
                   expected + "'";
    }
    // ... and the values agree with the colour.
    const PackedColor color = dlg->m_explorer.m_color;
    if (model == kModelCmyk) {
        ChannelValues v;
        RgbToModel(color, &v, model, true);
        for (int i = 0; i < 4; ++i)
            if (v[i] != dlg->m_values[i])
                return "CMYK read-outs do not match the colour";
    } else {
        ChannelTriple t;
        for (int i = 0; i < 3; ++i)
            t[i] = dlg->m_values[i];
        DibPixel px = 0;
        ModelToRgb(t, &px, model);
        const PackedColor back = SwapRedBlue(px);
        bool near = true;
        for (int shift : {0, 8, 16})
            near = near && std::abs(Channel(back, shift) - Channel(color, shift)) <= 2;
        // After a change of strip channel or depth the read-outs are the
        // pixel positions' values while the colour stays as it was: they
        // may lie up to a pixel or two from the colour's own values, which
        // some models (a hue at full saturation) turn into several units of
        // RGB. Within two pixels of the shortest axis, hue taken round.
        if (!near) {
            const CColorExplorer& e = dlg->m_explorer;
            const int shortest =
                std::min({e.m_strip.m_size.cy, e.m_plane.m_size.cx, e.m_plane.m_size.cy});
            const double step = 2.0 / std::max(shortest - 1, 1) + 1e-9;
            ChannelValues own;
            RgbToModel(color, &own, model, false);
            near = true;
            for (int i = 0; i < 3; ++i) {
                double d = std::abs(own[i] - t[i]);
                if (g_modelTable[model].absoluteScale[i] < 0)
                    d = std::min(d, 1.0 - d);
                near = near && d <= step;
            }
        }
        if (!near)
            return "read-outs of model " + std::to_string(model) + " make colour " +
                   std::to_string(back) + ", the dialog shows " + std::to_string(color);
    }
    return {};
}

class MonkeyProgram : public testsupport::ProgramTest {
protected:
    void TearDown() override {
        ProgramTest::TearDown();
        EXPECT_EQ(monkey::LiveWindowCount(), 0);
    }
};

TEST_F(MonkeyProgram, SeededRunsKeepTheDialogConsistentAndLeaveNothingBehind) {
    struct Run {
        std::uint64_t seed;
        long events;
    };
    std::vector<Run> runs = {{101, kEvents}};
    if (const long s = EnvLong("MONKEY_SEED", 0); s != 0)
        runs = {{std::uint64_t(s), kEvents}};
    for (const auto [seed, defaultEvents] : runs) {
        const long events = EnvLong("MONKEY_EVENTS", defaultEvents);
        monkey::Options o;
        o.seed = seed;
        o.events = events;
        o.run = [] {
            // Closing the main window asked the program to end (WM_QUIT); in
            // this process it starts again.
            MSG m;
            while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            }
            g_lastDisplayDepth = -1;
            theApp.InitInstance();
        };
        o.check = CheckProgram;
        o.favourites = {IDC_SHOW_SPHERE, IDC_MODEL_TABS, IDC_PLANE, IDC_STRIP};
        const auto t0 = std::chrono::steady_clock::now();
        const monkey::Result r = monkey::Run(o);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::cout << "seed " << seed << ": " << r.events << " events, " << r.waits << " waits, "
                  << r.restarts << " restarts, at most " << r.maxGdi << " GDI objects, " << s
                  << " s\n";
        ASSERT_TRUE(r.ok) << r.failure;
        EXPECT_EQ(r.events, events);
    }
}

} // namespace
