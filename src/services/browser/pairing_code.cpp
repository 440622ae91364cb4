#include "services/browser/pairing_code.h"

#include <QRandomGenerator>

QString newPairingCode()
{
    constexpr int length = 8;
    QString code;
    code.reserve(length);
    while (code.size() < length) {
        // 250 is the largest multiple of 10 that fits a byte; drawing again
        // above it keeps every digit exactly as likely as the others.
        const quint32 draw = QRandomGenerator::system()->generate() & 0xffU;
        if (draw < 250)
            code.append(QChar(u'0' + static_cast<char16_t>(draw % 10)));
    }
    return code;
}
