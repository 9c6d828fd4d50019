#include "run/directory.h"

#include "run/run_context.h"

namespace quorvane {

int16_t DirectoryExists(RunContext& run, std::string* name) {
  if (!name->empty() && name->back() == '\\') name->pop_back();
  const std::string remembered = run.dos.CurrentDir();
  // An empty name stands for the current directory; entering that one keeps
  // the same path through TakeIoError as any other name.
  run.dos.ChangeDir(name->empty() ? std::string_view(remembered) : std::string_view(*name));
  const int16_t code = TakeIoError(run);
  run.dos.ChangeDir(remembered);
  return code;
}

}  // namespace quorvane
