/*
 * Writes small JSON files into temporary folders and checks what AppSettings::fromFile makes of
 * them: cleaned values, refused values that stay empty, and the log lines that go with them. A
 * LogCapture is created before each read, because the lines written during the read are part of
 * the result. Two further tests cover the choice of the file through the environment and the file
 * shipped with the program.
 */
#include "app/config/app_settings.h"

#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds one settings file in a temporary folder that is deleted with the object, so it must stay
// alive while the file is read.
class SettingsFile {
public:
    explicit SettingsFile(const QByteArray& content)
    {
        // The folder member is initialised before this body runs, so path() already works. The
        // file closes at the end of the constructor, which flushes the content before a test reads
        // it.
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("merchant.json")); }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(AppSettings, ReadsEverySetting)
{
    const SettingsFile file(R"({
        "backendDomain": "Backend.Example",
        "paymentHubBaseAddress": "https://hub.example/api",
        "countriesServiceAddress": "https://countries.example/api/v1/countries",
        "geolocationServiceAddresses": ["http://a.example/json", "https://b.example", "https://c.example/json"],
        "demoCredential": {"login": "Q417", "password": "605213", "serialNumber": "QXWVZTR"},
        "supportEmailAddress": "help@shop.example",
        "cloudMessaging": {"apiKey": "k", "appId": "1:2:web:3", "projectId": "shop-project"},
        "installerPublisher": " Merchant Software SARL ",
        "connectivityProbeHosts": ["One.example", "two.example"],
        "socialLinks": {"linkedIn": "https://social.example/in", "whatsapp": "https://wa.example/228"},
        "extraCertificateAuthorities": ["certs/test-ca.pem"],
        "hostOverrides": {"TG.backend.example": "127.0.0.1:8443", "hub.example": "[::1]:9443"},
        "cardCheckout": {"address": "https://checkout.example", "apiKey": "123456789012abcdef012345.12345678", "siteId": 654321}
    })");
    LogCapture logs;
    const AppSettings s = AppSettings::fromFile(file.path());
    // Host names are lowered: "Backend.Example" in the file, "backend.example" here.
    EXPECT_EQ(s.backendDomain, "backend.example");
    EXPECT_EQ(s.paymentHubBaseAddress, "https://hub.example/api");
    EXPECT_EQ(s.countriesServiceAddress, "https://countries.example/api/v1/countries");
    EXPECT_EQ(s.geolocationServiceAddresses.size(), 3);
    EXPECT_EQ(s.demoLogin, QString("Q417"));
    EXPECT_EQ(s.demoPassword, QString("605213"));
    EXPECT_EQ(s.demoSerialNumber, QString("QXWVZTR"));
    EXPECT_EQ(s.supportEmailAddress, "help@shop.example");
    EXPECT_EQ(s.cloudMessaging.apiKey, "k");
    EXPECT_EQ(s.cloudMessaging.projectId, "shop-project");
    // The file leaves this key out, and a missing text reads as empty without a log line.
    EXPECT_EQ(s.cloudMessaging.storageBucket, "");
    // The spaces around the name in the file are trimmed; those inside stay.
    EXPECT_EQ(s.installerPublisher, "Merchant Software SARL");
    EXPECT_EQ(s.connectivityProbeHosts, (QStringList{"one.example", "two.example"}));
    EXPECT_EQ(s.socialLinks.linkedIn, "https://social.example/in");
    EXPECT_EQ(s.socialLinks.whatsapp, "https://wa.example/228");
    EXPECT_EQ(s.socialLinks.facebook, "") << "a page left out is not configured";
    // A relative certificate path is resolved against the folder of the settings file, not the
    // working directory.
    EXPECT_EQ(s.extraCertificateAuthorities, QStringList{QDir(file.dir()).filePath("certs/test-ca.pem")});
    ASSERT_EQ(s.hostOverrides.size(), 2);
    // The key is found in lower case although the file writes "TG.backend.example"; the number
    // after the colon becomes the port.
    EXPECT_EQ(s.hostOverrides.value("tg.backend.example").port, 8443);
    // An IPv6 target stands in brackets, which keeps its own colons apart from the one before the
    // port.
    EXPECT_TRUE(s.hostOverrides.value("hub.example").address.isLoopback());
    EXPECT_TRUE(s.cardCheckout.isConfigured());
    EXPECT_EQ(s.cardCheckout.siteId, 654321);
    EXPECT_TRUE(logs.lines().isEmpty()) << logs.all().toStdString();
}

