// The entrance check through the real screen against the test backend: typed codes, the body
// sent, the answers and their messages, and a camera stand-in that reads still QR pictures with
// zxing-cpp the way the camera facility hands its reads over.
#include "app/presentation/screens/ticketing/qr_code_scanner_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/requests/ticket_check_in_time_limit.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/main/root_view.h"
#include "app/presentation/components/custom_snack_bar.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/globals.h"
#include "app/utils/qr_code.h"
#include "support/app_root.h"
#include "support/audio_fakes.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/manual_clock.h"
#include "support/named_child.h"
#include "support/qr_decode.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kVerify = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/ValidedEventTicket");
const QString kValidatedList = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/GetAllTicketValidated");
// The price is deliberately not a whole number, so that rounding shows in the message: 4999.6 is
// displayed as 5 000.
const char* kValidated = R"({"success":true,"message":"Ticket valide","sellingPrice":4999.6,"ticket":"VIP",)"
                         R"("firstValidationDate":"2026-12-15T10:05:00","validationCount":2})";

// The camera facility's stand-in: a QR picture handed to feed() is read with zxing-cpp and
// reported like a camera read, while the camera runs.
class StillImageCamera final : public TicketCamera {
public:
    // Makes a new label without a parent on each call and keeps no pointer to it, so the caller
    // has to take it over.
    QWidget* takeView() override
    {
        auto* view = new QLabel;
        view->setObjectName(QStringLiteral("stillImageView"));
        view->setMinimumSize(320, 400);
        view->setStyleSheet(QStringLiteral("background: #37474F;"));
        return view;
    }
    // Ready from the moment it is made and with no error to report, so a test that wants the error
    // panel opens the screen without a factory instead.
    bool isInitialized() const override { return true; }
    bool isRunning() const override { return running; }
    QString error() const override { return {}; }
    // The flag changes before the signal goes out, so a slot that asks isRunning() gets the new
    // state; stop() keeps the same order.
    void start() override
    {
        running = true;
        ++starts;
        emit stateChanged();
    }
    void stop() override
    {
        running = false;
        emit stateChanged();
    }
    // A picture without a readable code, or one fed while the camera is stopped, is dropped
    // without a signal. Otherwise codeRead is emitted inside this call, which lets tests check the
    // screen right after it.
    void feed(const QImage& picture)
    {
        const std::optional<QString> text = qr_decode::text(picture);
        if (running && text)
            emit codeRead({*text, isPlainText(*text)});
    }

    bool running = false;
    int starts = 0;
};

// The text must be one that QrCode::encode() can encode, as its result is used unchecked. Square
// dots and eyes and a margin around the code keep the picture easy to decode.
QImage qrPicture(const QString& text)
{
    return QrCode::encode(text)->image(300, QrStyle{.roundDots = false, .roundEyes = false, .padding = 24});
}

class QrCodeScannerScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        // Login and terminal come back in the body of the check-in request, as Merchand and
        // TerminalId, where the first test compares them.
        editSignedIn([&](ResultModel& record) { record.login = QStringLiteral("caisse1"); });
        editSignedIn([&](ResultModel& record) { record.terminalId = QStringLiteral("T-42"); });
        // Default answers: the check-in succeeds and the list of validated tickets is empty. A
        // test that needs something else sets the route again before it acts.
        backend->on("POST", kVerify).reply(200, kValidated);
        backend->on("GET", kValidatedList).reply(200, "[]");
        // Unsettled check-ins are kept in a singleton and hold their tickets, so one left by
        // another test could stop a send here.
        UnsettledWrites::instance().removeAll();
        root = makeAppRoot(network);
        root->resize(1200, 700);
        // The visibility checks need this: isVisible() is false for a widget whose window is not
        // shown.
        root->show();
    }
    void TearDown() override
    {
        // The screen goes while the factory, time limit and language are still those it ran with.
        root.reset();
        // The installed factory captures the fixture or a local of the test, so it must not
        // outlive them.
        TicketCamera::factory() = {};
        // The failure test lowers this limit to 300 ms for its hung request, and the screenshots
        // end in English; both settings outlast the fixture.
        ticketCheckInTimeLimit = 30s;
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // Opens the screen, with the camera stand-in when withCamera.
    void open(bool withCamera)
    {
        // The pointer is set only when the factory runs. Clearing it keeps a second open() from
        // leaving it on the camera of the screen being replaced.
        camera = nullptr;
        if (withCamera)
            TicketCamera::factory() = [this] {
                // Ownership leaves with the returned pointer; the raw one is kept only to feed
                // pictures and read the state, and is good only while the screen keeps its camera.
                auto made = std::make_unique<StillImageCamera>();
                camera = made.get();
                return std::unique_ptr<TicketCamera>(std::move(made));
            };
        else
            TicketCamera::factory() = {};
        auto player = std::make_unique<RecordingAudioPlayer>();
        // Taken before the move below, which empties the unique pointer.
        audio = player.get();
        screen = new QrCodeScannerScreen(appOwners(), clock, std::move(player));
        // Replaces the whole stack, so a test may call open() again and have just the new screen.
        root->navigator().pushAndRemoveAll(screen);
    }
    QLineEdit* field() const { return child<QLineEdit>(screen, "ticketReferenceField"); }
    // Replaces the whole text of the field, prefix included, so a code meant to be accepted has to
    // bring its own prefix.
    void typeAndValidate(const QString& text)
    {
        field()->setText(text);
        QTest::mouseClick(child<QAbstractButton>(screen, "validateReferenceButton"), Qt::LeftButton);
    }
    // Counts check-in requests the backend has recorded, whatever became of their answers. Tests
    // that send several take the count first and compare against it.
    int verifications() const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address == kVerify; }));
    }
    // Reads the message on show, whichever of the two kinds it is. The banner's text carries
    // markup, which is stripped so that tests compare plain words. With no message the result is
    // empty, which the waits take as "nothing yet".
    QString message() const
    {
        auto* bar = root->navigator().messages().current();
        if (auto* plain = qobject_cast<SnackBarMessage*>(bar))
            return plain->text();
        if (auto* banner = qobject_cast<CustomSnackBar*>(bar))
            return child<QLabel>(banner, "customSnackBarText")->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        return {};
    }
    bool validateScanShown() const { return child<QWidget>(screen, "validateScanButton")->isVisible(); }

    // Moves only when a test advances it, so the camera's pauses can be checked to the millisecond
    // without waiting them out. Declared before the root, so it outlives the screen that is given
    // it.
    ManualClock clock;
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    QrCodeScannerScreen* screen = nullptr;
    StillImageCamera* camera = nullptr;
    RecordingAudioPlayer* audio = nullptr;
};

} // namespace

TEST_F(QrCodeScannerScreenTest, TypedCodesNeedThePrefixAndAValidationShowsItsDetailsAndResetsTheField)
{
    open(false);
    EXPECT_EQ(field()->text(), QStringLiteral("TESSALY-"));
    typeAndValidate(QStringLiteral("ABC123"));
    EXPECT_EQ(message(), QStringLiteral("Donnée invalide"));
    // Gives a request sent by mistake time to reach the backend before the count is trusted to be
    // zero.
    QTest::qWait(100);
    EXPECT_EQ(verifications(), 0);

    // The prefix is matched whatever its case and may stand alone. The code is sent as typed:
    // "tessaly-xyz" stays in lower case in the body.
    for (const QString& code : {QStringLiteral("tessaly-xyz"), QStringLiteral("TESSALY-")}) {
        const int before = verifications();
        typeAndValidate(code);
        // Both conditions are needed: the count rises when the request arrives, before the screen
        // has dealt with the answer.
        ASSERT_TRUE(waitUntil([&] { return verifications() == before + 1 && !screen->isVerifying(); })) << code.toStdString();
        const RecordedRequest& sent = backend->lastRequest();
        // Compared as text, so the spelling and order of the keys count, and an added field would
        // fail the test.
        EXPECT_EQ(sent.json().dump(), R"({"Reference":")" + code.toStdString() + R"(","TerminalId":"T-42","Merchand":"caisse1"})");
        EXPECT_EQ(sent.header("X-Tenant"), QByteArray(""));
        EXPECT_EQ(field()->text(), QStringLiteral("TESSALY-"));
        ASSERT_TRUE(waitUntil([&] { return message().contains(QStringLiteral("Ticket valide")); }));
        EXPECT_TRUE(message().contains(QStringLiteral("Tickets: VIP")));
        // The thousands are set apart by a narrow no-break space, U+202F; an ordinary space would
        // not match.
        EXPECT_TRUE(message().contains(QString::fromUtf8("Prix: 5\u202F000 XOF")));
        EXPECT_TRUE(message().contains(QStringLiteral("Première validation le:  ")));
        EXPECT_TRUE(message().contains(QStringLiteral("Nombre de validation:  2")));
    }
    auto* bar = qobject_cast<CustomSnackBar*>(root->navigator().messages().current());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->displayDuration(), 30s);
    ASSERT_TRUE(bar->action().has_value());
    EXPECT_EQ(bar->action()->label, QStringLiteral("OK"));

    // Only the parts the answer has.
    ScanTicketResponseModel answer;
    answer.ticket = QStringLiteral("VIP");
    EXPECT_EQ(QrCodeScannerScreen::resultDetails(answer, QStringLiteral("fr")), QStringLiteral("Tickets: VIP"));
    // With the ticket gone only the count's line may remain, with no blank line or empty label in
    // place of the missing part.
    answer.ticket.reset();
    answer.validationCount = 3;
    EXPECT_EQ(QrCodeScannerScreen::resultDetails(answer, QStringLiteral("en")), QStringLiteral("Number of validations:  3"));
}

