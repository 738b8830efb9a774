// A fixture for tests that run the program's dialogs in this process: the
// application's resources, a 32-bit display, the keys through the
// application's PreTranslateMessage as in its loops, and at the end no
// worker left and the GDI-object count back where it started. The test file
// defines the one `theApp`.
#pragma once

#include "platform/base/Workers.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "support/TestWindows.h"
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include <gtest/gtest.h>

extern CExplorerApp theApp;

namespace testsupport {

class ProgramTest : public WindowTest {
protected:
    void SetUp() override {
        static const bool registered = (RegisterAppResources(), true);
        (void)registered;
        platform::display::SetDepth(32);
        WindowTest::SetUp();
        // What the process keeps for good (the template font, the caption
        // font) is made by a first dialog, before the baseline is taken.
        static const bool warmed = [] {
            CExplorerDlg first;
            first.Create(IDD_EXPLORER_DIALOG);
            platform::PumpUntilIdle();
            first.DestroyWindow();
            return true;
        }();
        (void)warmed;
        platform::WaitForWorkers(10000);
        platform::PumpUntilIdle();
        gdiBaseline_ = GdiLiveTotal();
        platform::SetPreTranslateHook([](MSG& msg) { return theApp.PreTranslateMessage(&msg); });
    }
    void TearDown() override {
        platform::SetPreTranslateHook({});
        WindowTest::TearDown();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle();
        platform::display::SetDepth(32);
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
    }

    int gdiBaseline_ = 0;
};

} // namespace testsupport
