#pragma once

#include "services/browser/browser_families.h"
#include "services/browser/loopback_peer.h"

#include <QString>

#include <functional>
#include <optional>

// What a connection that asks to become the add-on's link says of itself,
// and where it comes from.
struct PeerClaim {
    QString origin;
    quint16 peerPort = 0;
    quint16 serverPort = 0;
};

// Whether the connection may go on to pairing, and who it is.
struct PeerVerdict {
    // The process found at the other end; none when it could not be found.
    std::optional<LoopbackPeer> peer;
    // Why it is turned away, for the log; empty when it may go on.
    QString refusal;

    bool allowed() const { return refusal.isEmpty(); }
};

using PeerCheck = std::function<PeerVerdict(const PeerClaim&)>;

// The add-on build an origin belongs to: "chrome-extension://" the Chromium
// one, "moz-extension://" the Firefox one; none for anything else.
AddonBuild addonBuildOf(const QString& origin);

// Only a browser can be the add-on: the process at the other end of the
// loopback connection, found through the system's socket tables, runs as this
// user a browser program of the build its origin names, and a Chromium
// origin carries the add-on's fixed id. Any program can claim any origin and
// know the pairing code; none but the browser can be the browser.
PeerVerdict checkAddonPeer(const PeerClaim& claim);

// Whether the browser an add-on names in its hello is one its build runs in.
bool helloFitsOrigin(const QString& origin, const QString& browser);

// "python3 (process 4242, /usr/bin/python3)", for the log and the excuses.
QString describePeer(const std::optional<LoopbackPeer>& peer);
