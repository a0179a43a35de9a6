// A recording fake of an automation server: every object answers every member
// name, records the call as a line ("Documents.Open(\"a.doc\")",
// "DisplayAlerts := false") and returns a further fake object. Member paths
// listed in `failing` raise an AutomationError instead (after being recorded).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/office/automation.h"

namespace testsupport {

struct AutomationLog {
  std::vector<std::string> calls;
  /// Member paths that fail, compared ignoring case: "ActiveDocument", "Selection.Paste".
  std::set<std::string> failing;
  /// Objects created by the factory (one per Connect).
  int instances = 0;
};

/// A factory for ScopedAutomationClass whose objects all write into `log`.
document::office::AutoFactory RecordingAutomationFactory(std::shared_ptr<AutomationLog> log);

}  // namespace testsupport
