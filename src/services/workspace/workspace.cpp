/*
 * Keeps one session's list in memory and turns it to and from the JSON text of its stored row.
 * Allowed ids, titles, paths and passes are held apart and share the item's id as their key. check
 * consults them in a fixed order: system program, allowed item at its known place, running pass. A
 * pass that runs out stops counting at once, but its entry stays and expiredGrants goes on naming
 * it until the caller revokes it. Neither remove nor revoke gives a used pass back.
 */
#include "services/workspace/workspace.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

const QString* valueOf(const TextMap& map, const QString& key)
{
    for (const auto& [k, v] : map)
        if (k == key)
            return &v;
    return nullptr;
}

// Replaces the value of a key in place, or appends the key at the end.
void setValue(TextMap& map, const QString& key, const QString& value)
{
    for (auto& [k, v] : map) {
        if (k == key) {
            v = value;
            return;
        }
    }
    map.emplace_back(key, value);
}

void removeKey(TextMap& map, const QString& key)
{
    std::erase_if(map, [&](const auto& entry) { return entry.first == key; });
}

// The system's own copy of a program, judged by where it was started from.
// Only this program's own name is held to its exact path.
bool isGenuinelySystem(const WorkItem& item)
{
    // A missing path cannot be judged and passes, while a path that is present but empty does not.
    if (!item.path())
        return true;
    // One case and one kind of slash let the prefixes below match: "C:/Windows/explorer.exe"
    // becomes "c:\windows\explorer.exe".
    const QString path = item.path()->toLower().replace(u'/', u'\\');
    if (path.isEmpty())
        return false;
    if (item.key() == QLatin1String("quorvel"))
        return path == selfPath();
    if (path.startsWith(QLatin1String("c:\\windows\\")))
        return true;
    if (item.key() == QLatin1String("snippingtool") &&
        path.contains(QLatin1String("\\windowsapps\\microsoft.screensketch")))
        return true;
    if (item.key() == QLatin1String("taskmgr") && path.contains(QLatin1String("\\windows\\system32\\")))
        return true;
    return path.startsWith(QLatin1String("\\system\\"));
}

}  // namespace

QString encodeTextMap(const TextMap& map)
{
    Json object = Json::object();
    for (const auto& [key, value] : map)
        object[key.toStdString()] = value.toStdString();
    // The replace handler substitutes a character for invalid UTF-8, where the default one would
    // throw.
    return QString::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace));
}

TextMap decodeTextMap(const QString& json)
{
    if (json.trimmed().isEmpty())
        return {};
    const QByteArray bytes = json.toUtf8();
    // With exceptions turned off, broken text gives a discarded value, which is not an object and
    // so ends as an empty map.
    const Json object = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!object.is_object())
        return {};
    TextMap map;
    map.reserve(object.size());
    for (const auto& [key, value] : object.items()) {
        const std::string text =
            value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, Json::error_handler_t::replace);
        map.emplace_back(QString::fromStdString(key), QString::fromStdString(text));
    }
    return map;
}

Workspace::Workspace(const QStringList& allowed)
{
    for (const QString& id : allowed)
        if (!_allowed.contains(id))
            _allowed.append(id);
}

Workspace Workspace::restore(const TextMap& titles, int unlocksUsed, const TextMap& paths)
{
    Workspace workspace;
    for (const auto& [id, title] : titles) {
        if (!workspace._allowed.contains(id))
            workspace._allowed.append(id);
        workspace._titles.insert(id, title);
    }
    // Paths are taken as stored, and _samePlace compares a lowercased path against them, so they
    // must already be lowercase, as add writes them.
    for (const auto& [id, path] : paths)
        setValue(workspace._paths, id, path);
    workspace._unlocksUsed = std::clamp(unlocksUsed, 0, passesPerSession);
    return workspace;
}

void Workspace::add(const WorkItem& item)
{
    const QString& id = item.id();
    if (!_allowed.contains(id))
        _allowed.append(id);
    // A blank title or an absent path leaves the one remembered earlier, so adding an item again
    // keeps what is known of it.
    if (!item.title().trimmed().isEmpty())
        _titles.insert(id, item.title());
    if (item.path() && !item.path()->isEmpty())
        setValue(_paths, id, item.path()->toLower());
}

void Workspace::remove(const WorkItem& item)
{
    // A running pass lives in _grants and survives this; the caller has to call revoke as well to
    // end it.
    _allowed.removeAll(item.id());
    _titles.remove(item.id());
    removeKey(_paths, item.id());
}

