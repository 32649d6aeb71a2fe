// Every caption and button string of the ten languages, as the program's string
// resources hold them: Unicode, under the ids of the language index.
#include "ui/DialogsEx.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace n5 {
namespace {

// Expected strings of one language: captions indexed by the MsgDlgType value cast from 0 to 3, and
// buttons by button bit, of which entries 0 to kButtonKinds - 1 are read.
struct Language {
  const wchar_t* name;
  std::array<const wchar_t*, 4> captions;
  std::array<const wchar_t*, 11> buttons;
};

// Ordered by language index, so entry 0 is English and entry 1 French, the index the French prefix
// selects. The test walks exactly ten entries, so adding a language means raising that bound as
// well.
const Language kLanguages[] = {
    {L"English",
     {L"Warning", L"Error", L"Information", L"Confirm"},
     {L"&Yes", L"&No", L"OK", L"Cancel", L"&Abort", L"&Retry", L"&Ignore", L"&All", L"N&o to All", L"Yes to &All",
      L"&Help"}},
    {L"French",
     {L"Avertissement", L"Erreur", L"L'information", L"Confirmer"},
     {L"&Oui", L"&Non", L"OK", L"Annulation", L"&Arr\u00eat", L"&Tentative", L"&Ignorer", L"&Tous", L"P&as \u00e0 tous",
      L"O&ui \u00e0 tous", L"&Aide"}},
    {L"German",
     {L"Warnung", L"St\u00f6rung", L"Informationen", L"Best\u00e4tigen"},
     {L"&Ja", L"&Nein", L"OK", L"L\u00f6schen", L"&Abbruch", L"&Wiederholung", L"&Ignorieren", L"&Alle",
      L"N&icht zu allen", L"J&a zu allen", L"&Hilfe"}},
    {L"Dutch",
     {L"Waarschuwing", L"Vergissing", L"Informatie", L"Bevestig"},
     {L"&Ja", L"&Geen", L"OK", L"Annuleer", L"&Stop", L"&Probeer opnieuw", L"&Negeer", L"&Iedereen",
      L"&Geen naar iedereen", L"&Ja naar iedereen", L"&Hulp"}},
    {L"Italian",
     {L"Avvertimento", L"Errore", L"Le informazioni", L"Confermare"},
     {L"&S\u00ec", L"&No", L"OK", L"Annullamento", L"&Terminazione", L"&Altra prova", L"&Ignorare", L"&Tutti",
      L"&No a tutti", L"&S\u00ec a tutti", L"&Aiuto"}},
    {L"Spanish",
     {L"Advertencia", L"Error", L"Informaci\u00f3n", L"Confirmar"},
     {L"&S\u00ed", L"&No", L"OK", L"Cancelaci\u00f3n", L"&Interrupci\u00f3n", L"&Recomprobaci\u00f3n",
      L"&No hacer caso", L"&Todos", L"&No a todos", L"&S\u00ed a todos", L"&Ayuda"}},
    {L"Portuguese",
     {L"Aviso", L"Erro", L"Informa\u00e7\u00e3o", L"Confirmar"},
     {L"&Sim", L"&N\u00e3o", L"OK", L"Cancelamento", L"&Aborto", L"&Nova tentativa", L"&Ignorar", L"&Tudo",
      L"&N\u00e3o a tudo", L"&Sim a tudo", L"&Ajuda"}},
    {L"Polish",
     {L"Ostrze\u017cenie", L"B\u0142\u0119du", L"Informacji", L"Potwierdza"},
     {L"&Tak", L"\u017ba&den", L"OK", L"Anuluj", L"&Powtarza\u0107", L"&Znowu", L"&Ignoruj\u0105", L"&Ca\u0142y",
      L"\u017ba&dnego do Ca\u0142y", L"&Tak do Ca\u0142ego", L"&Pomoc"}},
    {L"Czech",
     {L"Upozorn\u011bn\u00ed", L"Chyba", L"Informace", L"Potvrzen\u00ed"},
     {L"&Ano", L"&Ne", L"OK", L"&Zru\u0161it", L"&P\u0159eru\u0161it", L"&Opakov\u00e1n\u00ed", L"&Ignorovat",
      L"&V\u0161e", L"&Ne v\u0161echny", L"&Ano v\u0161em", L"&Pomoci"}},
    {L"Danish",
     {L"Advarsel", L"Fejl", L"Information", L"Bekr\u00e6ftelse"},
     {L"&Ja", L"&Nej", L"OK", L"&Annullere", L"&Abort", L"&Pr\u00f8vigen", L"&Ignorere", L"&Alle", L"&Nej til alle",
      L"&Ja til alle", L"&Hj\u00e6lp"}},
};

// Each string is compared in full, accents and the ampersand that marks the access key included,
// under the ids that CaptionStringId and ButtonStringId derive from the language index.
TEST(DialogStringsTest, EveryLanguageHoldsItsCaptionsAndButtonsAsUnicode) {
  const DialogsEx dialogs(DialogsExSettings{});
  for (int language = 0; language < 10; ++language) {
    const Language& expected = kLanguages[language];
    // The cast assumes MsgDlgType values 0 to 3 name the types in the order of each captions
    // array.
    for (int type = 0; type < 4; ++type)
      EXPECT_EQ(dialogs.LoadLangString(CaptionStringId(language, static_cast<MsgDlgType>(type))),
                expected.captions[static_cast<std::size_t>(type)])
          << expected.name << " caption " << type;
    for (int bit = 0; bit < kButtonKinds; ++bit)
      EXPECT_EQ(dialogs.LoadLangString(ButtonStringId(language, bit)), expected.buttons[static_cast<std::size_t>(bit)])
          << expected.name << " button " << bit;
    // The ids between the rules' ids hold nothing.
    EXPECT_EQ(dialogs.LoadLangString(CaptionStringId(language, MsgDlgType::Custom)), L"") << expected.name;
    EXPECT_EQ(dialogs.LoadLangString(ButtonStringId(language, kButtonKinds)), L"") << expected.name;
  }
  // Id 0 lies outside every rule's range and must give the empty string, not fail.
  EXPECT_EQ(dialogs.LoadLangString(0), L"");
  // The id is one bit wider than 16 bits, and its low 16 bits equal 31000, which must not be
  // looked up instead.
  EXPECT_EQ(dialogs.LoadLangString(31000 + 0x10000), L"");  // not read as 31000
}

// Stored once, under the neutral resource language, so that the lookup finds
// them whatever the user's language.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) noexcept {
  // EnumResourceLanguagesW calls this from system code, so an exception from push_back must not
  // unwind through it; returning FALSE instead stops the enumeration.
  try {
    // The last argument is the address of the caller's vector, passed in through the enumeration's
    // lParam.
    reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

TEST(DialogStringsTest, StringsAreStoredUnderTheNeutralLanguageOnly) {
  // One id from the first language's captions and one from the last language's buttons.
  for (unsigned id : {CaptionStringId(0, MsgDlgType::Warning), ButtonStringId(9, kHelpButtonBit)}) {
    // Type 6 is RT_STRING. String tables are stored in blocks of 16, and the block holding id n is
    // named n / 16 + 1; for example, id 31 lies in block 2.
    std::vector<WORD> languages;
    ::EnumResourceLanguagesW(nullptr, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), &CollectLanguage,
                             reinterpret_cast<LONG_PTR>(&languages));
    // Exactly one entry, the neutral one; a copy under any other language would make the lookup
    // depend on the user's language.
    EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)}) << id;
  }
}

}  // namespace
}  // namespace n5
