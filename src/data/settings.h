#pragma once

#include <QHash>
#include <QString>

#include <optional>

class Store;

// Typed, cached access to the settings table. The cache also remembers absent
// keys, and is only changed through this object's writer.
class Settings {
public:
    explicit Settings(Store& store) : _store(store) {}

    std::optional<QString> read(const QString& key);
    // true when the key has no row; otherwise exactly when the text is "1".
    bool readBool(const QString& key);
    int readInt(const QString& key, int fallback);
    QString readText(const QString& key);

    void set(const QString& key, const QString& value);
    void setBool(const QString& key, bool value) { set(key, value ? QStringLiteral("1") : QStringLiteral("0")); }
    void setInt(const QString& key, int value) { set(key, QString::number(value)); }

    bool darkMode() { return readBool(QStringLiteral("dark_mode")); }
    bool phoneDetection() { return readBool(QStringLiteral("phone_detection")); }
    bool cameraEnabled() { return readBool(QStringLiteral("camera_enabled")); }
    bool absenceDetection() { return readBool(QStringLiteral("absence_detection")); }
    bool soundEnabled() { return readBool(QStringLiteral("sound_enabled")); }
    void setPhoneDetection(bool on) { setBool(QStringLiteral("phone_detection"), on); }
    void setCameraEnabled(bool on) { setBool(QStringLiteral("camera_enabled"), on); }
    void setAbsenceDetection(bool on) { setBool(QStringLiteral("absence_detection"), on); }
    void setSoundEnabled(bool on) { setBool(QStringLiteral("sound_enabled"), on); }

    static constexpr int minAnchorMinutes = 30;
    static constexpr int maxAnchorMinutes = 720;
    int anchorMinutes() { return readInt(QStringLiteral("anchor_minutes"), 180); }
    void setAnchorMinutes(int minutes);
    int lastMinutes() { return readInt(QStringLiteral("last_minutes"), 50); }
    void setLastMinutes(int minutes) { setInt(QStringLiteral("last_minutes"), minutes); }
    int sessionsFinished() { return readInt(QStringLiteral("sessions_finished"), 0); }
    void setSessionsFinished(int count) { setInt(QStringLiteral("sessions_finished"), count); }
    int longestFinished() { return readInt(QStringLiteral("longest_finished"), 0); }
    void setLongestFinished(int minutes) { setInt(QStringLiteral("longest_finished"), minutes); }
    int absenceGraceSeconds() { return readInt(QStringLiteral("absence_grace_seconds"), 60); }

    QString lastCertificateDay() { return readText(QStringLiteral("last_certificate_day")); }
    void setLastCertificateDay(const QString& day) { set(QStringLiteral("last_certificate_day"), day); }
    QString activeBlockId() { return readText(QStringLiteral("active_block")); }
    void setActiveBlockId(const QString& id) { set(QStringLiteral("active_block"), id); }
    QString dayPlanJson() { return readText(QStringLiteral("day_plan")); }
    void setDayPlanJson(const QString& json) { set(QStringLiteral("day_plan"), json); }
    QString lastContext() { return readText(QStringLiteral("last_context")); }
    void setLastContext(const QString& text) { set(QStringLiteral("last_context"), text); }
    QString lastWhy() { return readText(QStringLiteral("last_why")); }
    void setLastWhy(const QString& text) { set(QStringLiteral("last_why"), text); }
    QString phoneKey() { return readText(QStringLiteral("phone_key")); }
    void setPhoneKey(const QString& key) { set(QStringLiteral("phone_key"), key); }
    QString pairingCode() { return readText(QStringLiteral("pairing_code")); }
    void setPairingCode(const QString& code) { set(QStringLiteral("pairing_code"), code); }
    // The origin of the browser add-on the user paired last; empty before any.
    QString addonOrigin() { return readText(QStringLiteral("addon_origin")); }
    void setAddonOrigin(const QString& origin) { set(QStringLiteral("addon_origin"), origin); }

private:
    Store& _store;
    QHash<QString, std::optional<QString>> _cache;
};
