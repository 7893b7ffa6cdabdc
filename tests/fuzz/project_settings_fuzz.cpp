// The project settings (Resources/ProjectSettings.json): any bytes give settings, with one line
// per problem, and what is read is written back in a form that reads the same with no problem
// (an enumeration's number that names no member would come back as a bare number).

#include <string>
#include <vector>

#include "fuzz_target.h"
#include "quarn/core/quarn_settings.h"

PETSHOP_FUZZ_TARGET(project_settings) {
  fuzz::registerGameTypes();  // drops the warnings
  std::vector<std::string> problems;
  const Quarn::QuarnSettingsData read =
      Quarn::QuarnSettingsData::FromJson(fuzz::text(data, size), "ProjectSettings.json", &problems);
  for (const std::string& p : problems)
    if (p.find('\n') != std::string::npos) fuzz::fail("a problem spans lines: " + p);
  const std::string written = read.ToJson();
  std::vector<std::string> again;
  const Quarn::QuarnSettingsData reread =
      Quarn::QuarnSettingsData::FromJson(written, "written", &again);
  if (!again.empty()) fuzz::fail("written settings read back with a problem: " + again[0]);
  if (reread.ToJson() != written) fuzz::fail("written settings do not read back the same");
  return 0;
}
