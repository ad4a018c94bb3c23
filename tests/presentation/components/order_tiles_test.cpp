/*
 * Checks the texts and colours of the order card and of its line view, then the loader that
 * supplies their pictures. The text tests build models from small JSON snippets and call the
 * tiles' static functions, so no widget is needed. The picture tests run against a fake backend: a
 * first request starts a load, and polling goes on until the picture is there. The last test puts
 * both delegates into list views and saves screenshots in two languages. Language, server settings
 * and picture cache are shared by the whole process, so tests set or clear what they depend on.
 */
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/order_detail_tile.h"
#include "app/presentation/components/order_tile.h"

#include "app/config/app_localizations.h"
#include "app/data/server_settings.h"
#include "app/utils/globals.h"
#include "app/utils/image_cache.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// An order from JSON text of its fields ("salesProducts" defaults to none).
OrderModel order(const QString& fields)
{
    // The default empty list comes first. Fields that bring their own "salesProducts" repeat the
    // key, and the tests with lines rely on the later one taking effect. The comma is added only
    // when there are fields, since a trailing one would not be valid JSON.
    const std::string text = "{\"saleid\":\"S-1\",\"salesProducts\":[]" + (fields.isEmpty() ? std::string() : "," + fields.toStdString()) + "}";
    return OrderModel::fromMap(rec::Json::parse(text));
}

// Gives one order line as JSON text. The values are inserted unescaped, so a name must not contain
// a quote. The three are filled in by a single arg() call, which leaves a percent sign inside an
// inserted value alone.
QString line(const QString& name, double quantity, const QString& extra = {})
{
    return QStringLiteral(R"({"productName":"%1","quantity":%2,"supplements":[]%3})")
        .arg(name, QString::number(quantity), extra.isEmpty() ? QString() : QStringLiteral(",") + extra);
}

