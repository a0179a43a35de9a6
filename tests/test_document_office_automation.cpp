/*
 * Checks the automation layer from both sides: a small dispatch object exercised directly, and
 * objects created by class name through a registry. Members are looked up by name without regard
 * to case, arguments and results travel as AutoValue, and failures surface as AutomationError. The
 * registry tests swap in a recording fake for a scope, then confirm that the built-in engine
 * answers again once the scope ends.
 */
#include "document/office/automation.h"

#include <gtest/gtest.h>

#include "document/office/office_engine.h"
#include "support/recording_automation.h"

namespace {

using document::office::AutoArgs;
using document::office::AutomationError;
using document::office::AutoValue;

class Counter : public document::office::AutoDispatch {
 public:
  Counter() {
    // The handlers capture this, so they are valid only while this Counter stays alive at the same
    // address.
    AddMethod("Add", [this](const AutoArgs& args) {
      // Each argument is added as it converts, so if ToInt throws midway, the earlier ones stay in
      // value_.
      for (const auto& a : args) value_ += a.ToInt();
      return AutoValue(value_);
    });
    AddProperty(
        "Value", [this] { return AutoValue(value_); },
        [this](const AutoValue& v) { value_ = v.ToInt(); });
    // Registered with a getter alone, which is why a Put to it throws.
    AddProperty("Name", [] { return AutoValue("counter"); });
  }

 private:
  std::int64_t value_ = 0;
};

TEST(AutoDispatch, MembersAreFoundIgnoringCase) {
  Counter c;
  EXPECT_EQ(c.Invoke("add", {2, 3}), AutoValue(std::int64_t{5}));
  // The total carries over between calls: 0 + 2 + 3 gave 5, and 1 more gives 6.
  EXPECT_EQ(c.Invoke("ADD", {1}), AutoValue(std::int64_t{6}));
  c.Put("vAlUe", 40);
  // Invoke with an empty argument list reads a property.
  EXPECT_EQ(c.Invoke("value", {}), AutoValue(std::int64_t{40}));
}

TEST(AutoDispatch, FailuresAreAutomationErrors) {
  Counter c;
  EXPECT_THROW(c.Invoke("Missing", {}), AutomationError);
  EXPECT_THROW(c.Put("Missing", 1), AutomationError);
  EXPECT_THROW(c.Put("Name", "x"), AutomationError);      // read-only
  EXPECT_THROW(c.Invoke("Value", {1}), AutomationError);  // a property takes no arguments
  EXPECT_THROW(c.Invoke("Add", {AutoValue("seven")}), AutomationError);    // type mismatch
  EXPECT_THROW(document::office::Get(nullptr, "Value"), AutomationError);  // an empty reference
}

TEST(AutoValue, ConversionsAsAnAutomationServerMakesThem) {
  struct Case {
    AutoValue value;
    const char* text;  // nullptr: no text form
    bool has_bool;
    bool as_bool;
  };
  // The whole double 50.0 becomes "50" as text, without a decimal point. A string such as "a.doc"
  // has text but no truth value, and an empty value has neither.
  const Case cases[] = {
      {AutoValue(true), "True", true, true}, {AutoValue(false), "False", true, false},
      {AutoValue(7), "7", true, true},       {AutoValue(0), "0", true, false},
      {AutoValue(50.0), "50", true, true},   {AutoValue("a.doc"), "a.doc", false, false},
      {AutoValue(), nullptr, false, false},
  };
  for (const auto& c : cases) {
    // Names the failing row in the output, since all rows share the same assertions.
    SCOPED_TRACE(c.value.Describe());
    if (c.text)
      EXPECT_EQ(c.value.ToText(), c.text);
    else
      EXPECT_THROW(c.value.ToText(), AutomationError);
    if (c.has_bool)
      EXPECT_EQ(c.value.ToBool(), c.as_bool);
    else
      EXPECT_THROW(c.value.ToBool(), AutomationError);
  }
  EXPECT_EQ(AutoValue(true).ToInt(), -1);  // an automation true has all bits set
  EXPECT_EQ(AutoValue(50.0).ToInt(), 50);
  // A fraction is refused, not rounded, while 50.0 converts because it is whole.
  EXPECT_THROW(AutoValue(50.5).ToInt(), AutomationError);
  EXPECT_EQ(AutoValue(7).ToDouble(), 7.0);
  EXPECT_THROW(AutoValue(7).ToObject(), AutomationError);
  // Describe keeps the type visible: a double shows its ".0" and a string its quotes, unlike
  // ToText.
  EXPECT_EQ(AutoValue(50.0).Describe(), "50.0");
  EXPECT_EQ(AutoValue("x").Describe(), "\"x\"");
}

TEST(AutomationClasses, TheOfficeEngineIsBuiltInUnderWordApplication) {
  document::office::AutoRef app = document::office::CreateAutomationObject("word.application");
  ASSERT_TRUE(app);
  EXPECT_EQ(document::office::Get(app, "Visible"),
            AutoValue(false));  // a new instance is invisible
  EXPECT_THROW(document::office::CreateAutomationObject("Excel.Application"), AutomationError);
}

TEST(AutomationClasses, AScopedClassReplacesAndRestoresTheRegistration) {
  // The log is shared with the factory, so it can still be read after the registration has ended.
  auto log = std::make_shared<testsupport::AutomationLog>();
  {
    document::office::ScopedAutomationClass fake("Word.Application",
                                                 testsupport::RecordingAutomationFactory(log));
    document::office::AutoRef app = document::office::CreateAutomationObject("Word.Application");
    // Documents arrives as a value, and ToObject takes out the reference that Open is called on.
    document::office::Call(document::office::Get(app, "Documents").ToObject(), "Open", {"x.doc"});
    EXPECT_EQ(log->instances, 1);
    // Reading the property is logged as an entry of its own, before the call made on its result.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"Documents", "Documents.Open(\"x.doc\")"}));
  }
  document::office::AutoRef app = document::office::CreateAutomationObject("Word.Application");
  document::office::Put(app, "DisplayAlerts", false);
  EXPECT_EQ(log->instances, 1);  // the engine again, not the fake
  EXPECT_EQ(log->calls.size(), 2u);
}

TEST(AutomationClasses, AFactoryThatGivesNothingIsAnError) {
  // The factory succeeds but returns an empty reference, which creation must turn into an error,
  // not hand to the caller.
  document::office::ScopedAutomationClass broken("Broken.Application",
                                                 [] { return document::office::AutoRef(); });
  EXPECT_THROW(document::office::CreateAutomationObject("Broken.Application"), AutomationError);
}

}  // namespace
