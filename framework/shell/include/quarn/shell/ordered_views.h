#pragma once
// The ordered-views stack: dialogs, warnings, banners and link views register with a numeric
// order, and only the views of the highest order are visible. Opening a higher view tells the
// ones below to hide (each view decides whether hiding means closing), and removing it tells
// them to show again. While a full-screen advert is visible every view is hidden.
//
//   class Popup : public engine::Component, public IOrderedView {
//     void OnVisibilityChanged(bool visible) override { object().setActive(visible); }
//   };
//   OrderedViewsManager::AddView(popup, 0);   // 0: one above the present top
//   OrderedViewsManager::RemoveView(popup);   // the views below are shown again
//
// Views are held weakly: a view destroyed without RemoveView is found on the next walk,
// reported and dropped. A view is told only when its visibility changes. Views may add,
// remove or destroy views (themselves included) from inside OnVisibilityChanged: every walk
// holds its nodes by counted references and starts over from the top after a callback that
// changed the stack. A view that throws is logged with the context "Ordered View" and dropped.
// Adds made 32 changes deep inside callbacks are refused with an error (views that keep
// putting themselves back on top of each other).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace Quarn {

class IOrderedView {
 public:
  IOrderedView() : token_(std::make_shared<char>(0)) {}
  IOrderedView(const IOrderedView&) : token_(std::make_shared<char>(0)) {}
  IOrderedView& operator=(const IOrderedView&) { return *this; }
  virtual ~IOrderedView() = default;

  virtual void OnVisibilityChanged(bool visible) = 0;
  // Whether `other` stands for the same view in the stack: the same object unless a view
  // says otherwise (the banner lifecycles count as one view per class).
  virtual bool Equals(const IOrderedView& other) const { return this == &other; }

 private:
  friend class OrderedViewsManager;
  // Lives exactly as long as the view: the stack's weak hold on views that are not engine
  // objects (components are also checked through their handle, which dies on destroy).
  std::shared_ptr<char> token_;
};

class OrderedViewsManager {
 public:
  // One registered view.
  class ViewNode {
   public:
    int32_t order = 0;
    bool visible = false;  // the visibility last told to the view

    // The view, or null when it is gone (destroyed without leaving the stack).
    IOrderedView* value() const;
    bool linked() const { return linked_; }

   private:
    friend class OrderedViewsManager;
    IOrderedView* view_ = nullptr;
    std::weak_ptr<char> token_;
    engine::Ref<engine::Object> handle_;  // set when the view is an engine object
    bool linked_ = true;
  };
  using NodePtr = std::shared_ptr<ViewNode>;

  // Registers `view` at `order` (0: one above the present top) or moves it there.
  static void AddView(IOrderedView* view, int32_t order);
  static void RemoveView(IOrderedView* view);
  // Tells every view whose visibility differs; `simple` stops after the first hidden group.
  static void Refresh(bool simple = false);
  // False hides every view (a full-screen advert is up); true shows the top group again.
  static void SetVisibility(bool visible);
  static bool global_visible() { return globalVisible_; }
  // Some view is registered and views are not globally hidden.
  static bool IsVisibilityAny();
  // The order above the present top (saturating at the largest order), 1 when empty.
  static int32_t GetNextOrder();

  // The stack from the top down (a copy: the nodes stay valid while held).
  static std::vector<NodePtr> Nodes();
  static NodePtr topNode();
  // Whether `view` is registered, and the visibility last told to it.
  static bool Contains(const IOrderedView* view);
  static bool IsShown(const IOrderedView* view);

  // Empties the stack and forgets the advert subscription (tests).
  static void Reset();

 private:
  static void EnsureSubscribed();
  // `order` + 1, computed wide and saturating at the largest order.
  static int32_t Above(int32_t order);
  static bool Lost(const ViewNode& node);
  // The node holds `view` or a view equal to it.
  static bool Holds(const ViewNode& node, const IOrderedView* view);
  static void WarnLost(const ViewNode& node);
  // Unlinks every lost node; true when that changed the top node.
  static bool DropLost();
  static void Unlink(const NodePtr& node);
  // Tells one view; false (node unlinked) when it threw or was gone.
  static bool Tell(const NodePtr& node, bool visible);

  // Counts the adds and removes in progress, one inside another's callbacks.
  struct Nested {
    Nested() { ++nesting_; }
    ~Nested() { --nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
  };

  static inline std::vector<NodePtr> stack_;  // top first: orders from high to low
  static inline int nesting_ = 0;
  static inline bool globalVisible_ = true;
  static inline uint64_t version_ = 0;  // counts every link and unlink
};

// A scene object that is one ordered view: it registers on top when enabled, leaves when
// disabled or destroyed, and shows or hides itself (and runs its actions) when the stack says
// so. Its own activation by the stack does not register or unregister it.
class OrderedSceneObject : public engine::Component, public IOrderedView {
 public:
  bool ignoreNext = false;
  engine::Event<> OnShown;
  engine::Event<> OnHide;

  void OnVisibilityChanged(bool visible) override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  const char* typeName() const override { return "OrderedSceneObject"; }
};

}  // namespace Quarn