QString lines(const QStringList& entries)
{
    return QStringLiteral(R"("salesProducts":[)") + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

TEST(OrderTileTest, ContentOfTheCard)
{
    // productsText() takes no language argument, so "autres articles" depends on the active
    // language.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    const QString a = line("Burger", 2), b = line("Frites", 1), c = line("Coca", 2.5), d = line("Eau", 1, R"("productId":"d")"),
                  e = line("Glace", 3);
    const struct {
        QString fields;
        QString products;
    } rows[] = {
        {lines({a}), "Burger x2"},
        {lines({a, b}), "Burger x2, Frites x1"},
        {lines({a, b, c, d, e}), "Burger x2, Frites x1, Coca x2, +2 autres articles"},
        {lines({a, b, a}), "Burger x2Frites x1, Burger x2"}, // a line equal to the last one goes without a separator
        {lines({}), ""},
    };
    // With five lines the first three are named and the other two are only counted, as "+2". The
    // quantity 2.5 becomes x2 because the card cuts the fraction off.
    for (const auto& row : rows)
        EXPECT_EQ(OrderTile::productsText(order(row.fields)), row.products) << row.fields.toStdString();

    const struct {
        QString code;
        QRgb colour;
    } badges[] = {{"02", 0xFF2196F3}, {"07", 0xFF4CAF50}, {"08", 0xFFF44336}, {"", 0xFF9E9E9E}, {"05", 0xFF9E9E9E}};
    // An empty code and a code without a colour of its own, here "05", both end in the same grey.
    for (const auto& badge : badges)
        EXPECT_EQ(OrderTile::badgeColor(badge.code).rgba(), badge.colour) << badge.code.toStdString();

    EXPECT_EQ(OrderTile::referenceText(order(R"("reference":"CMD-7")")), QStringLiteral("#CMD-7"));
    // An empty reference and a missing one both give an empty text, without a lone "#".
    EXPECT_EQ(OrderTile::referenceText(order(R"("reference":"")")), QString());
    EXPECT_EQ(OrderTile::referenceText(order({})), QString());
    EXPECT_EQ(OrderTile::collectorText(order(R"("orderCollectsBy":"Client")"), "fr"), QStringLiteral("À récuperer par: Client"));
    EXPECT_EQ(OrderTile::collectorText(order(R"("orderCollectsBy":"Client")"), "en"), QStringLiteral("Collect by: Client"));
    EXPECT_EQ(OrderTile::reservedText(order(R"("isForLater":true)"), "fr"), QStringLiteral("Réservée"));
    EXPECT_EQ(OrderTile::reservedText(order(R"("isForLater":true)"), "en"), QStringLiteral("Reserved"));
    // nullopt means there is nothing to show, which callers must keep apart from an empty text.
    EXPECT_EQ(OrderTile::reservedText(order(R"("isForLater":false)"), "fr"), std::nullopt);

    // The comment box: none for "Pas de commentaire", an empty one without the key.
    EXPECT_EQ(OrderTile::commentText(order(R"("orderComment":"Pas de commentaire")")), std::nullopt);
    EXPECT_EQ(OrderTile::commentText(order(R"("orderComment":"Sans piment")")), QStringLiteral("Sans piment"));
    EXPECT_EQ(OrderTile::commentText(order({})), QString());
}

TEST(OrderTileTest, TheDriverNumberShowsOnlyWithTheSettingOne)
{
    const OrderModel onlyNumber = order(R"("driverContact":"+22890000001")");
    const OrderModel both = order(R"("driverName":"Kofi","driverContact":"+22890000001")");
    // A missing setting behaves like "0". An order with a number but no name then gives an empty
    // text and not nullopt: there is a driver, but the number is withheld.
    const struct {
        std::optional<QString> setting;
        std::optional<QString> onlyNumber;
        std::optional<QString> both;
    } cases[] = {
        {std::nullopt, "", "Kofi"},
        {"0", "", "Kofi"},
        {"1", "+22890000001", "Kofi  ·  +22890000001"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case stored, so that the case without a setting really starts
        // from none.
        ServerSettings::instance().clear();
        ServerSettings::instance().store({.showDeliveryDriverNumberOnOrder = c.setting});
        EXPECT_EQ(OrderTile::driverText(onlyNumber), c.onlyNumber) << c.setting.value_or("none").toStdString();
        EXPECT_EQ(OrderTile::driverText(both), c.both);
    }
    EXPECT_EQ(OrderTile::driverText(order({})), std::nullopt) << "no driver, no box";
    ServerSettings::instance().clear();
}

TEST(OrderTileTest, TheBackendsFrenchStatusReadsInEnglishInAnEnglishSession)
{
    const struct {
        const char* status;
        const char* english;
    } cases[] = {{"En attente", "Pending"}, {"en attente ", "Pending"}, {"Livrée", "Delivered"},
                 {"Annulée", "Canceled"},   {"Prête", "Ready"},           {"Statut maison", "Statut maison"}};
    for (const auto& c : cases) {
        // The code is "02" in every case, so the translation can only come from the status text.
        const OrderModel made = order(QStringLiteral(R"("status":"%1","code":"02")").arg(QString::fromUtf8(c.status)));
        EXPECT_EQ(OrderTile::statusText(made, QStringLiteral("fr")), QString::fromUtf8(c.status)) << c.status;
        // "en attente " still reads as "Pending", so case and outer spaces do not matter for the
        // lookup. A status without a translation is shown as it came, and French keeps the text
        // untouched, trailing space included.
        EXPECT_EQ(OrderTile::statusText(made, QStringLiteral("en")), QString::fromUtf8(c.english)) << c.status;
    }
}

TEST(OrderTileTest, TheTimeOfTodayAndOfAnotherDay)
{
    // The day is passed in, so the results do not depend on when the test runs.
    const QDate today(2026, 12, 14);
    const struct {
        QString date;
        QString language;
        QString text;
    } cases[] = {
        {"2026-12-14T09:05:00", "fr", "Aujourd'hui à: 09:05"},
        {"2026-12-14T21:05:00", "en", "Today at: 9:05\u202FPM"},
        {"2026-12-13T21:05:00", "fr", "13/12/2026 21:05"},
        {"2026-12-13T21:05:00", "en", "12/13/2026 9:05\u202FPM"},
        {"2026-12-14T09:05:00Z", "fr", "Aujourd'hui à: 09:05"}, // as written, no zone conversion
        {"hier soir", "fr", "hier soir"},                           // does not read: shown as written
    };
    for (const auto& c : cases) {
        OrderModel o = order({});
        // Set directly on the model, so the text reaches timeText() exactly as written in the
        // table.
        o.date = c.date;
        EXPECT_EQ(OrderTile::timeText(o, today, c.language), c.text) << c.date.toStdString() << " " << c.language.toStdString();
    }
}

TEST(OrderDetailTileTest, ContentOfALine)
{
    const OrderProductModel plain = OrderProductModel::fromMap(rec::Json::parse(
        R"({"productName":"Coca","quantity":2.5,"sellingprice":500.5,"productAmount":1250.5,"productComment":"Pas de commentaire","supplements":[]})"));
    // Halves go up in this view: 2.5 becomes x3, 500.5 becomes 501 and 1250.5 becomes 1 251. The
    // total shown is therefore not the product of the two figures shown, which would be 3 × 501 =
    // 1503.
    EXPECT_EQ(OrderDetailTile::quantityText(plain), QStringLiteral("x3")) << "the line view rounds; the card drops the fraction";
    EXPECT_EQ(OrderDetailTile::unitPriceText(plain), QString::fromUtf8("501\u00A0F\u00A0CFA"));
    EXPECT_EQ(OrderDetailTile::totalText(plain, "fr"), QString::fromUtf8("Prix total: 1\u202F251\u00A0F\u00A0CFA"));
    EXPECT_EQ(OrderDetailTile::totalText(plain, "en"), QString::fromUtf8("Total price: 1\u202F251\u00A0F\u00A0CFA"));
    EXPECT_EQ(OrderDetailTile::variantText(plain, "fr"), std::nullopt);
    EXPECT_TRUE(OrderDetailTile::supplementChips(plain).isEmpty());
    // "Pas de commentaire" stands for no comment, so its title is left out as well.
    EXPECT_EQ(OrderDetailTile::commentTitle(plain, "fr"), std::nullopt);

    const OrderProductModel full = OrderProductModel::fromMap(rec::Json::parse(
        R"({"productName":"Poulet","quantity":1,"variant":"Grand","productComment":"Bien cuit","supplements":[
            {"suplementProductName":"Alloco","quantity":1},{"suplementProductName":"Piment","quantity":2.5}]})"));
    EXPECT_EQ(OrderDetailTile::variantText(full, "fr"), QStringLiteral("Variante(s): Grand"));
    EXPECT_EQ(OrderDetailTile::variantText(full, "en"), QStringLiteral("Variant(s): Grand"));
    // Supplement quantities round like the line's own, 2.5 to 3. The JSON key is spelled
    // "suplementProductName", with one p, and must stay so to be read.
    EXPECT_EQ(OrderDetailTile::supplementChips(full), (QStringList{"1 × Alloco", "3 × Piment"}));
    EXPECT_EQ(OrderDetailTile::supplementsTitle("en"), QStringLiteral("Supplement(s):"));
    EXPECT_EQ(OrderDetailTile::commentTitle(full, "fr"), QStringLiteral("Commentaire:"));
    EXPECT_EQ(OrderDetailTile::commentTitle(full, "en"), QStringLiteral("Comment:"));
}

namespace {

const QString kPictureHost = QStringLiteral("https://pictures.merchant-services.test");

// PNG loses nothing, so a decoded pixel can be compared with the exact colour painted here.
QByteArray pngOf(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class NetworkImageLoaderTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The cache outlives a single test; a picture left there by an earlier one would be served
        // without the request this test expects.
        ImageCache::instance().clear();
    }

    // The picture once the loader has it.
    QImage load(const QString& address, const QSize& size)
    {
        NetworkImageLoader& loader = NetworkImageLoader::instance();
        // The first call finds nothing and starts the load, so each address and size may go
        // through this helper only once per test.
        EXPECT_FALSE(loader.picture(address, size).has_value());
        std::optional<QPixmap> pixmap;
        // Each poll asks again and keeps the answer, so the pixmap is already at hand when the
        // wait ends. If it runs out, the result is a null image.
        EXPECT_TRUE(waitUntil([&] { return (pixmap = loader.picture(address, size)).has_value(); }));
        return pixmap ? pixmap->toImage() : QImage();
    }
};

} // namespace

