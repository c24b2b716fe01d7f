#include "tests/tools/toolrun.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/musicxml/corpus.h"
#include "tests/support/tempfolder.h"

namespace testsupport {
namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& arguments) {
  const TempFolder temporary;
  std::string command = ZK_TOOL;
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " > " + temporary.File("stdout") + " 2> " + temporary.File("stderr") + " < /dev/null";
  ToolRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = temporary.Read("stdout");
  run.errors = temporary.Read("stderr");
  return run;
}

}  // namespace testsupport