void Workspace::revoke(const WorkItem& item)
{
    std::erase_if(_grants, [&](const Grant& grant) { return grant.id == item.id(); });
}

bool Workspace::grant(const WorkItem& item, const QDateTime& expiry, std::chrono::milliseconds length)
{
    if (!canPass())
        return false;
    const QString& id = item.id();
    auto existing = std::find_if(_grants.begin(), _grants.end(), [&](const Grant& g) { return g.id == id; });
    if (existing != _grants.end()) {
        // A new pass replaces the old one's time instead of adding to it, and the length changes
        // along so that passFraction measures against the new pass.
        existing->expiry = expiry;
        existing->length = length;
    } else {
        _grants.push_back({id, expiry, length});
    }
    // A blank title would only hide the item's name wherever it is shown.
    if (!_titles.contains(id) && !item.title().trimmed().isEmpty())
        _titles.insert(id, item.title());
    ++_unlocksUsed;
    return true;
}

Verdict Workspace::check(const WorkItem& item, const QDateTime& now) const
{
    if (item.kind() == ItemKind::app && systemApps().contains(item.key()) && isGenuinelySystem(item))
        return Verdict::inWorkspace;
    // An allowed item that fails _samePlace is not refused yet: a pass goes by the id alone and
    // can still let it through.
    if (isAllowed(item.id()) && _samePlace(item))
        return Verdict::inWorkspace;
    // At the very moment of expiry the pass is over, which matches the test in expiredGrants.
    if (const Grant* grant = _grantFor(item.id()); grant && grant->expiry > now)
        return Verdict::onPass;
    return Verdict::needsPermission;
}

int Workspace::passesLeft() const
{
    return std::clamp(passesPerSession - _unlocksUsed, 0, passesPerSession);
}

std::vector<std::pair<QString, std::chrono::milliseconds>> Workspace::remaining(const QDateTime& now) const
{
    std::vector<std::pair<QString, std::chrono::milliseconds>> left;
    for (const Grant& grant : _grants)
        if (grant.expiry > now)
            left.emplace_back(grant.id, std::chrono::milliseconds(now.msecsTo(grant.expiry)));
    return left;
}

double Workspace::passFraction(const QString& id, const QDateTime& now) const
{
    const Grant* grant = _grantFor(id);
    if (!grant)
        return 0.0;
    // A length under one second truncates to 0 and must not reach the division below.
    const auto lengthSeconds = std::chrono::duration_cast<std::chrono::seconds>(grant->length).count();
    if (lengthSeconds <= 0)
        return 0.0;
    const qint64 secondsLeft = now.secsTo(grant->expiry);
    // With 90 seconds left of a five-minute pass this is 90 / 300 = 0.3; the clamp turns the
    // negative remainder after expiry into 0.
    return std::clamp(static_cast<double>(secondsLeft) / static_cast<double>(lengthSeconds), 0.0, 1.0);
}

QStringList Workspace::expiredGrants(const QDateTime& now) const
{
    QStringList expired;
    for (const Grant& grant : _grants)
        if (grant.expiry <= now)
            expired.append(grant.id);
    return expired;
}

std::optional<QString> Workspace::labelFor(const QString& id) const
{
    const auto title = _titles.constFind(id);
    if (title == _titles.cend())
        return std::nullopt;
    return *title;
}

TextMap Workspace::allowedTitles() const
{
    TextMap titles;
    titles.reserve(_allowed.size());
    for (const QString& id : _allowed) {
        const auto title = _titles.constFind(id);
        // An id without ":" is used whole, since lastIndexOf gives -1. Once stored and restored,
        // this fallback is an ordinary title to labelFor.
        titles.emplace_back(id, title != _titles.cend() ? *title : id.mid(id.lastIndexOf(u':') + 1));
    }
    return titles;
}

// An allowed app started from another folder than the one it was allowed
// from is another program under the same name.
bool Workspace::_samePlace(const WorkItem& item) const
{
    if (!item.path())
        return true;
    const QString* stored = valueOf(_paths, item.id());
    return !stored || item.path()->toLower() == *stored;
}

const Workspace::Grant* Workspace::_grantFor(const QString& id) const
{
    // grant keeps at most one entry per id, so the first match is the only one. It may have
    // expired, and the pointer can go stale once _grants changes.
    const auto grant = std::find_if(_grants.cbegin(), _grants.cend(), [&](const Grant& g) { return g.id == id; });
    return grant != _grants.cend() ? &*grant : nullptr;
}
