// A tree view over a 400 x 300 recording canvas with two in-memory scroll bars; the root
// label is "root". Tree tests derive their fixtures from it.
#pragma once

#include "platform/ui/scroll_bar.h"
#include "support/recording_canvas.h"
#include "tree/tree.h"

namespace testsupport {

struct TreeViewRig {
  RecordingCanvas canvas{400, 300};
  platform::MemoryScrollBar sbx;
  platform::MemoryScrollBar sby;
  int width = 400;
  int height = 300;
  tree::TTree tree{&canvas, &sbx, &sby, "root", tree::LabelMode::kVerbatim};

  TreeViewRig() {
    tree.HeightRef = &height;
    tree.WidthRef = &width;
  }
};

}  // namespace testsupport
