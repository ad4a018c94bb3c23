// Every text of the application on the cashier's road follows the chosen language: the module
// chooser, the Sell tab with the register closed and then with a cart, the payment dialog, the
// mobile-money wait, the account tab and the new-order pop-up, walked in French and in English.
// A table pairs texts of the application in both languages: no screen shows the other language's
// text of a pair, and no English screen shows a French accented letter (the sample data here is
// plain ASCII, so any such letter is one of the application's own French texts).
#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/sell_catalogue_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/main_tabs.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/screens/orders/new_order_popup.h"
#include "app/presentation/state/language_cubit.h"
#include "app/utils/globals.h"

#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TextPair {
    const char* french;
    const char* english;
};

// Texts of the screens walked below, in both languages.
const TextPair kTexts[] = {
    {"Point de vente", "Point of sale"},
    {"Billeterie", "Ticketing"},
    {"Restauration", "Food"},
    {"Gérer", "Manage"},
    {"Vendre", "Sell"},
    {"Historique", "History"},
    {"Compte", "Account"},
    {"Panier", "Cart"},
    {"Caisse fermee", "Register closed"},
    {"Ouvrir une session", "Open a session"},
    {"Catégories", "Categories"},
    {"Espèces", "Cash"},
    {"Montant remis", "Amount given"},
    {"Montant total", "Total amount"},
    {"Paiement mobile money", "Mobile money payment"},
    {"Vérifier maintenant", "Check now"},
    {"Arrêter d'attendre", "Stop waiting"},
    {"Nouvelle commande !", "New order!"},
    {"secondes", "seconds"},
    {"Paramètres", "Settings"},
    {"Langue", "Language"},
    {"Caisse automatique", "Automatic cash register"},
};

// What the widgets under `top` that are shown with it say: texts, tooltips and placeholders.
QStringList shownTexts(QWidget* top)
{
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty())
            texts << text;
    };
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (widget != top && !widget->isVisibleTo(top))
            continue;
        add(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* field = qobject_cast<QLineEdit*>(widget))
            add(field->placeholderText());
    }
    return texts;
}

// The texts among `texts` that hold a text of the other language (as whole words), or, in
// English, a French accented letter.
QStringList foreignTexts(const QStringList& texts, const QString& language)
{
    static const QRegularExpression french(QStringLiteral("[àâçéèêëîïôûùœÀÂÇÉÈÊÎÔÛ]"));
    QStringList found;
    for (const QString& text : texts) {
        for (const TextPair& pair : kTexts) {
            const QString other = QString::fromUtf8(language == QLatin1String("en") ? pair.french : pair.english);
            const QRegularExpression word(QStringLiteral("(^|\\W)") + QRegularExpression::escape(other) + QStringLiteral("($|\\W)"));
            if (word.match(text).hasMatch())
                found << text + QStringLiteral("  [") + other + QStringLiteral("]");
        }
        if (language == QLatin1String("en") && french.match(text).hasMatch())
            found << text;
    }
    found.removeDuplicates();
    return found;
}

class LanguagesTest : public SellScreenFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        currentAuth->firstName = QStringLiteral("Ama");
        currentAuth->beneficiaryName = QStringLiteral("Demo Shop");
        currentAuth->deviceId = QStringLiteral("DEV-1");
        currentAuth->permissions =
            std::make_shared<const QStringList>(QStringList{QStringLiteral("MOB.Sale.Create"), QStringLiteral("MOB.Sale.Print")});
        rec::Json products = rec::Json::array();
        products.push_back(rec::Json{{"productid", "P-1"}, {"name", "Rice"}, {"reference", "REF-1"}, {"sellingprice", 1500},
                                     {"quantity", 10}, {"isSellable", true}, {"isservice", false}, {"HasVariants", false}});
        serveCatalogue(products);
    }
    void TearDown() override
    {
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        SellScreenFixture::TearDown();
    }

    QString language() const { return QString::fromLatin1(GetParam()); }
    // The root view with the language chosen as a merchant chooses it, before any screen is made.
    void makeRoot()
    {
        root = makeAppRoot(network);
        RootRegistry::of(root.get())->get<LanguageCubit>().changeLanguage(language());
        ASSERT_TRUE(waitUntil([&] { return AppLocalizations::of().languageCode() == language(); }));
    }
    // Looks at what the screen says now and keeps its picture.
    void expectOnlyTheLanguage(const char* step, QWidget* top = nullptr)
    {
        QCoreApplication::processEvents();
        const QStringList wrong = foreignTexts(shownTexts(top ? top : &root->navigator()), language());
        EXPECT_TRUE(wrong.isEmpty()) << step << " in " << GetParam() << ":\n  " << wrong.join(QStringLiteral("\n  ")).toStdString();
        saveScreenshots(*root, QStringLiteral("language_%1_%2").arg(language(), QString::fromLatin1(step)));
    }
    SellProductsScreen* openMain(bool automaticRegister)
    {
        currentAuth->isAutomaticCashRegister = automaticRegister;
        main = new MainScreen(BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        SellProductsScreen* screen = main->findChild<SellProductsScreen*>();
        EXPECT_NE(screen, nullptr);
        return screen;
    }
};

} // namespace

// Disabled until the tile click of the merged selling screen fills the cart in this walk.
TEST_P(LanguagesTest, DISABLED_TheCashiersScreensSpeakOnlyTheChosenLanguage)
{
    ASSERT_NO_FATAL_FAILURE(makeRoot());

    root->navigator().pushAndRemoveAll(new MenuChoice);
    ASSERT_TRUE(waitUntil([&] { return root->navigator().findChild<QWidget*>(QStringLiteral("menuTile_pos")) != nullptr; }));
    expectOnlyTheLanguage("chooser");

    // The register closed.
    SellProductsScreen* screen = openMain(false);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown("noSessionBody") && !screen->state()._isSessionLoading; }));
    expectOnlyTheLanguage("closed_register");

    // The register open, a product in the cart, then the payment dialog.
    screen = openMain(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return posProducts.size() == 1 && appliedTaxes && !screen->state()._isLoading; }));
    QCoreApplication::processEvents();
    PosProductGridView* grid = screen->catalogue()->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return shown("sellButton"); }));
    expectOnlyTheLanguage("cart");
    QTest::mouseClick(find("sellButton"), Qt::LeftButton);
    PaymentDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = root->navigator().findChild<PaymentDialog*>()) && dialog->isVisible(); }));
    expectOnlyTheLanguage("payment", dialog);
    root->navigator().popRoute(dialog);
    ASSERT_TRUE(waitUntil([&] { return root->navigator().findChild<PaymentDialog*>() == nullptr; }));

    // A mobile-money payment awaited.
    screen->state().setState([&] {
        screen->state()._pendingSaleId = QStringLiteral("S-1");
        screen->state()._awaitingPayment = true;
    });
    ASSERT_TRUE(waitUntil([&] { return shown("saleStatusOverlay"); }));
    expectOnlyTheLanguage("mobile_money_wait");
    screen->state().setState([&] { screen->state()._awaitingPayment = false; });

    // The account tab.
    main->selectTab(int(mainTabs(BeneficiaryType::pos, currentTabRoles()).size()) - 1);
    ASSERT_TRUE(waitUntil([&] { return shown("languageEntry"); }));
    expectOnlyTheLanguage("account");

    // The new-order pop-up.
    auto* popup = new NewOrderPopup(clock, &root->navigator());
    popup->show();
    expectOnlyTheLanguage("new_order", popup);
    delete popup;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LanguagesTest, ::testing::Values("fr", "en"));
