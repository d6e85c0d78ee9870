// The program-wide variables of the application: its settings holder and the block of
// request variables through which window procedures hand requests and responses to one
// another.
//
// All of them are static: they exist before the program's code starts and live until
// the process ends. The block is handed to the runtime at start as one piece, apart from
// all other data (module_routines.h). Main thread only.
#pragma once

#include <cstdint>

#include "app/ini_manager.h"
#include "windows/request_codes.h"

namespace quillet {

// The request variables, in the order the runtime gets them.
struct ProgramRequestBlock {
  // The request handed to the next window procedure; its set-up takes it and clears it.
  RequestCode PendingRequest = RequestCode::None;
  // The response of the last window procedure.
  ResponseCode LastResponse = ResponseCode::NotSet;
  // The toolbar navigation request; window controllers reach it through VCRREQUEST.
  std::int32_t NavigationRequest = 0;
};

extern ProgramRequestBlock ProgramRequests;

inline RequestCode& PendingRequest = ProgramRequests.PendingRequest;
inline ResponseCode& LastResponse = ProgramRequests.LastResponse;
inline std::int32_t& NavigationRequest = ProgramRequests.NavigationRequest;

// AppSettings: holds the settings file's name, "Quillet.INI" once the program runs.
// Constructed on first use.
IniManager& AppSettings();

}  // namespace quillet
