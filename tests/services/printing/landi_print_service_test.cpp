// The terminal printer channel: the line records as they travel, the receipt message, and when
// the built-in printer is asked for at all.
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/print_notice.h"
#include "app/utils/globals.h"
#include "support/printing_fakes.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

#include <unordered_set>

using Json = rec::Json;

TEST(LandiLineTextTest, ALineWithOnlyAKindAndAContentTravelsWithItsDefaults)
{
    // of() fills in every field but the kind, and the unset optional ones travel as explicit nulls
    // instead of being left out. The JSON is compared as a string, so key order and number form
    // (1.0, not 1) count as much as the values.
    LandiLineText line = LandiLineText::of(LineTextType::text);
    line.content = QStringLiteral("Merci");
    EXPECT_EQ(rec::dump(line.toMap()),
              QStringLiteral(R"({"type":"text","content":"Merci","fontsize":14,"align":0,"fontScale":1.0,"lineBreak":1,)"
                             R"("position":null,"width":null,"barCodeHeight":null,"isBold":false,"textColumn":null})"));
    // The text form names its enums, where the map above sends the alignment as the number 0.
    EXPECT_EQ(line.toString(),
              QStringLiteral("LineText(type: LineTextType.text, content: Merci, fontsize: 14, align: LineTextAlign.left, "
                             "fontScale: 1.0, lineBreak: 1, position: null, width: null, barCodeHeight: null, "
                             "isBold: false, textColumn: null)"));

    LandiLineText row = LandiLineText::of(LineTextType::text);
    row.isBold = true;
    // The three lists run in parallel, one entry for each column. Alignments travel as numbers
    // here too: left becomes 0 and right becomes 2, while toString() keeps the names.
    row.textColumn = TextColumn{{2, 1}, {LineTextAlign::left, LineTextAlign::right}, {QStringLiteral("PU"), QStringLiteral("2")}};
    EXPECT_EQ(rec::dump(row.toMap()["textColumn"]), QStringLiteral(R"({"weights":[2,1],"aligns":[0,2],"texts":["PU","2"]})"));
    EXPECT_EQ(row.textColumn->toString(),
              QStringLiteral("TextColumn(weights: [2, 1], aligns: [LineTextAlign.left, LineTextAlign.right], texts: [PU, 2])"));
    EXPECT_EQ(rec::dump(LandiLineText::of(LineTextType::drawLine).toMap()["type"]), QStringLiteral("\"drawLine\""));
    EXPECT_EQ(rec::dump(LandiLineText::of(LineTextType::lineBreak).toMap()["type"]), QStringLiteral("\"lineBreak\""));
}

TEST(LandiLineTextTest, EqualLinesHashAlikeAndEveryFieldTellsLinesApart)
{
    LandiLineText base = LandiLineText::of(LineTextType::text);
    base.content = QStringLiteral("A");
    base.textColumn = TextColumn{{1}, {LineTextAlign::left}, {QStringLiteral("A")}};
    // Entry 0 stays an untouched copy of the base, so its hash is in the comparison too. Each
    // other entry differs from it in a single field.
    std::vector<LandiLineText> variants(7, base);
    variants[1].type = LineTextType::lineBreak;
    // An absent content must differ from a present one, not only one text from another.
    variants[2].content = std::nullopt;
    variants[3].fontsize = 22;
    variants[4].align = LineTextAlign::center;
    variants[5].lineBreak = 2;
    variants[6].isBold = true;
    LandiLineText otherColumn = base;
    // Only the alignment inside the column record changes, so equality and hash have to look into
    // the nested lists and not stop at whether a column is there.
    otherColumn.textColumn->aligns = {LineTextAlign::right};
    variants.push_back(otherColumn);

    LandiLineText same = base;
    EXPECT_EQ(same, base);
    EXPECT_EQ(same.hashCode(), base.hashCode());
    // Equality alone would allow two different lines to share a hash. The set is stricter: its
    // size reaches 8 only if all eight hashes differ.
    std::unordered_set<size_t> hashes;
    for (size_t i = 0; i < variants.size(); ++i) {
        hashes.insert(variants[i].hashCode());
        if (i > 0) {
            EXPECT_NE(variants[i], base) << i;
        }
    }
    EXPECT_EQ(hashes.size(), variants.size());
}

TEST(LandiPrintServiceTest, TheReceiptMessageStartsWithTheVectorPrinterAndTakesTheCallersSettings)
{
    LandiLineText line = LandiLineText::of(LineTextType::drawLine);
    // The default printerType comes first and the caller's settings follow it. In the second case
    // the caller names a printerType itself: "bitmap" replaces "vector" but keeps the first place,
    // and an empty receipt still sends an empty data list.
    EXPECT_EQ(rec::dump(LandiPrintService::receiptMessage(Json{{"openDrawer", true}}, {line})),
              QStringLiteral(R"({"config":{"printerType":"vector","openDrawer":true},"data":[)") + line.toJson()
                  + QStringLiteral("]}"));
    EXPECT_EQ(rec::dump(LandiPrintService::receiptMessage(Json{{"printerType", "bitmap"}, {"copies", 2}}, {})),
              QStringLiteral(R"({"config":{"printerType":"bitmap","copies":2},"data":[]})"));
}

