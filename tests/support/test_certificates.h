#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// Test-only TLS material, made with the openssl tool the first time a test process asks for it
// and kept in a temporary folder for the life of the process. Never used outside tests.
//
// The server certificate names the wildcard hosts of the test domains (see test_backend.h). The
// rogue certificate names the same hosts but is signed by an authority that nothing trusts.
struct TestCertificates {
    QString trustedAuthorityFile; // PEM of the authority the tests add to the trusted ones
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    QSslCertificate rogueCertificate;
    QSslKey rogueKey;

    static const TestCertificates& instance();
};
