#include "engine/render/overlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/core/display.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/ui/font.h"

namespace engine {

// The two phases live in different places of the frame, so they are two systems.
struct Overlay::InputPhase final : System {
  explicit InputPhase(Overlay& o) : overlay(o) {}
  int order() const override { return kInputOrder; }
  void pollEvents() override { overlay.beginFrame(); }
  Overlay& overlay;
};

struct Overlay::DrawPhase final : System {
  explicit DrawPhase(Overlay& o) : overlay(o) {}
  int order() const override { return kDrawOrder; }
  void render() override { overlay.endFrame(); }
  Overlay& overlay;
};

namespace {

// The keys ImGui's own widgets need (text editing, navigation, copy and paste).
constexpr std::pair<ImGuiKey_, Key> kKeyMap[] = {
    {ImGuiKey_Tab, Key::Tab},
    {ImGuiKey_LeftArrow, Key::Left},
    {ImGuiKey_RightArrow, Key::Right},
    {ImGuiKey_UpArrow, Key::Up},
    {ImGuiKey_DownArrow, Key::Down},
    {ImGuiKey_Delete, Key::Delete},
    {ImGuiKey_Backspace, Key::Backspace},
    {ImGuiKey_Space, Key::Space},
    {ImGuiKey_Enter, Key::Enter},
    {ImGuiKey_Escape, Key::Escape},
    {ImGuiKey_A, Key::A},
    {ImGuiKey_C, Key::C},
    {ImGuiKey_V, Key::V},
    {ImGuiKey_X, Key::X},
    {ImGuiKey_Y, Key::Y},
    {ImGuiKey_Z, Key::Z},
};

ImFont* addFont(ImGuiIO& io, const std::shared_ptr<ui::Font>& font) {
  if (!font || font->path().empty()) return nullptr;
  return io.Fonts->AddFontFromFileTTF(font->path().c_str(), Overlay::kFontSize);
}

}  // namespace

Overlay::Overlay(Engine& engine) : engine_(engine) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing written beside the game
  io.LogFilename = nullptr;
  for (auto [imgui, key] : kKeyMap) io.KeyMap[imgui] = int(key);
  // The house font, regular first (ImGui's default face) and bold; ImGui's own without it.
  if (!addFont(io, ui::Font::regular())) io.Fonts->AddFontDefault();
  bold_ = addFont(io, ui::Font::bold());
  io.Fonts->Build();  // headless too: a frame needs a built atlas, drawn or not
  ImGui::StyleColorsDark();
  ImGui::SetCurrentContext(previous ? previous : context_);
  input_ = std::make_unique<InputPhase>(*this);
  draw_ = std::make_unique<DrawPhase>(*this);
  engine_.addSystem(input_.get());
  engine_.addSystem(draw_.get());
}

Overlay::~Overlay() {
  engine_.removeSystem(input_.get());
  engine_.removeSystem(draw_.get());
  ImGui::SetCurrentContext(context_);
  if (frameOpen_) ImGui::EndFrame();
  // The window may already be gone: without a current context the GL calls do nothing.
  if (glReady_) ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(context_);
}

uint64_t Overlay::addPanel(std::function<void()> panel) {
  const uint64_t id = nextId_++;
  if (panel) panels_.push_back({id, std::move(panel)});
  return id;
}

void Overlay::removePanel(uint64_t id) {
  std::erase_if(panels_, [id](const Panel& p) { return p.id == id; });
}

void Overlay::feedInput() {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize =
      ImVec2(float(std::max(Screen::width(), 1)), float(std::max(Screen::height(), 1)));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = std::max(engine_.time().unscaledDeltaTime, 1e-4f);

  // ImGui has one mouse: the left button, or else the first finger on the screen. A press
  // the overlay took is followed among the taken pointers.
  auto find = [](int id) -> const Pointer* {
    if (const Pointer* p = Input::pointer(id)) return p;
    return Input::takenPointer(id);
  };
  const Pointer* left = find(feedPointer_);
  if (!left) {
    feedPointer_ = -1;
    if ((left = find(0))) {
      feedPointer_ = 0;
    } else {
      for (const Pointer& p : Input::pointers())
        if (p.id >= 100) {
          left = &p;
          feedPointer_ = p.id;
          break;
        }
    }
  }
  Vec2 at = left ? left->position : Input::mousePosition();
  io.MousePos = ImVec2(at.x, io.DisplaySize.y - at.y);  // ImGui counts from the top
  // A press and release within one frame still reach ImGui as a press, released next frame.
  io.MouseDown[0] = left && (left->down || left->pressed);
  const Pointer* right = find(1);
  const Pointer* middle = find(2);
  io.MouseDown[1] = right && (right->down || right->pressed);
  io.MouseDown[2] = middle && (middle->down || middle->pressed);
  io.MouseWheel = Input::scrollDelta();

  for (auto [imgui, key] : kKeyMap) io.KeysDown[int(key)] = Input::held(key);
  io.KeyCtrl = Input::held(Key::LeftControl) || Input::held(Key::RightControl);
  io.KeyShift = Input::held(Key::LeftShift) || Input::held(Key::RightShift);
  io.KeyAlt = Input::held(Key::LeftAlt) || Input::held(Key::RightAlt);
  if (!Input::textInput().empty()) io.AddInputCharactersUTF8(Input::textInput().c_str());
}

void Overlay::takeCapturedPointers() {
  tookPointer_ = false;
  if (!ImGui::GetIO().WantCaptureMouse) return;
  for (int id : {feedPointer_, 1, 2}) {
    if (id < 0) continue;
    if (Input::pointer(id)) Input::takePointer(id);
    tookPointer_ = tookPointer_ || Input::takenPointer(id);
  }
}

void Overlay::beginFrame() {
  ImGui::SetCurrentContext(context_);
  if (frameOpen_) ImGui::EndFrame();  // the last frame had no render phase
  feedInput();
  if (glReady_) ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  frameOpen_ = true;
  takeCapturedPointers();
}

void Overlay::endFrame() {
  if (!frameOpen_) return;
  ImGui::SetCurrentContext(context_);
  // A panel added during this walk waits for the next frame; a removed one is not called.
  std::vector<uint64_t> ids;
  ids.reserve(panels_.size());
  for (const Panel& p : panels_) ids.push_back(p.id);
  for (uint64_t id : ids) {
    auto it =
        std::find_if(panels_.begin(), panels_.end(), [id](const Panel& p) { return p.id == id; });
    if (it == panels_.end()) continue;
    std::function<void()> call = it->call;  // the panel may remove itself
    try {
      call();
    } catch (const std::exception& e) {
      Log::exception(std::string("overlay: a panel failed: ") + e.what());
      ImGui::ErrorCheckEndFrameRecover(nullptr);
    } catch (...) {
      Log::exception("overlay: a panel failed");
      ImGui::ErrorCheckEndFrameRecover(nullptr);
    }
  }
  ImGui::Render();
  frameOpen_ = false;
  // Drawn only where a window shows the frame: its context is the current one.
  if (!Display::shown() || !SDL_GL_GetCurrentContext()) return;
  if (!glReady_) {
#ifdef __EMSCRIPTEN__
    glReady_ = ImGui_ImplOpenGL3_Init("#version 100");  // its back end's WebGL shaders
#else
    glReady_ = ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
    if (!glReady_) return;
    ImGui_ImplOpenGL3_NewFrame();  // makes the font texture and shaders
  }
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
