// The simulated device's fault variables: a test clears them all before arming its own, so that
// no fault of an earlier case or of the caller's environment leaks into a run.
#pragma once

namespace tervane::test {

inline constexpr const char* kDevsimFaultVariables[] = {
    "TERVANE_DEVSIM_FAIL_OPEN",      "TERVANE_DEVSIM_FAIL_READ",
    "TERVANE_DEVSIM_FAIL_WRITE",     "TERVANE_DEVSIM_FAIL_DELETE",
    "TERVANE_DEVSIM_FAIL_MOVE",      "TERVANE_DEVSIM_FAIL_RMDIR",
    "TERVANE_DEVSIM_FAIL_MKDIR",     "TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES",
    "TERVANE_DEVSIM_ZERO_READS",     "TERVANE_DEVSIM_ZERO_READS_AFTER",
    "TERVANE_DEVSIM_ZERO_SIZES",     "TERVANE_DEVSIM_FAIL_FIND",
    "TERVANE_DEVSIM_FAIL_FIND_NEXT",
};

} // namespace tervane::test
