/*
 * Forwards each document step to the Word wrapper; an append publishes the profile on the
 * clipboard first and pastes second, since the paste takes whatever lies there.
 */
#include "output/document_builder.h"

#include "document/office/office_engine.h"

namespace output {

void OfficeDocument::Show(double zoom_percent) {
  word_.SetVisible(true);
  word_.SetZoom(zoom_percent);
}

void OfficeDocument::Append(const document::office::ClipBlock& rtf, Hints hints) {
  // With no hints a null stands where the block of repeated texts would go.
  clipboard_.PublishBlocks(rtf,
                           hints.empty() ? nullptr : document::office::RepeatedTextBlock(hints));
  word_.CopyPaste(true);
}

void OfficeDocument::PageBreak() { word_.InsertPageBreak(); }

bool OfficeDocument::SaveAs(const std::string& path, Format format) {
  return format == Format::kRtf ? word_.SaveDocumentAsRtf(path) : word_.SaveDocumentAs(path);
}

std::string OfficeDocument::LastError() const { return word_.LastError; }

}  // namespace output
