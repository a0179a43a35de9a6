/*
 * Exercises a process-wide clipboard through its static functions: formats are registered by name,
 * and blocks are stored under them between Open and Close. Contents outlive a single test, so
 * tests start by emptying it or by calling SetTexts, which replaces everything. Each successful
 * Open needs its Close, or the next Open or SetTexts fails.
 */
#include "document/office/clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using document::office::Clipboard;

TEST(ClipboardFormats, RegisteredByNameIgnoringCase) {
  unsigned rtf = document::office::RegisterClipboardFormat("Rich Text Format");
  // Registered formats get ids from 0xC000 to 0xFFFF, the range Windows uses for them.
  EXPECT_GE(rtf, 0xC000u);
  EXPECT_LE(rtf, 0xFFFFu);
  EXPECT_EQ(document::office::RegisterClipboardFormat("RICH TEXT FORMAT"), rtf);
  EXPECT_NE(document::office::RegisterClipboardFormat("HTML Format"), rtf);
  // The spelling of the first registration is kept, although the upper-case one returned the same
  // id.
  EXPECT_EQ(document::office::ClipboardFormatName(rtf), "Rich Text Format");
  EXPECT_EQ(document::office::RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(document::office::ClipboardFormatName(12345), "");
}

TEST(Clipboard, SetNeedsAnOpenClipboardAndEmptyDropsEveryFormat) {
  unsigned rtf = document::office::RegisterClipboardFormat("Rich Text Format");
  auto block = document::office::AllocClipBlock(4);
  // With a valid block in hand, the refusal that follows can only come from the clipboard not
  // being open.
  ASSERT_TRUE(block);
  EXPECT_FALSE(Clipboard::SetData(rtf, block));  // not open
  EXPECT_FALSE(Clipboard::Empty());

  ASSERT_TRUE(Clipboard::Open());
  EXPECT_FALSE(Clipboard::Open());  // already open
  EXPECT_TRUE(Clipboard::Empty());
  EXPECT_TRUE(Clipboard::SetData(rtf, block));
  EXPECT_TRUE(
      Clipboard::SetData(document::office::kClipFormatText, document::office::AllocClipBlock(1)));
  // Format 0, the id a failed registration returns, and a null block are both refused even while
  // the clipboard is open.
  EXPECT_FALSE(Clipboard::SetData(0, block));
  EXPECT_FALSE(Clipboard::SetData(rtf, nullptr));
  EXPECT_TRUE(Clipboard::Close());
  EXPECT_FALSE(Clipboard::Close());

  EXPECT_EQ(Clipboard::GetData(rtf), block);  // the very block handed over
  // Formats are listed in the order they were set above.
  EXPECT_EQ(Clipboard::Formats(), (std::vector<unsigned>{rtf, document::office::kClipFormatText}));

  ASSERT_TRUE(Clipboard::Open());
  Clipboard::Empty();
  Clipboard::Close();
  EXPECT_FALSE(Clipboard::IsFormatAvailable(rtf));
  EXPECT_FALSE(Clipboard::GetData(rtf));
  EXPECT_TRUE(Clipboard::Formats().empty());
}

TEST(Clipboard, OneBlockPerFormatTheLastSetWins) {
  unsigned rtf = document::office::RegisterClipboardFormat("Rich Text Format");
  ASSERT_TRUE(Clipboard::SetTexts({{rtf, "first"}}));
  ASSERT_TRUE(Clipboard::Open());
  // The block starts zero-filled, so writing one of its three bytes leaves a terminator and the
  // text reads as "x".
  auto second = document::office::AllocClipBlock(3);
  (*second)[0] = 'x';
  // There is no Empty before this, so the new block must replace "first" under the same format,
  // not add a second entry.
  Clipboard::SetData(rtf, second);
  Clipboard::Close();
  EXPECT_EQ(Clipboard::Formats().size(), 1u);
  EXPECT_EQ(Clipboard::GetText(rtf), "x");
}

TEST(Clipboard, TextsAreZeroTerminatedBlocksAndReadUpToTheFirstZero) {
  unsigned rtf = document::office::RegisterClipboardFormat("Rich Text Format");
  std::uint64_t before = Clipboard::SequenceNumber();
  ASSERT_TRUE(Clipboard::SetTexts({{rtf, "{\\rtf1 a}"}, {document::office::kClipFormatText, "a"}}));
  EXPECT_GT(Clipboard::SequenceNumber(), before);
  auto block = Clipboard::GetData(rtf);
  ASSERT_TRUE(block);
  // The text has 9 characters, and the terminating zero makes 10.
  EXPECT_EQ(block->size(), 10u);
  EXPECT_EQ(block->back(), '\0');
  EXPECT_EQ(Clipboard::GetText(rtf), "{\\rtf1 a}");
  EXPECT_EQ(Clipboard::GetText(document::office::kClipFormatText), "a");

  // The explicit length 5 keeps the inner zero and "cd" in the string; reading then stops after
  // "ab".
  ASSERT_TRUE(Clipboard::SetTexts({{rtf, std::string("ab\0cd", 5)}}));
  EXPECT_EQ(Clipboard::GetText(rtf), "ab");
  EXPECT_FALSE(Clipboard::GetText(document::office::kClipFormatText));  // emptied first
}

TEST(Clipboard, SetTextsFailsWhileSomeoneHoldsItOpen) {
  unsigned rtf = document::office::RegisterClipboardFormat("Rich Text Format");
  ASSERT_TRUE(Clipboard::SetTexts({{rtf, "kept"}}));
  ASSERT_TRUE(Clipboard::Open());
  // The failure must come before anything is emptied, so the earlier text survives.
  EXPECT_FALSE(Clipboard::SetTexts({{rtf, "lost"}}));
  Clipboard::Close();
  EXPECT_EQ(Clipboard::GetText(rtf), "kept");
}

TEST(ClipBlock, AllocationIsZeroFilledAndAnImpossibleSizeGivesNull) {
  auto block = document::office::AllocClipBlock(16);
  ASSERT_TRUE(block);
  EXPECT_EQ(std::count(block->begin(), block->end(), '\0'), 16);
  // The largest possible size cannot be allocated, and this is reported as a null block, not an
  // exception.
  EXPECT_FALSE(document::office::AllocClipBlock(static_cast<std::size_t>(-1)));
}

}  // namespace
