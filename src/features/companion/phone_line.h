#pragma once

#include <QLabel>

class PhoneLink;

// The companion card's one line about the phone: shown only once the phone
// link has a key and its document is online; amber when the phone left the
// lock.
class PhoneLine : public QLabel {
    Q_OBJECT
public:
    explicit PhoneLine(PhoneLink& link, QWidget* parent = nullptr);

    // True when the line appeared or went away.
    bool refresh();

private:
    PhoneLink& _link;
};
