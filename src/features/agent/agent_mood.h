#pragma once

#include <QString>

#include <array>

// Nubbo's fifteen moods. The order is fixed, and the names are part of what the
// phone reads, so neither changes without the phone app changing too.
enum class AgentMood {
    greeting,
    listening,
    gettingReady,
    locked,
    deepFocus,
    suspicious,
    phone,
    away,
    cheering,
    proud,
    sad,
    impressed,
    amazed,
    assuring,
    moonwalk,
};

// Every mood in declaration order.
inline constexpr std::array<AgentMood, 15> allAgentMoods = {
    AgentMood::greeting,  AgentMood::listening, AgentMood::gettingReady, AgentMood::locked,
    AgentMood::deepFocus, AgentMood::suspicious, AgentMood::phone,       AgentMood::away,
    AgentMood::cheering,  AgentMood::proud,      AgentMood::sad,         AgentMood::impressed,
    AgentMood::amazed,    AgentMood::assuring,   AgentMood::moonwalk,
};

// The mood's member name, exactly as the phone receives it.
inline QString agentMoodName(AgentMood mood)
{
    switch (mood) {
    case AgentMood::greeting: return QStringLiteral("greeting");
    case AgentMood::listening: return QStringLiteral("listening");
    case AgentMood::gettingReady: return QStringLiteral("gettingReady");
    case AgentMood::locked: return QStringLiteral("locked");
    case AgentMood::deepFocus: return QStringLiteral("deepFocus");
    case AgentMood::suspicious: return QStringLiteral("suspicious");
    case AgentMood::phone: return QStringLiteral("phone");
    case AgentMood::away: return QStringLiteral("away");
    case AgentMood::cheering: return QStringLiteral("cheering");
    case AgentMood::proud: return QStringLiteral("proud");
    case AgentMood::sad: return QStringLiteral("sad");
    case AgentMood::impressed: return QStringLiteral("impressed");
    case AgentMood::amazed: return QStringLiteral("amazed");
    case AgentMood::assuring: return QStringLiteral("assuring");
    case AgentMood::moonwalk: return QStringLiteral("moonwalk");
    }
    return {};
}
