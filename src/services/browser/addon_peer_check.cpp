#include "services/browser/addon_peer_check.h"

#include "services/browser/addon_identity.h"

namespace {

const QLatin1String chromiumScheme{"chrome-extension://"};
const QLatin1String geckoScheme{"moz-extension://"};

QString buildName(AddonBuild build)
{
    return build == AddonBuild::gecko ? QStringLiteral("Firefox") : QStringLiteral("Chromium-family");
}

}  // namespace

AddonBuild addonBuildOf(const QString& origin)
{
    if (origin.startsWith(chromiumScheme) && origin.size() > chromiumScheme.size())
        return AddonBuild::chromium;
    if (origin.startsWith(geckoScheme) && origin.size() > geckoScheme.size())
        return AddonBuild::gecko;
    return AddonBuild::none;
}

PeerVerdict checkAddonPeer(const PeerClaim& claim)
{
    const AddonBuild build = addonBuildOf(claim.origin);
    PeerVerdict verdict{loopbackPeer(claim.peerPort, claim.serverPort), {}};
    if (build == AddonBuild::chromium && claim.origin.mid(chromiumScheme.size()) != AddonIdentity::chromiumId) {
        verdict.refusal = QStringLiteral("its origin %1 is not Quorvel's add-on").arg(claim.origin);
        return verdict;
    }
    if (!verdict.peer) {
        verdict.refusal = QStringLiteral("no program of this user could be found at its end");
        return verdict;
    }
    const BrowserFamily* family = browserFamilyOf(processNameOf(verdict.peer->program));
    if (build == AddonBuild::none || !family || family->addon != build)
        verdict.refusal = QStringLiteral("it is not a %1 browser").arg(buildName(build));
    return verdict;
}

bool helloFitsOrigin(const QString& origin, const QString& browser)
{
    const bool firefox = browser == QLatin1String("Firefox");
    return addonBuildOf(origin) == (firefox ? AddonBuild::gecko : AddonBuild::chromium);
}

QString describePeer(const std::optional<LoopbackPeer>& peer)
{
    if (!peer)
        return QStringLiteral("an unknown program");
    if (peer->program.isEmpty())
        return QStringLiteral("process %1").arg(peer->pid);
    return QStringLiteral("%1 (process %2, %3)").arg(processNameOf(peer->program)).arg(peer->pid).arg(peer->program);
}
