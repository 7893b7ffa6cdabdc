/*
 * Turns an exception into a single log line of the form "prefix Type - what". The constructors
 * build the text, and the Log overloads wrap an exception in a temporary and pass its message to
 * the engine log.
 */
#include "quarn/core/catched_exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/log.h"

namespace Quarn {

namespace {
std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

std::string stripNamespace(std::string name) {
  // Template arguments may hold "::" too; cut only at the top level.
  int depth = 0;
  // Holds the position after the last top-level "::". For "app::Failure<std::string>" it ends at
  // 5, giving "Failure<std::string>".
  size_t cut = std::string::npos;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<')
      ++depth;
    else if (name[i] == '>')
      --depth;
    else if (depth == 0 && name[i] == ':' && name[i + 1] == ':')
      cut = i + 2;
  }
  return cut == std::string::npos ? name : name.substr(cut);
}
}  // namespace

std::string CatchedException::ShortTypeName(const std::exception& e) {
  // typeid on a reference to a polymorphic class yields the dynamic type, so a derived exception
  // is named as itself even when caught as std::exception.
  return stripNamespace(demangle(typeid(e).name()));
}

CatchedException::CatchedException(std::string_view prefix, const std::exception& e)
    : typeName_(ShortTypeName(e)) {
  message_ = std::string(prefix) + " " + typeName_ + " - " + e.what();
}

CatchedException::CatchedException(std::string_view prefix, std::exception_ptr e) {
  try {
    // Rethrowing is how the type behind an exception_ptr is recovered. A null pointer must not be
    // rethrown, so it takes the unknown wording, as does anything not derived from std::exception.
    if (e) std::rethrow_exception(e);
    typeName_ = "unknown exception";
    message_ = std::string(prefix) + " " + typeName_ + " - ";
  } catch (const std::exception& inner) {
    *this = CatchedException(prefix, inner);
  } catch (...) {
    typeName_ = "unknown exception";
    message_ = std::string(prefix) + " " + typeName_ + " - ";
  }
}

void CatchedException::Log(std::string_view prefix, const std::exception& e) {
  engine::Log::exception(CatchedException(prefix, e).Message());
}

void CatchedException::Log(std::string_view prefix, std::exception_ptr e) {
  engine::Log::exception(CatchedException(prefix, std::move(e)).Message());
}

}  // namespace Quarn
