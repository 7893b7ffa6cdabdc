/*
 * Builds the hidden menu in code, one step per frame, and leads back to a scene when it is closed.
 * Open creates the window, hands its ownership to a holder component and starts Build, whose steps
 * add the scroll view, build information, control rows and extension blocks from top to bottom.
 * The steps share contentHeight, the distance already used from the top, so their order fixes the
 * layout. Extension calls go through Attach, which logs a failure and lets the menu carry on.
 * CloseWindow stops the build, runs the closing extensions and loads the remembered scene, with
 * the first scene as a fallback.
 */
#include "quarn/shell/hidden_window.h"

#include <cmath>
#include <exception>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "engine/platform/screen.h"
#include "engine/platform/system_info.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/routine_handler.h"
#include "quarn/core/service_container.h"
#include "quarn/shell/access_gate_window.h"
#include "quarn/shell/in_app_review.h"
#include "quarn/shell/test_helper.h"

#ifndef PETSHOP_ENGINE_VERSION
// Must be a string literal, because BaseBuildInfo joins it to the neighbouring literals at compile
// time.
#define PETSHOP_ENGINE_VERSION "0"
#endif

namespace Quarn {

namespace {

using engine::Vec2;
using engine::Vec4;
using engine::ui::Rect;
using engine::ui::RectTransform;
using Window = HiddenInformation::HiddenWindow;

// Supplies the kind for Attach's log message. The switch has no default, so a compiler can warn
// when a new kind is missing here; a value outside the enum gives "?".
const char* KindName(HiddenMenuExtension type) {
  switch (type) {
    case HiddenMenuExtension::BuildInfo:
      return "BuildInfo";
    case HiddenMenuExtension::Utility:
      return "Utility";
    case HiddenMenuExtension::GUILine:
      return "GUILine";
    case HiddenMenuExtension::GUIBlock:
      return "GUIBlock";
    case HiddenMenuExtension::OnClosed:
      return "OnClosed";
  }
  return "?";
}

// A row of the menu whose controls share its width and fill its height.
RectTransform* MenuRow(RectTransform* column) {
  RectTransform* row = CanvasConstructor::AddHorizontal(column);
  if (auto* group = row->object().getComponent<engine::ui::HorizontalLayoutGroup>()) {
    group->controlChildWidth = true;
    group->controlChildHeight = true;
  }
  return row;
}

// The scrollbar of the menu's scroll view: a handle on the right that follows the view and
// hides itself while the content fits.
class MenuScrollbar final : public engine::Component {
 public:
  engine::Ref<engine::ui::ScrollRect> scroll;
  engine::Ref<RectTransform> content;
  engine::Ref<RectTransform> view;
  engine::Ref<engine::ui::Image> bar;
  engine::Ref<RectTransform> handle;

