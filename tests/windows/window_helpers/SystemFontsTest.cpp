/*
 * Checks that applying user fonts gives forms and the application's default font the system
 * message font on XP and later. On Windows 2000 the MS Sans Serif default stays. N5_TEST_PREFIX
 * tells the test which of the two to expect.
 */
#include "ui/UserFonts.h"

#include "gui/Application.h"
#include "gui/Form.h"

#include <gtest/gtest.h>

#include <string>

namespace n5 {
namespace {

// Runs under the Windows version of its prefix, with the real system call.
TEST(SystemFontsTest, TheSystemMessageFontReachesTheFormFromXPOn) {
  gui::Application app;
  gui::Form form;
  const win::WindowsVersion version = win::WindowsVersion::Read();
  UserFonts fonts(version);
  fonts.ApplyUserFonts();

  // The structure is zero-filled before SystemNonClientMetrics fills it in.
  NONCLIENTMETRICSW metrics{};
  ASSERT_TRUE(SystemNonClientMetrics(metrics)) << "the XP-size structure is refused";
  // The win2k branch returns early, so the XP expectations below never run there.
  if (std::string(N5_TEST_PREFIX) == "win2k") {
    EXPECT_FALSE(version.IsXPOrLater());
    EXPECT_EQ(form.Font().Name(), L"MS Sans Serif");
    EXPECT_EQ(app.DefaultFont().Name, L"MS Sans Serif");
    return;
  }
  EXPECT_TRUE(version.IsXPOrLater());
  EXPECT_EQ(form.Font().Name(), metrics.lfMessageFont.lfFaceName);
  EXPECT_EQ(form.Font().Height(), metrics.lfMessageFont.lfHeight);
  EXPECT_EQ(app.DefaultFont().Name, metrics.lfMessageFont.lfFaceName);
}

}  // namespace
}  // namespace n5
