#pragma once

#include "support/console_capture.h"
#include "support/log_capture.h"
#include "support/temp_store.h"
#include "support/test_backend.h"

#include "platform/cloud_messaging.h"

#include <QStringList>

#include <memory>
#include <optional>

// A cloud-messaging client whose answer a test chooses.
class FakeCloudMessaging : public platform::CloudMessaging {
public:
    std::optional<QString> token;
    bool fails = false;
    bool present = true; // false: answers as a system without a messaging service
    int calls = 0;
    bool isPresent() const override { return present; }
    QCoro::Task<std::optional<QString>> initialize(platform::CloudMessagingOptions) override;
    QCoro::Task<std::optional<QString>> registrationToken() override;
};

// Base of every test that talks to the local test backend. Each test gets a fresh preference
// store, the test settings (test hosts, the test authority trusted), process-wide values back at
// their start values, a cloud-messaging client that gives kFcmToken, and a backend.
//
// Both log channels are captured for the whole test; when it ends, no captured line may hold any
// of the secrets: texts containing "SECRET" (use it in every password, token and one-time code a
// test sends or receives) and the demo credential of the test settings.
class BackendTest : public TempStoreTest {
protected:
    static constexpr const char* kFcmToken = "fcm-SECRET-registration";
    static constexpr const char* kDemoLogin = "Q417";
    static constexpr const char* kDemoPassword = "605213";
    static constexpr const char* kDemoSerial = "QXWVZTR";

    void SetUp() override;
    void TearDown() override;

    // A signed-in session with this bearer token.
    static void signIn(const QString& token = QStringLiteral("tok-SECRET-session"));
    // The wallet balance the backend holds (its reply text, "2499.6"), read by the balance's owner.
    void knowBalance(const QByteArray& figure);

    std::unique_ptr<TestBackend> backend;
    FakeCloudMessaging* messaging = nullptr; // owned by the platform layer
    std::unique_ptr<LogCapture> logs;
    std::unique_ptr<ConsoleCapture> console;
};
