/*
 * Checks an assets folder offline and returns its problems as text lines. checkAssets points
 * Resources at the folder, runs registered checks on files by extension, then sorts JSON files by
 * their "format": scenes are built into a scratch scene and thrown away, templates and data assets
 * go through their normal loaders. The collected lines then pass through dropKnockOns, and only
 * afterwards are template cycles and build list problems added. An Engine must exist while this
 * runs, so one is made when there is none.
 */
#include "engine/data/asset_check.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "asset_file.h"
#include "engine/core/engine.h"
#include "engine/data/build_list.h"
#include "engine/data/data_asset.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "scene_build.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Points Resources at the folder being checked and empties the caches, both ways.
class RootSwap {
 public:
  // Resources::root() returns a reference to the very path that setRoot overwrites, so the old
  // value has to be copied into saved_ before set() runs.
  explicit RootSwap(const fs::path& root) : saved_(Resources::root()) { set(root); }
  ~RootSwap() { set(saved_); }
  RootSwap(const RootSwap&) = delete;
  RootSwap& operator=(const RootSwap&) = delete;

 private:
  // Cached assets are keyed by a path relative to the assets folder, so "templates/Cat" from one
  // root would otherwise be handed out for another.
  static void set(const fs::path& root) {
    Resources::setRoot(root);
    DataAssets::clearCache();
    Template::clearCache();
  }
  fs::path saved_;
};

// Runs the same steps as a real load but never calls activate(), so the objects are not woken. The
// && chain stops at the first failing step, and total() is 0 until begin() has found the object
// list, so the order matters. Whatever the result, the objects are discarded and the scene
// unloaded, which frees its name for the next file.
std::string checkScene(const DataJson& doc, const std::string& shown, Engine& engine) {
  Scene& scene = engine.createScene("(asset check)");
  detail::SceneBuild build(doc, shown);
  const bool ok = build.begin() && build.buildSome(scene, build.total()) && build.finish();
  std::string error = ok ? "" : build.error();
  build.discard();
  engine.unloadScene(scene);
  return error;
}

// The templates that creating `object` and its children instantiates at once: the "@path"
// values of fields marked instantiatedOnCreate.
void collectCreated(const DataJson& object, std::vector<std::string>& out) {
  if (!object.is_object()) return;
  if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
    for (const DataJson& c : *comps) {
      // A component that is not an object leaves both iterators at c.end(), so the test below
      // skips it before anything is dereferenced.
      auto type = c.is_object() ? c.find("type") : c.end();
      auto fields = c.is_object() ? c.find("fields") : c.end();
      if (type == c.end() || !type->is_string() || fields == c.end() || !fields->is_object())
        continue;
      const TypeInfo* info = TypeRegistry::instance().find(type->get<std::string>());
      if (!info) continue;
      for (const FieldInfo& f : info->fields) {
        // Fields without the mark take the end iterator too and are skipped with the absent ones.
        auto v = f.instantiatedOnCreate ? fields->find(f.name) : fields->end();
        if (v == fields->end() || !v->is_string()) continue;
        const std::string& ref = v->get_ref<const std::string&>();
        if (ref.size() < 2 || ref[0] != '@') continue;
        // Different spellings must become one graph node, in the form Template::path() has:
        // "@templates/x/../Cat.json" becomes "templates/Cat".
        std::string path = fs::path(ref.substr(1)).lexically_normal().generic_string();
        if (path.ends_with(".json")) path.resize(path.size() - 5);
        out.push_back(std::move(path));
      }
    }
  if (auto children = object.find("children"); children != object.end() && children->is_array())
    for (const DataJson& child : *children) collectCreated(child, out);
}

