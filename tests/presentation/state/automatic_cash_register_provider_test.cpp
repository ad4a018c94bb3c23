/*
 * Tests the automatic cash register setting from the signed-in record through an update to the
 * backend and back. Each test puts a record into the shared SignedInSession, builds a provider
 * around a scripted backend answer, and then compares the provider, the session record and the
 * stored copy. An accepted update must change all three, and a refused or throwing one must change
 * none.
 */
#include "app/presentation/state/automatic_cash_register_provider.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/log_capture.h"
#include "support/temp_store.h"
#include "app/data/signed_in_session.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace {

ResultModel signedIn(std::optional<bool> automatic)
{
    ResultModel record;
    record.isSuccess = true;
    record.token = QStringLiteral("tok");
    record.isAutomaticCashRegister = automatic;
    return record;
}

QVariant storedAuth()
{
    return QCoro::waitFor(LocalStorage(StorageKeys::authData).getData());
}

} // namespace

class AutomaticCashRegisterProviderTest : public TempStoreTest {
protected:
    // The session is reached through a shared instance, so a record left in it would still be
    // there for the next test.
    void TearDown() override { SignedInSession::instance().replace(std::nullopt); }

    // The backend's answer to an update: accepted, refused, or a throw.
    enum class Answer { Accepted, Refused, Throws };
    AutomaticCashRegisterProvider::UpdateOnBackend backendThat(Answer answer)
    {
        // The coroutine reads its captures through this lambda object, so the returned callable
        // and the fixture must outlive any task started from it.
        return [this, answer](bool value) -> QCoro::Task<bool> {
            sent.push_back(value);
            // The co_return below makes this a coroutine, so the exception travels in the task and
            // reaches whoever awaits it.
            if (answer == Answer::Throws)
                throw std::runtime_error("connection reset");
            co_return answer == Answer::Accepted;
        };
    }

    std::vector<bool> sent;
};

TEST_F(AutomaticCashRegisterProviderTest, StartsFromTheSignedInRecord)
{
    // An unset flag and a missing record both count as false.
    const std::vector<std::pair<std::optional<ResultModel>, bool>> cases = {
        {signedIn(true), true}, {signedIn(false), false}, {signedIn(std::nullopt), false}, {std::nullopt, false}};
    for (const auto& [record, expected] : cases) {
        SignedInSession::instance().replace(record);
        AutomaticCashRegisterProvider provider(backendThat(Answer::Accepted));
        EXPECT_EQ(provider.isAutomaticCashRegister(), expected);
    }
}

TEST_F(AutomaticCashRegisterProviderTest, AnAcceptedChangeReachesTheSessionRecordAndItsStoredCopy)
{
    SignedInSession::instance().replace(signedIn(false));
    AutomaticCashRegisterProvider provider(backendThat(Answer::Accepted));
    int announcements = 0;
    QObject::connect(&provider, &AutomaticCashRegisterProvider::changed, [&] { ++announcements; });

    EXPECT_TRUE(QCoro::waitFor(provider.updateAutomaticCashRegister(true)));
    EXPECT_EQ(sent, std::vector<bool>{true});
    EXPECT_TRUE(provider.isAutomaticCashRegister());
    EXPECT_EQ(signedInRecord()->isAutomaticCashRegister, true);
    // The token shows that the update changes the flag within the record and does not replace the
    // rest of it.
    EXPECT_EQ(signedInRecord()->token, QStringLiteral("tok"));
    EXPECT_EQ(ResultModel::fromJson(storedAuth().toString()).isAutomaticCashRegister, true);
    EXPECT_EQ(announcements, 2);
}

TEST_F(AutomaticCashRegisterProviderTest, ARefusedOrFailedChangeLeavesEverythingAsItWas)
{
    for (const Answer answer : {Answer::Refused, Answer::Throws}) {
        SignedInSession::instance().replace(signedIn(false));
        // Stores a record with the flag false first, so that the read after the failed update has
        // a known value to compare with.
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(signedInRecord()->toJson()));
        AutomaticCashRegisterProvider provider(backendThat(answer));
        int announcements = 0;
        QObject::connect(&provider, &AutomaticCashRegisterProvider::changed, [&] { ++announcements; });
        LogCapture log;

        EXPECT_FALSE(QCoro::waitFor(provider.updateAutomaticCashRegister(true)));
        EXPECT_FALSE(provider.isAutomaticCashRegister());
        EXPECT_EQ(signedInRecord()->isAutomaticCashRegister, false);
        EXPECT_EQ(ResultModel::fromJson(storedAuth().toString()).isAutomaticCashRegister, false);
        // The count is the same as for an accepted change, so listeners are told even when the
        // value stays as it was.
        EXPECT_EQ(announcements, 2);
        EXPECT_EQ(log.contains(QStringLiteral("connection reset")), answer == Answer::Throws);
    }
}
