/*
 * Builds the test TLS material by running the openssl tool in a temporary folder and loading the
 * resulting PEM files into Qt objects. The extension file is written first because both signing
 * runs read it, then two unrelated authorities each sign a server certificate for the same hosts.
 * A failing step throws, so a caller gets complete material or an exception. The first successful
 * call to instance() does this work, and later calls return the same object.
 */
#include "support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

const char* const kServerNames = "subjectAltName=DNS:*.merchant-backend.test,DNS:*.merchant-services.test\n"
                                 "basicConstraints=CA:FALSE\n"
                                 "keyUsage=critical,digitalSignature\n"
                                 "extendedKeyUsage=serverAuth\n";

// Blocks for up to a minute. The exit status is tested before the exit code because the code means
// nothing after a crash; a tool that cannot be started also ends up in the throw.
void openssl(const QDir& dir, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + arguments.join(' ').toStdString() + "\n"
                                 + process.readAllStandardError().toStdString());
}

QByteArray readAll(const QDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing " + name.toStdString());
    return file.readAll();
}

// With -nodes the private keys are written unencrypted, so neither openssl nor QSslKey needs a
// passphrase to read them.
const QStringList kEcKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// An authority <name>-ca.pem and a server certificate <name>.pem/.key signed by it.
void makeAuthorityAndServer(const QDir& dir, const QString& name)
{
    openssl(dir, QStringList{"req", "-x509"} + kEcKey
                     + QStringList{"-keyout", name + "-ca.key", "-out", name + "-ca.pem", "-days", "3", "-subj",
                                   "/CN=Merchant " + name + " test authority", "-addext",
                                   "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(dir, QStringList{"req"} + kEcKey
                     + QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=merchant test backend"});
    // The extensions are given here because signing a request does not copy any from it by
    // default; without the subjectAltName the certificate would match no test host.
    openssl(dir, {"x509", "-req", "-in", name + ".csr", "-CA", name + "-ca.pem", "-CAkey", name + "-ca.key",
                  "-CAcreateserial", "-out", name + ".pem", "-days", "3", "-extfile", "server.ext"});
}

TestCertificates make()
{
    // Static, so the folder outlives this call: trustedAuthorityFile is a path into it, not a
    // loaded certificate.
    static QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder for test certificates");
    const QDir dir(folder.path());
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write(kServerNames) < 0)
        throw std::runtime_error("cannot write server.ext");
    // Closing flushes the buffered text to disk before the openssl processes read it.
    extensions.close();
    makeAuthorityAndServer(dir, QStringLiteral("trusted"));
    makeAuthorityAndServer(dir, QStringLiteral("rogue"));

    TestCertificates out;
    out.trustedAuthorityFile = dir.filePath(QStringLiteral("trusted-ca.pem"));
    out.serverCertificate = QSslCertificate(readAll(dir, QStringLiteral("trusted.pem")), QSsl::Pem);
    out.serverKey = QSslKey(readAll(dir, QStringLiteral("trusted.key")), QSsl::Ec, QSsl::Pem);
    out.rogueCertificate = QSslCertificate(readAll(dir, QStringLiteral("rogue.pem")), QSsl::Pem);
    out.rogueKey = QSslKey(readAll(dir, QStringLiteral("rogue.key")), QSsl::Ec, QSsl::Pem);
    // Qt reports unparsable PEM data as a null object rather than an error, hence this check.
    if (out.serverCertificate.isNull() || out.serverKey.isNull() || out.rogueCertificate.isNull() || out.rogueKey.isNull())
        throw std::runtime_error("the test certificates cannot be read back");
    return out;
}

} // namespace

const TestCertificates& TestCertificates::instance()
{
    static const TestCertificates certificates = make();
    return certificates;
}
