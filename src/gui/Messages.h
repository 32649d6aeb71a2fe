#pragma once
// A window message as the layer's window procedures see it, the layer's own
// messages, and the shapes of event handlers.
#include <windows.h>

#include <functional>

namespace n5::gui {

class Component;

struct Message {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// The layer's private messages, in the range Windows leaves to the program
// (WM_APP and above), so they never meet a message of the system or WM_USER + n.
// kCmShowingChanged: a form has been shown or hidden; sent through the form's
// window procedure chain, so a hook on the form sees it.
inline constexpr UINT kCmShowingChanged = WM_APP + 0x3B01;
// kCnCommand: a WM_COMMAND from a control's window, handed back to that control.
inline constexpr UINT kCnCommand = WM_APP + 0x3B02;

using NotifyEvent = std::function<void(Component& sender)>;
using MessageHandler = std::function<void(Message& message)>;

// Modal results of buttons and forms.
inline constexpr int kMrNone = 0;
inline constexpr int kMrOk = 1;
inline constexpr int kMrCancel = 2;
inline constexpr int kMrAbort = 3;
inline constexpr int kMrRetry = 4;
inline constexpr int kMrIgnore = 5;
inline constexpr int kMrYes = 6;
inline constexpr int kMrNo = 7;
inline constexpr int kMrAll = 8;
inline constexpr int kMrNoToAll = 9;
inline constexpr int kMrYesToAll = 10;

}  // namespace n5::gui
