// Runs the explode-layers program as a user does, for the tool's tests.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ToolRun {
  int status = -1;     // exit status, -1 when the program did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs the tool with the arguments (each quoted for the shell) and collects what it printed.
ToolRun RunTool(const std::vector<std::string>& arguments);

}  // namespace testsupport
