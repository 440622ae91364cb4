#pragma once

#include "services/browser/extension_link.h"
#include "services/browser/request_head.h"

// Reaches ExtensionLink's two input handlers without a socket, for the fuzz
// target and the benchmark. Tests of behaviour go through real sockets instead.
class ExtensionLinkProbe {
public:
    // What the server would answer: 403, 200, or 101 for an upgrade.
    static int request(ExtensionLink& link, const RequestHead& head)
    {
        switch (link._listener->answer(head)) {
        case LinkListener::Answer::refused:
            return 403;
        case LinkListener::Answer::plain:
            return 200;
        case LinkListener::Answer::upgrade:
            return 101;
        }
        return 0;
    }

    static void message(ExtensionLink& link, const QString& text) { link._onMessage(text); }
};
