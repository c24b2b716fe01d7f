// The choices the page offers, each one row of a table that names the form
// field, the command-line option it becomes and how the page shows it. The
// page builds its form from this table (served as JSON), and the server
// turns the fields of an upload back into the tool's own arguments, so a
// choice reads and fails exactly as the same option does on the command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

enum class PageOptionKind {
  kCheckbox,  // the option alone when ticked ("on")
  kText,      // the option followed by the text, when the text is not empty
};

struct PageOption {
  const char* field;   // the form field's name
  const char* option;  // the tool's option
  PageOptionKind kind;
  const char* label;   // what the page calls it
  const char* hint;    // the placeholder or explanation the page shows
};

// The table, in the order the page shows it.
const std::vector<PageOption>& PageOptions();

// Answers the table as JSON for the page's script.
std::string PageOptionsJson();

// Turns form fields (name, value) into the tool's arguments; answers "" or
// what is wrong with a field (unknown name, a checkbox with another value).
std::string PageArguments(const std::vector<std::pair<std::string, std::string>>& fields,
                          std::vector<std::string>* arguments);

}  // namespace tools
