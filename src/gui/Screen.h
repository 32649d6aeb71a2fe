#pragma once
// The forms on screen (every form that exists, shown or not, in creation order),
// the active form and the screen's metrics. One per Application.
#include <vector>

namespace n5::gui {

class Form;

class Screen {
 public:
  const std::vector<Form*>& Forms() const noexcept { return forms_; }
  int FormCount() const noexcept { return static_cast<int>(forms_.size()); }
  // The form that was activated last and still exists; nullptr when none.
  Form* ActiveForm() const noexcept { return activeForm_; }

  int Width() const;
  int Height() const;
  int PixelsPerInch() const;

 private:
  friend class Application;
  friend class Form;
  void AddForm(Form* form) { forms_.push_back(form); }
  void RemoveForm(Form* form) noexcept;
  void SetActiveForm(Form* form) noexcept { activeForm_ = form; }

  std::vector<Form*> forms_;
  Form* activeForm_ = nullptr;
};

}  // namespace n5::gui
