/*
 * Checks what happens when the carried library lacks CP210x_GetPortConfig and
 * CP210x_SetPortConfig. The first identification throws EAssertionFailed, yet the library stays
 * loaded with its other entry points resolved. A later identification and a reprogramming through
 * it still succeed.
 */
#include <gtest/gtest.h>

#include "Bridges.h"
#include "core/Errors.h"
#include "vavede/Identification.h"
#include "win/Files.h"

namespace n5 {
namespace {

// This program carries a library without CP210x_GetPortConfig and CP210x_SetPortConfig.
TEST(MissingEntryPoint, IsReportedButTheLibraryStaysUsable) {
  // The bridges file lives inside the scratch folder, so it is declared after the folder and
  // destroyed before it.
  test::ScratchFolder scratch(L"n5-missing-entry");
  test::SimulatedBridges bridges(scratch.Path() + L"bridges.ini");
  bridges.Set({test::Bridge{}});
  ExitSteps exitSteps;
  SiCP210x library(exitSteps, nullptr);
  VavedeIdentification identification(library, [&] { return scratch.Path(); });

  try {
    identification.IdentifyVavedement();
    FAIL() << "the missing entry point went unnoticed";
  } catch (const EAssertionFailed& e) {
    // The message is compared verbatim.
    EXPECT_EQ(e.Message(), L"Assertion failure (SiCP210x, line 302)");
  }
  EXPECT_TRUE(library.CP210xLibraryLoaded());
  EXPECT_EQ(library.EntryPoints().GetPortConfig, nullptr);
  EXPECT_EQ(library.EntryPoints().SetPortConfig, nullptr);
  EXPECT_NE(library.EntryPoints().Reset, nullptr);

  // Once loaded, the next call succeeds and reads the default bridge's 0xEA60.
  EXPECT_TRUE(identification.IdentifyVavedement());
  EXPECT_EQ(identification.CurrentPID(), 0xEA60);
  // The library is written to a driver folder before reprogramming, as the reprogramming tests do.
  // The simulated bridge then reports pid 0xEA61.
  library.WriteCP210xLibrary(scratch.Path() + L"driver\\");
  EXPECT_TRUE(library.ReprogramVavedement(0xEA61));
  EXPECT_EQ(bridges.Read().at(0).pid, 0xEA61);
}

}  // namespace
}  // namespace n5