TEST_F(NetworkImageLoaderTest, DecodesAtTheShownSizeOnceAndFallsBackToTheMerchantPicture)
{
    backend->on("GET", kPictureHost + "/wide.png").reply(200, pngOf({400, 200}, Qt::red), "image/png");
    backend->on("GET", kPictureHost + "/broken.png").reply(200, "not a picture", "image/png");
    backend->on("GET", kPictureHost + "/gone.png").reply(404, "");

    // Created before the first load, so that its signal is counted.
    QSignalSpy ready(&NetworkImageLoader::instance(), &NetworkImageLoader::ready);
    const QImage wide = load(kPictureHost + "/wide.png", {80, 80});
    // To cover 80 × 80, the 400 × 200 picture is scaled by 0.4 to 160 × 80, and the surplus width
    // is cut away.
    EXPECT_EQ(wide.size(), QSize(80, 80)) << "covered and cropped to the box";
    EXPECT_EQ(QColor(wide.pixel(40, 40)), QColor(Qt::red));
    EXPECT_EQ(ready.count(), 1);
    // Asked again, at once from the cache; no second request.
    EXPECT_TRUE(NetworkImageLoader::instance().picture(kPictureHost + "/wide.png", {80, 80}).has_value());
    EXPECT_EQ(backend->requests().size(), 1u);

    // An empty address gives the merchant picture, which serves as the reference for the failures
    // below.
    const QImage fallback = load(QString(), {80, 80});
    // Two failed loads would both give null images, which compare equal; the size check stops the
    // test before that could pass for a match.
    ASSERT_EQ(fallback.size(), QSize(80, 80));
    // Three ways to fail end in the same picture: an answer that is no image, a 404, and text that
    // is no address.
    for (const QString& address : {kPictureHost + "/broken.png", kPictureHost + "/gone.png", QStringLiteral("not an address")})
        EXPECT_EQ(load(address, {80, 80}), fallback) << address.toStdString();
}

