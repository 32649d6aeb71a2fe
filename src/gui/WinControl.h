#pragma once
// A control with a window of its own. It owns its window handle (made on first
// use: a form makes its own, a child's comes with its parent's) and routes every
// message of its window through the one dispatch function into WindowProc. Its
// children (ChildControls), their Align layout (AlignLayout), the children
// without a window (WindowlessChildren) and the replaced procedure of a system
// class's window (WindowSubclass) are units of their own.
#include "gui/ChildControls.h"
#include "gui/Control.h"
#include "gui/WindowSubclass.h"
#include "gui/WindowlessChildren.h"
#include "win/Handles.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace n5::gui {

class WinControl : public Control {
 public:
  explicit WinControl(Component* owner);
  ~WinControl() override;

  // The window, made when first asked for if the control can have one now;
  // nullptr for a child without a parent. Throws when the window cannot be made.
  HWND Handle() const;
  bool HandleAllocated() const noexcept { return static_cast<bool>(handle_); }
  // The control behind a window of this thread, or nullptr.
  static WinControl* FromHandle(HWND window) noexcept;

  // Child controls in child order (the order they were given this parent).
  const std::vector<Control*>& Controls() const noexcept { return children_.All(); }

  // Position among the windowed siblings for the Tab key; -1 without a parent.
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const noexcept { return tabStop_; }
  void SetTabStop(bool tabStop);
  bool Focused() const;
  void SetFocus();

  // Handles one window message (a custom one, such as WM_USER + 1) in place of
  // the built-in handling; the handler sets message.Result.
  void SetMessageHandler(UINT message, MessageHandler handler);

  void SetBounds(int left, int top, int width, int height) override;
  void Invalidate() override;
  virtual RECT ClientRect() const;
  // Lays the children with an Align other than None out again.
  void Realign();

 protected:
  struct CreateParams {
    std::wstring ClassName;
    bool SystemClass = false;  // a class of the system's (BUTTON): subclassed after creation
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND Parent = nullptr;
    UINT Id = 0;  // child windows only
  };
  virtual void FillCreateParams(CreateParams& params);
  // Creates the window, then those of the windowed children that lack one.
  void CreateHandle();
  // Makes the window if this control can have one now: a child through its parent.
  virtual void HandleNeeded();
  void DestroyHandle() noexcept;
  // Keeps the stored bounds in step with the window after Windows moved it.
  virtual void UpdateBoundsFromWindow();

  void WndProc(Message& message) override;
  void DefaultHandler(Message& message) override;
  // A WM_COMMAND from this control's own window, handed back by its parent.
  virtual void CommandNotify(WORD) {}
  // A WM_COMMAND that no child window sent (the keyboard interface of dialogs).
  virtual bool DialogCommand(WORD) { return false; }

  void FontChanged() override;
  void CaptionChanged() override;
  void ColorChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void ParentChanged() override;

  HBRUSH BackgroundBrush();

 private:
  friend class Control;
  static LRESULT CALLBACK WindowThunk(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void Attach(HWND window);
  void Detach() noexcept;
  void WindowGone() noexcept;
  void InsertControl(Control* control);
  void RemoveControl(Control* control) noexcept;
  void UpdateZOrder();
  void PaintWindow();
  void EraseBackground(HDC dc);
  bool Command(Message& message);
  bool SetCursorFor(const Message& message);

  win::UniqueWindow handle_;
  WindowSubclass subclass_;
  ChildControls children_;
  WindowlessChildren windowless_{children_.All()};
  bool tabStop_ = false;
  bool aligning_ = false;
  std::map<UINT, MessageHandler> messageHandlers_;
  win::UniqueBrush brush_;
  gui::Color brushColor_;
};

}  // namespace n5::gui
