// The thread locale of the prefix picks the captions; run in the English,
// French and Swedish prefixes (Swedish has no strings of its own).
#include "DialogTestSupport.h"

#include <string_view>

namespace n5::testing {
namespace {

struct Expected {
  std::string_view prefix;
  int languageIndex;
  const wchar_t* warning;
  const wchar_t* yes;
  const wchar_t* cancel;
};

constexpr Expected kByPrefix[] = {
    {"win7", 0, L"Warning", L"&Yes", L"Cancel"},
    {"fr", 1, L"Avertissement", L"&Oui", L"Annulation"},
    {"sv", 0, L"Warning", L"&Yes", L"Cancel"},
};

TEST_F(DialogTest, ThreadLocaleOfThePrefixPicksTheCaptions) {
  const Expected* expected = nullptr;
  for (const Expected& e : kByPrefix) {
    if (e.prefix == N5_TEST_PREFIX) expected = &e;
  }
  ASSERT_NE(expected, nullptr) << N5_TEST_PREFIX;
  EXPECT_EQ(dialogs.MessageLanguageIndex(), expected->languageIndex);
  const auto form = dialogs.BuildMessageForm(L"Head|Body", MsgDlgType::Warning, kMbYes | kMbCancel);
  EXPECT_EQ(form->Caption(), expected->warning);
  EXPECT_EQ(ButtonNamed(*form, L"Yes")->Caption(), expected->yes);
  EXPECT_EQ(ButtonNamed(*form, L"Cancel")->Caption(), expected->cancel);
}

}  // namespace
}  // namespace n5::testing
