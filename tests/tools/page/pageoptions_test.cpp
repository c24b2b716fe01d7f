// The table of the page's options: every row is an option the tool takes,
// and form fields become the tool's arguments or a clear refusal.
#include "tools/page/pageoptions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/page/explodeservice.h"
#include "tools/commandline/tooloptions.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Each row is filled in as a form would fill it, with on for a checkbox and 1 otherwise; its
// option must come first in the arguments, the tool's option parser must accept them, and the
// page's JSON must list the field.
TEST(PageOptions, EveryRowIsAnOptionTheToolTakes) {
  for (const tools::PageOption& option : tools::PageOptions()) {
    SCOPED_TRACE(option.field);
    const Fields fields = {{option.field, option.kind == tools::PageOptionKind::kCheckbox ? "on" : "1"}};
    std::vector<std::string> arguments;
    ASSERT_EQ(tools::PageArguments(fields, &arguments), "");
    ASSERT_FALSE(arguments.empty());
    EXPECT_EQ(arguments.front(), option.option);
    tools::ToolOptions parsed;
    EXPECT_EQ(tools::ParseJobOptions(arguments, &parsed), "");
    EXPECT_NE(tools::PageOptionsJson().find(std::string("\"field\":\"") + option.field + "\""), std::string::npos);
  }
}

// Fields turn into arguments in the order given, and an empty value adds nothing; an unknown
// field, or a checkbox value other than on, gives a problem text.
TEST(PageOptions, FieldsBecomeTheToolsArgumentsOrAReason) {
  const struct {
    Fields fields;
    std::vector<std::string> arguments;
    const char* problem;  // "" when the fields are good
  } cases[] = {
      {{{"staves", "2-3"}, {"duplicate-unisons", "on"}}, {"--staves", "2-3", "--duplicate-unisons"}, ""},
      {{{"measures", ""}, {"center-rests", "on"}}, {"--center-rests"}, ""},
      {{{"where-possible", "on"}, {"measures", "3-9"}}, {"--where-possible", "--measures", "3-9"}, ""},
      {{{"implode", "on"}, {"staves", "1-2"}}, {"--implode", "--staves", "1-2"}, ""},
      {{{"colour", "red"}}, {}, "unknown field \"colour\""},
      {{{"center-rests", "yes"}}, {}, "is a checkbox"},
  };
  for (const auto& item : cases) {
    std::vector<std::string> arguments;
    const std::string problem = tools::PageArguments(item.fields, &arguments);
    // An empty expected problem means the fields must go through.
    if (*item.problem == 0) {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(arguments, item.arguments);
    } else {
      EXPECT_NE(problem.find(item.problem), std::string::npos) << problem;
    }
  }
  // A value the tool refuses is refused in the tool's own words.
  std::vector<std::string> arguments;
  // PageArguments passes the reversed range on, and the refusal comes from ParseJobOptions.
  ASSERT_EQ(tools::PageArguments({{"staves", "3-1"}}, &arguments), "");
  tools::ToolOptions parsed;
  EXPECT_EQ(tools::ParseJobOptions(arguments, &parsed), "--staves needs a range A-B of numbers from 1");
}

}  // namespace
