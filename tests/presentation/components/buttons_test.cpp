/*
 * Checks the app's buttons and the loading of the pictures they show. The button tests construct a
 * widget from its options and read its state, colour and size, or click it and count the calls of
 * its action. The picture tests compare direct loading, which gives a null image for a missing
 * file, with decoding through a future, which takes a list of candidates and a target size.
 */
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/payment_image_button.h"
#include "app/presentation/components/rounded_icon_square.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/asset_image.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(ButtonsTest, AButtonWithoutATapActionIsDisabledAndKeepsItsDocumentedColour)
{
    const QColor green = QColor::fromRgba(0xFF2E7D32);
    CustomButton enabled({[] {}, nullptr, green, QStringLiteral("Valider")});
    // The empty action is the only difference from the button above, so it alone causes the
    // disabled state.
    CustomButton disabled({{}, nullptr, green, QStringLiteral("Valider")});
    EXPECT_TRUE(enabled.isEnabled());
    EXPECT_EQ(enabled.surfaceColor(), green);
    EXPECT_FALSE(disabled.isEnabled());
    // The green passed in is ignored while the button is disabled.
    EXPECT_EQ(disabled.surfaceColor(), appColor) << "a disabled CustomButton looks like an enabled one in the brand colour";

    CustomTextButton textDisabled({std::nullopt, {}, QStringLiteral("Imprimer")});
    EXPECT_FALSE(textDisabled.isEnabled());
    // rgb() leaves the alpha out, so the hue is compared here and the transparency separately on
    // the next line.
    EXPECT_EQ(textDisabled.surfaceColor().rgb(), appColor.rgb());
    EXPECT_NEAR(textDisabled.surfaceColor().alphaF(), 0.5, 0.01) << "a disabled CustomTextButton is half transparent";
    EXPECT_GE(textDisabled.sizeHint().width(), 200);
    EXPECT_EQ(textDisabled.sizeHint().height(), 40);
}

TEST(ButtonsTest, AButtonGivenAChildViewShowsTheChildOnlyAndCallsItsActionOnce)
{
    int taps = 0;
    auto* child = new QLabel(QStringLiteral("child"));
    CustomButton button({[&] { ++taps; }, child, std::nullopt, QStringLiteral("label")});
    button.resize(200, 40);
    button.show();
    EXPECT_EQ(button.child(), child);
    // The test never shows the child itself: it is visible only because it became part of the
    // button that was shown.
    EXPECT_TRUE(child->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(taps, 1) << "a click on the child reaches the button";
}

TEST(ButtonsTest, RoundedIconSquarePrefersItsIcon)
{
    // Both an icon and a text are given here, and the icon wins; the text appears only when there
    // is no icon, as in the square below.
    RoundedIconSquare both({QIcon(loadAssetImage(QStringLiteral("assets/images/wallet.png"))), QStringLiteral("Fr"), {}, {}});
    RoundedIconSquare text({std::nullopt, QStringLiteral("En"), {}, {}});
    EXPECT_TRUE(both.showsIcon());
    EXPECT_FALSE(both.showsText());
    EXPECT_TRUE(text.showsText());
    EXPECT_EQ(both.size(), QSize(33, 33));
}

TEST(ButtonsTest, APaymentButtonIsOneTapTargetShowingItsPicture)
{
    int taps = 0;
    PaymentImageButton button({QStringLiteral("assets/images/wallet.png"), std::nullopt, QStringLiteral("Espèces"), std::nullopt,
                               [&] { ++taps; }});
    button.resize(320, PaymentImageButton::kTileHeight);
    button.show();
    // The two clicks land near opposite ends of the 320 wide button, and each must count once,
    // giving 2.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(300, 25)); // on the label side
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 25));  // on the tile
    EXPECT_EQ(taps, 2);
}

TEST(AssetImageTest, AMissingPictureFallsBackToTheNextOneAndLargePicturesCoverTheirSize)
{
    EXPECT_TRUE(loadAssetImage(QStringLiteral("assets/images/none.png")).isNull());
    // A cache key identifies the image data, and two separate decodings would have different keys,
    // so equal keys mean that the second call reused the first result.
    EXPECT_EQ(loadAssetImage(QStringLiteral("assets/images/marchant.png")).cacheKey(),
              loadAssetImage(QStringLiteral("assets/images/marchant.png")).cacheKey())
        << "decoded once";

    // Candidates are tried in order: the first does not exist, so the result comes from the
    // second.
    QFuture<QImage> logo = decodeAssetPicture({QStringLiteral("assets/images/none.png"), QStringLiteral("assets/images/marchant.png")},
                                              QSize(32, 32));
    logo.waitForFinished();
    EXPECT_EQ(logo.result().size(), QSize(32, 32)) << "the fallback, at the size asked";

    for (const QString& picture : {QStringLiteral("assets/images/seller-woman.jpg"), QStringLiteral("assets/images/login-image-man.webp"),
                                   QStringLiteral("assets/images/login-image-woman.webp")}) {
        QFuture<QImage> cover = decodeAssetPicture({picture}, QSize(800, 800));
        cover.waitForFinished();
        // Covering scales the shorter side to the target: the height becomes 800 and the width 800
        // × 16 / 9, about 1422.2, expected as 1423. Fitting inside the square would give 800 × 450
        // and leave part of it empty.
        EXPECT_EQ(cover.result().size(), QSize(1423, 800)) << picture.toStdString() << ": covers the square, keeps 16:9";
    }
    // With no candidate left the future still finishes, and its result is a null image rather than
    // an error.
    QFuture<QImage> missing = decodeAssetPicture({QStringLiteral("assets/images/none.png")}, QSize(10, 10));
    missing.waitForFinished();
    EXPECT_TRUE(missing.result().isNull());
}
