#pragma once

#include "services/workspace/work_item.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

// Text keys to text values in the order they were stored: the content of the
// session row's allowed_json, kept_json and paths_json columns.
using TextMap = std::vector<std::pair<QString, QString>>;

// One JSON object, keys in the map's order.
QString encodeTextMap(const TextMap& map);
// A blank text, or one that is not a JSON object, reads as an empty map;
// values that are not text are kept in their JSON text form.
TextMap decodeTextMap(const QString& json);

// What the workspace says about an item it is shown.
enum class Verdict { inWorkspace, onPass, needsPermission };

// The list of one session: what belongs to the work, and the passes (timed
// unlocks) granted on the way. Pure bookkeeping; the time is always passed in.
class Workspace {
public:
    // A session has exactly this many passes.
    static constexpr int passesPerSession = 2;

    explicit Workspace(const QStringList& allowed = {});

    // Rebuilds the workspace of a session row: the allowed ids and their
    // titles from `titles` (in its order), the used count clamped to 0…2,
    // the program paths. Passes running at the time are gone.
    static Workspace restore(const TextMap& titles, int unlocksUsed, const TextMap& paths);

    void add(const WorkItem& item);
    void remove(const WorkItem& item);
    void revoke(const WorkItem& item);
    // Spends a pass on the item until `expiry`; false, changing nothing, when
    // none is left. A second pass for the same item costs one of its own.
    bool grant(const WorkItem& item, const QDateTime& expiry, std::chrono::milliseconds length);

    Verdict check(const WorkItem& item, const QDateTime& now) const;

    int unlocksUsed() const { return _unlocksUsed; }
    int passesLeft() const;
    bool canPass() const { return passesLeft() > 0; }

    // Time left of every pass still running after `now`, in grant order.
    std::vector<std::pair<QString, std::chrono::milliseconds>> remaining(const QDateTime& now) const;
    // Share of the pass still left, 0.0 to 1.0, counted in whole seconds.
    double passFraction(const QString& id, const QDateTime& now) const;
    // Ids of passes that have run out at `now`, in grant order. They stay
    // until revoked.
    QStringList expiredGrants(const QDateTime& now) const;

    // Allowed ids in the order they were added.
    const QStringList& allowed() const { return _allowed; }
    bool isAllowed(const QString& id) const { return _allowed.contains(id); }
    std::optional<QString> labelFor(const QString& id) const;
    // Lowercased program path of each allowed app that had one.
    TextMap paths() const { return _paths; }

    // The stored forms of the session row.
    // Each allowed id, in order, to its title (or the part of the id after
    // its last ":" when it has none).
    TextMap allowedTitles() const;
    QString allowedJson() const { return encodeTextMap(allowedTitles()); }
    QString pathsJson() const { return encodeTextMap(_paths); }

private:
    struct Grant {
        QString id;
        QDateTime expiry;
        std::chrono::milliseconds length;
    };

    bool _samePlace(const WorkItem& item) const;
    const Grant* _grantFor(const QString& id) const;

    QStringList _allowed;
    QHash<QString, QString> _titles;
    TextMap _paths;
    std::vector<Grant> _grants;
    int _unlocksUsed = 0;
};
