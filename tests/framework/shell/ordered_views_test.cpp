// The ordered-views stack: which views a sequence of adds and removes leaves visible and what
// each view was told, the log lines, lost and throwing views, the advert switch, and views
// that change the stack from inside their own callback.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>

#include "views_fixture.h"

namespace Quarn::testing {
namespace {

using engine::LogLevel;
// Serves as both an input and an expected value: order 0 asks for one above the top, which cannot
// be represented once the top already holds this order.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class OrderedViewsTest : public ViewsTest {};

// One scripted call on the stack. A '-' step ignores `order`; for '+', order 0 does not mean level
// zero but asks the stack to choose a place at the top.
struct Step {
  char op;  // '+' add, '-' remove
  char view;
  int32_t order = 0;
};
// One row of the table. `told` holds a '1' for each time a view was shown and a '0' for each time
// it was hidden, so "101" reads shown, hidden, shown again. Its keys also decide which views are
// created, so a view used in `steps` needs an entry here.
struct StackCase {
  const char* name;
  std::vector<Step> steps;
  std::map<char, std::string> told;     // what each view heard, in order
  // Checked only for the views listed; a row that leaves it out makes no claim about the final
  // orders.
  std::map<char, int32_t> orders = {};  // the orders the stack ends with
};

// Plays each row against a freshly reset stack, then compares the callbacks heard, the orders
// listed and the sorting of the nodes. For example, A at 1 and B at 2 give A "10" and B "1";
// removing B shows A again and makes its record "101".
TEST_F(OrderedViewsTest, StackTable) {
  const std::vector<StackCase> cases = {
      {"a higher view hides the lower", {{'+', 'A', 1}, {'+', 'B', 2}}, {{'A', "10"}, {'B', "1"}}},
      {"removing the top shows the next group",
       {{'+', 'A', 1}, {'+', 'B', 2}, {'-', 'B'}},
       {{'A', "101"}, {'B', "1"}}},
      {"removing a hidden view tells nobody",
       {{'+', 'A', 1}, {'+', 'B', 2}, {'-', 'A'}},
       {{'A', "10"}, {'B', "1"}}},
      {"equal orders are shown together", {{'+', 'A', 1}, {'+', 'B', 1}}, {{'A', "1"}, {'B', "1"}}},
      {"negative orders",
       {{'+', 'A', -5}, {'+', 'B', -2}},
       {{'A', "10"}, {'B', "1"}},
       {{'A', -5}, {'B', -2}}},
      {"a lower add is hidden at once", {{'+', 'A', 2}, {'+', 'B', 1}}, {{'A', "1"}, {'B', "0"}}},
      {"a re-add at a higher order moves it to the top",
       {{'+', 'A', 1}, {'+', 'B', 2}, {'+', 'A', 3}},
       {{'A', "101"}, {'B', "10"}},
       {{'A', 3}, {'B', 2}}},
      {"moving the top view lower shows the next group once",
       {{'+', 'A', 1}, {'+', 'B', 2}, {'+', 'B', -1}},
       {{'A', "101"}, {'B', "10"}},
       {{'A', 1}, {'B', -1}}},
      {"moving the top view higher tells nobody",
       {{'+', 'A', 1}, {'+', 'B', 2}, {'+', 'B', 7}},
       {{'A', "10"}, {'B', "1"}},
       {{'B', 7}}},
      {"a re-add at the same order changes nothing",
       {{'+', 'A', 1}, {'+', 'B', 2}, {'+', 'B', 2}},
       {{'A', "10"}, {'B', "1"}}},
      {"order 0 goes one above the top",
       {{'+', 'A', 5}, {'+', 'B', 0}},
       {{'A', "10"}, {'B', "1"}},
       {{'B', 6}}},
      {"order 0 on the first view is 1", {{'+', 'A', 0}}, {{'A', "1"}}, {{'A', 1}}},
      {"order 0 keeps a view of the top group",
       {{'+', 'A', 1}, {'+', 'B', 1}, {'+', 'A', 0}},
       {{'A', "1"}, {'B', "1"}}},
      {"order 0 over the largest order joins the top group",
       {{'+', 'A', kMax}, {'+', 'B', 0}},
       {{'A', "1"}, {'B', "1"}},
       {{'A', kMax}, {'B', kMax}}},
      {"an add at the largest order", {{'+', 'A', 3}, {'+', 'B', kMax}}, {{'A', "10"}, {'B', "1"}}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The stack is static and outlives a row. Without the reset, views of the previous row would
    // still take part and change who is on top.
    OrderedViewsManager::Reset();
    std::map<char, NotedView*> views;
    // Views come from the keys of `told`. A step that names another letter would make `views[...]`
    // insert a null pointer and hand that to the manager.
    for (const auto& [name, told] : c.told) views[name] = View(std::string(1, name));
    for (const Step& s : c.steps) {
      if (s.op == '+')
        OrderedViewsManager::AddView(views[s.view], s.order);
      else
        OrderedViewsManager::RemoveView(views[s.view]);
    }
    for (const auto& [name, told] : c.told) EXPECT_EQ(views[name]->told, told) << name;
    for (const auto& [name, order] : c.orders) {
      // Zero doubles as "not in the stack". This works because no row expects a final order of 0:
      // a view added with 0 ends with a real order, such as 6 above a top of 5.
      int32_t found = 0;
      for (const auto& node : OrderedViewsManager::Nodes())
        if (node->value() == views[name]) found = node->order;
      EXPECT_EQ(found, order) << name;
    }
    // The stack stays sorted from high to low.
    const auto nodes = OrderedViewsManager::Nodes();
    // Starting at 1 and looking back keeps the loop idle for an empty or single-node stack, with
    // no unsigned `size() - 1` to wrap around.
    for (size_t i = 1; i < nodes.size(); ++i) EXPECT_GE(nodes[i - 1]->order, nodes[i]->order);
  }
  OrderedViewsManager::Reset();
  NotedView* top = View("Top");
  OrderedViewsManager::AddView(top, kMax);
  EXPECT_EQ(OrderedViewsManager::GetNextOrder(), kMax);  // saturates instead of wrapping
}

TEST_F(OrderedViewsTest, LowOrderAddLogsOneExactLine) {
  NotedView* a = View("A");
  NotedView* b = View("B");
  OrderedViewsManager::AddView(a, 2);
  // Opened after the first add, so the list compared below holds only what the low add logs; one
  // extra Info line would fail the test.
  engine::LogCapture log;
  OrderedViewsManager::AddView(b, 1);
  EXPECT_EQ(log.messages(LogLevel::Info),
            std::vector<std::string>{"Ordered Views: You added new View with low order and call "
                                     "hide.\nYour order: 1 < top order: 2 of "
                                     "Quarn::testing::NotedView"});
}

// Null is turned away with an error on both calls, not with an exception, and the refused add must
// leave nothing visible behind.
TEST_F(OrderedViewsTest, EmptyViewsAreRefusedWithAnError) {
  engine::LogCapture log;
  OrderedViewsManager::AddView(nullptr, 1);
  OrderedViewsManager::RemoveView(nullptr);
  EXPECT_EQ(log.messages(LogLevel::Error),
            (std::vector<std::string>{"Ordered Views: You trying add is NULL",
                                      "Ordered Views: You trying remove is NULL view"}));
  EXPECT_FALSE(OrderedViewsManager::IsVisibilityAny());
}

TEST_F(OrderedViewsTest, LostViewIsReportedAndTheNextGroupShown) {
  NotedView* a = View("A");
  NotedView* b = View("B");
  OrderedViewsManager::AddView(a, 1);
  OrderedViewsManager::AddView(b, 2);
  // B's node stays in the stack while its object is gone. The refresh has to notice this, warn
  // with the node's stored order, drop the node and show A, which was told "1" on its add, "0"
  // when B covered it and now "1" again.
  engine().destroyImmediate(&b->object());  // without leaving the stack
  engine::LogCapture log;
  OrderedViewsManager::Refresh();
  EXPECT_EQ(log.messages(LogLevel::Warning),
            std::vector<std::string>{
                "Ordered Views: The view with order 2 was removed from memory before "
                "`this.RemoveView()` was called.\nPlease check if you forgot to call "
                "`this.RemoveView()` in the view's life cycle."});
  EXPECT_EQ(a->told, "101");
  EXPECT_EQ(OrderedViewsManager::Nodes().size(), 1u);
}

TEST_F(OrderedViewsTest, ThrowingViewIsDroppedAndTheNextGroupShown) {
  NotedView* a = View("A");
  NotedView* t = View("T");
  // T must join and be shown normally first; the flag keeps its callback from throwing until the
  // stack is set up.
  bool armed = false;
  t->onChange = [&](bool visible) {
    if (armed && visible) throw std::runtime_error("broken view");
  };
  OrderedViewsManager::AddView(a, 1);
  OrderedViewsManager::AddView(t, 2);
  // Hides T, so that the next switch to visible has to call it again. A hears nothing here, being
  // hidden under T already.
  OrderedViewsManager::SetVisibility(false);
  armed = true;
  engine::LogCapture log;
  OrderedViewsManager::SetVisibility(true);  // T throws while being shown: A's group is next
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Ordered View"));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "broken view"));
  EXPECT_FALSE(OrderedViewsManager::Contains(t));
  EXPECT_EQ(a->told, "101");
  // Dropping the broken view is not enough: within the same call the stack must go on to the next
  // group, so A ends up shown.
  EXPECT_TRUE(OrderedViewsManager::IsShown(a));
}

// The advert acts as a global switch over the stack. Only the group on show hears about it, and
// the nodes keep their places, so the end of the advert brings back B and not A.
TEST_F(OrderedViewsTest, FullScreenAdvertHidesEveryViewUntilItEnds) {
  NotedView* a = View("A");
  NotedView* b = View("B");
  OrderedViewsManager::AddView(a, 1);
  OrderedViewsManager::AddView(b, 2);
  AdsInterop::isFullscreenAdVisible(true);
  EXPECT_FALSE(OrderedViewsManager::global_visible());
  EXPECT_FALSE(OrderedViewsManager::IsVisibilityAny());
  EXPECT_EQ(b->told, "10");
  AdsInterop::isFullscreenAdVisible(false);
  EXPECT_EQ(b->told, "101");
  EXPECT_EQ(a->told, "10");  // hidden all along: told nothing more

  // An advert already up when the stack is first used.
  OrderedViewsManager::Reset();
  AdsInterop::isFullscreenAdVisible(true);
  NotedView* late = View("Late");
  OrderedViewsManager::AddView(late, 1);
  // The view is accepted into the stack but not called at all, not even with a hide; its first
  // callback comes when the advert ends.
  EXPECT_EQ(late->told, "");
  AdsInterop::isFullscreenAdVisible(false);
  EXPECT_EQ(late->told, "1");
}

// Checks a nested change: while B's add is still hiding A, A's own action adds C. The outer add
// must cope with a top that has moved, leaving C shown and B told "10", with no view left visible
// beneath C.
TEST_F(OrderedViewsTest, HideActionThatOpensAnotherView) {
  auto* holder = create("Scene view");
  // Kept inactive while the component is set up, so that it enters the stack when the object is
  // activated, with its hide action already in place.
  holder->setActive(false);
  auto* a = holder->addComponent<OrderedSceneObject>();
  NotedView* b = View("B");
  NotedView* c = View("C");
  a->OnHide.add([c] { OrderedViewsManager::AddView(c, 0); });
  holder->setActive(true);             // joins on top
  OrderedViewsManager::AddView(b, 0);  // hides A, whose action opens C above B
  EXPECT_FALSE(holder->activeSelf());
  EXPECT_TRUE(OrderedViewsManager::Contains(a));  // hidden by the stack, still in it
  EXPECT_EQ(b->told, "10");
  EXPECT_EQ(c->told, "1");
  ASSERT_EQ(OrderedViewsManager::topNode()->value(), c);

  // Taking C and then B away uncovers A. Showing A activates its object, the same event that made
  // it join at first, so the node count below proves that it was not added a second time.
  OrderedViewsManager::RemoveView(c);
  OrderedViewsManager::RemoveView(b);
  EXPECT_TRUE(holder->activeSelf());  // shown again, without registering twice
  EXPECT_EQ(OrderedViewsManager::Nodes().size(), 1u);
  holder->setActive(false);  // its own deactivation leaves the stack
  EXPECT_FALSE(OrderedViewsManager::Contains(a));
}

// Both lower views share order 1, so one add hides them as a group while each destroys its own
// object. The stack must get through that group without touching a dead view and still show the
// new top.
TEST_F(OrderedViewsTest, ViewsDestroyedInTheirOwnCallback) {
  // One leaves the stack as it goes (a scene view destroyed on hide), one does not.
  auto* holder = create("Scene view");
  auto* leaving = holder->addComponent<OrderedSceneObject>();
  leaving->OnHide.add([this, holder] { engine().destroyImmediate(holder); });
  NotedView* careless = View("Careless");
  careless->onChange = [this, careless](bool visible) {
    if (!visible) engine().destroyImmediate(&careless->object());
  };
  OrderedViewsManager::AddView(careless, 1);
  OrderedViewsManager::AddView(leaving, 1);
  NotedView* top = View("Top");
  // Opened before the add, so the warning is caught whether the lost view is noticed while the
  // group is hidden or when the stack returns to it.
  engine::LogCapture log;
  OrderedViewsManager::AddView(top, 5);
  EXPECT_EQ(top->told, "1");
  OrderedViewsManager::RemoveView(top);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "The view with order 1 was removed from memory"));
  EXPECT_TRUE(OrderedViewsManager::Nodes().empty());
}

TEST_F(OrderedViewsTest, ViewsThatKeepClimbingOverEachOtherAreStopped) {
  // Each view, when hidden, puts itself back on top, hiding the other: without a bound the
  // two would call each other until the stack of calls ran out.
  NotedView* a = View("A");
  NotedView* b = View("B");
  for (NotedView* v : {a, b})
    v->onChange = [v](bool visible) {
      if (!visible) OrderedViewsManager::AddView(v, 0);
    };
  engine::LogCapture log;
  OrderedViewsManager::AddView(a, 1);
  OrderedViewsManager::AddView(b, 2);
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Error, "Ordered Views: views kept changing the stack"));
  // The stack is left as the last view was told: one shown on top, the other hidden below.
  const auto nodes = OrderedViewsManager::Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_GT(nodes[0]->order, nodes[1]->order);
  EXPECT_TRUE(nodes[0]->visible);
  EXPECT_FALSE(nodes[1]->visible);
  for (const auto& node : nodes) {
    const auto* view = static_cast<const NotedView*>(node->value());
    EXPECT_EQ(view->told.back(), node->visible ? '1' : '0');
  }
}

}  // namespace
}  // namespace Quarn::testing
