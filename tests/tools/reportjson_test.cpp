// Texts in the JSON report: escaped where JSON needs it, and bytes that are
// not UTF-8 (a path may hold any) replaced so that every parser reads them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tools/report/reportjson.h"

namespace {

// Each text is checked both as the exact literal JsonString makes and as what nlohmann::json reads
// back from it.
TEST(ReportJson, EveryTextBecomesAStringAnyParserReads) {
  struct Case {
    std::string text;
    std::string literal;  // what JsonString answers
    std::string read;     // what a parser reads back
  };
  // The byte sequence that each invalid byte becomes in the expected literals.
  const std::string replacement = "\xEF\xBF\xBD";
  // Control characters are escaped, well-formed multibyte text is kept, and each invalid byte is
  // replaced on its own, which is why the cut, overlong and surrogate cases give two, two and
  // three replacements.
  const Case cases[] = {
      {"plain/path.musicxml", "\"plain/path.musicxml\"", "plain/path.musicxml"},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\"", "say \"hi\"\\"},
      {"two\nlines\tand\x01", "\"two\\nlines\\tand\\u0001\"", "two\nlines\tand\x01"},
      {"Gesang \xC3\xA9 \xE2\x99\xAB \xF0\x9D\x84\x9E", "\"Gesang \xC3\xA9 \xE2\x99\xAB \xF0\x9D\x84\x9E\"",
       "Gesang \xC3\xA9 \xE2\x99\xAB \xF0\x9D\x84\x9E"},
      {"latin1 \xE9t\xE9", "\"latin1 " + replacement + "t" + replacement + "\"",
       "latin1 " + replacement + "t" + replacement},
      {"cut \xE2\x99", "\"cut " + replacement + replacement + "\"", "cut " + replacement + replacement},
      {"overlong \xC0\xAF", "\"overlong " + replacement + replacement + "\"", "overlong " + replacement + replacement},
      {"surrogate \xED\xA0\x80", "\"surrogate " + replacement + replacement + replacement + "\"",
       "surrogate " + replacement + replacement + replacement},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.literal);
    const std::string literal = tools::JsonString(test.text);
    EXPECT_EQ(test.literal, literal);
    const nlohmann::json parsed = nlohmann::json::parse(literal, nullptr, false);
    // A discarded value means the literal is not valid JSON.
    ASSERT_FALSE(parsed.is_discarded());
    EXPECT_EQ(test.read, parsed.get<std::string>());
  }
}

// A failed file reports a null output, a failed status and its error; a done file has no error
// key; both keep an empty staves array, and the summary counts each.
TEST(ReportJson, AFailedFileCarriesItsErrorAndNoOutput) {
  tools::FileReport failed;
  // The stray byte in this input name comes back as the replacement sequence.
  failed.input = "in \xFF.musicxml";
  failed.output = "out.musicxml";
  failed.error = "in.musicxml:3: not well-formed XML";
  tools::FileReport done;
  done.input = "other.xml";
  done.output = "-";
  done.done = true;
  const nlohmann::json report = nlohmann::json::parse(tools::ReportJson({failed, done}, false), nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  const nlohmann::json expected = {
      {"dryRun", false},
      {"files",
       {{{"input", "in \xEF\xBF\xBD.musicxml"},
         {"output", nullptr},
         {"status", "failed"},
         {"error", "in.musicxml:3: not well-formed XML"},
         {"staves", nlohmann::json::array()}},
        {{"input", "other.xml"}, {"output", "-"}, {"status", "done"}, {"staves", nlohmann::json::array()}}}},
      {"summary", {{"files", 2}, {"done", 1}, {"failed", 1}, {"stavesExploded", 0}}}};
  EXPECT_EQ(expected, report);
}

}  // namespace
