#include "services/workspace/workspace_guard_host_call.h"

#include "core/log.h"

#include <QString>

#include <exception>

bool callHost(const char* name, const std::function<void()>& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[Guard] %1 failed: %2").arg(QLatin1String(name), QString::fromLocal8Bit(error.what())));
    } catch (...) {
        logLine(QStringLiteral("[Guard] %1 failed: an unknown error").arg(QLatin1String(name)));
    }
    return false;
}
