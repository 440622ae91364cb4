#pragma once

// What the companion phone app last wrote about itself, in this order.
enum class PhoneState {
    notYet,   // the phone has not joined, or its state is unknown
    locked,
    onBreak,
    left,     // the user took the phone out of the lock
};
