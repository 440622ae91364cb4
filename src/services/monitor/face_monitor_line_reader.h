#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// Cuts a child's output stream into lines. Bytes arrive in arbitrary chunks, so
// a line may span several reads; a line longer than the cap is dropped as soon
// as it crosses it (so an endless line costs no more than the cap), and the
// reader picks up again after its line break. Invalid UTF-8 is replaced, never
// fatal.
class FaceMonitorLineReader {
public:
    static constexpr qsizetype defaultMaxLineBytes = 64 * 1024;

    struct Lines {
        QStringList complete;  // in stream order, without their line breaks
        int dropped = 0;       // lines that crossed the cap
    };

    explicit FaceMonitorLineReader(qsizetype maxLineBytes = defaultMaxLineBytes) : _maxLineBytes(maxLineBytes) {}

    Lines feed(QByteArrayView bytes);
    // End of the stream: an unterminated last line still counts as a line.
    Lines finish();

private:
    qsizetype _maxLineBytes;
    QByteArray _partial;
    bool _skipping = false;  // inside a line that was already dropped
};
