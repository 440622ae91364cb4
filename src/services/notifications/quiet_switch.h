#pragma once

#include <QString>

#include <functional>
#include <optional>

// One notification server's do-not-disturb switch, read and written as text
// so that the value found before a session can be written back exactly.
class QuietSwitch {
  public:
    using Read = std::function<void(std::optional<QString> value)>;
    using Written = std::function<void(bool written)>;

    virtual ~QuietSwitch() = default;

    // The kind's name as the restore record keeps it ("gnome", "xfce" …).
    virtual QString kind() const = 0;
    // The value that keeps other programs' notifications quiet.
    virtual QString quietValue() const = 0;
    // The server still shows critical notifications while quiet.
    virtual bool criticalGetsThrough() const = 0;
    // Nothing when the switch could not be read.
    virtual void read(Read done) = 0;
    virtual void write(const QString& value, Written done) = 0;
};
