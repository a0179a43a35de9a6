// Late-bound automation: objects whose members are called by name, the way a
// client drives an office application. Member names match ignoring case. A
// failed call is an AutomationError exception. Program identifiers name the
// classes that `CreateAutomationObject` can make; "Word.Application" is the
// built-in office engine unless something else is registered under it (tests
// register recording fakes with ScopedAutomationClass).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace document::office {

class AutoObject;
using AutoRef = std::shared_ptr<AutoObject>;

/// An argument or a result: empty, Boolean, integer, double, text (code page
/// 1251) or an object.
class AutoValue {
 public:
  AutoValue() = default;
  AutoValue(bool b) : value_(b) {}
  AutoValue(int i) : value_(std::int64_t{i}) {}
  AutoValue(std::int64_t i) : value_(i) {}
  AutoValue(double d) : value_(d) {}
  AutoValue(std::string s) : value_(std::move(s)) {}
  AutoValue(const char* s) : value_(std::string(s)) {}
  AutoValue(AutoRef object) : value_(std::move(object)) {}

  bool IsEmpty() const { return value_.index() == 0; }
  bool IsBool() const { return value_.index() == 1; }
  bool IsInt() const { return value_.index() == 2; }
  bool IsDouble() const { return value_.index() == 3; }
  bool IsText() const { return value_.index() == 4; }
  bool IsObject() const { return value_.index() == 5; }

  // Conversions as an automation server makes them; an impossible one throws AutomationError.
  /// Boolean: a Boolean, or a number (non-zero is true).
  bool ToBool() const;
  /// Integer: an integer, a Boolean (true is -1, all bits set) or a whole double.
  std::int64_t ToInt() const;
  /// Double: any number or Boolean.
  double ToDouble() const;
  /// Text: a text, or a number in its plain form.
  std::string ToText() const;
  /// Object: an object held, never null.
  AutoRef ToObject() const;

  /// A short readable form for logs and test records: (empty), true, 7, 50.0, "text", [object].
  std::string Describe() const;

  friend bool operator==(const AutoValue&, const AutoValue&) = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, AutoRef> value_;
};

using AutoArgs = std::vector<AutoValue>;

/// A failed automation call: an unknown member, a wrong argument, or the
/// server's refusal (a missing file, no document open, a conversion failure).
class AutomationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An object reached by automation.
class AutoObject {
 public:
  virtual ~AutoObject() = default;
  /// Calls a method or reads a property named `name` with positional arguments.
  virtual AutoValue Invoke(std::string_view name, const AutoArgs& args) = 0;
  /// Writes a property named `name`.
  virtual void Put(std::string_view name, const AutoValue& value) = 0;
};

/// Invoke with no arguments (reading a property such as App.Documents).
inline AutoValue Get(const AutoRef& object, std::string_view name) {
  if (!object) throw AutomationError("Object required");
  return object->Invoke(name, {});
}
/// Invoke on a possibly empty reference (an empty one is an error).
inline AutoValue Call(const AutoRef& object, std::string_view name, const AutoArgs& args = {}) {
  if (!object) throw AutomationError("Object required");
  return object->Invoke(name, args);
}
inline void Put(const AutoRef& object, std::string_view name, const AutoValue& value) {
  if (!object) throw AutomationError("Object required");
  object->Put(name, value);
}

/// Members declared in a table, looked up ignoring case. Derive and register
/// members in the constructor:
///   AddMethod("Open", [this](const AutoArgs& a) { return Open(a); });
///   AddProperty("DisplayAlerts", getter, setter);
class AutoDispatch : public AutoObject {
 public:
  using Method = std::function<AutoValue(const AutoArgs&)>;
  using Getter = std::function<AutoValue()>;
  using Setter = std::function<void(const AutoValue&)>;

  AutoValue Invoke(std::string_view name, const AutoArgs& args) override;
  void Put(std::string_view name, const AutoValue& value) override;

 protected:
  void AddMethod(std::string_view name, Method method);
  /// A property; a null setter makes it read-only.
  void AddProperty(std::string_view name, Getter getter, Setter setter = nullptr);

 private:
  struct Member {
    Method method;
    Getter getter;
    Setter setter;
  };
  Member& Find(std::string_view name);

  std::map<std::string, Member> members_;  // keyed by the lower-case name
};

/// Makes a new object of a class.
using AutoFactory = std::function<AutoRef()>;

/// Registers (or with a null factory removes) the class of a program
/// identifier; identifiers compare ignoring case. Returns the factory it replaced.
AutoFactory RegisterAutomationClass(std::string_view prog_id, AutoFactory factory);

/// A new object of the class registered for `prog_id`. Throws AutomationError
/// when no class is registered or the factory fails.
AutoRef CreateAutomationObject(std::string_view prog_id);

/// Registers a class for the lifetime of this object and restores the previous one after.
class ScopedAutomationClass {
 public:
  ScopedAutomationClass(std::string prog_id, AutoFactory factory);
  ~ScopedAutomationClass();
  ScopedAutomationClass(const ScopedAutomationClass&) = delete;
  ScopedAutomationClass& operator=(const ScopedAutomationClass&) = delete;

 private:
  std::string prog_id_;
  AutoFactory previous_;
};

}  // namespace document::office
