#include "engine/ui/ui_system.h"

#include "engine/core.h"
#include "engine/core/display.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/events.h"
#include "engine/ui/world_label.h"

namespace engine::ui {

namespace {

class EventsPass final : public System {
 public:
  int order() const override { return UiRuntime::kEventsOrder; }
  void pollEvents() override { UiRuntime::processEvents(); }
};

class RenderPass final : public System {
 public:
  int order() const override { return UiRuntime::kRenderOrder; }
  // Nobody looks at a headless run: its lists would only be dropped. The rectangles of the
  // screen canvases are still placed, since code reads them (where a control is, how big the
  // canvas is); world-space canvases take no pointer and are only drawn.
  void render() override {
    if (Display::shown()) {
      UiRuntime::buildDrawLists();
    } else {
      DrawQueue::lists().clear();
      UiRuntime::updateLayouts();
    }
  }
};

// Lives on a persistent object, so the systems leave the engine together with it.
class RuntimeHost final : public Component {
 public:
  void onCreate() override {
    Engine::get().addSystem(&events_);
    Engine::get().addSystem(&render_);
  }
  void onDestroy() override {
    if (Engine* e = Engine::current()) {
      e->removeSystem(&events_);
      e->removeSystem(&render_);
    }
  }
  const char* typeName() const override { return "UiRuntime"; }

 private:
  EventsPass events_;
  RenderPass render_;
};

Ref<RuntimeHost> g_host;
Engine* g_hostEngine = nullptr;  // the engine the host was made for (several may be alive)
bool g_creating = false;

}  // namespace

void UiRuntime::ensure() {
  Engine* engine = Engine::current();
  if (!engine || g_creating) return;
  if (RuntimeHost* h = g_host.get(); h && !h->destroying() && g_hostEngine == engine) return;
  g_creating = true;
  SceneObject* o = engine->createObject("[UI Runtime]");
  engine->markPersistent(*o);
  g_host = o->addComponent<RuntimeHost>();
  g_hostEngine = engine;
  g_creating = false;
}

void UiRuntime::processEvents() {
  if (EventSystem* es = EventSystem::current()) es->process();
}

void UiRuntime::updateLayouts() {
  // Roots are independent of each other: no sorting, and the few screen canvases are picked
  // out before asking whether they are roots (a level has a world canvas over every pet).
  for (Canvas* c : Canvas::all())
    if (c->renderMode == RenderMode::ScreenSpaceOverlay && c->isActiveAndEnabled() && c->isRoot())
      c->updateLayout();
}

void UiRuntime::buildDrawLists() {
  // Lists left from an earlier frame (no renderer took them) are dropped first.
  auto& queue = DrawQueue::lists();
  queue.clear();
  for (Canvas* c : Canvas::rootCanvases()) {
    queue.emplace_back();
    c->buildDrawList(queue.back());
    if (queue.back().indices.empty()) queue.pop_back();
  }
  for (WorldLabel* l : std::vector<WorldLabel*>(WorldLabel::all())) {
    queue.emplace_back();
    l->buildDrawList(queue.back());
    if (queue.back().indices.empty()) queue.pop_back();
  }
}

}  // namespace engine::ui
