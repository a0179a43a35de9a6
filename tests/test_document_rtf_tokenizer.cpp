#include <gtest/gtest.h>

#include <string>

#include "document/rtf/tokenizer.h"
#include "document/rtf/writer.h"
#include "platform/text.h"

namespace document::rtf {
namespace {

using namespace platform::literals;

// One line per token: { } \word \wordN sym:c hex:xx u:N[fallback] bin:data "text".
std::string Dump(std::string_view rtf) {
  std::string out;
  for (const Token& t : TokenList(rtf)) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case TokenKind::kGroupStart:
        out += '{';
        break;
      case TokenKind::kGroupEnd:
        out += '}';
        break;
      case TokenKind::kControlWord:
        out += '\\' + std::string(t.word) + (t.has_param ? std::to_string(t.param) : "");
        break;
      case TokenKind::kControlSymbol:
        out += "sym:" + std::string(1, t.symbol == 0 ? '0' : t.symbol);
        break;
      case TokenKind::kHexByte: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "hex:%02x", t.value);
        out += buf;
        break;
      }
      case TokenKind::kUnicode:
        out += "u:" + std::to_string(t.value) + "[" + std::string(t.fallback) + "]";
        break;
      case TokenKind::kBinary:
        out += "bin:" + std::string(t.text);
        break;
      case TokenKind::kText:
        out += '"' + std::string(t.text) + '"';
        break;
    }
  }
  return out;
}

struct Case {
  const char* rtf;
  const char* tokens;
};

class TokenizerCase : public testing::TestWithParam<Case> {};

TEST_P(TokenizerCase, SplitsAsExpected) { EXPECT_EQ(Dump(GetParam().rtf), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(
    Tricky, TokenizerCase,
    testing::Values(
        // the space delimiter belongs to the word, a second space is text
        Case{R"({\b  bold})", R"({ \b " bold" })"},
        Case{R"(\fs24\b0\li-720 x)", R"(\fs24 \b0 \li-720 "x")"},
        // a hyphen not followed by a digit ends the word
        Case{R"(\ql-x)", R"(\ql "-x")"},
        // a digit run ends at a letter
        Case{R"(\f1abc)", R"(\f1 "abc")"},
        // line breaks are no text, and they split runs
        Case{"ab\r\ncd\nef", R"("ab" "cd" "ef")"},
        // backslash before a line end is a paragraph mark
        Case{"a\\\r\nb", R"("a" \par "b")"},
        // control symbols
        Case{R"(\~\-\_\*\\\{\})", "sym:~ sym:- sym:_ sym:* sym:\\ sym:{ sym:}"},
        // escapes: hex digits of either case, a truncated one is a bare symbol
        Case{R"(\'cf\'CF\'c)", R"(hex:cf hex:cf sym:' "c")"}, Case{R"(\'zz)", R"(sym:' "zz")"},
        Case{R"(\')", "sym:'"},
        // \uN takes one fallback character by default: a byte, an escape or a word
        Case{R"(\u1055\'cf!)", R"(u:1055[\'cf] "!")"}, Case{R"(\u1055 ?x)", R"(u:1055[?] "x")"},
        Case{R"(\u-3913 ?)", "u:61623[?]"},
        // \uc2 takes two, \uc0 none; \uc holds within its group only
        Case{R"({\uc2\u1055\'cf\'cfA}\u1055\'cfB)",
             R"({ \uc2 u:1055[\'cf\'cf] "A" } u:1055[\'cf] "B")"},
        Case{R"(\uc0\u1055 X)", R"(\uc0 u:1055[] "X")"},
        // a brace ends the fallback early
        Case{R"({\uc3\u1055 a}b)", R"({ \uc3 u:1055[a] } "b")"},
        // binary data is taken whole, braces and backslashes included
        Case{"\\bin3 {\\}x", R"(bin:{\} "x")"},
        // a \bin longer than the input takes what there is
        Case{"\\bin99 ab", "bin:ab"},
        // unbalanced braces and a trailing backslash still tokenize
        Case{"}}{", "} } {"}, Case{"a\\", "\"a\" sym:0"},
        // an overlong parameter is clamped
        Case{R"(\fs99999999999999 x)", R"(\fs2147483647 "x")"}));

TEST(Writer, DelimitsControlWordsBeforeText) {
  Writer w;
  w.ControlWord("b");
  w.Text("x");
  w.ControlWord("fs", 24);
  w.Text(" y");
  w.ControlWord("par");
  w.ControlWord("pard");
  w.GroupStart();
  w.ControlWord("i");
  w.GroupEnd();
  w.ControlWord("plain");
  w.LineBreak();
  w.Text("z");
  EXPECT_EQ(w.Take(), "\\b x\\fs24  y\\par\\pard{\\i}\\plain \r\nz");
}

TEST(Writer, WritesCharactersWordStyle) {
  Writer w;
  w.Text("\\{}\t"_w + "Ё"_w + "\xA0");
  w.Char(U'€');
  w.Char(U'é');
  w.Char(U'\U0001F600');
  EXPECT_EQ(w.Take(), R"(\\\{\}\tab\'a8\'a0\'88\u233?\u-10179?\u-8704?)");
}

TEST(Writer, TakeEndsDelimited) {
  Writer w;
  w.ControlWord("par");
  EXPECT_EQ(w.Take(), "\\par ");
}

TEST(Writer, EmitReproducesTokens) {
  const std::string rtf = R"({\rtf1{\*\x y}\u1055\'cf\'e0\bin2 }{a\~b}\par})";
  Writer w;
  for (const Token& t : TokenList(rtf)) w.Emit(t);
  EXPECT_EQ(Dump(w.Take()), Dump(R"({\rtf1{\*\x y}\u1055?\'e0\bin2 }{a\~b}\par})"));
}

TEST(Tokenizer, ListenerSeesEveryToken) {
  struct Counter : Listener {
    int groups = 0, words = 0, texts = 0;
    void OnToken(const Token& t) override {
      groups += t.kind == TokenKind::kGroupStart;
      words += t.kind == TokenKind::kControlWord;
      texts += t.kind == TokenKind::kText;
    }
  } counter;
  Tokenize(R"({\rtf1{\b x}\par y})", counter);
  EXPECT_EQ(counter.groups, 2);
  EXPECT_EQ(counter.words, 3);
  EXPECT_EQ(counter.texts, 2);
}

}  // namespace
}  // namespace document::rtf
