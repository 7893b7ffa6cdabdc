#include "quarn/shell/ordered_views.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/catched_exception.h"
#include "type_names.h"

namespace Quarn {

namespace {
// A walk that keeps restarting means views keep rebuilding the stack from their callbacks.
constexpr int kMaxRestarts = 1000;
// Changes made from inside the callbacks of other changes, one within another: views that
// answer being hidden by climbing back on top would otherwise call each other for good.
constexpr int kMaxNesting = 32;

const char kAdvertTag = 0;
const engine::Action<void(bool)>& advertListener() {
  static const auto listener = engine::Action<void(bool)>::keyed(
      &kAdvertTag, 1,
      [](bool advertVisible) { OrderedViewsManager::SetVisibility(!advertVisible); });
  return listener;
}
}  // namespace

IOrderedView* OrderedViewsManager::ViewNode::value() const {
  if (token_.expired()) return nullptr;
  if (handle_ == nullptr && handle_.key() != 0) return nullptr;  // a destroyed engine object
  return view_;
}

bool OrderedViewsManager::Lost(const ViewNode& node) {
  return node.value() == nullptr;
}

bool OrderedViewsManager::Holds(const ViewNode& node, const IOrderedView* view) {
  if (node.view_ == view) return true;
  const IOrderedView* held = node.value();
  return held && view && held->Equals(*view);
}

void OrderedViewsManager::WarnLost(const ViewNode& node) {
  engine::Log::warning("Ordered Views: The view with order " + std::to_string(node.order) +
                       " was removed from memory before `this.RemoveView()` was called.\n"
                       "Please check if you forgot to call `this.RemoveView()` in the view's "
                       "life cycle.");
}

void OrderedViewsManager::EnsureSubscribed() {
  SafeEvent<bool>& event = AdsInterop::OnFullscreenAdVisibilityChanged();
  if (event.Contains(advertListener())) return;
  event.Add(advertListener());
  // An advert that was already up when the stack was first used hides it too.
  globalVisible_ = !AdsInterop::isFullscreenAdVisible();
}

void OrderedViewsManager::Unlink(const NodePtr& node) {
  auto it = std::find(stack_.begin(), stack_.end(), node);
  if (it == stack_.end()) return;
  (*it)->linked_ = false;
  stack_.erase(it);
  ++version_;
}

bool OrderedViewsManager::DropLost() {
  const NodePtr top = stack_.empty() ? nullptr : stack_.front();
  const std::vector<NodePtr> snapshot = stack_;
  for (const NodePtr& n : snapshot)
    if (Lost(*n)) {
      WarnLost(*n);
      Unlink(n);
    }
  return (stack_.empty() ? nullptr : stack_.front()) != top;
}

bool OrderedViewsManager::Tell(const NodePtr& node, bool visible) {
  node->visible = visible;
  IOrderedView* view = node->value();
  if (!view) {
    WarnLost(*node);
    Unlink(node);
    return false;
  }
  try {
    view->OnVisibilityChanged(visible);
    return true;
  } catch (...) {
    CatchedException::Log("Ordered View", std::current_exception());
    Unlink(node);
    return false;
  }
}

int32_t OrderedViewsManager::Above(int32_t order) {
  return int32_t(std::min<int64_t>(int64_t(order) + 1, std::numeric_limits<int32_t>::max()));
}

void OrderedViewsManager::AddView(IOrderedView* view, int32_t order) {
  if (!view) {
    engine::Log::error("Ordered Views: You trying add is NULL");
    return;
  }
  if (nesting_ >= kMaxNesting) {
    engine::Log::error("Ordered Views: views kept changing the stack from their own callbacks (" +
                       std::to_string(kMaxNesting) + " changes deep); " + FullTypeName(*view) +
                       " was not added");
    return;
  }
  const Nested nested;
  EnsureSubscribed();
  bool topChanged = false;  // by lost nodes, or by taking the view away to move it
  bool moved = false;
  bool wasVisible = false;  // what the view was last told, when it is being moved
  for (int attempt = 0; attempt < kMaxRestarts; ++attempt) {
    topChanged |= DropLost();
    if (!stack_.empty()) {
      const NodePtr top = stack_.front();
      const int32_t wanted = order != 0 ? order : Above(top->order);
      auto found = std::find_if(stack_.begin(), stack_.end(),
                                [view](const NodePtr& n) { return Holds(*n, view); });
      if (found != stack_.end()) {
        const NodePtr node = *found;
        const bool same = node->view_ == view;
        if (same && (node->order == wanted || (order == 0 && node->order == top->order))) {
          if (topChanged) Refresh();
          return;
        }
        // Moved: taken out and added again at its new place. The refresh waits for the new
        // place, so the views below are not shown and hidden again in between. An equal view
        // of another object replaces the one held and, having heard nothing, is told anew.
        moved = same;
        wasVisible = same && node->visible;
        topChanged |= node == top;
        Unlink(node);
        continue;
      }
    }

    auto node = std::make_shared<ViewNode>();
    node->view_ = view;
    node->token_ = view->token_;
    node->visible = wasVisible;
    if (auto* object = dynamic_cast<engine::Object*>(view)) node->handle_ = object;
    if (stack_.empty()) {
      node->order = order != 0 ? order : 1;
      stack_.push_back(node);
      ++version_;
      Refresh();
      return;
    }
    node->order = order != 0 ? order : Above(stack_.front()->order);
    // Above the first node that is not higher; equal orders keep the newest higher.
    auto at = std::find_if(stack_.begin(), stack_.end(),
                           [&](const NodePtr& n) { return n->order <= node->order; });
    const bool newTop = at == stack_.begin();
    stack_.insert(at, node);
    ++version_;
    if (newTop) {
      Refresh();
      return;
    }
    if (topChanged) Refresh();
    if (!node->linked_) return;  // a view dropped it meanwhile
    const NodePtr shownTop = stack_.front();
    const IOrderedView* topView = shownTop->value();
    engine::Log::info(
        "Ordered Views: You added new View with low order and call hide.\nYour order: " +
        std::to_string(node->order) + " < top order: " + std::to_string(shownTop->order) + " of " +
        (topView ? FullTypeName(*topView) : std::string("null")));
    // A new view has heard nothing yet; a moved one only needs telling while it is shown.
    if (!moved || node->visible) Tell(node, false);
    return;
  }
  engine::Log::error("Ordered Views: the stack kept changing while a view was added");
}

void OrderedViewsManager::RemoveView(IOrderedView* view) {
  if (!view) {
    engine::Log::error("Ordered Views: You trying remove is NULL view");
    return;
  }
  const Nested nested;
  EnsureSubscribed();
  const NodePtr top = stack_.empty() ? nullptr : stack_.front();
  DropLost();
  auto found = std::find_if(stack_.begin(), stack_.end(),
                            [view](const NodePtr& n) { return Holds(*n, view); });
  if (found != stack_.end()) Unlink(*found);
  if ((stack_.empty() ? nullptr : stack_.front()) != top) Refresh();
}

void OrderedViewsManager::Refresh(bool simple) {
  EnsureSubscribed();
  for (int attempt = 0; attempt < kMaxRestarts; ++attempt) {
    if (stack_.empty()) return;
    const uint64_t version = version_;
    const std::vector<NodePtr> walk = stack_;  // counted: a node unlinked meanwhile stays valid
    const int32_t topOrder = walk.front()->order;
    bool restart = false;
    bool hiddenGroupSeen = false;
    int32_t hiddenOrder = 0;
    for (const NodePtr& node : walk) {
      if (!node->linked_) continue;
      if (Lost(*node)) {
        const bool wasTop = node == stack_.front();
        WarnLost(*node);
        Unlink(node);
        if (wasTop) {
          restart = true;
          break;
        }
        continue;
      }
      const bool visible = globalVisible_ && node->order == topOrder;
      if (simple && !visible && globalVisible_) {
        if (hiddenGroupSeen && node->order != hiddenOrder) break;
        hiddenGroupSeen = true;
        hiddenOrder = node->order;
      }
      if (node->visible == visible) continue;
      const bool told = Tell(node, visible);
      // The callback may have changed the stack (or failed while it should have been shown,
      // so the top group may be another one now): start again from the top.
      if ((!told && visible) || version_ != version) {
        restart = true;
        break;
      }
    }
    if (!restart) return;
  }
  engine::Log::error("Ordered Views: the stack kept changing during a refresh");
}

void OrderedViewsManager::SetVisibility(bool visible) {
  if (visible == globalVisible_) return;
  globalVisible_ = visible;
  Refresh();
}

bool OrderedViewsManager::IsVisibilityAny() {
  return globalVisible_ && !stack_.empty();
}

int32_t OrderedViewsManager::GetNextOrder() {
  if (stack_.empty()) return 1;
  return Above(stack_.front()->order);
}

std::vector<OrderedViewsManager::NodePtr> OrderedViewsManager::Nodes() {
  return stack_;
}

OrderedViewsManager::NodePtr OrderedViewsManager::topNode() {
  return stack_.empty() ? nullptr : stack_.front();
}

bool OrderedViewsManager::Contains(const IOrderedView* view) {
  return std::any_of(stack_.begin(), stack_.end(),
                     [view](const NodePtr& n) { return Holds(*n, view) && !Lost(*n); });
}

bool OrderedViewsManager::IsShown(const IOrderedView* view) {
  return std::any_of(stack_.begin(), stack_.end(), [view](const NodePtr& n) {
    return Holds(*n, view) && !Lost(*n) && n->visible;
  });
}

void OrderedViewsManager::Reset() {
  for (const NodePtr& n : stack_) n->linked_ = false;
  stack_.clear();
  globalVisible_ = true;
  ++version_;
  AdsInterop::OnFullscreenAdVisibilityChanged().Remove(advertListener());
}

// ---- OrderedSceneObject -------------------------------------------------------------------

void OrderedSceneObject::OnVisibilityChanged(bool visible) {
  // The activation below runs this component's enable or disable step at once; the flag keeps
  // that step from registering or unregistering it.
  ignoreNext = true;
  object().setActive(visible);
  ignoreNext = false;
  if (visible)
    OnShown.invoke();
  else
    OnHide.invoke();
}

void OrderedSceneObject::onEnable() {
  if (!ignoreNext) OrderedViewsManager::AddView(this, 0);
}

void OrderedSceneObject::onDisable() {
  if (!ignoreNext) OrderedViewsManager::RemoveView(this);
}

void OrderedSceneObject::onDestroy() {
  OrderedViewsManager::RemoveView(this);
}

}  // namespace Quarn