TEST_F(QrCodeScannerScreenTest, ARefusalShowsItsMessageAndAFailureTheFallbackWithTheCameraLeftStopped)
{
    open(true);
    // Status 200 with success false is an answer, not a failure: its message is shown as it
    // stands, and the field keeps the code instead of going back to the prefix.
    backend->on("POST", kVerify).reply(200, R"({"success":false,"message":"Ticket déjà utilisé"})");
    typeAndValidate(QStringLiteral("TESSALY-1"));
    ASSERT_TRUE(waitUntil([&] { return message() == QStringLiteral("Ticket déjà utilisé"); }));
    EXPECT_EQ(field()->text(), QStringLiteral("TESSALY-1"));
    // As plain to see at the gate as a ticket let in: the long banner with its OK, in red.
    EXPECT_EQ(root->navigator().messages().current()->objectName(), QStringLiteral("ticketRefusedBar"));
    // Removed so that the loop's wait for a message cannot be met by this one.
    root->navigator().messages().removeCurrentSnackBar();

    // Without an answer that tells, the validated tickets tell: read just before the send, and
    // after it. Not among them yet, the check-in is being checked and holds its ticket: a second
    // press of that ticket sends nothing ("réessayer" would count the holder in twice). A request
    // that never left may be sent again.
    const QString validatedList = kValidatedList;
    // The list can be read but has none of the tickets sent in the loop, so it leaves their
    // outcome open.
    backend->on("GET", validatedList).reply(200, R"([{"reference":"TESSALY-1"}])");
    int round = 0;
    for (const FailureReply& failure : actionFailures()) {
        if (failure.status == 200)
            continue;
        SCOPED_TRACE(failure.what);
        // A new ticket each round, TESSALY-20, TESSALY-21 and so on, since the one before may
        // still be held and would not be sent.
        const QString reference = QStringLiteral("TESSALY-2") + QString::number(round++);
        // Only the hung request meets the time limit, even on a busy machine.
        ticketCheckInTimeLimit = failure.status < 0 ? 300ms : 30s;
        arm(*backend, "POST", kVerify, failure);
        // The round before leaves the camera stopped; it has to run again for the checks below to
        // show that the verification stops it.
        camera->start();
        const int sent = verifications();
        typeAndValidate(reference);
        ASSERT_TRUE(waitUntil([&] { return !screen->isVerifying() && !message().isEmpty(); }, 15000));
        // Status 0 is the request that never left, so the backend's count stays put. Any other
        // failure here comes after the backend got the request, so the count goes up by exactly
        // one.
        if (failure.status == 0) {
            EXPECT_EQ(message(), QStringLiteral("Le serveur est injoignable : la validation du ticket n'a pas été envoyée. Vous pouvez réessayer."));
            EXPECT_EQ(verifications(), sent);
        } else {
            EXPECT_TRUE(message().startsWith(QStringLiteral("La validation du ticket est en cours de vérification"))) << message().toStdString();
            EXPECT_EQ(verifications(), sent + 1);
            // Held: the button is not offered for that ticket, and Enter in the field sends nothing.
            EXPECT_FALSE(child<QWidget>(screen, "validateReferenceButton")->isEnabled());
            // With the old message gone, the next one can only come from pressing Enter.
            root->navigator().messages().removeCurrentSnackBar();
            field()->setText(reference);
            QTest::keyClick(field(), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return !screen->isVerifying() && !message().isEmpty(); }));
            EXPECT_TRUE(message().contains(QStringLiteral("Rien n'a été envoyé à nouveau"))) << message().toStdString();
            EXPECT_EQ(verifications(), sent + 1) << "never sent twice";
        }
        // The verification stops the camera after 1.5 s. The 5 s that follow are well past the 2.5
        // s after which a validated ticket would start it again.
        clock.advance(1500ms);
        EXPECT_FALSE(camera->isRunning());
        clock.advance(5s);
        EXPECT_FALSE(camera->isRunning()) << "the camera waits for the person";
        // The hold is on the ticket, not on the screen: a different reference brings the button
        // back.
        field()->setText(QStringLiteral("TESSALY-99"));
        EXPECT_TRUE(child<QWidget>(screen, "validateReferenceButton")->isEnabled()) << "another ticket may be checked in";
        root->navigator().messages().removeCurrentSnackBar();
    }

    // The backend checked it in all the same: told so, never "réessayer".
    UnsettledWrites::instance().removeAll();
    // Shared by both routes: the list read before the send lacks TESSALY-3, the one read after it
    // has it. The shared pointer keeps the flag alive for as long as the routes hold it.
    auto checkedIn = std::make_shared<bool>(false);
    backend->on("GET", validatedList).answerWith([checkedIn](const RecordedRequest&) {
        return Route().reply(200, *checkedIn ? R"([{"reference":"TESSALY-1"},{"reference":"TESSALY-3"}])" : R"([{"reference":"TESSALY-1"}])");
    });
    backend->on("POST", kVerify).answerWith([checkedIn](const RecordedRequest&) {
        *checkedIn = true;
        // The ticket is already marked as checked in when the connection closes, so only the list
        // can tell the screen what happened.
        return Route().closeWithoutAnswer();
    });
    typeAndValidate(QStringLiteral("TESSALY-3"));
    ASSERT_TRUE(waitUntil([&] { return message().contains(QStringLiteral("La validation du ticket a bien été enregistrée.")) && !screen->isVerifying(); }))
        << message().toStdString();
    // Once the list confirms the ticket, the field goes back to the prefix as after an ordinary
    // validation.
    EXPECT_EQ(field()->text(), QStringLiteral("TESSALY-"));
}