TEST(AppSettings, RefusesUnsafeOrMalformedValuesByKeyAlone)
{
    // The literal needs its own delimiter: the text alert(1)" below contains the two characters
    // that would end a plain raw string.
    const SettingsFile file(R"json({
        "backendDomain": "backend.example/api?x=",
        "paymentHubBaseAddress": "http://hub.example/api",
        "countriesServiceAddress": "countries.example",
        "geolocationServiceAddresses": ["ftp://a.example", "https://b.example"],
        "demoCredential": {"login": 417, "password": "", "serialNumber": "QXWVZTR"},
        "connectivityProbeHosts": ["https://a.example/", 5, "b.example"],
        "hostOverrides": {"tg.backend.example": "10.0.0.8:443", "bj.backend.example": "127.0.0.1:0", "x": 5},
        "socialLinks": {"facebook": "javascript:alert(1)", "tikTok": "https://tiktok.example/@shop"},
        "cardCheckout": {"address": "http://checkout.example", "apiKey": "k", "siteId": "654321"}
    })json");
    LogCapture logs;
    const AppSettings s = AppSettings::fromFile(file.path());
    // A domain must be a bare host name; this one brings a path and a query.
    EXPECT_TRUE(s.backendDomain.isEmpty());
    EXPECT_TRUE(s.paymentHubBaseAddress.isEmpty());
    EXPECT_TRUE(s.countriesServiceAddress.isEmpty());
    // One bad address empties this whole list, even though the second entry is a valid HTTPS
    // address. The probe hosts below behave differently: there only the bad entries are dropped.
    EXPECT_TRUE(s.geolocationServiceAddresses.isEmpty());
    // The login is the number 417 in the file, and a number is not taken for a text.
    EXPECT_FALSE(s.demoLogin);
    EXPECT_FALSE(s.demoPassword) << "an empty value is no credential";
    // Fields of a group are judged one by one: the serial number survives its two refused
    // neighbours.
    EXPECT_EQ(s.demoSerialNumber, QString("QXWVZTR"));
    EXPECT_TRUE(s.hostOverrides.isEmpty()) << "only loopback targets with a port";
    EXPECT_EQ(s.connectivityProbeHosts, QStringList{"b.example"}) << "host names only";
    EXPECT_EQ(s.socialLinks.facebook, "") << "only web addresses open from the account screen";
    EXPECT_EQ(s.socialLinks.tikTok, "https://tiktok.example/@shop");
    EXPECT_TRUE(s.cardCheckout.address.isEmpty()) << "the card checkout is reached over HTTPS only";
    // The digits are in quotes in the file, so the value is refused and the number stays 0.
    EXPECT_EQ(s.cardCheckout.siteId, 0);
    EXPECT_FALSE(s.cardCheckout.isConfigured());
    // The quotes are part of the expected line. Nested keys appear by their own name, such as
    // "login", except the site number, which carries its group.
    for (const char* key : {"\"backendDomain\"", "\"paymentHubBaseAddress\"", "\"countriesServiceAddress\"",
                            "\"geolocationServiceAddresses\"", "\"login\"", "\"hostOverrides\"",
                            "\"connectivityProbeHosts\"", "\"facebook\"", "\"cardCheckout.siteId\""})
        EXPECT_TRUE(logs.contains(QString("Settings: ignored ") + key)) << key;
    // Even an accepted credential must not reach the log.
    EXPECT_FALSE(logs.contains("QXWVZTR"));
}

TEST(AppSettings, AnUnreadableFileGivesEmptySettingsAndALine)
{
    // The text around a fault may be a credential: the line gives where the fault is, never the text.
    for (const QByteArray& content : {QByteArray("{not json"), QByteArray("[1]"),
                                      QByteArray(R"({"demoCredential": {"password": "s3cret-PASS" "x"}})")}) {
        // The three contents are broken syntax, a root that is not an object, and a missing comma
        // right after a password, which puts the secret next to the fault.
        const SettingsFile file(content);
        LogCapture logs;
        const AppSettings s = AppSettings::fromFile(file.path());
        EXPECT_TRUE(s.backendDomain.isEmpty());
        EXPECT_TRUE(logs.contains("Settings: cannot read " + file.path()));
        EXPECT_FALSE(logs.contains("s3cret")) << content.toStdString();
    }
    LogCapture logs;
    // A missing file is treated like an unreadable one: empty settings and a line, no exception.
    EXPECT_TRUE(AppSettings::fromFile("/nonexistent/merchant.json").geolocationServiceAddresses.isEmpty());
    EXPECT_TRUE(logs.contains("Settings: cannot read /nonexistent/merchant.json"));
}

TEST(AppSettings, TheEnvironmentNamesAnotherFile)
{
    // Cleared first, so that a variable set in the shell running the tests cannot change the
    // default path.
    qunsetenv(AppSettings::environmentVariable);
    EXPECT_EQ(AppSettings::configFilePath(), QCoreApplication::applicationDirPath() + "/config/merchant.json");
    qputenv(AppSettings::environmentVariable, "/etc/merchant/staging.json");
    EXPECT_EQ(AppSettings::configFilePath(), "/etc/merchant/staging.json");
    // The environment belongs to the process; left set, it would redirect later tests.
    qunsetenv(AppSettings::environmentVariable);
}

TEST(AppSettings, TheShippedFileReadsCleanly)
{
    LogCapture logs;
    // The macro is a string literal joined to the path at compile time; the file lies two folders
    // above the test data.
    const AppSettings s = AppSettings::fromFile(QStringLiteral(MERCHANT_TEST_DATA_DIR "/../../config/merchant.json"));
    EXPECT_FALSE(s.backendDomain.isEmpty());
    EXPECT_TRUE(s.paymentHubBaseAddress.endsWith("/api"));
    EXPECT_TRUE(s.countriesServiceAddress.endsWith("/api/v1/countries"));
    EXPECT_EQ(s.geolocationServiceAddresses.size(), 3);
    EXPECT_EQ(s.connectivityProbeHosts.size(), 2);
    EXPECT_TRUE(s.hostOverrides.isEmpty());
    EXPECT_TRUE(s.extraCertificateAuthorities.isEmpty());
    EXPECT_FALSE(s.cardCheckout.isConfigured()) << "shipped without a card-checkout account";
    for (const QString& page : {s.socialLinks.linkedIn, s.socialLinks.tikTok, s.socialLinks.facebook,
                                s.socialLinks.instagram, s.socialLinks.whatsapp})
        EXPECT_TRUE(page.startsWith("https://")) << page.toStdString();
    // A value the reader refuses would leave a line here, so this also covers settings not checked
    // above.
    EXPECT_TRUE(logs.lines().isEmpty()) << logs.all().toStdString();
}
