#pragma once

#include <QHash>
#include <QString>

#include <optional>

class Store;

// Typed, cached access to the settings table. The cache also remembers absent
// keys, and is only changed through this object's writer, once the table took
// the value. Bounded values are clamped when read as when written, so a row
// edited by hand cannot carry a value the program would never write.
class Settings {
public:
    explicit Settings(Store& store) : _store(store) {}

    std::optional<QString> read(const QString& key);
    // true when the key has no row; otherwise exactly when the text is "1".
    bool readBool(const QString& key);
    int readInt(const QString& key, int fallback);
    // As readInt, clamped to lowest … highest.
    int readInt(const QString& key, int fallback, int lowest, int highest);
    QString readText(const QString& key);

    // False when the store could not take it (a full disk): then it is logged,
    // the value read stays the one before, and nothing is thrown, so a press
    // of a switch never ends the program.
    bool set(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value) { return set(key, value ? QStringLiteral("1") : QStringLiteral("0")); }
    bool setInt(const QString& key, int value) { return set(key, QString::number(value)); }

    bool darkMode() { return readBool(QStringLiteral("dark_mode")); }
    // Light or dark: "desktop" (as the desktop prefers), "dark" or "light".
    QString themeChoice();
    bool setThemeChoice(const QString& choice) { return set(QStringLiteral("theme"), choice); }
    bool phoneDetection() { return readBool(QStringLiteral("phone_detection")); }
    bool cameraEnabled() { return readBool(QStringLiteral("camera_enabled")); }
    bool absenceDetection() { return readBool(QStringLiteral("absence_detection")); }
    bool soundEnabled() { return readBool(QStringLiteral("sound_enabled")); }
    bool setPhoneDetection(bool on) { return setBool(QStringLiteral("phone_detection"), on); }
    bool setCameraEnabled(bool on) { return setBool(QStringLiteral("camera_enabled"), on); }
    bool setAbsenceDetection(bool on) { return setBool(QStringLiteral("absence_detection"), on); }
    bool setSoundEnabled(bool on) { return setBool(QStringLiteral("sound_enabled"), on); }

    static constexpr int minAnchorMinutes = 30;
    static constexpr int maxAnchorMinutes = 720;
    static constexpr int minSessionMinutes = 5;
    static constexpr int maxSessionMinutes = 240;
    int anchorMinutes() { return readInt(QStringLiteral("anchor_minutes"), 180, minAnchorMinutes, maxAnchorMinutes); }
    bool setAnchorMinutes(int minutes);
    int lastMinutes() { return readInt(QStringLiteral("last_minutes"), 50, minSessionMinutes, maxSessionMinutes); }
    bool setLastMinutes(int minutes) { return setInt(QStringLiteral("last_minutes"), minutes); }
    int sessionsFinished() { return readInt(QStringLiteral("sessions_finished"), 0); }
    bool setSessionsFinished(int count) { return setInt(QStringLiteral("sessions_finished"), count); }
    int longestFinished() { return readInt(QStringLiteral("longest_finished"), 0); }
    bool setLongestFinished(int minutes) { return setInt(QStringLiteral("longest_finished"), minutes); }
    int absenceGraceSeconds() { return readInt(QStringLiteral("absence_grace_seconds"), 60); }

    QString lastCertificateDay() { return readText(QStringLiteral("last_certificate_day")); }
    bool setLastCertificateDay(const QString& day) { return set(QStringLiteral("last_certificate_day"), day); }
    QString activeBlockId() { return readText(QStringLiteral("active_block")); }
    bool setActiveBlockId(const QString& id) { return set(QStringLiteral("active_block"), id); }
    QString dayPlanJson() { return readText(QStringLiteral("day_plan")); }
    bool setDayPlanJson(const QString& json) { return set(QStringLiteral("day_plan"), json); }
    QString lastContext() { return readText(QStringLiteral("last_context")); }
    bool setLastContext(const QString& text) { return set(QStringLiteral("last_context"), text); }
    QString lastWhy() { return readText(QStringLiteral("last_why")); }
    bool setLastWhy(const QString& text) { return set(QStringLiteral("last_why"), text); }
    QString phoneKey() { return readText(QStringLiteral("phone_key")); }
    bool setPhoneKey(const QString& key) { return set(QStringLiteral("phone_key"), key); }
    QString pairingCode() { return readText(QStringLiteral("pairing_code")); }
    bool setPairingCode(const QString& code) { return set(QStringLiteral("pairing_code"), code); }
    // The origin of the browser add-on the user paired last; empty before any.
    QString addonOrigin() { return readText(QStringLiteral("addon_origin")); }
    void setAddonOrigin(const QString& origin) { set(QStringLiteral("addon_origin"), origin); }
    // Other programs' notifications are quieted while a session is locked (on by default).
    bool quietNotifications() { return readBool(QStringLiteral("quiet_notifications")); }
    bool setQuietNotifications(bool on) { return setBool(QStringLiteral("quiet_notifications"), on); }
    // What Quorvel changed to quiet them, so it is put back exactly: the kind
    // of the server's switch (empty while nothing is changed), the value found
    // before and the value written.
    QString quietedKind() { return readText(QStringLiteral("quieted_kind")); }
    bool setQuietedKind(const QString& kind) { return set(QStringLiteral("quieted_kind"), kind); }
    QString quietedBefore() { return readText(QStringLiteral("quieted_before")); }
    bool setQuietedBefore(const QString& value) { return set(QStringLiteral("quieted_before"), value); }
    QString quietedValue() { return readText(QStringLiteral("quieted_value")); }
    bool setQuietedValue(const QString& value) { return set(QStringLiteral("quieted_value"), value); }

private:
    Store& _store;
    QHash<QString, std::optional<QString>> _cache;
};
