#include "ui/ThreadLocale.h"

#include <gtest/gtest.h>

namespace n5 {
namespace {

TEST(ThreadLocale, PrimaryLanguageIsTheLowTenBits) {
  struct Case {
    unsigned long locale;
    unsigned expected;
  };
  const Case cases[] = {
      {0x0000, 9},   // no locale: English
      {0x0409, 9},   // English (United States)
      {0x040C, 12},  // French (France)
      {0x0807, 7},   // German (Switzerland)
      {0x041D, 29},  // Swedish
      {0x00050415, 21},  // Polish with a sort id
      {0x03FF, 0x3FF},
  };
  for (const Case& c : cases) EXPECT_EQ((ThreadLocaleInfo{c.locale, L'.'}.PrimaryLanguage()), c.expected) << c.locale;
}

}  // namespace
}  // namespace n5
