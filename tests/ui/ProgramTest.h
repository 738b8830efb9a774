// A fixture for tests that run the program's dialogs in this process: the
// application's resources, a 32-bit display, the keys through the
// application's PreTranslateMessage as in its loops, and at the end no
// worker left and the GDI-object count back where it started. The test file
// defines the one `theApp`. Also the script helpers those tests and the
// dialog tests share.
#pragma once

#include "platform/base/Workers.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/script/Driver.h"
#include "platform/script/Script.h"
#include "res/AppResources.h"
#include "res/ResourceIds.h"
#include "support/TestWindows.h"
#include "ui/DisplayDepth.h"
#include "ui/ExplorerApp.h"
#include "ui/ExplorerDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace testsupport {

// One line of the driver's script language at a time: Do carries it out (a
// line that does not parse or cannot be carried out fails the test), Wait
// waits until the program is idle. out_ holds what `dump` printed.
class ScriptSteps {
protected:
    void Do(const std::string& line) {
        std::string error;
        const auto command = platform::script::ParseLine(line, &error);
        ASSERT_TRUE(command) << line << ": " << error;
        EXPECT_EQ(driver_.Execute(*command), "") << line;
    }
    void Wait() { EXPECT_EQ(driver_.Wait(), "") << platform::script::Driver::Busy(); }

    std::ostringstream out_;
    platform::script::Driver driver_{out_};
};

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
        platform::SetPreTranslateHook(
            [](MSG& msg) { return AfxGetApp()->PreTranslateMessage(&msg); });
    }
    void TearDown() override {
        if (std::exchange(madeMain_, false)) {
            dlg_.reset();
            AfxGetApp()->m_pMainWnd = nullptr;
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
        AfxGetApp()->m_pMainWnd = dlg_.get();
        return dlg_->Create(IDD_EXPLORER_DIALOG) ? dlg_.get() : nullptr;
    }

    int gdiBaseline_ = 0;
    std::unique_ptr<CExplorerDlg> dlg_;

private:
    bool madeMain_ = false;
};

} // namespace testsupport
