#include "output/document_builder.h"

#include "output/clip_words.h"
#include "output/word_tools.h"

namespace output {

void OfficeDocument::Append(const platform::ClipBlock& rtf, const platform::ClipBlock& hints) {
  ClipWordsInst.PublishBlocks(rtf, hints);
  WordToolsInst.CopyPaste(true);
}

void OfficeDocument::PageBreak() { WordToolsInst.InsertPageBreak(); }

bool OfficeDocument::SaveAs(const std::string& path, Format format) {
  return format == Format::kRtf ? WordToolsInst.SaveDocumentAsRtf(path)
                                : WordToolsInst.SaveDocumentAs(path);
}

std::string OfficeDocument::LastError() const { return WordToolsInst.LastError; }

}  // namespace output
