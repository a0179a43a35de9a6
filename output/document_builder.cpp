#include "output/document_builder.h"

#include "output/clip_words.h"
#include "output/word_tools.h"

namespace output {

void OfficeDocument::Append(const document::office::ClipBlock& rtf,
                            const document::office::ClipBlock& hints) {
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
