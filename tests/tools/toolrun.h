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

// Answers the path of the tool built with the tests.
std::string ToolPath();

// Runs the tool with the arguments (each quoted for the shell), its standard
// input read from `standardInput`, and collects what it printed.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& standardInput = "/dev/null");

// Runs another program (a copy of the tool, a browser) the same way.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& standardInput = "/dev/null");

}  // namespace testsupport
