/*
 * Checks the bytes a customer display receives over its serial port, and the stored settings that
 * decide which port and speed are used. Text is first made to fit 20 columns, then sent as a frame
 * through one end of a pseudo-terminal pair, while a reader on the pair collects it for
 * comparison. The service is a shared instance that works from the settings in local storage and
 * the signed-in session, so the tests prepare both before asking for a frame. The port has to be
 * set before a frame is asked for; without a usable one the call returns false.
 */
#include "app/services/display/customer_display_service.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/log_capture.h"
#include "support/socat_pty_pair.h"
#include "support/temp_store.h"
#include "app/data/signed_in_session.h"

#include <qcoro/qcorotask.h>

namespace {

// One frame as the display receives it: clear, line 1, CR, line 2, CR.
QByteArray frameOf(const char* line1, const char* line2)
{
    // The expected lines are typed by hand, so a miscounted blank is reported here with its text,
    // not as a puzzling byte difference later.
    EXPECT_EQ(qstrlen(line1), 20u) << line1;
    EXPECT_EQ(qstrlen(line2), 20u) << line2;
    return QByteArray("\x0C") + line1 + "\r" + line2 + "\r";
}

// Takes the task over and runs the event loop until it finishes, so a test can check the result on
// the spot.
bool run(QCoro::Task<bool>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// Writes straight to storage, past the service, so that tests can leave values of a wrong type or
// range under its keys.
void store(const char* key, const QVariant& value)
{
    QCoro::waitFor(LocalStorage(key).setData(value));
}

} // namespace

TEST(CustomerDisplayFrameTest, LinesAreMadePlainCentredOrCut)
{
    // When the blanks are uneven the extra one goes right: "Hello" leaves 15, so 7 before and 8
    // after. Accents of the listed French letters are dropped, while á, ö, œ and ÿ stay as they
    // are. "Jus de bissap glacé 1L" has 22 characters and is cut after the 20th, which is the
    // blank before "1L". Empty text gives a full blank line.
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("Hello"), QStringLiteral("       Hello        ")},
        {QStringLiteral("Crème brûlée"), QStringLiteral("    Creme brulee    ")},
        {QStringLiteral("ÀÂÄÉÈÊËÏÎÔÙÛÜÇ"), QStringLiteral("   AAAEEEEIIOUUUC   ")},
        {QStringLiteral("áöœÿ"), QStringLiteral("        áöœÿ        ")},
        {QStringLiteral("Jus de bissap glacé 1L"), QStringLiteral("Jus de bissap glace ")},
        {QString(), QString(20, QLatin1Char(' '))},
    };
    for (const auto& [text, line] : lines)
        EXPECT_EQ(CustomerDisplayService::pad(text), line) << text.toStdString();

    // Each character is one byte: Latin-1 as itself, anything above as its low byte.
    EXPECT_EQ(CustomerDisplayService::frame(QStringLiteral("ö"), QStringLiteral("œ")),
              QByteArray("\x0C         \xF6          \r         \x53          \r"));
}

class CustomerDisplayServiceTest : public TempStoreTest {
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        ResultModel session;
        // The name has an accent and 18 letters and blanks, so frames that show it exercise both
        // the plain spelling and the centring.
        session.beneficiaryName = QStringLiteral("Boutique Ndèye Awa");
        SignedInSession::instance().replace(session);
    }
    // The session is shared by the whole process; emptying it keeps this shop's name out of tests
    // that run later.
    void TearDown() override { SignedInSession::instance().replace(std::nullopt); }

    CustomerDisplayService& display = CustomerDisplayService::instance();
};

TEST_F(CustomerDisplayServiceTest, FramesArriveOnTheDisplayPort)
{
    SocatPtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    QCoro::waitFor(display.setPort(pair.sendEnd()));
    // Opened before the first frame is asked for, so that the reader is there for all the bytes.
    PtyReader reader(pair);
    ASSERT_TRUE(reader.isOpen());

    EXPECT_TRUE(run(display.showWelcome()));
    // The greeting makes 23 characters, "Bonjour Aissatou Diallo", so the name loses its last
    // three.
    EXPECT_TRUE(run(display.showWelcomeWithCustomer(QStringLiteral("Aïssatou Diallo"))));
    EXPECT_TRUE(run(display.showAddedItemDetails(QStringLiteral("Thiéboudienne"), 3, 1500)));
    // The total is 200 × 9999 = 1999800. Grouped, the line would take 25 columns; without the
    // blanks it still takes 22, so the last two digits of the total are cut.
    EXPECT_TRUE(run(display.showAddedItemDetails(QStringLiteral("Riz brisé parfumé 25 kg"), 200, 9999)));
    EXPECT_TRUE(run(display.showCartTotal(0)));
    // Amounts are shown without decimals, rounded to the nearest unit: 1234567.6 becomes 1 234
    // 568.
    EXPECT_TRUE(run(display.showCartTotal(1234567.6)));
    EXPECT_TRUE(run(display.showThankYou()));
    EXPECT_TRUE(run(display.sendRawText()));
    EXPECT_TRUE(run(display.clear()));

    // Compared as hexadecimal text so that a failure shows the control bytes too. The lone 0C at
    // the end is what `clear()` sends: no lines follow it.
    EXPECT_EQ(reader.takeEverythingSent().toHex(' ').toStdString(),
              (frameOf(" Boutique Ndeye Awa ", "    Bienvenue !     ")
                  + frameOf("Bonjour Aissatou Dia", "    Bienvenue !     ")
                  + frameOf("   Thieboudienne    ", "P:1 500 Q:3 T:4 500 ")
                  // Too long grouped: the amounts lose their blanks rather than their end.
                  + frameOf("Riz brise parfume 25", "P:9999 Q:200 T:19998")
                  + frameOf("       TOTAL        ", "       0 FCFA       ")
                  + frameOf("       TOTAL        ", "   1 234 568 FCFA   ")
                  + frameOf("      Merci !       ", " Boutique Ndeye Awa ")
                  + frameOf("   TEST AFFICHEUR   ", "    Brivo Dezidu    ") + "\x0C").toHex(' ').toStdString());
}

