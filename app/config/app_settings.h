#pragma once

// The settings of the application: where the merchant backend and the outside services are, and
// the demo credential. They are read once from the configuration file shipped beside the program
// (config/merchant.json next to the executable); the environment variable MERCHANT_CONFIG names
// another file for tests, staging and deployments. Nothing here has a value in the source code.
//
// Two settings serve tests and staging only:
//   "extraCertificateAuthorities": PEM files of authorities trusted besides the system ones;
//   "hostOverrides": host name -> "127.0.0.1:port" (loopback only): requests for that host go to
//       the given address while the "Host" header and the certificate check keep the real name.
//
// File form (every key optional; a missing or refused value stays empty):
//   {
//     "backendDomain": "backend.example",
//     "paymentHubBaseAddress": "https://hub.example/api",
//     "countriesServiceAddress": "https://countries.example/api/v1/countries",
//     "geolocationServiceAddresses": ["http://a.example/json", "https://b.example", "https://c.example/json"],
//     "demoCredential": {"login": "", "password": "", "serialNumber": ""},
//     "supportEmailAddress": "support@example",
//     "cloudMessaging": {"apiKey": "", "appId": "", "messagingSenderId": "", "projectId": "",
//                        "authDomain": "", "storageBucket": "", "measurementId": ""},
//     "installerPublisher": "Publisher Ltd",
//     "connectivityProbeHosts": ["www.example.com", "www.example.net"],
//     "socialLinks": {"linkedIn": "https://...", "tikTok": "https://...", "facebook": "https://...",
//                     "instagram": "https://...", "whatsapp": "https://..."},
//     "extraCertificateAuthorities": ["test-ca.pem"],
//     "hostOverrides": {"tg.backend.example": "127.0.0.1:8443"},
//     "cardCheckout": {"address": "https://checkout.example", "apiKey": "", "siteId": 0},
//     "writeSettleSeconds": 300
//   }

#include "platform/cloud_messaging.h"

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class AppSettings {
public:
    struct HostTarget {
        QHostAddress address;
        quint16 port = 0;
        bool operator==(const HostTarget&) const = default;
    };

    // The cloud-messaging project of the operator. The key is a secret: never logged.
    using CloudOptions = platform::CloudMessagingOptions;

    QString backendDomain;
    QString paymentHubBaseAddress;            // HTTPS, ending in "/api"
    QString countriesServiceAddress;          // HTTPS, full address of the list
    QStringList geolocationServiceAddresses;  // in the order they are asked
    // The demo account's credential; none when not configured. Never logged.
    std::optional<QString> demoLogin;
    std::optional<QString> demoPassword;
    std::optional<QString> demoSerialNumber;
    QString supportEmailAddress; // quoted where the service is not available
    QString mapServiceAddress;   // the map service whose search links the shared tickets carry
    CloudOptions cloudMessaging;
    // The publisher whose code signature a downloaded Windows installer must carry (the signer
    // certificate's subject name); none configured means no installer is ever started.
    QString installerPublisher;
    // The public hosts looked up, after the countries service's host, to tell whether the
    // connection reaches the internet (host names, in the order they are tried).
    QStringList connectivityProbeHosts;
    // The brand's pages on the social networks, opened from the account screen (http or https;
    // an empty one opens nothing).
    struct SocialLinks {
        QString linkedIn;
        QString tikTok;
        QString facebook;
        QString instagram;
        QString whatsapp;
    };
    SocialLinks socialLinks;
    // The card-checkout service (HTTPS) and the merchant-wide account there. The key is a secret:
    // never logged or shown. Until all three are set, no card payment is sent.
    struct CardCheckout {
        QString address;
        QString apiKey;
        qint64 siteId = 0;
        bool isConfigured() const { return !address.isEmpty() && !apiKey.isEmpty() && siteId > 0; }
    };
    CardCheckout cardCheckout;
    // How long after its first send a write whose reply was lost may still be recorded by a slow
    // backend ("writeSettleSeconds", 60 to 86400); none: the record's own default.
    std::optional<std::chrono::seconds> writeSettleTime;
    QStringList extraCertificateAuthorities;  // absolute paths of PEM files
    QHash<QString, HostTarget> hostOverrides; // lower-case host name -> loopback target

    static constexpr const char* environmentVariable = "MERCHANT_CONFIG";

    // The settings in force, loaded from configFilePath() on first use.
    static const AppSettings& current();
    // Replaces the settings in force (tests; a reload after the file changed).
    static void setCurrent(AppSettings settings);

    // The file named by MERCHANT_CONFIG, else config/merchant.json beside the program.
    static QString configFilePath();
    // Reads a settings file. A missing or unreadable file gives empty settings; every refused
    // value is logged with its key (never with a credential) and left empty.
    static AppSettings fromFile(const QString& path);
};