TEST_F(QrCodeScannerScreenTest, TheCameraBeepsForTicketCodesOnlyAndADoublePressSendsOneRequest)
{
    open(true);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isRunning());
    // Page 0 is the camera's view; without a camera the error panel is the current page.
    EXPECT_EQ(child<QStackedWidget>(screen, "cameraArea")->currentIndex(), 0);

    camera->feed(qrPicture(QStringLiteral("TESSALY-9")));
    EXPECT_TRUE(validateScanShown());
    EXPECT_EQ(audio->played, QStringList{QrCodeScannerScreen::kBeep});
    camera->feed(qrPicture(QStringLiteral("TESSALY-9")));
    EXPECT_EQ(audio->played.size(), 2) << "the same ticket again beeps again";

    // The prefix has to open the text: the first code has it only further in, the second not at
    // all. Such a read takes away the button left by the earlier ticket and makes no sound.
    for (const char* other : {"https://tessaly.example/TESSALY-9", "ABC-9"}) {
        camera->feed(qrPicture(QString::fromLatin1(other)));
        EXPECT_FALSE(validateScanShown()) << other;
        EXPECT_EQ(audio->played.size(), 2) << other;
    }

    // Read once more, because the codes above took the button away.
    camera->feed(qrPicture(QStringLiteral("TESSALY-9")));
    // The delay keeps the first verification under way while the other presses arrive, the one
    // beside the field included.
    backend->on("POST", kVerify).reply(200, kValidated).after(300ms);
    auto* validate = child<QAbstractButton>(screen, "validateScanButton");
    QTest::mouseClick(validate, Qt::LeftButton);
    QTest::mouseClick(validate, Qt::LeftButton);
    QTest::mouseClick(child<QAbstractButton>(screen, "validateReferenceButton"), Qt::LeftButton);
    EXPECT_FALSE(child<QWidget>(screen, "validateReferenceButton")->isEnabled());
    clock.advance(1500ms);
    EXPECT_FALSE(camera->isRunning()) << "stopped 1.5 s after the verification started";
    ASSERT_TRUE(waitUntil([&] { return message().contains(QStringLiteral("Ticket valide")); }));
    EXPECT_EQ(verifications(), 1);
    EXPECT_EQ(backend->lastRequest().json()["Reference"], "TESSALY-9");
    // Nothing advances the clock during the wait above, so the 2.5 s count from the validation: at
    // 2400 ms the camera is still stopped, 100 ms later it runs.
    clock.advance(2400ms);
    EXPECT_FALSE(camera->isRunning());
    clock.advance(100ms);
    EXPECT_TRUE(camera->isRunning()) << "started again 2.5 s after the validation";

    // Leaving the application stops the camera; coming back starts it.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(camera->isRunning());
    // Emitted by hand, so the test does not depend on the platform really changing the
    // application's state.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(camera->isRunning());
}