TEST_F(CustomerDisplayServiceTest, FramesAskedTogetherAllArriveInTheirOrder)
{
    SocatPtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    QCoro::waitFor(display.setPort(pair.sendEnd()));
    PtyReader reader(pair);
    ASSERT_TRUE(reader.isOpen());

    // As a cart that changes quickly asks them: none waits for the one before.
    auto first = display.showAddedItemDetails(QStringLiteral("Riz"), 1, 500);
    // A QCoro task starts running when it is called, not when it is awaited, so all three frames
    // are under way before the first wait below. The reader must still find them whole and
    // unmixed.
    auto second = display.showAddedItemDetails(QStringLiteral("Riz"), 2, 500);
    auto total = display.showCartTotal(1000);
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_TRUE(run(std::move(second)));
    EXPECT_TRUE(run(std::move(total)));

    EXPECT_EQ(reader.takeEverythingSent().toHex(' ').toStdString(),
              (frameOf("        Riz         ", "  P:500 Q:1 T:500   ") + frameOf("        Riz         ", " P:500 Q:2 T:1 000  ")
               + frameOf("       TOTAL        ", "     1 000 FCFA     "))
                  .toHex(' ').toStdString());
}

TEST_F(CustomerDisplayServiceTest, WithoutSessionTheBrandIsShown)
{
    // Undoes the session made in SetUp; the second line of the thank-you then falls back from the
    // shop's name to the brand.
    SignedInSession::instance().replace(std::nullopt);
    SocatPtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    QCoro::waitFor(display.setPort(pair.sendEnd()));
    PtyReader reader(pair);
    EXPECT_TRUE(run(display.showThankYou()));
    EXPECT_EQ(reader.takeEverythingSent(), frameOf("      Merci !       ", "    BRIVO DEZIDU    "));
}

TEST_F(CustomerDisplayServiceTest, FramesFailWithoutAUsablePort)
{
    LogCapture log;
    EXPECT_FALSE(run(display.showWelcome())); // nothing configured: no device, no log
    // An empty port name counts as no port at all: the same quiet failure as with nothing stored.
    store(StorageKeys::customerDisplayPort, QString());
    EXPECT_FALSE(run(display.showCartTotal(100)));
    EXPECT_EQ(log.lines(), QStringList());

    // Setting a port does not show whether it exists; the failure comes when a frame is sent, and
    // this time it is logged. The expected text stops before the error number.
    QCoro::waitFor(display.setPort(QStringLiteral("/dev/no-display-here")));
    EXPECT_FALSE(run(display.showThankYou()));
    EXPECT_TRUE(log.contains(QStringLiteral("[CustomerDisplay] Cannot open /dev/no-display-here (err=")));

    // A baud rate the port refuses fails the set-up.
    SocatPtyPair pair;
    ASSERT_TRUE(pair.isReady()) << pair.error().toStdString();
    QCoro::waitFor(display.setPort(pair.sendEnd()));
    // The port itself opens here, so the failure can be put down to the speed.
    store(StorageKeys::customerDisplayBaud, qlonglong(-5));
    EXPECT_FALSE(run(display.clear()));
}

TEST_F(CustomerDisplayServiceTest, BaudRateAndConfiguration)
{
    // Nothing is stored yet, so this is the default speed.
    EXPECT_EQ(QCoro::waitFor(display.getBaudRate()), 9600);
    // Whole numbers are accepted as text or as an integer. Text that is no number and a number
    // with a fraction both fall back to 9600.
    const std::pair<QVariant, int> cases[] = {
        {QStringLiteral("19200"), 19200}, {qlonglong(4800), 4800}, {QStringLiteral("fast"), 9600}, {115200.5, 9600}};
    for (const auto& [value, baud] : cases) {
        store(StorageKeys::customerDisplayBaud, value);
        EXPECT_EQ(QCoro::waitFor(display.getBaudRate()), baud) << value.toString().toStdString();
    }

    // The name is only stored and read back here; no frame is sent, so the port need not exist.
    QCoro::waitFor(display.setPort(QStringLiteral("COM3")));
    for (const char* key : {StorageKeys::customerDisplayUsbDevice, StorageKeys::customerDisplayUsbName,
                            StorageKeys::customerDisplayLandiPort, StorageKeys::customerDisplayDeviceNode,
                            StorageKeys::customerDisplayUsbDirect})
        store(key, QStringLiteral("x"));
    // The port's name wins although each of the other device settings now holds a value.
    EXPECT_EQ(QCoro::waitFor(display.getConfiguredName()), QStringLiteral("COM3"));
    QCoro::waitFor(display.clearConfig());
    EXPECT_EQ(QCoro::waitFor(display.getPort()), std::nullopt);
    // The speed is in this list because the loop above left a value under it. An invalid QVariant
    // means that nothing is stored under the key.
    for (const char* key : {StorageKeys::customerDisplayBaud, StorageKeys::customerDisplayUsbDevice,
                            StorageKeys::customerDisplayUsbName, StorageKeys::customerDisplayLandiPort,
                            StorageKeys::customerDisplayDeviceNode, StorageKeys::customerDisplayUsbDirect})
        EXPECT_FALSE(QCoro::waitFor(LocalStorage(key).getData()).isValid()) << key;
}
