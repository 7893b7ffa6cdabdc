// `--check-assets` over a fuzzed coin template, the one the cash desk drops: the asset check
// and the text-key check read it without crashing, every problem is one line, and a coin that
// fails on its own is reported by its own line only, not again by the desk that uses it.

#include <string>
#include <vector>

#include "engine/data/asset_check.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"
#include "fuzz_target.h"
#include "quarn/localization/text_key_check.h"

namespace fs = std::filesystem;

namespace {

// The part of the shipped assets a coin touches, so that one check costs little: the build
// list (its layers) with InitScene as the only scene, the cash desk that drops coins, and the
// settings and text tables the text-key check reads.
fs::path smallAssets() {
  const fs::path from = fuzz::assetsCopy();
  const fs::path dir = fuzz::scratch("check_assets");
  for (const char* file :
       {"scenes/InitScene.json", "templates/Kassa.json", "Resources/ProjectSettings.json"}) {
    fs::create_directories((dir / file).parent_path());
    fs::copy_file(from / file, dir / file);
  }
  fs::copy(from / "Resources/LanguageText", dir / "Resources/LanguageText",
           fs::copy_options::recursive);
  nlohmann::ordered_json build;
  std::string why;
  if (!engine::parseJsonText(engine::readFileText(from / "build.json").value_or(""), build, why))
    fuzz::fail("the shipped build list does not read: " + why);
  build["scenes"] = {"InitScene"};
  fuzz::writeFile(dir / "build.json", build.dump(2));
  return dir;
}

}  // namespace

PETSHOP_FUZZ_TARGET(check_assets) {
  fuzz::registerGameTypes();
  static const fs::path root = smallAssets();
  fuzz::writeFile(root / "templates/Coin.json", fuzz::text(data, size));
  const std::vector<std::string> problems = engine::checkAssets(root);
  const std::vector<std::string> keyProblems = Quarn::CheckTextKeys(root);
  bool coinFails = false;  // to load, on its own line (a missing text key is no load failure)
  for (const auto* list : {&problems, &keyProblems})
    for (const std::string& p : *list) {
      if (p.find('\n') != std::string::npos) fuzz::fail("a problem spans lines: " + p);
      if (list == &problems && p.rfind("templates/Coin.json: ", 0) == 0) coinFails = true;
    }
  if (coinFails)
    for (const std::string& p : problems)
      if (p.rfind("templates/Kassa.json: ", 0) == 0 &&
          p.find("cannot be loaded (templates/Coin.json: ") != std::string::npos)
        fuzz::fail("the coin's problem is reported again by the desk: " + p);
  return 0;
}
