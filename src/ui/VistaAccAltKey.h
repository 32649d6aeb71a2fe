#pragma once
// The Alt-key accelerator module. When the system changes a form's keyboard-cue
// state (accelerator underlines shown or hidden with the Alt key), the form's
// buttons repaint at the next idle moment, which themed buttons of Windows 6 and
// later do not do by themselves. Only one TVistaAccelAltKey may exist; the unit
// object VistaAccAltKeyUnit, owned by the program entry, makes it on demand and
// frees it when it goes.
#include "gui/ApplicationEvents.h"
#include "gui/Form.h"
#include "gui/ThemeServices.h"
#include "gui/WindowProcHook.h"
#include "win/WindowsVersion.h"

#include <functional>
#include <memory>
#include <vector>

namespace n5 {

class TVistaAccelAltKey;

// Watches one form through a hook on its window procedure. Freeing it gives
// the form its previous window procedure back.
class TFormObj {
 public:
  TFormObj(TVistaAccelAltKey& keys, gui::Form& form);
  TFormObj(const TFormObj&) = delete;
  TFormObj& operator=(const TFormObj&) = delete;

  // The watched form (not owned); nullptr once it has been freed.
  gui::Form* Form() const noexcept;
  bool NeedsRepaint = false;

  void FormWindowProc(gui::Message& message);

 private:
  TVistaAccelAltKey& keys_;
  gui::Form* form_;
  gui::WindowProcHook oldWindowProc_;
};

class TVistaAccelAltKey : public gui::Component {
 public:
  // Throws n5::Exception "Only one global Instance of TVistaAccelAltKey permitted"
  // while another exists. Active only on Windows 6 or later with visual themes on.
  TVistaAccelAltKey(gui::Component* owner, const win::WindowsVersion& version,
                    std::function<bool()> themesEnabled = gui::ThemesEnabled);
  ~TVistaAccelAltKey() override;

  static TVistaAccelAltKey* Instance() noexcept;

  bool LiveChangeMonitor() const noexcept { return liveChangeMonitor_; }
  void SetLiveChangeMonitor(bool monitor) noexcept { liveChangeMonitor_ = monitor; }
  bool RepaintAll() const noexcept { return repaintAll_; }
  void SetRepaintAll(bool repaintAll) noexcept { repaintAll_ = repaintAll; }
  bool Active() const noexcept { return active_; }
  bool Pending() const noexcept { return pending_; }
  const std::vector<std::unique_ptr<TFormObj>>& FormObjs() const noexcept { return formObjs_; }

  void UpdateForms();
  void AltKeyPressed(gui::Form& form);
  void MarkAllForms();
  void SyncFormList();
  void AppIdle(gui::Component& sender);
  void RepaintForm(gui::Form& form);
  bool ThemesActive() const;

 private:
  friend class TFormObj;
  static gui::Component* OnlyInstance(gui::Component* owner);

  win::WindowsVersion version_;
  std::function<bool()> themesEnabled_;
  std::vector<std::unique_ptr<TFormObj>> formObjs_;
  std::unique_ptr<gui::ApplicationEvents> appEvents_;
  bool liveChangeMonitor_ = false;
  bool repaintAll_ = false;
  bool active_ = false;
  bool pending_ = false;
};

// The unit's state: the single TVistaAccelAltKey, made by the first call of
// VistaAccelAltKey and freed with the unit. One unit at a time.
class VistaAccAltKeyUnit {
 public:
  explicit VistaAccAltKeyUnit(const win::WindowsVersion& version,
                              std::function<bool()> themesEnabled = gui::ThemesEnabled);
  VistaAccAltKeyUnit(const VistaAccAltKeyUnit&) = delete;
  VistaAccAltKeyUnit& operator=(const VistaAccAltKeyUnit&) = delete;
  ~VistaAccAltKeyUnit();

  TVistaAccelAltKey& VistaAccelAltKey();

 private:
  win::WindowsVersion version_;
  std::function<bool()> themesEnabled_;
  std::unique_ptr<TVistaAccelAltKey> instance_;
};

// The single instance, made without owner on the first call. Throws
// n5::Exception when no VistaAccAltKeyUnit exists.
TVistaAccelAltKey& VistaAccelAltKey();

}  // namespace n5
