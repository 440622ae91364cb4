#pragma once

#include <QString>

// A real file system of a few megabytes (a tmpfs mounted over a test's own
// empty folder) that a test fills to the last byte and frees again, as a
// user's full disk. Mounting needs root, as the test machines run; elsewhere
// `mounted()` is false and the test skips.
class SmallDisk {
public:
    explicit SmallDisk(QString folder, int megabytes = 4);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return _mounted; }
    const QString& path() const { return _folder; }
    // Writes one file until the disk has no byte left.
    void fill();
    // Removes that file.
    void free();

private:
    QString _folder;
    bool _mounted = false;
};
