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
#include "ui/DisplayDepth.h"
#include "ui/ExplorerDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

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
        if (std::exchange(madeMain_, false)) {
            dlg_.reset();
            theApp.m_pMainWnd = nullptr;
        }
        platform::SetPreTranslateHook({});
        WindowTest::TearDown();
        EXPECT_TRUE(platform::WaitForWorkers(10000));
        platform::PumpUntilIdle();
        platform::display::SetDepth(32);
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        EXPECT_EQ(GdiLiveTotal(), gdiBaseline_) << "GDI objects left behind";
    }

    // Makes the main dialog as the program does, as theApp's main window
    // that has not painted yet; TearDown destroys it before its checks.
    // Null if it could not be made.
    CExplorerDlg* CreateMainDialog() {
        g_lastDisplayDepth = -1;
        madeMain_ = true;
        dlg_ = std::make_unique<CExplorerDlg>();
        theApp.m_pMainWnd = dlg_.get();
        return dlg_->Create(IDD_EXPLORER_DIALOG) ? dlg_.get() : nullptr;
    }

    int gdiBaseline_ = 0;
    std::unique_ptr<CExplorerDlg> dlg_;

private:
    bool madeMain_ = false;
};

} // namespace testsupport