TEST_F(QrCodeScannerScreenTest, WithoutACameraTheErrorPanelShowsAndTheFieldWorks)
{
    open(false);
    EXPECT_EQ(child<QStackedWidget>(screen, "cameraArea")->currentWidget()->objectName(), QStringLiteral("cameraErrorPanel"));
    // With no camera there is nothing to start or stop; the typed reference is the way left to
    // check a ticket in.
    EXPECT_FALSE(child<QWidget>(screen, "startStopScannerButton")->isEnabled());
    typeAndValidate(QStringLiteral("TESSALY-77"));
    ASSERT_TRUE(waitUntil([&] { return verifications() == 1; }));
    EXPECT_EQ(backend->lastRequest().json()["Reference"], "TESSALY-77");
}

TEST_F(QrCodeScannerScreenTest, Screenshots)
{
    for (const char* language : {"fr", "en"}) {
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        // The language is set both in memory and in the store before the new root view is built,
        // so that what the pictures show is made under it.
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
        root.reset();
        root = makeAppRoot(network);
        root->show();
        const QString suffix = QString::fromLatin1(language);
        open(false);
        saveScreenshots(*root, QStringLiteral("ticket_check_in_no_camera_") + suffix);
        typeAndValidate(QStringLiteral("TESSALY-5"));
        ASSERT_TRUE(waitUntil([&] { return message().contains(QStringLiteral("Ticket valide")); }));
        QTest::qWait(400);
        saveScreenshots(*root, QStringLiteral("ticket_check_in_validated_") + suffix);
        // The banner stays for 30 s, so it would otherwise still be there in the next picture.
        root->navigator().messages().removeCurrentSnackBar();
        open(true);
        camera->feed(qrPicture(QStringLiteral("TESSALY-9")));
        saveScreenshots(*root, QStringLiteral("ticket_check_in_camera_read_") + suffix);
    }
    // TearDown() puts back the active language; the stored one is put back here.
    QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr")));
}

TEST_F(QrCodeScannerScreenTest, TheCameraIsMadeOnlyWhenTheScannerIsShown)
{
    // The module's main screen makes every tab at once; the camera (its media framework) waits
    // until the scanner's tab is opened.
    int made = 0;
    // Counting the calls shows both when a camera is made and whether a second one ever is.
    TicketCamera::factory() = [&made] {
        ++made;
        return std::unique_ptr<TicketCamera>(std::make_unique<StillImageCamera>());
    };
    // Built here and not through open(), which would put the screen on show at once.
    auto* hidden = new QrCodeScannerScreen(appOwners(), clock, std::make_unique<RecordingAudioPlayer>());
    auto* page = new QWidget;
    auto* other = new QLabel(QStringLiteral("another tab"), page);
    other->show();
    hidden->setParent(page);
    // Showing a parent also shows its children, except those hidden explicitly. Without this call
    // the scanner would appear along with the page.
    hidden->hide();
    root->navigator().pushAndRemoveAll(page);
    // Runs what is already queued, so a creation merely put off to the event loop would be counted
    // too.
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(hidden->camera(), nullptr);

    hidden->show();
    // The camera may be made only after the show event, so this waits for it instead of looking at
    // once.
    ASSERT_TRUE(waitUntil([&] { return hidden->camera() != nullptr; }));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(hidden->camera()->isRunning());
    hidden->hide();
    hidden->show();
    EXPECT_EQ(made, 1) << "made once";
}
