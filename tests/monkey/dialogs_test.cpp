// The monkey against the test dialog with every control kind: fixed seeds,
// then the same counts of everything afterwards. MONKEY_SEED and
// MONKEY_EVENTS replay one seed or make a long run:
//   MONKEY_SEED=7 MONKEY_EVENTS=1000000 ./monkey_dialogs
#include "AbuseDialog.h"
#include "Monkey.h"

#include "platform/base/Workers.h"
#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "support/TestWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace {

class MonkeyDialogs : public testsupport::WindowTest {};

long EnvLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

TEST_F(MonkeyDialogs, SeededRunsKeepEveryCountBoundedAndLeaveNothingBehind) {
    // A first dialog makes what the process keeps for good (the caption font).
    monkey::CreateAbuseDialog();
    platform::PumpUntilIdle();
    testsupport::ResetPlatform();
    const int gdiBefore = GdiLiveTotal();
    const long events = EnvLong("MONKEY_EVENTS", monkey::kThreadSanitizer ? 300 : 1500);
    std::vector<std::uint64_t> seeds = {1, 2, 3};
    if (const long s = EnvLong("MONKEY_SEED", 0); s != 0)
        seeds = {std::uint64_t(s)};
    for (std::uint64_t seed : seeds) {
        monkey::Options o;
        o.seed = seed;
        o.events = events;
        o.start = [] { return monkey::CreateAbuseDialog(); };
        o.favourites = {monkey::ID_ABUSE_ABOUT, monkey::ID_ABUSE_LIST, monkey::ID_ABUSE_TABS,
                        monkey::ID_ABUSE_FIELD};
        const auto t0 = std::chrono::steady_clock::now();
        const monkey::Result r = monkey::Run(o);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::cout << "seed " << seed << ": " << r.events << " events, " << r.waits << " waits, "
                  << r.restarts << " restarts, at most " << r.maxGdi << " GDI objects, " << s
                  << " s\n";
        ASSERT_TRUE(r.ok) << r.failure;
        EXPECT_EQ(r.events, events);
        EXPECT_EQ(platform::display::Depth(), 32);
        testsupport::ResetPlatform();
        EXPECT_EQ(platform::RunningWorkerCount(), 0);
        EXPECT_EQ(monkey::LiveWindowCount(), 0);
        EXPECT_EQ(GdiLiveTotal(), gdiBefore) << "seed " << seed;
    }
}

} // namespace
