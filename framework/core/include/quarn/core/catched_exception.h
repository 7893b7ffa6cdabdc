#pragma once
// A caught exception with the context it was caught in, for the engine's exception log,
// and the argument errors that public framework calls raise to their caller.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Quarn {

class CatchedException : public std::exception {
 public:
  // Message: prefix, a blank, the exception's type name without namespace, " - ", its text.
  CatchedException(std::string_view prefix, const std::exception& e);
  // For a caught exception of any type (non-standard ones are named "unknown exception").
  CatchedException(std::string_view prefix, std::exception_ptr e);

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }
  const std::string& TypeName() const { return typeName_; }
  // There is no recorded stack in this build; the marker line still closes the entry.
  std::string StackTrace() const { return "\n^^^"; }

  // Writes CatchedException(prefix, e) to the engine's exception log.
  static void Log(std::string_view prefix, const std::exception& e);
  static void Log(std::string_view prefix, std::exception_ptr e);

  // The type name of `e` without its namespace ("runtime_error").
  static std::string ShortTypeName(const std::exception& e);

 private:
  std::string message_;
  std::string typeName_;
};

// An argument error naming the parameter; `what()` is "<message> (Parameter '<name>')".
class ArgumentException : public std::invalid_argument {
 public:
  ArgumentException(const std::string& message, std::string paramName)
      : std::invalid_argument(message + " (Parameter '" + paramName + "')"),
        paramName_(std::move(paramName)) {}
  const std::string& ParamName() const { return paramName_; }

 private:
  std::string paramName_;
};

class ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(std::string paramName)
      : ArgumentException("Value cannot be null.", std::move(paramName)) {}
};

}  // namespace Quarn
