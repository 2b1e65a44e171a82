/*
 * Registers once per process, through a function-local static, a Firebird shutdown callback that
 * refuses confirmation requests caused by a signal, and reports whether registration succeeded.
 */
#include "data/FirebirdSignals.h"

#include <ibase.h>

namespace {

int refuseSignalShutdown(const int reason, const int mask, void*)
{
    // Non-zero to a confirmation request stops the shutdown.
    return mask == fb_shut_confirmation && reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

namespace FirebirdSignals {

bool keepConnectionsOnSignals()
{
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
        // An error status has 1 in its first word and a non-zero code in its second.
        return !(status[0] == 1 && status[1] != 0);
    }();
    return registered;
}

} // namespace FirebirdSignals
