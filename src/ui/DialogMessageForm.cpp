// TMessageFormEx: the message dialog's form, its keys and the copy of its text.
#include "core/Errors.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "ui/DialogsEx.h"
#include "win/Handles.h"

#include <cstring>
#include <new>
#include <vector>

namespace n5 {
namespace {

// Windows XP's size of the structure: later systems add a field that XP refuses.
static_assert(sizeof(NONCLIENTMETRICSW) == 500);

class OpenedClipboard {
 public:
  OpenedClipboard() {
    if (!::OpenClipboard(nullptr)) throw Exception(L"Cannot open clipboard");
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() { ::CloseClipboard(); }
};

void PutTextOnClipboard(const std::wstring& text) {
  const OpenedClipboard clipboard;
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  // Freed by the owner unless the clipboard has taken it.
  win::UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) throw std::bad_alloc();
  void* data = ::GlobalLock(memory.Get());
  if (!data) throw std::bad_alloc();
  std::memcpy(data, text.c_str(), bytes);
  ::GlobalUnlock(memory.Get());
  ::EmptyClipboard();
  if (!::SetClipboardData(CF_UNICODETEXT, memory.Get())) throw Exception(L"Cannot copy to clipboard");
  memory.Release();
}

}  // namespace

TMessageFormEx::TMessageFormEx(AltKeyHooks altKey) : gui::Form(L"TMessageFormEx"), altKey_(std::move(altKey)) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
    Font().SetLogFont(metrics.lfMessageFont);
  if (altKey_.UpdateForms) altKey_.UpdateForms();
}

void TMessageFormEx::MessageKeyDown(WORD key, gui::ShiftState shift) {
  if (shift == gui::ShiftState{.Ctrl = true} && key == 'C') {
    ::MessageBeep(0);
    CopyDialogText();
  }
  if (shift.Alt && altKey_.AltKeyPressed) altKey_.AltKeyPressed(*this);
}

void TMessageFormEx::CopyDialogText() {
  const std::wstring headline = message_ ? message_->Caption() : std::wstring();
  // The Vista layout shows the body in its own label: the copy carries both parts.
  const std::wstring messageLine = description_ ? CopiedMessageLine(headline, description_->Caption()) : headline;
  std::vector<std::wstring> buttonCaptions;
  for (gui::Component* component : Components()) {
    if (const auto* button = dynamic_cast<const gui::Button*>(component)) buttonCaptions.push_back(button->Caption());
  }
  PutTextOnClipboard(DialogCopyText(Caption(), messageLine, buttonCaptions));
}

}  // namespace n5
