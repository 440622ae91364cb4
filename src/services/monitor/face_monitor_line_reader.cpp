/*
 * Keeps an unfinished line in _partial from one feed to the next, with _skipping marking a line
 * already given up.
 */
#include "services/monitor/face_monitor_line_reader.h"

FaceMonitorLineReader::Lines FaceMonitorLineReader::feed(QByteArrayView bytes)
{
    Lines out;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype lineBreak = bytes.indexOf('\n', pos);
        const qsizetype end = lineBreak < 0 ? bytes.size() : lineBreak;
        if (!_skipping) {
            // Checked before appending: with a cap of 10 and 8 bytes held, 2 more fit and 3 more
            // drop the line.
            if (_partial.size() + (end - pos) > _maxLineBytes) {
                _partial.clear();  // releases the memory too
                _skipping = true;
                ++out.dropped;
            } else {
                _partial.append(bytes.sliced(pos, end - pos));
            }
        }
        if (lineBreak < 0)
            break;
        // Decoded only once whole, so a character split between two reads stays intact.
        if (!_skipping)
            out.complete.append(QString::fromUtf8(_partial));
        _partial.truncate(0);  // keeps the capacity for the next line
        _skipping = false;
        pos = lineBreak + 1;
    }
    return out;
}

FaceMonitorLineReader::Lines FaceMonitorLineReader::finish()
{
    Lines out;
    if (!_skipping && !_partial.isEmpty())
        out.complete.append(QString::fromUtf8(_partial));
    _partial.clear();
    _skipping = false;
    return out;
}
