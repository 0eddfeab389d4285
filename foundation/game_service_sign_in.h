// The platform game service's sign-in event (one bool: signed in or not), kept here so that
// framework parts below the missions module can listen; GameCenter_GPGSManager::SignedInEvent
// is this event. Nothing on this platform raises it.
#pragma once

#include "foundation/atomic_event.h"

struct GameServiceSignIn {
    static inline AtomicEvent<bool> SignedInEvent;
};
