/*
 * Keeps one TFormObj per form on screen, each hooking its form's window procedure. A keyboard-cue
 * or showing change marks the form and sets pending_. The next idle event then repaints the marked
 * forms' buttons, or the whole form when repaintAll_ is set. The file-level pointers instance and
 * currentUnit each allow one object at a time and are cleared by the destructors.
 */
#include "ui/VistaAccAltKey.h"

#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/Button.h"

#include <algorithm>

namespace n5 {
namespace {

TVistaAccelAltKey* instance = nullptr;
VistaAccAltKeyUnit* currentUnit = nullptr;

}  // namespace

TFormObj::TFormObj(TVistaAccelAltKey& keys, gui::Form& form)
    : keys_(keys), form_(&form), oldWindowProc_(form, [this](gui::Message& message) { FormWindowProc(message); }) {}

gui::Form* TFormObj::Form() const noexcept { return oldWindowProc_.Target() ? form_ : nullptr; }

void TFormObj::FormWindowProc(gui::Message& message) {
  // The previous procedure runs first, so the form has handled the message before the flags are
  // set.
  oldWindowProc_.CallPrevious(message);
  if (message.Msg == WM_UPDATEUISTATE) {
    NeedsRepaint = true;
    // With liveChangeMonitor_ on, AppIdle works on every idle event anyway, so pending_ is not
    // needed; showing changes are then ignored altogether.
    if (!keys_.liveChangeMonitor_) keys_.pending_ = true;
  } else if (message.Msg == gui::kCmShowingChanged && !keys_.liveChangeMonitor_) {
    NeedsRepaint = true;
    keys_.pending_ = true;
    // A showing change on the main form marks every watched form, not just this one.
    if (gui::Application::Instance().MainForm() == form_) keys_.MarkAllForms();
  }
}

gui::Component* TVistaAccelAltKey::OnlyInstance(gui::Component* owner) {
  // Runs inside the member initialiser list, so the throw comes before the base class is built and
  // leaves instance pointing at the existing object.
  if (instance) throw Exception(L"Only one global Instance of TVistaAccelAltKey permitted");
  return owner;
}

TVistaAccelAltKey::TVistaAccelAltKey(gui::Component* owner, const win::WindowsVersion& version,
                                     std::function<bool()> themesEnabled)
    : gui::Component(OnlyInstance(owner)), version_(version), themesEnabled_(std::move(themesEnabled)) {
  instance = this;
  // Without themes the object stays inactive: no idle handler is set, and UpdateForms,
  // AltKeyPressed and AppIdle do nothing.
  if (!ThemesActive()) return;
  active_ = true;
  appEvents_ = std::make_unique<gui::ApplicationEvents>();
  appEvents_->OnIdle = [this](gui::Component& sender) { AppIdle(sender); };
}

TVistaAccelAltKey::~TVistaAccelAltKey() {
  appEvents_.reset();
  formObjs_.clear();
  instance = nullptr;
}

TVistaAccelAltKey* TVistaAccelAltKey::Instance() noexcept { return instance; }

bool TVistaAccelAltKey::ThemesActive() const { return version_.Major >= 6 && themesEnabled_ && themesEnabled_(); }

void TVistaAccelAltKey::UpdateForms() {
  if (active_) SyncFormList();
}

void TVistaAccelAltKey::SyncFormList() {
  const std::vector<gui::Form*>& forms = gui::Application::Instance().Screen().Forms();
  // Walking backwards lets erase remove an entry without skipping the one after it.
  for (std::size_t i = formObjs_.size(); i-- > 0;) {
    // A freed form's entry also goes when another form has taken its address.
    gui::Form* form = formObjs_[i]->Form();
    if (!form || std::find(forms.begin(), forms.end(), form) == forms.end())
      formObjs_.erase(formObjs_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (gui::Form* form : forms) {
    const bool watched =
        std::any_of(formObjs_.begin(), formObjs_.end(), [form](const auto& entry) { return entry->Form() == form; });
    if (!watched) formObjs_.push_back(std::make_unique<TFormObj>(*this, *form));
  }
}

void TVistaAccelAltKey::AltKeyPressed(gui::Form& form) {
  if (!active_) return;
  SyncFormList();
  for (const auto& entry : formObjs_) {
    if (entry->Form() == &form) entry->NeedsRepaint = true;
  }
  pending_ = true;
}

void TVistaAccelAltKey::MarkAllForms() {
  for (const auto& entry : formObjs_) entry->NeedsRepaint = true;
}

void TVistaAccelAltKey::AppIdle(gui::Component&) {
  if (!active_ || (!liveChangeMonitor_ && !pending_)) return;
  pending_ = false;
  SyncFormList();
  for (const auto& entry : formObjs_) {
    // SyncFormList has just dropped entries without a live form, and new entries start unmarked,
    // so a marked entry here has a form.
    if (entry->NeedsRepaint) RepaintForm(*entry->Form());
    entry->NeedsRepaint = false;
  }
}

void TVistaAccelAltKey::RepaintForm(gui::Form& form) {
  if (repaintAll_) {
    form.Invalidate();
    return;
  }
  // This is a breadth-first walk over windowed controls; the find keeps a control from being
  // queued twice. A panel holding two buttons queues the panel and both buttons, but only the
  // buttons are invalidated.
  std::vector<gui::WinControl*> work{&form};
  for (std::size_t i = 0; i < work.size(); ++i) {
    for (gui::Control* child : work[i]->Controls()) {
      auto* windowed = dynamic_cast<gui::WinControl*>(child);
      if (!windowed) continue;
      if (std::find(work.begin(), work.end(), windowed) == work.end()) work.push_back(windowed);
      if (dynamic_cast<gui::ButtonControl*>(windowed)) windowed->Invalidate();
    }
  }
}

VistaAccAltKeyUnit::VistaAccAltKeyUnit(const win::WindowsVersion& version, std::function<bool()> themesEnabled)
    : version_(version), themesEnabled_(std::move(themesEnabled)) {
  if (currentUnit) throw Exception(L"Only one VistaAccAltKey unit may exist");
  currentUnit = this;
}

VistaAccAltKeyUnit::~VistaAccAltKeyUnit() {
  instance_.reset();
  currentUnit = nullptr;
}

TVistaAccelAltKey& VistaAccAltKeyUnit::VistaAccelAltKey() {
  // An instance made elsewhere, for example with an owner, is returned, because making a second
  // one would throw.
  if (TVistaAccelAltKey* existing = TVistaAccelAltKey::Instance()) return *existing;
  instance_ = std::make_unique<TVistaAccelAltKey>(nullptr, version_, themesEnabled_);
  return *instance_;
}

TVistaAccelAltKey& VistaAccelAltKey() {
  if (TVistaAccelAltKey* existing = TVistaAccelAltKey::Instance()) return *existing;
  if (!currentUnit) throw Exception(L"The VistaAccAltKey unit has not been started");
  return currentUnit->VistaAccelAltKey();
}

}  // namespace n5
