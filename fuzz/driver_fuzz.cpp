// Whole scripts carried out by the runner against a dialog with every control
// kind: whatever the script says, no crash, no sanitizer report, and once the
// windows are gone nothing is left (GDI objects, windows, workers). Scripts
// that write files (`shot`) or drag in very many steps are skipped.
#include "AbuseDialog.h"
#include "FuzzInput.h"
#include "Monkey.h"

#include "platform/base/Workers.h"
#include "platform/core/Pump.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/script/Driver.h"
#include "platform/script/Runner.h"
#include "support/TestWindows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

using namespace platform::script;

namespace {
int Baseline() {
    // The first dialog makes what the process keeps for good.
    static const int base = [] {
        monkey::CreateAbuseDialog();
        platform::PumpUntilIdle();
        testsupport::ResetPlatform();
        return GdiLiveTotal();
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParseResult parsed = ParseScript(text);
    if (parsed.commands.size() > 64)
        return 0;
    for (const Command& c : parsed.commands)
        if (c.op == Op::Shot || (c.op == Op::Drag && c.steps > 64))
            return 0;
    const int base = Baseline();
    monkey::CreateAbuseDialog();
    std::ostringstream out, err;
    Driver driver(out);
    driver.SetWaitTimeout(2000);
    Runner runner(text, driver, err);
    const int status = runner.Run();
    FUZZ_CHECK(status == 0 || status == 1);
    FUZZ_CHECK((status == 1) == !err.str().empty());
    testsupport::ResetPlatform();
    platform::display::SetDepth(32);
    FUZZ_CHECK(platform::RunningWorkerCount() == 0);
    FUZZ_CHECK(monkey::LiveWindowCount() == 0);
    FUZZ_CHECK(GdiLiveTotal() == base);
    return 0;
}
