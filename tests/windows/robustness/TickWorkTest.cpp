// What one status-monitor tick asks of the system once the manufacturing
// library is loaded: no file, no library load or look-up, one enumeration and
// one device path per bridge, and each registry key opened at most once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Bridges.h"
#include "DeviceRegistry.h"
#include "MainWindowHarness.h"
#include "WindowSurroundings.h"
#include "WorkWatch.h"
#include "core/Text.h"
#include "win/Files.h"

namespace n5::test {
namespace {

using ::testing::IsEmpty;

class TickWork : public WindowSurroundings {
 protected:
  TickWork() : WindowSurroundings(L"n5-tick-work") {}
};

TEST_F(TickWork, AfterTheFirstLoadATickTouchesNoFileAndLoadsNothing) {
  bridges.Set({MakeBridge(0xEA60)});
  WorkWatch watch;
  ASSERT_TRUE(watch.Complete());
  MainWindowHarness harness(temp);
  watch.Take();

  harness.Tick();
  const WorkCounts first = watch.Take();
  // The watch sees the load it must not see later: the library written, checked and loaded once.
  EXPECT_EQ(first.libraryLoads, 1);
  EXPECT_THAT(first.fileCalls, ::testing::Contains("CreateFileW"));
  EXPECT_GE(first.procLookups, 27);
  ASSERT_EQ(harness.Usb().Identification().CurrentPID(), 0xEA60);

  struct Step {
    const char* what;
    std::vector<Bridge> bridges;
    std::uint16_t pid;
  };
  const Step steps[] = {
      {"same bridge", {MakeBridge(0xEA60)}, 0xEA60},
      {"unplugged", {}, 0},
      {"updated", {MakeBridge(0xEA61, "0001")}, 0xEA61},
      {"second bridge", {MakeBridge(0xEA61, "0001"), MakeBridge(0xEA62, "0002")}, 0xEA62},
      {"second one gone", {MakeBridge(0xEA61, "0001")}, 0xEA61},
      {"path without a product id", {MakeBridge(0xEA60, "0123", "", "\\\\?\\usb#vid_10c4#x")}, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    bridges.Set(step.bridges);
    watch.Take();
    harness.Tick();
    const WorkCounts tick = watch.Take();
    EXPECT_THAT(tick.fileCalls, IsEmpty());
    EXPECT_EQ(tick.libraryLoads, 0);
    EXPECT_EQ(tick.procLookups, 0);
    EXPECT_EQ(tick.enumerations, 1);
    EXPECT_EQ(tick.devicePaths, static_cast<int>(step.bridges.size()));
    EXPECT_EQ(harness.Usb().Identification().CurrentPID(), step.pid);
  }
}

TEST_F(TickWork, RegistryScanOpensEachProductKeyOnceAndEachInstanceAtMostOnce) {
  // 0xEA60: seen without a driver, and with a driver but no service; 0xEA61
  // never seen; 0xEA62: two instances with a driver, of which one settles it.
  registry.Add(0xEA60, {{L"5&1A2B3C4D&0&1", false, false}, {L"5&1A2B3C4D&0&2", true, false}});
  registry.Add(0xEA62, {{L"5&9F8E7D6C&0&1", true, true}, {L"5&9F8E7D6C&0&3", true, true}});
  bridges.Set({MakeBridge(0xEA60)});
  WorkWatch watch;
  MainWindowHarness harness(temp);
  harness.Tick();

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    watch.Take();
    harness.Tick();
    const WorkCounts tick = watch.Take();
    std::map<std::wstring, int> productOpens, ea60Instances, ea62Instances, others;
    const std::wstring ea60 = UpperAscii(ProductKeyPath(0xEA60)), ea62 = UpperAscii(ProductKeyPath(0xEA62));
    for (const auto& [path, opens] : tick.keyOpens) {
      const bool product = path == ea60 || path == ea62 || path == UpperAscii(ProductKeyPath(0xEA61));
      auto& group = product                  ? productOpens
                    : path.starts_with(ea60) ? ea60Instances
                    : path.starts_with(ea62) ? ea62Instances
                                             : others;
      group[path] = opens;
    }
    const auto opened = [](std::initializer_list<std::wstring> paths) {
      std::map<std::wstring, int> once;
      for (const std::wstring& path : paths) once[UpperAscii(path)] = 1;
      return once;
    };
    EXPECT_EQ(productOpens, opened({ProductKeyPath(0xEA60), ProductKeyPath(0xEA61), ProductKeyPath(0xEA62)}));
    EXPECT_EQ(ea60Instances,
              opened({ProductKeyPath(0xEA60) + L"5&1A2B3C4D&0&1\\", ProductKeyPath(0xEA60) + L"5&1A2B3C4D&0&2\\"}));
    // The instance after the one with a driver is not opened.
    ASSERT_EQ(ea62Instances.size(), 1u);
    EXPECT_EQ(ea62Instances.begin()->second, 1);
    EXPECT_THAT(others, IsEmpty());
    EXPECT_EQ(tick.keysOpened, tick.keysClosed) << "no key stays open after a scan";
    EXPECT_TRUE(harness.Usb().Registry().DriverInstalled(0xEA62));
    EXPECT_FALSE(harness.Usb().Registry().DriverInstalled(0xEA60));
  }
}

}  // namespace
}  // namespace n5::test
