#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A self-signed certificate for 127.0.0.1 and localhost, made with the openssl
// tool when a test starts, so no key is ever kept in the tree.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    // Throws std::runtime_error when openssl is missing or fails.
    static TestCertificate generate(const QString& folder, const QString& name);
};
