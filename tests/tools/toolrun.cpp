/*
 * Runs a program through the shell with each argument quoted, sending standard output and standard
 * error to files in a temporary folder. It then answers the exit status with both texts read back;
 * RunTool is RunProgram on the built tool.
 */
#include "tests/tools/toolrun.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/musicxml/corpus.h"
#include "tests/support/tempfolder.h"

namespace testsupport {
namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote ends the quoted text, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string ToolPath() { return ZK_TOOL; }

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& standardInput) {
  return RunProgram(ZK_TOOL, arguments, standardInput);
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& standardInput) {
  const TempFolder temporary;
  std::string command = Quoted(program);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " > " + temporary.File("stdout") + " 2> " + temporary.File("stderr") + " < " + Quoted(standardInput);
  ToolRun run;
  const int status = std::system(command.c_str());
  // -1 when the shell did not exit normally, for instance when a signal stopped it.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = temporary.Read("stdout");
  run.errors = temporary.Read("stderr");
  return run;
}

}  // namespace testsupport
