#pragma once
// The base of everything a form is built from. A component may have an owner;
// the owner lists its components in creation order and frees those it holds
// (see Create) when it goes. Every component carries a Name and a free-use Tag.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace n5::gui {

class Font;

class Component {
 public:
  explicit Component(Component* owner = nullptr);
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Makes a component owned by this one: listed here and freed with it.
  // T's constructor takes the owner first: T(Component* owner, args...).
  template <typename T, typename... Args>
  T& Create(Args&&... args) {
    auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
    T& result = *component;
    held_.push_back(std::move(component));
    return result;
  }

  Component* Owner() const noexcept { return owner_; }
  // Every component with this owner, in creation order (also those that are
  // members of a derived class rather than made with Create).
  const std::vector<Component*>& Components() const noexcept { return components_; }
  Component* FindComponent(const std::wstring& name) const;

  const std::wstring& Name() const noexcept { return name_; }
  void SetName(std::wstring name) { name_ = std::move(name); }
  int Tag() const noexcept { return tag_; }
  void SetTag(int tag) noexcept { tag_ = tag; }

  // The component's published Font property: its own font object, or nullptr
  // for components that have none.
  virtual gui::Font* PublishedFont() { return nullptr; }

 protected:
  // Frees the components made with Create, newest first. Classes whose parts
  // those components use call it first in their destructor.
  void DestroyComponents() noexcept;

 private:
  Component* owner_;
  std::vector<Component*> components_;
  std::vector<std::unique_ptr<Component>> held_;
  std::wstring name_;
  int tag_ = 0;
};

}  // namespace n5::gui
