// Whether walking a PAM stack can end in success, the way libpam's dispatcher walks it
// (impression and status, ok/done/bad/die/ignore/reset, jumps, substacks and their reset
// points, the sanity check at the end), every module giving any code it may give.
#pragma once
#include <bitset>
#include <functional>
#include <vector>

#include "platform/desktop/pam_configuration.h"

namespace platform::pam {

// The codes a module's call may return: bit c for code c, and kOutOfRange for a number outside
// them (libpam takes it as PAM_PERM_DENIED with the action "bad").
inline constexpr int kOutOfRange = kReturnCodes;
using Codes = std::bitset<kReturnCodes + 1>;
inline Codes AnyCode() {
  return Codes().set();
}
inline Codes OnlyCode(int code) {
  return Codes().set(size_t(code));
}
inline constexpr int kSuccess = 0, kPermDenied = 6, kAuthErr = 7, kNewAuthtokReqd = 12, kIgnoreCode = 25,
                     kModuleUnknown = 28, kIncomplete = 31;

// What a module handler may return, asked once per handler.
using ModuleCodes = std::function<Codes(const Handler&)>;

// True when some choice of the codes each module may return makes the call succeed: for the
// auth stack PAM_SUCCESS, for the account stack PAM_SUCCESS or PAM_NEW_AUTHTOK_REQD (the lock
// opens for a password that must be changed). An empty stack fails, as libpam's does.
bool CanSucceed(const std::vector<Handler>& stack, StackType type, const ModuleCodes& codes);
}  // namespace platform::pam
