#pragma once

#include <QByteArray>
#include <QString>

// A file whose room on the disk is taken while there is room, so that what
// must outlive the program can still be written into it once the disk is
// full: a write goes over the bytes already there and never makes the file
// longer.
class ReservedFile {
public:
    explicit ReservedFile(QString path, qint64 size = 64 * 1024) : _path(std::move(path)), _size(size) {}

    const QString& path() const { return _path; }
    // Makes the file its full size, blank, unless it is already there: what
    // it holds is kept. False when the disk has no room for it.
    bool reserve();
    // Writes `content` over the start and blanks the rest. False when the
    // file was not reserved or `content` does not fit.
    bool write(const QByteArray& content);
    // What was written last, without the blank rest; empty when nothing was.
    QByteArray read() const;
    void remove();

private:
    QString _path;
    qint64 _size;
};
