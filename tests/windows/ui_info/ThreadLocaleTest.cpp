/*
 * Checks that the thread's locale gives the expected primary language and decimal separator, and
 * that the version reader formats the product version with that separator. The expected row is
 * chosen by the N5_TEST_PREFIX the test is built with.
 */
#include "ui/ThreadLocale.h"
#include "ui/VersnInf.h"

#include "win/Files.h"

#include <gtest/gtest.h>

#include <string_view>

namespace n5 {
namespace {

struct Expected {
  std::string_view prefix;
  unsigned primaryLanguage;
  wchar_t decimalSeparator;
  const wchar_t* productVersion;
};

constexpr Expected kByPrefix[] = {
    {"win7", 9, L'.', L"1.04"},
    {"de", 7, L',', L"1,04"},
    {"fr", 12, L',', L"1,04"},
};

// Returns null for a prefix with no row in the table, and the test then fails, showing the prefix.
const Expected* ForThisPrefix() {
  for (const Expected& e : kByPrefix)
    if (e.prefix == N5_TEST_PREFIX) return &e;
  return nullptr;
}

TEST(ThreadLocale, ReadsLanguageAndSeparatorOfTheLocale) {
  const Expected* expected = ForThisPrefix();
  ASSERT_NE(expected, nullptr) << N5_TEST_PREFIX;
  const ThreadLocaleInfo locale = ThreadLocaleInfo::Read();
  EXPECT_NE(locale.Locale, 0u);
  EXPECT_EQ(locale.PrimaryLanguage(), expected->primaryLanguage);
  EXPECT_EQ(locale.DecimalSeparator, expected->decimalSeparator);
  EXPECT_EQ(TVerInfoRes(locale.DecimalSeparator).ReadVersionField(win::ProgramFilePath(), 9),
            expected->productVersion);
}

}  // namespace
}  // namespace n5
