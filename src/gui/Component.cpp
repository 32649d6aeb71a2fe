/*
 * An owner keeps two lists: components_ names every owned component, and held_ owns those made
 * with Create. Destruction frees the held ones first, then detaches the rest and leaves the
 * owner's list.
 */
#include "gui/Component.h"

#include <algorithm>

namespace n5::gui {

Component::Component(Component* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

Component::~Component() {
  DestroyComponents();
  // Components that were not made with Create outlive nothing of ours.
  for (Component* component : components_) component->owner_ = nullptr;
  if (owner_) std::erase(owner_->components_, this);
}

Component* Component::FindComponent(const std::wstring& name) const {
  const auto found =
      std::find_if(components_.begin(), components_.end(), [&](const Component* c) { return c->Name() == name; });
  return found == components_.end() ? nullptr : *found;
}

void Component::DestroyComponents() noexcept {
  while (!held_.empty()) {
    // It is taken off held_ before it is destroyed, so held_ never lists a component whose
    // destructor is running.
    std::unique_ptr<Component> component = std::move(held_.back());
    held_.pop_back();
    component.reset();
  }
}

}  // namespace n5::gui
