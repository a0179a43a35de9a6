/*
 * Each fake object holds its dotted path from the root and a log shared with the others. Invoke
 * and Put extend the path by the member name, record a line, and throw if the path is listed as
 * failing. Invoke otherwise returns a child object at the new path, so chained calls build longer
 * paths.
 */
#include "support/recording_automation.h"

#include <cctype>

namespace testsupport {

namespace {

std::string Lower(std::string text) {
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class RecordingObject : public document::office::AutoObject {
 public:
  RecordingObject(std::shared_ptr<AutomationLog> log, std::string path)
      : log_(std::move(log)), path_(std::move(path)) {}

  document::office::AutoValue Invoke(std::string_view name,
                                     const document::office::AutoArgs& args) override {
    std::string member = Member(name);
    std::string line = member;
    if (!args.empty()) {
      line += '(';
      for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i].Describe();
      line += ')';
    }
    // Recording comes before Fail, so a call that throws still appears in the log.
    log_->calls.push_back(line);
    Fail(member);
    // The child gets the path without arguments: Close on the result of Documents.Open("a.doc") is
    // logged as "Documents.Open.Close".
    return document::office::AutoValue(
        document::office::AutoRef(std::make_shared<RecordingObject>(log_, member)));
  }

  void Put(std::string_view name, const document::office::AutoValue& value) override {
    std::string member = Member(name);
    log_->calls.push_back(member + " := " + value.Describe());
    Fail(member);
  }

 private:
  std::string Member(std::string_view name) const {
    return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
  }
  void Fail(const std::string& member) const {
    // Both sides are lowered, so an exact lookup in the set would not do.
    for (const auto& failing : log_->failing)
      if (Lower(failing) == Lower(member))
        throw document::office::AutomationError("failing " + member);
  }

  std::shared_ptr<AutomationLog> log_;
  std::string path_;
};

}  // namespace

document::office::AutoFactory RecordingAutomationFactory(std::shared_ptr<AutomationLog> log) {
  return [log] {
    ++log->instances;
    return document::office::AutoRef(std::make_shared<RecordingObject>(log, ""));
  };
}

}  // namespace testsupport