// One line per cycle of templates that instantiate each other when created, each named from
// its first template in path order: "templates/A.json: ... templates/A -> templates/B -> ...".
void reportCycles(const std::map<std::string, std::shared_ptr<const Template>>& templates,
                  std::vector<std::string>& problems) {
  // A depth-first walk over the graph "template creates template". New is not visited yet, Open is
  // on the current stack, Done is fully explored; a name first seen through mark[] starts as New.
  std::map<std::string, std::vector<std::string>> creates;
  for (auto& [path, t] : templates) collectCreated(t->root(), creates[path]);
  enum class Mark { New, Open, Done };
  std::map<std::string, Mark> mark;
  std::vector<std::string> stack;
  // Cycles already reported, as sets of members. A template that names itself in two fields meets
  // the same cycle twice but gets one line.
  std::set<std::set<std::string>> seen;
  std::function<void(const std::string&)> visit = [&](const std::string& path) {
    mark[path] = Mark::Open;
    stack.push_back(path);
    for (const std::string& next : creates[path]) {
      // An Open target closes a cycle made of the stack from that target to the top. With the
      // stack A, C, B and B creating C, the cycle is C, B; rotating the smallest name to the front
      // gives "B -> C -> B", whichever template the walk entered by. templates.at() finds its
      // entry because only names in `templates` are visited.
      if (mark[next] == Mark::Open) {
        auto from = std::find(stack.begin(), stack.end(), next);
        std::vector<std::string> cycle(from, stack.end());
        if (!seen.insert(std::set<std::string>(cycle.begin(), cycle.end())).second) continue;
        std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
        std::string chain;
        for (const std::string& p : cycle) chain += p + " -> ";
        problems.push_back(templates.at(cycle.front())->file() +
                           ": the template instantiates itself when created: " + chain +
                           cycle.front());
      } else if (mark[next] == Mark::New && templates.count(next)) {
        visit(next);
      }
    }
    stack.pop_back();
    mark[path] = Mark::Done;
  };
  for (auto& [path, t] : templates)
    if (mark[path] == Mark::New) visit(path);
}

// A file that fails only because a template or data asset it uses fails says nothing new:
// the used file's own line says why. Drops such lines, so one broken file is one line (a
// broken coin would otherwise also be reported by the desk that drops coins and by every
// scene with a desk).
void dropKnockOns(std::vector<std::string>& problems) {
  // Gathered in full before erasing starts, so a dropped line still counts as the reason for
  // dropping others.
  std::set<std::string> failed;  // files with a line of their own, as shown
  for (const std::string& p : problems)
    if (size_t colon = p.find(": "); colon != std::string::npos) failed.insert(p.substr(0, colon));
  std::erase_if(problems, [&](const std::string& p) {
    const std::string self = p.substr(0, p.find(": "));
    // In "scenes/Shop.json: ... cannot be loaded (templates/Cat.json: ...)" the used file is
    // "templates/Cat.json". The line goes only if that file has a line of its own; a mention of
    // the line's own file does not count, and later mentions are tried in turn.
    for (size_t at = p.find("cannot be loaded ("); at != std::string::npos;
         at = p.find("cannot be loaded (", at + 1)) {
      const size_t start = at + std::string_view("cannot be loaded (").size();
      const size_t colon = p.find(": ", start);
      if (colon == std::string::npos) break;
      const std::string used = p.substr(start, colon - start);
      if (used != self && failed.count(used)) return true;
    }
    return false;
  });
}

// A check registered for one extension, with the largest file size it accepts.
struct FileCheck {
  AssetFileCheck check;
  size_t maxBytes = 0;
};

// Keyed by extension with its leading dot, as fs::path::extension() gives it. The map is made on
// first use, so checks can be registered during static initialization.
std::map<std::string, FileCheck>& fileChecks() {
  static std::map<std::string, FileCheck> checks;
  return checks;
}

// The size is tested first so that an oversized file is never read into memory; a file of exactly
// maxBytes passes. An empty string from the check means no problem, and a std::exception it throws
// becomes the file's line instead of ending the whole run.
void checkOtherFile(const fs::path& file, const FileCheck& check,
                    std::vector<std::string>& problems) {
  const std::string shown = displayPath(file);
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return problems.push_back(shown + ": cannot be read");
  if (size > check.maxBytes)
    return problems.push_back(shown + ": larger than " + std::to_string(check.maxBytes) + " bytes");
  auto text = readFileText(file);
  if (!text) return problems.push_back(shown + ": cannot be read");
  const auto* data = reinterpret_cast<const uint8_t*>(text->data());
  std::string why;
  try {
    // The span points into `text`, so it is valid only during this call.
    why = check.check(std::span<const uint8_t>(data, text->size()));
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!why.empty()) problems.push_back(shown + ": " + why);
}

}  // namespace

