#include "platform/ui/startup.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/backend.h"
#include "platform/ui/ui_state.h"

namespace qor {

namespace {

struct StartupState {
  StartupDescriptor descriptor;
  bool started = false;  // sysinit ran and the end calls are still due
  bool exitHandlerSet = false;
  bool codeStarted = false;
};

// Never destroyed: the exit handler may run after other statics are gone.
StartupState& Startup() {
  static StartupState* state = new StartupState;
  return *state;
}

// The module routines' end calls, in reverse table order, at most once per sysinit.
void RunModuleEnds() {
  StartupState& state = Startup();
  if (!state.started) return;
  state.started = false;
  const std::vector<ModuleRoutine> modules = state.descriptor.modules;
  for (auto at = modules.rbegin(); at != modules.rend(); ++at)
    if (*at != nullptr) (*at)(1);
}

}  // namespace

void sysinit(const StartupDescriptor& descriptor) {
  StartupState& state = Startup();
  if (state.started) return;
  init();
  state.descriptor = descriptor;
  state.started = true;
  state.codeStarted = false;
  for (ModuleRoutine routine : state.descriptor.modules)
    if (routine != nullptr) routine(0);
  // Registered after the start calls, so that the objects those calls made (function
  // statics) are destroyed only after the end calls have used them.
  if (!state.exitHandlerSet) {
    state.exitHandlerSet = true;
    std::atexit(RunModuleEnds);
  }
}

int checkversion(int version, int /*minor*/, int /*options*/) { return version <= kRuntimeVersion ? 1 : 0; }

void init() { (void)ui::CurrentThread(); }

void code() { Startup().codeStarted = true; }

bool ProgramCodeStarted() { return Startup().codeStarted; }

void* ProgramBlock() { return Startup().descriptor.programBlock; }

void CloseDown() {
  RunModuleEnds();
  ResetWindowServices();
  UseBackend(nullptr);
}

void EndProcess(int code) {
  RunModuleEnds();
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace qor