TEST_F(NetworkImageLoaderTest, ScreenshotsOfTheTiles)
{
    backend->on("GET", kPictureHost + "/burger.png").reply(200, pngOf({300, 300}, QColor(0xE0, 0x9A, 0x3E)), "image/png");
    // With this setting the driver's number is drawn next to the name.
    ServerSettings::instance().store({.showDeliveryDriverNumberOnOrder = QStringLiteral("1")});
    // Today's date, so that the card shows its wording for today and not a full date.
    const QString date = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T12:30:00");
    // The order fills each box of the card, and its five lines bring up the count of further
    // articles. The date is inserted before the lines are appended, so arg() does not touch their
    // text. The first line repeats "supplements" in its extra fields to replace the empty list
    // from line().
    const OrderModel full = order(QStringLiteral(R"("reference":"CMD-0042","date":"%1","status":"En attente","code":"02",)"
                                                 R"("orderComment":"Sans piment, merci","driverName":"Kofi","driverContact":"+22890000001",)"
                                                 R"("orderCollectsBy":"Client","isForLater":true,"totalAmount":7500,)")
                                      .arg(date)
                                  + lines({line("Poulet braisé avec attiéké et sauce", 2,
                                                QStringLiteral(R"("image":"%1/burger.png","sellingprice":2500,"productAmount":5000,"variant":"Grand","productComment":"Bien cuit")").arg(kPictureHost)
                                                    + R"(,"supplements":[{"suplementProductName":"Alloco","quantity":1},{"suplementProductName":"Piment","quantity":2}])"),
                                           line("Frites", 1, R"("image":"","sellingprice":1000,"productAmount":1000,"productComment":"Pas de commentaire")"),
                                           line("Coca", 3), line("Eau", 1), line("Glace", 1)}));
    // The counterpart with little to show: no reference, a past day, no driver and the text that
    // hides the comment box.
    const OrderModel plain = order(R"("reference":"","date":"2024-03-01T12:05:00","status":"Livrée","code":"07","orderComment":"Pas de commentaire","orderCollectsBy":"Livreur Tessaly",)"
                                   + lines({line("Burger", 1)}));

    for (const char* language : {"fr", "en"}) {
        // Set before the views are built and painted, so that their texts come out in this
        // language.
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
        QListView orders;
        OrderListModel orderModel(OrderStatus::pending);
        orderModel.setRecords({full, plain});
        orders.setModel(&orderModel);
        // A view does not take ownership of its delegate; the parent passed here deletes it.
        orders.setItemDelegate(new OrderTileDelegate(&orders));
        orders.setResizeMode(QListView::Adjust);
        orders.resize(520, 420);
        orders.show();

        QListView lineView;
        OrderLineListModel lineModel;
        lineModel.setRecords(full.salesProducts);
        lineView.setModel(&lineModel);
        lineView.setItemDelegate(new OrderDetailTileDelegate(&lineView));
        lineView.setResizeMode(QListView::Adjust);
        lineView.resize(520, 520);
        lineView.show();
        lineView.grab(); // paints: the visible rows ask for their pictures
        // The pictures arrive after that first paint. Saving before the loader is idle would catch
        // tiles without them, so the views are grabbed anew below.
        ASSERT_TRUE(waitUntil([] { return NetworkImageLoader::instance().pendingCount() == 0; }));
        const QDir folder(screenshotFolder());
        EXPECT_TRUE(orders.grab().save(folder.filePath(QStringLiteral("order_tiles_%1.png").arg(QLatin1String(language)))));
        EXPECT_TRUE(lineView.grab().save(folder.filePath(QStringLiteral("order_detail_tiles_%1.png").arg(QLatin1String(language)))));
    }
    // Puts back the process-wide language and settings for the tests that run after this one.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    ServerSettings::instance().clear();
}