// Replaces an earlier check for the extension; an empty function removes it. A check for ".json"
// would not be used, because checkAssets takes those files first.
void setAssetFileCheck(const std::string& extension, AssetFileCheck check, size_t maxBytes) {
  if (check)
    fileChecks()[extension] = {std::move(check), maxBytes};
  else
    fileChecks().erase(extension);
}

std::vector<std::string> checkAssets(const fs::path& assetsRoot) {
  std::vector<std::string> problems;
  std::error_code ec;
  if (!fs::is_directory(assetsRoot, ec)) return {assetsRoot.string() + ": not a folder"};

  // Declared before `swap`, so an engine made here outlives the restoring of the root and the
  // clearing of the caches.
  std::unique_ptr<Engine> own;
  if (!Engine::current()) own = std::make_unique<Engine>();
  Engine& engine = Engine::get();
  RootSwap swap(assetsRoot);

  std::vector<fs::path> files, others;
  // The error_code overloads end the walk on a failure instead of throwing; files found up to then
  // are still checked.
  for (fs::recursive_directory_iterator it(assetsRoot, ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_regular_file(ec))
      continue;
    else if (it->path().extension() == ".json")
      files.push_back(it->path());
    else if (fileChecks().count(it->path().extension().string()))
      others.push_back(it->path());
  if (ec) problems.push_back(assetsRoot.string() + ": cannot be walked (" + ec.message() + ")");
  // Directory order is unspecified, so sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  std::sort(others.begin(), others.end());
  for (const fs::path& file : others)
    checkOtherFile(file, fileChecks().at(file.extension().string()), problems);
  std::map<std::string, std::shared_ptr<const Template>> templates;  // those that load

  for (const fs::path& file : files) {
    const std::string shown = displayPath(file);
    if (shown == "build.json") continue;  // checked as the build list below
    auto text = readFileText(file);
    if (!text) {
      problems.push_back(shown + ": cannot be read");
      continue;
    }
    DataJson doc;
    if (std::string why; !detail::parseAssetJson(*text, shown, doc, why)) {
      problems.push_back(why);
      continue;
    }
    if (!doc.is_object() || !doc.contains("format")) continue;  // plain JSON (settings, tables)
    const DataJson& format = doc["format"];
    const std::string rel = fs::path(shown).replace_extension().generic_string();
    std::string error;
    if (format == "scene") {
      error = checkScene(doc, shown, engine);
    } else if (format == "template") {
      // Failures of templates and data assets are pushed at once and `error` is cleared, or the
      // shared push after this chain would add them twice.
      if (auto t = Template::tryLoad(rel, &error))
        templates[t->path()] = t;
      else
        problems.push_back(error), error.clear();
    } else if (format == "data") {
      if (!DataAssets::loadAny(rel, &error)) problems.push_back(error), error.clear();
    } else {
      error = shown + ": format: expected \"scene\", \"template\" or \"data\", found " +
              ReadContext::found(format);
    }
    if (!error.empty()) problems.push_back(error);
  }
  // Runs before the cycle lines are added, so a cycle neither hides another file's problem nor
  // gets dropped itself.
  dropKnockOns(problems);
  reportCycles(templates, problems);

  std::string error;
  const auto scenes = readBuildList(assetsRoot, &error);
  if (!error.empty()) problems.push_back(error);
  // A build list that could not be read is empty, so it yields just its own error and no lines
  // here.
  for (size_t i = 0; i < scenes.size(); ++i)
    if (!fs::is_regular_file(assetsRoot / "scenes" / (scenes[i] + ".json"), ec))
      problems.push_back("build.json: scenes[" + std::to_string(i) + "]: \"" + scenes[i] +
                         "\" has no file scenes/" + scenes[i] + ".json");
  // Comes last to cover every line added above, and so that dropKnockOns compares file names in
  // their raw form.
  for (std::string& p : problems) p = oneLine(p);  // file names may hold anything
  return problems;
}

}  // namespace engine
