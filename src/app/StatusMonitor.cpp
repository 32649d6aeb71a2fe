// The once-a-second status monitor and the actions of the window's buttons.
#include "app/MainWindow.h"
#include "app/MonitorState.h"
#include "core/Attachment.h"
#include "core/Errors.h"
#include "driver/N5_USB.h"
#include "vavede/SiCP210x.h"

namespace n5 {

void TFFlashN5::TimerTimer(gui::Component&) {
  try {
    Tick();
    lastTickError_.clear();
  } catch (const Exception& error) {
    // A cause that lasts (a read-only temporary folder, say) fails every tick;
    // the user hears of it once, and again only after it went away and came back.
    if (error.Message() == lastTickError_) return;
    lastTickError_ = error.Message();
    throw;
  }
}

void TFFlashN5::Tick() {
  if (Timer->Tag() == 0) Check64BitOS();
  units_.Usb.Registry().ScanDriverRegistry();
  units_.Usb.Identification().IdentifyVavedement();
  const MonitorWindowState state =
      StateFor(units_.Usb.Identification().CurrentPID(), units_.Usb.Registry().DriverInstalled(kMakerProductId));

  Button1->SetEnabled(state.updateEnabled);
  LabelComplete->SetVisible(state.completeShown);
  if (LabelComplete->Visible() && LabelComplete->Tag() == 0) ::PostMessageW(Handle(), WM_VAVEDEMENT_OK, 0, 0);
  if (!LabelComplete->Visible()) LabelComplete->SetTag(0);
  LabelPlugin->SetVisible(state.pluginShown);
  Button61->SetEnabled(state.reinstallEnabled);
  Button62->SetEnabled(state.reinstallEnabled);
  Timer->SetTag(Timer->Tag() + 1);
}

void TFFlashN5::WMVavedementOK() {
  // Latched first: ticks keep coming while the notice is open.
  LabelComplete->SetTag(1);
  ::MessageBeep(0);
  units_.ShowMessageAt(L"Vavedement is OK|This attachment has the correct settings.", MsgDlgType::Information, kMbOK, 0,
                       Left() + 20, Top() + 75);
}

void TFFlashN5::Button1Click(gui::Component&) {
  const bool identified = units_.Usb.Identification().IdentifyVavedement();
  const std::uint16_t pid = units_.Usb.Identification().CurrentPID();
  if ((identified && pid == kFactoryProductId) || pid == kMakerProductId) {
    units_.Library.WriteCP210xLibrary(units_.Usb.DriverFolder());
    units_.Library.ReprogramVavedement(kUpdatedProductId);
  }
}

void TFFlashN5::ReinstallDriver(std::uint16_t productId) {
  ::MessageBeep(0);
  const int answer = units_.ShowMessageAt(
      L"* WARNING *|This will forcibly re-install the driver into the system.\r\n\r\n"
      L"Use this only when things don't seem to be going right.",
      MsgDlgType::Information, kMbOK | kMbCancel, 0, Left() + 20, Top() + 75);
  if (answer == gui::kMrOk) units_.Usb.Installer().RunDriverInstaller(false, productId, Left() + 50, Top() + 100);
}

void TFFlashN5::Button61Click(gui::Component&) { ReinstallDriver(kUpdatedProductId); }
void TFFlashN5::Button62Click(gui::Component&) { ReinstallDriver(kMakerProductId); }

}  // namespace n5
