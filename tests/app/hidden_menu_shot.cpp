// Opens the hidden menu in the game's window with the testers' overlay switched on and saves
// the frame: `hidden_menu_shot [--device android|ios|desktop] [--gate] --screenshot OUT.png`
// (the way tools/screenshot.sh calls a program under a virtual display). With --gate the
// frame is the code screen, with a wrong code typed.

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/data/scene_manager.h"
#include "in_process_game.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/service_container.h"
#include "quarn/shell/access_gate_window.h"
#include "quarn/shell/hidden_information.h"
#include "quarn/shell/hidden_window.h"
#include "quarn/shell/test_helper.h"

int main(int argc, char** argv) {
  std::string out, device = "android";
  bool gateOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gate") == 0)
      gateOnly = true;
    else if (i + 1 >= argc)
      break;
    else if (std::strcmp(argv[i], "--screenshot") == 0)
      out = argv[++i];
    else if (std::strcmp(argv[i], "--device") == 0)
      device = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: hidden_menu_shot [--device NAME] --screenshot OUT.png\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path data =
      fs::temp_directory_path() / ("hidden_menu_shot_" + std::to_string(getpid()));
  int status = 1;
  {
    petshop::testing::InProcessGame game(
        {.device = device, .dataDir = data.string(), .window = true});
    auto fail = [&](const char* why) {
      std::fprintf(stderr, "hidden_menu_shot: %s %s\n", why, game.error().c_str());
      return 1;
    };
    if (!game.window() || !game.error().empty()) return fail("cannot start:");
    using Quarn::HiddenInformation;
    if (!game.StepUntil([&] { return game.engine().activeScene().name() == "Shop"; }))
      return fail("the level did not load");
    game.Step(30);
    HiddenInformation::ShowAccessWindow();
    auto gate = HiddenInformation::currentGate();
    if (!gate) return fail("no gate");
    if (gateOnly) {
      // With the testers' overlay on, as a tester meets the code screen.
      using Helper = Quarn::HiddenInformation::TestHelper;
      if (!Helper::Instance()) Quarn::ServiceContainer::AddComponent<Helper>();
      gate->passwordInput->setText("12");
      gate.reset();
      game.Step(30);
      const std::string err = game.renderer().saveScreenshot(out);
      if (!err.empty()) return fail(err.c_str());
      fs::remove_all(data);
      return 0;
    }
    gate->passwordInput->setText(Quarn::QuarnSettings::settings().hidden_menu_access_code);
    gate->Enter();
    gate.reset();
    if (!game.StepUntil([&] { return !game.engine().findScene("Shop"); }, 600))
      return fail("the level did not make way");
    auto menu = HiddenInformation::currentWindow();
    if (!menu) return fail("the code did not open the menu");
    if (!game.StepUntil([&] { return !menu->building(); }, 60)) return fail("no menu");
    menu->testHelperToggle->setIsOn(true);
    menu.reset();
    game.Step(90);  // the overlay's facts refresh once a second
    const std::string err = game.renderer().saveScreenshot(out);
    if (!err.empty()) return fail(err.c_str());
    status = 0;
  }
  fs::remove_all(data);
  return status;
}
