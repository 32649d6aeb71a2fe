// Shows one message dialog as the program would on this Windows and locale, and
// returns its modal result: for screenshots of both layouts (screenshots.sh).
#include "gui/Application.h"
#include "gui/Form.h"
#include "ui/DialogsEx.h"
#include "ui/ThreadLocale.h"
#include "win/WindowsVersion.h"

int main() {
  try {
    n5::gui::Application app;
    app.SetTitle(L"N5 dialog demo");
    const n5::gui::Form mainForm;  // never shown: the dialog is not the main form
    n5::DialogsExSettings settings;
    settings.WindowsMajorVersion = n5::win::WindowsVersion::Read().Major;
    settings.PrimaryLanguage = n5::ThreadLocaleInfo::Read().PrimaryLanguage();
    n5::DialogsEx dialogs(settings);
    return dialogs.ShowMessageAt(L"Vavedement is OK|This attachment has the correct settings.",
                                 n5::MsgDlgType::Information, n5::kMbOK, 0, -1, -1);
  } catch (...) {
    return 99;
  }
}