// Sets up the choice between the built-in printer and a Bluetooth one, which depends on the global
// device type, the global device info and the address in the store.
class LandiPrinterChoiceTest : public TempStoreTest {
protected:
    void TearDown() override
    {
        // Both are globals that outlive the test, so a device set by one case would otherwise
        // still be in force for whatever runs next.
        currentDeviceType = DeviceType::generic;
        currentDeviceInfo.reset();
    }

    ManualClock clock;
    // Members are built in the order they are declared, so the clock has to come before the
    // channel that takes it, and the channel before the service.
    std::shared_ptr<FakeTerminalChannel> channel = std::make_shared<FakeTerminalChannel>(clock);
    LandiPrintService service{channel};
};

TEST_F(LandiPrinterChoiceTest, TheBuiltInPrinterIsAskedForOnlyWhereItCanBeUsed)
{
    // The printer always answers that it is available, so a false result can only come from the
    // decision made before the channel is asked.
    channel->replies[QStringLiteral("isPrinterAvailable")] = true;
    // A generic device never asks. A landi C20 with a stored Bluetooth address does not ask
    // either: the model is recognised despite spaces and case, and DEVICE_MODEL is used when model
    // is null. Take away the address, the C20 model or the landi type, and the channel is asked.
    const struct {
        DeviceType device;
        QVariantMap info;
        const char* bluetoothAddress;
        bool expected;
        bool asksChannel;
    } cases[] = {
        {DeviceType::generic, {}, nullptr, false, false},
        {DeviceType::generic, {}, "66:22:B1:0C:4F:01", false, false},
        {DeviceType::landi, {{"model", " C20 SE "}}, "66:22:B1:0C:4F:01", false, false},
        {DeviceType::landi, {{"model", QVariant()}, {"DEVICE_MODEL", "c20"}}, "66:22:B1:0C:4F:01", false, false},
        {DeviceType::landi, {{"model", "C20 SE"}}, nullptr, true, true},
        {DeviceType::landi, {{"model", "A8"}}, "66:22:B1:0C:4F:01", true, true},
        {DeviceType::landi, {}, "66:22:B1:0C:4F:01", true, true},
        {DeviceType::wiseeasy, {{"model", "C20 SE"}}, "66:22:B1:0C:4F:01", true, true},
        {DeviceType::zcs, {{"product", "Z92"}}, "COM4", true, true},
    };
    for (const auto& c : cases) {
        // Forgets the previous row's calls, so that the method list below belongs to this row
        // alone.
        channel->calls.clear();
        currentDeviceType = c.device;
        currentDeviceInfo = c.info;
        // The address stays in the store from one row to the next, so a row without one has to
        // remove it and not just skip the write.
        if (c.bluetoothAddress)
            QCoro::waitFor(LocalStorage(StorageKeys::bluetoothPrinterAddress).setData(QString::fromLatin1(c.bluetoothAddress)));
        else
            QCoro::waitFor(LocalStorage(StorageKeys::bluetoothPrinterAddress).removeData());
        const std::string label = enumText(c.device).toStdString() + " " + QVariant(c.info).toString().toStdString();
        EXPECT_EQ(QCoro::waitFor(service.canUseBuiltInPrinter()), c.expected) << label;
        EXPECT_EQ(channel->methods(), c.asksChannel ? QStringList{QStringLiteral("isPrinterAvailable")} : QStringList())
            << label;
    }
}

TEST_F(LandiPrinterChoiceTest, WithoutPaperNothingIsSentAndTheUserIsTold)
{
    QStringList shown;
    // setPresenter() returns the presenter it replaces, which is kept for the end of the test.
    const auto previous = print_notice::setPresenter([&](QWidget*, const QString& text) { shown << text; });
    QWidget screen;
    const std::vector<LandiLineText> lines{LandiLineText::of(LineTextType::drawLine)};

    // A print reply is prepared although no print is expected: if the receipt were sent after all,
    // the result would be "done" and not false.
    channel->replies[QStringLiteral("getPrinterStatus")] = LandiPrintService::kNoPaperStatus;
    channel->replies[QStringLiteral("printLandiReceipt")] = "done";
    EXPECT_EQ(QCoro::waitFor(service.printReceipt(&screen, Json::object(), lines)), Json(false));
    EXPECT_EQ(channel->methods(), QStringList{QStringLiteral("getPrinterStatus")});
    EXPECT_EQ(shown, QStringList{QStringLiteral("Pas de papier detecté")});

    // A status that cannot be read does not stop the receipt.
    channel->calls.clear();
    // With no reply prepared the status cannot be read, which is the case where printing goes on
    // and the channel's own answer is returned.
    channel->replies.remove(QStringLiteral("getPrinterStatus"));
    EXPECT_EQ(QCoro::waitFor(service.printReceipt(&screen, Json::object(), lines)), Json("done"));
    // Stops the test here unless both calls were made in this order, because the next line reads
    // the second one by index.
    ASSERT_EQ(channel->methods(), (QStringList{QStringLiteral("getPrinterStatus"), QStringLiteral("printLandiReceipt")}));
    EXPECT_EQ(channel->calls[1].arguments, LandiPrintService::receiptMessage(Json::object(), lines));
    print_notice::setPresenter(previous);
}