  // Reads the layout afresh in each late update, so the handle follows both scrolling and a
  // content height that changes while the menu is built.
  void lateUpdate() override {
    RectTransform* c = content.get();
    RectTransform* v = view.get();
    engine::ui::Image* b = bar.get();
    RectTransform* h = handle.get();
    if (!c || !v || !b || !h) return;
    const float viewHeight = v->rect().height;
    const float contentHeight = c->sizeDelta.y;
    // The half unit of tolerance keeps rounding in the layout from showing a bar for content that
    // fits.
    const bool needed = contentHeight > viewHeight + 0.5f;
    if (b->object().activeSelf() != needed) b->object().setActive(needed);
    if (!needed || !scroll) return;
    // A view of 600 over content of 2400 gives a share of 0.25: the handle spans 0.75 to 1 at the
    // top of the scroll and 0 to 0.25 at the bottom. The lower limit of 0.05 keeps it visible for
    // very long content.
    const float share = std::clamp(viewHeight / contentHeight, 0.05f, 1.0f);
    const float top = 1 - scroll->normalizedPosition().y;  // 0 at the top
    const float y0 = (1 - share) * (1 - top);
    h->setAnchors({0, y0}, {1, y0 + share});
  }
  const char* typeName() const override { return "HiddenWindow.Scrollbar"; }
};

}  // namespace

// ---- opening ----------------------------------------------------------------------------------

std::shared_ptr<Window> Window::Open(RectTransform* canvas, std::string backToSceneName) {
  auto window = std::make_shared<Window>(canvas, std::move(backToSceneName));
  if (engine::SceneObject* base = window->baseObject.get()) {
    // The holder sits on the parent if there is one, and the window lives until that object is
    // destroyed. HiddenInformation keeps just a weak pointer, so without the holder the window
    // would be gone soon after Open returns.
    engine::SceneObject* holder = base->parent() ? base->parent() : base;
    HoldWindowOn(*holder, window);
  }
  // Build receives a weak pointer, so the routine does not own the window. The handle is kept for
  // CloseWindow to stop it.
  window->buildRoutine_ = RoutineHandler::Start(Build(window));
  return window;
}

Window::HiddenWindow(RectTransform* canvas, std::string back)
    : CanvasConstructor("HiddenMenu", canvas), backToSceneName(std::move(back)) {
  isOpened = true;
  // The canvas units above the safe area: its top inset, not the whole height above its
  // bottom edge.
  const float screenHeight = float(std::max(engine::Screen::height(), 1));
  const engine::ScreenRect safe = engine::Screen::safeArea();
  // The safe area is measured from the bottom. On a screen 2000 high with a safe area from 60 to
  // 1900, the top inset is 100.
  const float topInset = std::max(0.0f, screenHeight - (safe.y + safe.height));
  // The canvas has not been laid out yet in the frame it was made.
  if (engine::ui::Canvas* c = canvas ? engine::ui::rootCanvasOf(canvas->object()) : nullptr)
    c->updateLayout();
  const float canvasHeight = canvas ? canvas->rect().height : 0;
  // Converts pixels to canvas units: an inset of 100 on a 2000 pixel screen becomes 50 on a canvas
  // 1000 high. Without a canvas the offset is 0.
  safeAreaTopOffset = canvasHeight * (topInset / screenHeight);
}

// ---- building ---------------------------------------------------------------------------------

engine::Routine Window::Build(std::weak_ptr<Window> self) {
  // One step per frame; every step first checks that the window is still there.
  using Step = void (Window::*)();
  // The order matters: the first step makes the content that later steps fill, the second loads
  // the extensions they read, and each of the last three places its part below the previous one.
  static constexpr Step kSteps[] = {&Window::CreateMainContainer, &Window::FindExtensions,
                                    &Window::CreateBuildInfo, &Window::CreateControlLines,
                                    &Window::CreateBlocks};
  for (Step step : kSteps) {
    {
      // The strong pointer lives only in this block. Held across the wait below, it would keep the
      // window alive after its object was destroyed.
      std::shared_ptr<Window> w = self.lock();
      if (!w || !w->baseObject || w->closing_) co_return;
      (w.get()->*step)();
    }
    co_await engine::nextFrame();
  }
}

void Window::SetProgress(float value) {
  progress = value;
  // The right anchor is the progress itself, so 0.4 fills 40 percent of the width. Once the bar is
  // gone, only the stored value changes.
  if (RectTransform* bar = loadProgressRect.get()) bar->anchorMax.x = value;
}

void Window::CreateMainContainer() {
  RectTransform* base = baseTran.get();
  // The running height starts below the top inset with a gap of 5; the following steps place their
  // content at this offset and add to it.
  contentHeight = safeAreaTopOffset + 5;
  base->object().addComponent<engine::ui::Image>()->color = {0.12f, 0.12f, 0.14f, 0.92f};

  // The scroll view, inside the safe area horizontally.
  const float screenWidth = float(std::max(engine::Screen::width(), 1));
  const engine::ScreenRect safe = engine::Screen::safeArea();
  // On a screen 2000 wide with a safe area from 100 to 1900, the view spans anchors 0.05 to 0.95.
  // The right edge is clamped to be no less than the left, so the view cannot turn inside out.
  const float left = std::clamp(safe.x / screenWidth, 0.0f, 1.0f);
  const float right = std::clamp((safe.x + safe.width) / screenWidth, left, 1.0f);
  RectTransform* viewTran = nullptr;
  RectTransform* content = AddRectView(base, contentHeight, viewTran);
  viewTran->setAnchors({left, 0}, {right, 1});
  viewTran->sizeDelta = {0, 0};
  viewTran->anchoredPosition = {0, 0};
  // The content clears the scrollbar on the right.
  content->sizeDelta.x = -rightScrollOffset;
  content->anchoredPosition.x = -rightScrollOffset / 2;
  mainContentTran = content;
  mainScrollRect = viewTran->object().getComponent<engine::ui::ScrollRect>();

  RectTransform* barRect = nullptr;
  AddObject("Scrollbar", viewTran, barRect, Vec4(1, 0, 1, 1), Rect(0, 0, rightScrollOffset, 0), 1,
            0.5f);
  auto* bar = barRect->object().addComponent<engine::ui::Image>();
  bar->color = {0, 0, 0, 0.35f};
  RectTransform* handle = nullptr;
  AddObject("Handle", barRect, handle, Vec4(0, 0, 1, 1), Rect(0, 0, 0, 0), 0.5f, 0.5f);
  handle->object().addComponent<engine::ui::Image>()->color = kControlColor;
  // The component sits on the view, not on the bar: it switches the bar's object off when the
  // content fits, and from there it could not switch it on again.
  auto* follow = viewTran->object().addComponent<MenuScrollbar>();
  follow->scroll = mainScrollRect;
  follow->content = content;
  follow->view = viewTran;
  follow->bar = bar;
  follow->handle = handle;

  // The progress bar along the top of the safe area.
  RectTransform* progressRect = nullptr;
  AddObject("Progress", base, progressRect, Vec4(0, 1, 0, 1), Rect(0, -safeAreaTopOffset, 0, 12), 0,
            1);
  progressRect->object().addComponent<engine::ui::Image>()->color = {0.35f, 0.8f, 0.45f, 1};
  loadProgressRect = progressRect;
  SetProgress(0.1f);
}

void Window::FindExtensions() {
  // The build works on this copy, so extensions registered later do not appear in this window's
  // build steps.
  extensions = HiddenMenuExtensions::All();
  SetProgress(0.4f);
}

std::vector<Window::Extension> Window::OfKind(HiddenMenuExtension type) const {
  std::vector<Extension> out;
  for (const Extension& e : extensions)
    if (e.type == type) out.push_back(e);
  return out;
}

// Runs one extension call and keeps its exceptions from ending the build. Callers do the std::get
// inside the call, so a method stored with another signature is logged as well. What an extension
// added before it threw stays in the menu.
template <class F>
void Window::Attach(const Extension& e, F&& call) {
  try {
    call();
  } catch (...) {
    // The exact first line, then what was caught (the inner exception).
    const std::string message = std::string("Hidden menu attach ") + KindName(e.type) +
                                " extension failed. Target: " + e.name;
    std::string inner = "unknown exception";
    // Rethrows the current exception to learn its type. Anything not derived from std::exception
    // keeps the text "unknown exception".
    try {
      throw;
    } catch (const std::exception& ex) {
      inner = CatchedException::ShortTypeName(ex) + " - " + ex.what();
    } catch (...) {
    }
    engine::Log::exception(message + "\nInner exception: " + inner);
  }
}

// The text ends with a line break, so extensions can append their own lines directly.
std::string Window::BaseBuildInfo() {
  const engine::SystemInfo info = engine::SystemInfo::get();
  std::string text =
      engine::Application::bundleIdentifier() + ": <b>" + engine::Application::version() + "</b>\n";
  text += "<b>Petshop engine " PETSHOP_ENGINE_VERSION "</b> Prototype: <b>" +
          std::string(ConstSettings::version) + "</b>\n";
  text += "Core: " + std::to_string(info.processorCount) + "x" +
          std::to_string(info.processorFrequencyMHz) + "hz " + info.operatingSystem +
          " RAM: " + std::to_string(info.systemMemoryMB) +
          " GPU: " + std::to_string(info.graphicsMemoryMB) + "\n";
  return text;
}

void Window::CreateBuildInfo() {
  std::string text = BaseBuildInfo();
  for (const Extension& e : OfKind(HiddenMenuExtension::BuildInfo))
    Attach(e, [&] { std::get<HiddenMenuExtensions::BuildInfoFn>(e.method)(text); });
  // Drops one closing line break, which would otherwise count as an empty line: "a\nb\n" becomes
  // two lines and a height of 60, not three and 90.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
  const float height = 30.0f * float(lines);
  engine::ui::Text* label = AddText(text, mainContentTran.get(), height, contentHeight);
  label->color = engine::Color::white();
  label->alignment = engine::ui::TextAnchor::UpperCenter;
  label->outlineWidth = 1.5f;
  label->outlineColor = engine::Color::black();
  // Needed for the bold tags in the build text.
  label->richText = true;
  buildInfoText = label;
  contentHeight += height + 5;
  SetProgress(0.5f);
}

void Window::CreateControlLines() {
  RectTransform* content = mainContentTran.get();
  RectTransform* column = AddVertical(content);
  // Every row and line gets its share of the column: 70 each.
  if (auto* group = column->object().getComponent<engine::ui::VerticalLayoutGroup>()) {
    group->controlChildWidth = true;
    group->controlChildHeight = true;
  }
  column->setAnchors({0, 1}, {1, 1});
  column->pivot = {0.5f, 1};
  // The column hangs from the top of the content, and y grows upwards, so the used height goes in
  // as a negative offset.
  column->anchoredPosition = {0, -contentHeight};
  controlLines = column;
  // The button callbacks take this weak pointer. A strong one would let the menu's own controls
  // keep the window alive, and a click after its end does nothing.
  std::weak_ptr<Window> self = weak_from_this();

  RectTransform* fixed = MenuRow(column);
  rows.push_back(fixed);
  AddButton(fixed, "Rate app", [] { InAppReview::Launch(); });
  // The toggle starts in the state the helper is really in, which may have been switched on from
  // an earlier menu.
  testHelperToggle =
      AddToggle(fixed, "Test Helper", TestHelper::Instance() != nullptr, [self](bool on) {
        if (auto w = self.lock()) w->SetTestHelper(on);
      });
  AddButton(fixed, "Clear data", [self] {
    if (auto w = self.lock()) w->ClearData();
  });
  AddButton(fixed, "Close", [self] {
    if (auto w = self.lock()) w->CloseWindow();
  });

  const int perRow = engine::Screen::landscape() ? kRowLandscape : kRowPortrait;
  int inRow = perRow;  // a new row before the first control
  // With three controls per row, seven utilities fill rows of 3, 3 and 1. The fixed row above is
  // not used for them. An extension that fails still takes its place in the count, because Attach
  // swallows the exception.
  for (const Extension& e : OfKind(HiddenMenuExtension::Utility)) {
    if (inRow >= perRow) {
      rows.push_back(MenuRow(column));
      inRow = 0;
    }
    RectTransform* row = rows.back().get();
    Attach(e, [&] { std::get<HiddenMenuExtensions::ContainerFn>(e.method)(*row); });
    ++inRow;
  }
  // Counted after all rows exist, so the difference taken below covers the added lines alone and
  // no row is counted twice.
  const size_t before = column->object().children().size();
  // Listeners get the column itself and add their lines to it; a failure is handed to the callback
  // and logged.
  onCreateGUI.InvokeEach(
      [](std::exception_ptr failure) { CatchedException::Log("Hidden menu onCreateGUI", failure); },
      *column);
  for (const Extension& e : OfKind(HiddenMenuExtension::GUILine))
    Attach(e, [&] { std::get<HiddenMenuExtensions::ContainerFn>(e.method)(*column); });
  // 70 per row and per line that the listeners and extensions added.
  const size_t lines = rows.size() + (column->object().children().size() - before);
  // The fixed row, two utility rows and two added lines make five lines, or 350 at 70 each. An
  // extension that adds two children to the column is given two lines.
  const float height = singleControllLineHeight * float(lines);
  column->sizeDelta = {0, height};
  contentHeight += height + 5;
  SetProgress(0.7f);
}

void Window::CreateBlocks() {
  RectTransform* content = mainContentTran.get();
  for (const Extension& e : OfKind(HiddenMenuExtension::GUIBlock))
    Attach(e, [&] {
      // A block receives the height used so far and returns the new one. If it throws, the
      // assignment does not happen, and the next block starts at the same offset.
      contentHeight = std::get<HiddenMenuExtensions::GUIBlockFn>(e.method)(*content, contentHeight);
    });
  // The full height is known only now. The scrollbar compares this value with the view's height to
  // decide whether it is needed.
  content->sizeDelta.y = contentHeight;
  if (engine::SceneObject* bar = loadProgressRect ? &loadProgressRect->object() : nullptr)
    engine::Engine::get().destroy(bar);
  // Cleared along with the destroyed object, so a later SetProgress finds no bar to write to.
  loadProgressRect = {};
  progress = 1;
}

// ---- the fixed controls -----------------------------------------------------------------------

void Window::ClearData() {
  engine::Preferences& prefs = engine::Preferences::shared();
  // The stored data is deleted and saved before the event goes out, so its listeners find the
  // preferences already empty.
  prefs.deleteAll();
  prefs.save();
  engine::Log::info("hidden menu: all stored data deleted");
  // The save store in memory goes too, or the next save would write it back.
  HiddenInformation::OnDataCleared().Invoke();
}

void Window::SetTestHelper(bool on) {
  // Compares the wish with what exists: switching on twice creates no second helper, and switching
  // off without one does nothing.
  TestHelper* helper = TestHelper::Instance();
  if (on && !helper) ServiceContainer::AddComponent<TestHelper>();
  if (!on && helper) engine::Engine::get().destroy(helper);
}

void Window::CloseWindow() {
  // Further clicks on Close are ignored while a load is under way. LoadBack clears the flag if no
  // scene can be loaded, and the next attempt then runs the closing extensions again.
  if (closing_) return;
  closing_ = true;
  buildRoutine_.stop();
  // Asks the registry directly instead of the window's copy, because the menu may be closed before
  // FindExtensions has filled it.
  for (const Extension& e : HiddenMenuExtensions::OfKind(HiddenMenuExtension::OnClosed))
    Attach(e, [&] { std::get<HiddenMenuExtensions::OnClosedFn>(e.method)(); });
  LoadBack(weak_from_this(), backToSceneName, false);
}

// Makes at most two attempts. If "A" cannot be loaded and the first scene is "B", it calls itself
// once with "B" and fallback set; if that fails too, it logs an error. When both names are the
// same, the second attempt is skipped.
void Window::LoadBack(std::weak_ptr<Window> self, const std::string& scene, bool fallback) {
  const std::string first = QuarnSettings::settings().first_scene_name;
  // The remembered scene may be one that cannot be loaded again (made at run time, or gone
  // from the build): the first scene is the way out then. Without either, Close stays live.
  auto fail = [self, scene, fallback, first] {
    if (!fallback && first != scene) {
      engine::Log::warning("hidden menu: scene '" + scene + "' cannot be loaded; closing to '" +
                           first + "'");
      LoadBack(self, first, true);
      return;
    }
    engine::Log::error("hidden menu: no scene to close to ('" + scene + "' cannot be loaded)");
    if (auto w = self.lock()) w->closing_ = false;
  };
  auto load = engine::SceneManager::of(engine::Engine::get()).loadSceneAsync(scene);
  // A load can be refused at once, with no operation returned, or fail later in the completed
  // event; both end in the same handler.
  if (!load) return fail();
  // Completion may come after the window is gone, so the handler carries copies of the names and a
  // weak pointer. On success it makes sure that an event system exists, without which the loaded
  // scene's controls would get no input.
  load->completed += [fail](engine::SceneOperation& op) {
    if (op.failed())
      fail();
    else
      CanvasConstructor::CreateEventSystemIfNotExist();
  };
}

}  // namespace Quarn
