/*
 * Implements late-bound calls by name: AutoValue carries arguments and results between kinds,
 * AutoDispatch looks a member up in its table and runs the stored function, and a registry maps
 * program identifiers to factories. A client gets an object from CreateAutomationObject and then
 * works through Invoke and Put, with refusals reported as AutomationError. Names pass through
 * LowerName both when stored and when looked up, so both sides must keep using it. The registry is
 * shared by the whole process and guarded by its own mutex.
 */
#include "document/office/automation.h"

#include <cmath>
#include <mutex>

#include "document/office/office_engine.h"
#include "platform/files.h"
#include "platform/regional.h"

namespace document::office {

namespace {

std::string LowerName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = platform::LowerCase1251(c);
  return lower;
}

std::string IntText(std::int64_t i) { return std::to_string(i); }

std::string DoubleText(double d) { return platform::FormatPointNumber(d); }

}  // namespace

// Text is not parsed: even the text "True" throws, as do empty and object values.
bool AutoValue::ToBool() const {
  if (IsBool()) return std::get<bool>(value_);
  if (IsInt()) return std::get<std::int64_t>(value_) != 0;
  if (IsDouble()) return std::get<double>(value_) != 0;
  throw AutomationError("Type mismatch: a Boolean is expected, got " + Describe());
}

std::int64_t AutoValue::ToInt() const {
  if (IsInt()) return std::get<std::int64_t>(value_);
  if (IsBool()) return std::get<bool>(value_) ? -1 : 0;
  if (IsDouble()) {
    double d = std::get<double>(value_);
    // Only a finite whole double passes: 7.0 gives 7, while 7.5 falls through to the throw. The
    // 9.0e18 bound stays below 2^63 (about 9.22e18), because casting a double outside the int64
    // range is undefined.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18)
      return static_cast<std::int64_t>(d);
  }
  throw AutomationError("Type mismatch: an integer is expected, got " + Describe());
}

double AutoValue::ToDouble() const {
  if (IsDouble()) return std::get<double>(value_);
  if (IsInt()) return static_cast<double>(std::get<std::int64_t>(value_));
  if (IsBool()) return std::get<bool>(value_) ? -1.0 : 0.0;
  throw AutomationError("Type mismatch: a number is expected, got " + Describe());
}

std::string AutoValue::ToText() const {
  if (IsText()) return std::get<std::string>(value_);
  if (IsInt()) return IntText(std::get<std::int64_t>(value_));
  if (IsDouble()) return DoubleText(std::get<double>(value_));
  if (IsBool()) return std::get<bool>(value_) ? "True" : "False";
  throw AutomationError("Type mismatch: a text is expected, got " + Describe());
}

AutoRef AutoValue::ToObject() const {
  if (IsObject() && std::get<AutoRef>(value_)) return std::get<AutoRef>(value_);
  throw AutomationError("Object required, got " + Describe());
}

std::string AutoValue::Describe() const {
  if (IsEmpty()) return "(empty)";
  if (IsBool()) return std::get<bool>(value_) ? "true" : "false";
  if (IsInt()) return IntText(std::get<std::int64_t>(value_));
  if (IsDouble()) {
    std::string text = DoubleText(std::get<double>(value_));
    // A whole double gets ".0" so that it reads differently from an integer: 50 becomes 50.0. Text
    // that already has a point, an exponent or the n of "nan" and "inf" is left alone.
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
  }
  if (IsText()) return "\"" + std::get<std::string>(value_) + "\"";
  return "[object]";
}

AutoValue AutoDispatch::Invoke(std::string_view name, const AutoArgs& args) {
  Member& member = Find(name);
  // A method receives the arguments unchecked and must judge their number itself; an entry without
  // one is a property, whose getter takes none.
  if (member.method) return member.method(args);
  if (!args.empty())
    throw AutomationError("Wrong number of arguments for property " + std::string(name));
  return member.getter();
}

void AutoDispatch::Put(std::string_view name, const AutoValue& value) {
  Member& member = Find(name);
  // AddMethod stores no setter, so assigning to a method is refused here just like assigning to a
  // read-only property.
  if (!member.setter) throw AutomationError("Member " + std::string(name) + " cannot be assigned");
  member.setter(value);
}

void AutoDispatch::AddMethod(std::string_view name, Method method) {
  members_[LowerName(name)] = Member{std::move(method), nullptr, nullptr};
}

void AutoDispatch::AddProperty(std::string_view name, Getter getter, Setter setter) {
  // Adding a name again, in any letter case, replaces the whole earlier entry, including a method
  // stored under it.
  members_[LowerName(name)] = Member{nullptr, std::move(getter), std::move(setter)};
}

AutoDispatch::Member& AutoDispatch::Find(std::string_view name) {
  auto it = members_.find(LowerName(name));
  if (it == members_.end()) throw AutomationError("Unknown name: " + std::string(name));
  return it->second;
}

namespace {

struct ClassRegistry {
  std::mutex mutex;
  std::map<std::string, AutoFactory> factories;  // keyed by the lower-case identifier

  // Runs once, on the first call of Classes, so the built-in engine is present before any
  // registration can replace it.
  ClassRegistry() { factories[LowerName(kOfficeEngineProgId)] = NewOfficeEngine; }
};

ClassRegistry& Classes() {
  static ClassRegistry registry;
  return registry;
}

}  // namespace

AutoFactory RegisterAutomationClass(std::string_view prog_id, AutoFactory factory) {
  auto& registry = Classes();
  std::lock_guard lock(registry.mutex);
  std::string key = LowerName(prog_id);
  AutoFactory previous;
  auto it = registry.factories.find(key);
  if (it != registry.factories.end()) {
    previous = std::move(it->second);
    // The old entry goes even when the new factory is null, which is how a class is removed; the
    // caller then holds the only way to restore it.
    registry.factories.erase(it);
  }
  if (factory) registry.factories[key] = std::move(factory);
  return previous;
}

AutoRef CreateAutomationObject(std::string_view prog_id) {
  AutoFactory factory;
  {
    auto& registry = Classes();
    std::lock_guard lock(registry.mutex);
    auto it = registry.factories.find(LowerName(prog_id));
    if (it == registry.factories.end())
      throw AutomationError("Invalid class string: " + std::string(prog_id));
    // The factory is copied so that it can run after the lock is released. A factory that itself
    // registers or creates a class would otherwise block on this non-recursive mutex.
    factory = it->second;
  }
  AutoRef object = factory();
  if (!object) throw AutomationError("Cannot create an object of " + std::string(prog_id));
  return object;
}

// The second initializer reads prog_id_, so that member must stay declared before previous_.
ScopedAutomationClass::ScopedAutomationClass(std::string prog_id, AutoFactory factory)
    : prog_id_(std::move(prog_id)),
      previous_(RegisterAutomationClass(prog_id_, std::move(factory))) {}

ScopedAutomationClass::~ScopedAutomationClass() {
  // A null previous_ removes the class again. Nested scopes for one identifier must end in reverse
  // order, or an outer factory comes back too early.
  RegisterAutomationClass(prog_id_, std::move(previous_));
}

}  // namespace document::office
