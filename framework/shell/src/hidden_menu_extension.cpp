/*
 * Keeps one table of functions that add content to the hidden menu or run when it closes, and
 * hands out copies sorted by priority. Add checks an entry before storing it, while All and OfKind
 * read. Either route first registers the built-in entries, so they precede those of other callers.
 */
#include "quarn/shell/hidden_menu_extension.h"

#include <algorithm>
#include <stdexcept>

#include "quarn/shell/hidden_menu_core_extensions.h"

namespace Quarn {

namespace {
struct Table {
  std::vector<HiddenMenuExtensions::Extension> entries;
  bool builtIns = false;
};
Table& table() {
  static Table t;
  return t;
}
// The index of the method form each kind takes.
size_t FormOf(HiddenMenuExtension type) {
  // These numbers must follow the order of the alternatives in Method, since Add compares them
  // with method.index().
  switch (type) {
    case HiddenMenuExtension::BuildInfo:
      return 0;
    case HiddenMenuExtension::Utility:
    case HiddenMenuExtension::GUILine:
      return 1;
    case HiddenMenuExtension::GUIBlock:
      return 2;
    case HiddenMenuExtension::OnClosed:
      return 3;
  }
  return SIZE_MAX;
}

void ensureBuiltIns() {
  Table& t = table();
  if (t.builtIns) return;
  // Set before the registration, which calls Add and so comes back here; the other way round it
  // would recurse without end.
  t.builtIns = true;
  RegisterCoreHiddenMenuExtensions();
}
}  // namespace

void HiddenMenuExtensions::Add(HiddenMenuExtensionAttribute attribute, std::string_view name,
                               Method method) {
  if (method.index() != FormOf(attribute.type))
    throw std::invalid_argument("method: its form does not fit the extension kind of " +
                                std::string(name));
  const bool empty = std::visit([](const auto& fn) { return !fn; }, method);
  if (empty) throw std::invalid_argument("method: empty for " + std::string(name));
  ensureBuiltIns();
  table().entries.push_back(
      {attribute.type, attribute.priority, std::string(name), std::move(method)});
}

std::vector<HiddenMenuExtensions::Extension> HiddenMenuExtensions::All() {
  ensureBuiltIns();
  std::vector<Extension> sorted = table().entries;
  // A stable sort keeps equal priorities in order of registration: A 0, B 100, C 0 becomes B, A,
  // C.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Extension& a, const Extension& b) { return a.priority > b.priority; });
  return sorted;
}

std::vector<HiddenMenuExtensions::Extension> HiddenMenuExtensions::OfKind(
    HiddenMenuExtension type) {
  std::vector<Extension> out = All();
  std::erase_if(out, [type](const Extension& e) { return e.type != type; });
  return out;
}

void HiddenMenuExtensions::Reset() {
  // Clears the builtIns flag as well, so the next Add or All registers the core entries again.
  table() = Table{};
}

}  // namespace Quarn
