/*
 * Runs the account screen against a scripted backend and checks what it shows, sends and stores:
 * the profile, the actions each module offers, the pause switch, theme and language, double
 * printing, sign-out and the password sheet. The fixture signs in a merchant and registers the
 * answers the screen needs at its start; a test then changes the session or the answers and calls
 * open(), which waits for the first requests to end. Session, storage and several in-memory
 * holders are shared by the whole process, so a test sets the ones it relies on before it opens
 * the screen. Many checks concern order: late, lost or missing replies, and second presses while a
 * request is still out.
 */
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/screens/account/account_screen.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/data/stored_credentials.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/settings_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/account/password_change_sheet.h"
#include "app/presentation/screens/auth/login_screen.h"
#include "app/presentation/screens/account/account_profile.h"
#include "app/presentation/screens/account/pos_pause_dialog.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "app/utils/image_cache.h"
#include "app/data/offline_data_manager.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/replies_received.h"
#include "support/screenshots.h"
#include "support/state_recorder.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kActive = kApi + "BeneficiarySales/KnowIfPosInPauseOrNot";
const QString kSwitch = kApi + "BeneficiarySales/MakePosInPauseOrNot";
const QString kBalance = kApi + "BeneficiarySales/BeneficiaryBalances";
// Ends in the merchant id that session() signs in with; the two have to change together.
const QString kAutomatic = kApi + "Beneficiarys/GetIsAutomaticCashRegister/B-7";
const QString kDoublePrint = kApi + "Beneficiarys/UpdatedAllowedDoublePrint";
const QString kPassword = kApi + "Authentication/ChangePassword";
const QString kGenericError = QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît.");

// A session of a terminal user of merchant B-7; fields is JSON text of the fields to add.
ResultModel session(const QString& fields = {})
{
    // The fields are pasted in after a comma, so they come as bare JSON members: "login":"awa.k"
    // without braces or a leading comma. With no fields the comma is left out as well, since a
    // trailing one would make the JSON invalid.
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-account","beneficiaryId":"B-7")")
                                 + (fields.isEmpty() ? QString() : QStringLiteral(",") + fields) + QStringLiteral("}"));
}

// Waits for the read while the event loop runs. An absent key reads as an invalid QVariant.
QVariant stored(const char* key)
{
    return QCoro::waitFor(LocalStorage(key).getData());
}

template <typename T = QWidget>
T* child(const QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

QString labelText(const QWidget* parent, const QString& name)
{
    const QLabel* label = child<QLabel>(parent, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Whether the widget would show while its screen shows.
bool shown(const QWidget* widget)
{
    // Asks each widget up to the window for its own hidden flag. isVisible() would also need the
    // window itself to be on screen, which these tests do not depend on. A null widget skips the
    // loop and counts as not shown.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden())
            return false;
    return widget != nullptr;
}

// The first answers are a merchant at work, a balance of 2.5 and no automatic cash register.
// Registering the same address again in a test replaces the answer from then on.
class AccountScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A global that the version line reads, so it has to be set before the screen is built.
        installedVersion = QStringLiteral("2.4.1");
        SignedInSession::instance().replace(session());
        backend->on("GET", kActive).reply(200, "true");
        backend->on("GET", kBalance).reply(200, "2.5");
        backend->on("GET", kAutomatic).reply(200, "false");
    }
    void TearDown() override
    {
        // The screen goes before the backend it talks to.
        root.reset();
        BackendTest::TearDown();
    }

    int requestsTo(const QString& address) const
    {
        // Counts requests as they arrive at the backend, answered or not, so one that hangs is
        // included. The address has to match exactly.
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }

    // The account tab of module, alone on a fresh root, once its first requests have answered.
    AccountScreen* open(BeneficiaryType module)
    {
        root.reset();
        root = makeAppRoot(network);
        auto* screen = new AccountScreen(module);
        root->navigator().pushAndRemoveAll(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->isBalanceLoaded() && requestsTo(kActive) >= 1; }));
        // Waits until each request so far has been dealt with, so no late first reply can disturb
        // the steps that follow. An answer that hangs or is held must therefore be registered
        // after open(), or the test must build its root itself.
        EXPECT_TRUE(waitUntil([&] { return backend->finishedRoutes() >= int(backend->requests().size()); }));
        return screen;
    }

    // The bloc the open screen works with, taken from the current root; the reference is dead
    // after the next open().
    MerchantBloc& bloc() { return root->registry().get<MerchantBloc>(); }

    QString message() const
    {
        // No message, or one that is not a snack bar, reads as an empty text.
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    void click(const QWidget* parent, const QString& name)
    {
        // Looks once, without waiting, so the button has to exist already. A failed ASSERT ends
        // only this helper, not the test.
        auto* button = child<QAbstractButton>(parent, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    // Declared before root and so destroyed after it: the root is built on this network and must
    // not outlive it.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

} // namespace

// Each case is a session with a balance reply and the texts expected from them. An empty expected
// text means that the part is hidden.
TEST_F(AccountScreenTest, TheProfileShowsNamesRoleContactsAndTheBalanceByItsRules)
{
    const QString viewBalance = QStringLiteral(R"("permissions":["MOB.Wallet.ViewBalance"])");
    // The cases hold the rules. An empty phone hides the line even though a telephone is set,
    // while a session without phone shows the telephone. The location needs a business name and an
    // address. A name that starts with a space gives no initials. The balance needs the right to
    // view it and a readable reply.
    struct Case {
        QString fields;
        QByteArray balanceReply;
        QString initials, name, role, telephone, location, balance;
    } cases[] = {
        {R"("firstName":"ada","lastName":"","tpeRole":"CAISSIER","phone":"","telephone":"90 00 00 01",)" + viewBalance,
         "2.5", "A", "ada", "Caissier", "", "", "3"},
        {R"("beneficiaryName":"Boutique Centrale","telephone":"90 00 00 01","address":"Lomé",)" + viewBalance,
         "1234567.5", "B", "Boutique Centrale", "", "90 00 00 01", "Boutique Centrale - Lomé", "1\u202f234\u202f568"},
        {R"("beneficiaryName":" Boutique","address":"Lomé","phone":"91 11 11 11","tpeRole":"")", "2.5", "", " Boutique", "",
         "91 11 11 11", " Boutique - Lomé", ""},
        {R"("firstName":"awa","lastName":"koffi","address":"Lomé",)" + viewBalance, "<html>", "AK", "awa koffi", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.toStdString());
        SignedInSession::instance().replace(session(c.fields));
        AccountBalanceHolder::instance().clear(); // each case is a merchant of its own, no figure read before
        // A reply that starts with "<" is served as a server error, so the last case has the right
        // to see a balance but no figure to show.
        backend->on("GET", kBalance).reply(c.balanceReply.startsWith('<') ? 500 : 200, c.balanceReply);
        AccountScreen* screen = open(BeneficiaryType::pos);
        EXPECT_EQ(labelText(screen, "profileInitials"), c.initials);
        EXPECT_EQ(labelText(screen, "profileName"), c.name);
        // Visibility and text are checked apart: the role label exists with an empty text even
        // when it is hidden.
        EXPECT_EQ(shown(child(screen, "profileRole")), !c.role.isEmpty());
        EXPECT_EQ(labelText(screen, "profileRole"), c.role);
        EXPECT_EQ(shown(child(screen, "profileTelephone")), !c.telephone.isEmpty());
        // The text is compared only where the line shows, so a hidden line may hold whatever it
        // likes.
        if (!c.telephone.isEmpty()) {
            EXPECT_EQ(labelText(screen, "profileTelephoneText"), c.telephone);
        }
        EXPECT_EQ(shown(child(screen, "profileLocation")), !c.location.isEmpty());
        if (!c.location.isEmpty()) {
            EXPECT_EQ(labelText(screen, "profileLocationText"), c.location);
        }
        EXPECT_EQ(shown(child(screen, "profileBalanceBox")), !c.balance.isEmpty());
        if (!c.balance.isEmpty()) {
            EXPECT_EQ(labelText(screen, "profileBalance"), c.balance);
        }
    }
    // The right alone, or a balance alone, shows nothing.
    SignedInSession::instance().replace(session(R"("firstName":"ada")"));
    backend->on("GET", kBalance).reply(200, "2.5");
    AccountScreen* screen = open(BeneficiaryType::pos);
    // The figure was read and is held by the screen, so the hidden box below is due to the missing
    // right and not to a missing answer.
    EXPECT_TRUE(screen->balance().has_value());
    EXPECT_FALSE(shown(child(screen, "profileBalanceBox"))) << "without MOB.Wallet.ViewBalance";
    EXPECT_EQ(AccountProfile::balanceText(-2.5), "-3") << "halves away from zero";
    // Just under the half it rounds down to 567, where 1234567.5 gave 568 in the cases above. The
    // groups are parted by a narrow no-break space, so an ordinary space in the expected text
    // would not match.
    EXPECT_EQ(AccountProfile::balanceText(1234567.4), QString::fromUtf8("1\u202F234\u202F567")) << "the one form in English too";
}

// Checks two things for each module and set of rights: which tiles show, and whether the server's
// cash register flag takes the place of the one in the session.
TEST_F(AccountScreenTest, TheActionsFollowRightsModuleAndCashInAndTheServerFlagReplacesTheSessionOne)
{
    const QString all = QStringLiteral(R"("permissions":["MOB.Reversal.View","MOB.Tpe.Dezidu","MOB.CashRegister.Dezidu"])");
    // What the cases pin down: reversal needs its right and canCashIn set to true, and a missing
    // canCashIn counts as false. Double printing follows the module and not a right. The terminal
    // and cash register tiles each need their own right.
    struct Case {
        BeneficiaryType module;
        QString fields;
        bool reversal, doublePrint, tpe, cashRegister;
    } cases[] = {
        {BeneficiaryType::pos, all + R"(,"canCashIn":true)", true, true, true, true},
        {BeneficiaryType::pos, all + R"(,"canCashIn":false)", false, true, true, true},
        {BeneficiaryType::pos, all, false, true, true, true},
        {BeneficiaryType::restaurant, all + R"(,"canCashIn":true)", true, false, true, true},
        {BeneficiaryType::event, R"("permissions":["MOB.Reversal.View"],"canCashIn":true)", true, false, false, false},
        {BeneficiaryType::pos, R"("permissions":[],"canCashIn":true)", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.module).toStdString() + " " + c.fields.toStdString());
        // The session says true and the backend says false, so which of the two holds afterwards
        // tells whether the answer was taken.
        SignedInSession::instance().replace(session(c.fields + R"(,"isAutomaticCashRegister":true)"));
        // The backend keeps its requests over all the cases, so each case counts from where it
        // started.
        const int flagRequests = requestsTo(kAutomatic);
        AccountScreen* screen = open(c.module);
        EXPECT_TRUE(shown(child(screen, "changePasswordTile")));
        EXPECT_TRUE(shown(child(screen, "posStateTile")));
        EXPECT_EQ(shown(child(screen, "reversalTile")), c.reversal);
        EXPECT_EQ(shown(child(screen, "doublePrintTile")), c.doublePrint);
        EXPECT_EQ(shown(child(screen, "tpeManagementTile")), c.tpe);
        EXPECT_EQ(shown(child(screen, "automaticCashRegisterTile")), c.cashRegister);
        const bool pos = c.module == BeneficiaryType::pos;
        if (pos)
            EXPECT_TRUE(waitUntil([&] { return requestsTo(kAutomatic) - flagRequests == 1; }));
        else
            EXPECT_EQ(requestsTo(kAutomatic), flagRequests) << "nothing asked about the automatic cash register";
        // The server says false: a pos module takes it and keeps it in the stored session.
        auto& flag = root->registry().get<AutomaticCashRegisterProvider>();
        // A pos module ends with the server's false; the others never ask and keep the session's
        // true.
        EXPECT_TRUE(waitUntil([&] { return flag.isAutomaticCashRegister() == !pos; }));
        EXPECT_EQ(signedInRecord()->isAutomaticCashRegister, std::optional<bool>(!pos));
        if (pos) {
            // The test writes no session to storage itself. Finding one here shows that the new
            // flag was saved, so that it survives a restart.
            EXPECT_TRUE(waitUntil([] { return stored(StorageKeys::authData).isValid(); }));
            EXPECT_EQ(ResultModel::fromJson(stored(StorageKeys::authData).toString()).isAutomaticCashRegister, false);
        }
    }
}

// A read goes out, the user changes the flag, and only then does the old answer come in. The
// user's change has to stand in the provider, in the session, in storage and on the switch.
TEST_F(AccountScreenTest, AServerFlagReadBeforeAChangeAndAnsweredAfterItDoesNotUndoIt)
{
    SignedInSession::instance().replace(session(R"("permissions":["MOB.CashRegister.Dezidu"],"isAutomaticCashRegister":false)"));
    // Held back until the test lets it go. That rules out open(), which would wait for this very
    // answer, so the root is built by hand below.
    backend->on("GET", kAutomatic).reply(200, "false").holdUntilReleased();
    backend->on("PUT", kApi + "Beneficiarys/UpdateIsAutomaticCashRegister").reply(200, "");
    // Counts the replies that reach the app for this address. It is set up before the screen so
    // that it cannot miss one.
    RepliesReceived flagRead(QStringLiteral("GetIsAutomaticCashRegister/B-7"));
    root = makeAppRoot(network);
    auto* screen = new AccountScreen(BeneficiaryType::pos);
    root->navigator().pushAndRemoveAll(screen);
    // The read must be on its way before the switch is pressed, otherwise the test would not have
    // the order it is about.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kAutomatic) == 1; }));
    auto* toggle = child<ToggleSwitch>(screen, "automaticCashRegisterSwitch");
    ASSERT_NE(toggle, nullptr);
    // The switch can be used while the read is still pending; it does not wait for the server's
    // answer.
    ASSERT_TRUE(waitUntil([&] { return toggle->isEnabled() && !toggle->isChecked(); }));

    toggle->click();
    // The change is answered and reported while the older read is still held.
    ASSERT_TRUE(waitUntil([&] { return message() == QStringLiteral("Succès !"); }));
    auto& flag = root->registry().get<AutomaticCashRegisterProvider>();
    ASSERT_TRUE(flag.isAutomaticCashRegister());

    backend->releaseHeld();
    // Without this wait the checks below would pass simply because the old answer had not arrived
    // yet.
    ASSERT_TRUE(waitUntil([&] { return flagRead.count() == 1; }));
    EXPECT_TRUE(flag.isAutomaticCashRegister()) << "the read answered before the change";
    EXPECT_EQ(signedInRecord()->isAutomaticCashRegister, std::optional<bool>(true));
    EXPECT_EQ(ResultModel::fromJson(stored(StorageKeys::authData).toString()).isAutomaticCashRegister, std::optional<bool>(true));
    EXPECT_TRUE(child<ToggleSwitch>(screen, "automaticCashRegisterSwitch")->isChecked());
}

TEST_F(AccountScreenTest, TheModuleSwitchPushesTheChooserAndTheVersionLineShowsTheInstalledVersion)
{
    AccountScreen* screen = open(BeneficiaryType::pos);
    EXPECT_EQ(child<SettingsTile>(screen, "versionTile")->title(), "2.4.1");
    click(screen, "menuSwitchButton");
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MenuChoice*>(root->navigator().currentPage()); }));
    EXPECT_EQ(root->navigator().depth(), 2) << "pushed over the account tab";
}

// The point of sale as the backend holds it: the switch toggles it, the read tells it.
struct PosOnBackend {
    // What a read of the state answers, and how many switches have arrived. The count matters as
    // much as the state: two switches would bring it back to where it began.
    bool active = true;
    int switches = 0;
};

// Makes the backend behave like a real toggle in place of the fixed answers from SetUp. Both
// handlers hold the shared state, so the test and the backend see the same one.
void servePos(TestBackend& backend, std::shared_ptr<PosOnBackend> pos, std::function<void(Route&)> answerSwitch)
{
    backend.on("GET", kActive).answerWith([pos](const RecordedRequest&) { return Route().reply(200, pos->active ? "true" : "false"); });
    backend.on("POST", kSwitch).answerWith([pos, answerSwitch](const RecordedRequest&) {
        ++pos->switches;
        // The state turns before answerSwitch decides on the reply. A reply that is lost or never
        // comes thus still leaves the backend switched, which is the situation several tests need.
        pos->active = !pos->active;
        Route route;
        answerSwitch(route);
        return route;
    });
}

// Pausing goes through a question, resuming does not. In both directions the screen shows the
// state that it reads back afterwards.
TEST_F(AccountScreenTest, PauseAsksFirstResumeTakesOneTapAndTheStateIsAskedAgainAfterASwitch)
{
    auto pos = std::make_shared<PosOnBackend>();
    // The delay of 400 ms leaves a gap between press and answer in which the disabled buttons can
    // be seen.
    servePos(*backend, pos, [](Route& route) { route.reply(200, "true").after(std::chrono::milliseconds(400)); });
    AccountScreen* screen = open(BeneficiaryType::restaurant);
    auto* state = child<SettingsTile>(screen, "posStateTile");
    EXPECT_TRUE(screen->isPosActive());
    EXPECT_EQ(state->subtitle(), "Actif");

    click(screen, "posStateButton");
    auto* dialog = root->navigator().findChild<PosPauseDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QLabel*>()->text().startsWith("Si vous mettez en pause le point de vente"));
    EXPECT_EQ(requestsTo(kSwitch), 0) << "nothing is sent before the answer";
    dialog->yesButton()->click();
    // Both ways to send another switch close at once, before the request has even arrived: "yes"
    // in the dialog and the button behind it.
    EXPECT_FALSE(dialog->yesButton()->isEnabled());
    EXPECT_FALSE(child<QToolButton>(screen, "posStateButton")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kSwitch) == 1; }));
    screen->findChild<QToolButton*>("posStateButton")->click(); // disabled: nothing
    // Account tab and dialog: the second press did not put another dialog on top.
    EXPECT_EQ(root->navigator().depth(), 2);

    // The switch answered: the dialog closes and the state is asked again.
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->isPosActive(); }));
    EXPECT_EQ(state->subtitle(), "Inactif");

    // Paused: one tap resumes, without a question.
    click(screen, "posStateButton");
    EXPECT_FALSE(root->navigator().isModalOnTop());
    EXPECT_TRUE(waitUntil([&] { return screen->isPosActive() && state->subtitle() == "Actif"; })) << "asked again after the resume";
    // One switch for the pause and one for the resume, none sent twice.
    EXPECT_EQ(pos->switches, 2);
}

// A reply of 200 with "false" is a refusal and not a success: the user is told and can try again
// from the same dialog.
TEST_F(AccountScreenTest, ARefusedPauseKeepsTheDialogWithYesUsableAgain)
{
    backend->on("POST", kSwitch).reply(200, "false");
    open(BeneficiaryType::pos);
    click(root->navigator().currentPage(), "posStateButton");
    auto* dialog = root->navigator().findChild<PosPauseDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->yesButton()->click();
    // Both conditions are needed together: the request has gone out, and its answer has given the
    // button back.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kSwitch) == 1 && dialog->yesButton()->isEnabled(); }));
    EXPECT_FALSE(message().isEmpty());
    EXPECT_TRUE(root->navigator().isModalOnTop());
}

// A pause whose reply is lost holds the switch: the state is drawn as being checked, "Oui" again
// sends nothing (a second toggle would undo the first) but looks the state up, and once a look-up
// reads it the screen shows what the backend holds.
TEST_F(AccountScreenTest, APauseWhoseReplyIsLostIsHeldUntilALookUpReadsTheStateAndIsNeverSentAgain)
{
    auto pos = std::make_shared<PosOnBackend>();
    bool readable = true;
    // The switch takes effect, its reply is lost, and from that moment reads fail too. The app is
    // left with no way to tell whether the pause happened.
    servePos(*backend, pos, [&readable](Route& route) {
        readable = false; // the state cannot be read for a while after the switch
        route.closeWithoutAnswer();
    });
    // Registered after servePos, so it replaces the plain read: an error while readable is false,
    // the true state afterwards.
    backend->on("GET", kActive).answerWith([&readable, pos](const RecordedRequest&) {
        return readable ? Route().reply(200, pos->active ? "true" : "false") : Route().reply(500, "");
    });
    AccountScreen* screen = open(BeneficiaryType::pos);
    ASSERT_TRUE(screen->isPosActive());
    click(screen, "posStateButton");
    auto* dialog = root->navigator().findChild<PosPauseDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->yesButton()->click();
    // A longer limit than the usual one, since the lost reply and the failed look-up both have to
    // run their course before the message appears.
    ASSERT_TRUE(waitUntil([&] { return message().contains(QStringLiteral("vérification")); }, 15000)) << message().toStdString();
    ASSERT_TRUE(waitUntil([&] { return dialog->yesButton()->isEnabled(); }));
    EXPECT_TRUE(root->navigator().isModalOnTop());
    EXPECT_EQ(child<SettingsTile>(screen, "posStateTile")->subtitle(), "Vérification en cours…");
    saveScreenshots(*root, QStringLiteral("account_pos_switch_checking"));

    // "Oui" again looks the state up instead of switching: the backend did pause, so the dialog
    // closes and the screen shows the pause.
    readable = true;
    dialog->yesButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop() && !screen->isPosActive(); }, 15000));
    // Two presses of "Oui" and still a single switch: the second one led to a read.
    EXPECT_EQ(pos->switches, 1);
    EXPECT_TRUE(waitUntil([&] { return child<SettingsTile>(screen, "posStateTile")->subtitle() == "Inactif"; }));
}

TEST_F(AccountScreenTest, ASwitchStillAwaitedTakesNoSecondPress)
{
    // The switch is a toggle: a second one sent before the first answers would undo it.
    auto pos = std::make_shared<PosOnBackend>();
    // Set before open(), so the screen starts paused and its button sends the switch without a
    // dialog.
    pos->active = false;
    servePos(*backend, pos, [](Route& route) { route.hang(); });
    AccountScreen* screen = open(BeneficiaryType::restaurant);
    ASSERT_TRUE(waitUntil([&] { return !screen->isPosActive(); }));
    click(screen, "posStateButton"); // paused: resumes at once
    // Pressed again in the same turn of the event loop, before any answer could have come.
    click(screen, "posStateButton");
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kSwitch) == 1; }));
    // Another request answering meanwhile does not give the button back.
    StateRecorder states(bloc());
    bloc().add(AccountBalanceEvent());
    states.waitFor<AccountBalanceSuccessState>();
    // The button follows its own request. The balance answering shows that the screen is not
    // blocked, yet the button stays off as long as the switch hangs.
    EXPECT_FALSE(child<QToolButton>(screen, "posStateButton")->isEnabled());
    click(screen, "posStateButton");
    EXPECT_FALSE(root->navigator().isModalOnTop());
    EXPECT_EQ(pos->switches, 1);
}

// The same rule for the pause: the dialog's "yes" works once, and the second press meets a
// disabled button.
TEST_F(AccountScreenTest, YesPressedTwiceSendsOnePause)
{
    auto pos = std::make_shared<PosOnBackend>();
    servePos(*backend, pos, [](Route& route) { route.hang(); });
    AccountScreen* active = open(BeneficiaryType::restaurant);
    ASSERT_TRUE(waitUntil([&] { return active->isPosActive(); }));
    const int sent = requestsTo(kSwitch);
    click(active, "posStateButton");
    auto* dialog = root->navigator().findChild<PosPauseDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->yesButton()->click();
    EXPECT_FALSE(dialog->yesButton()->isEnabled());
    dialog->yesButton()->click();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kSwitch) == sent + 1; }));
    EXPECT_EQ(pos->switches, 1);
}

TEST_F(AccountScreenTest, ThemeAndLanguageAreStoredAndOnlyOneEntryIsOpen)
{
    AccountScreen* screen = open(BeneficiaryType::pos);
    auto& theme = root->registry().get<ThemeModeCubit>();
    // The cubit ignores a choice until it has read the stored one, so the test waits for that
    // first state before it presses a tile.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<SwitchThemeMode>(theme.state()); }));
    click(screen, "languageEntryHeader");
    EXPECT_TRUE(shown(child(screen, "languageEnglishTile")));
    click(screen, "themeEntryHeader");
    EXPECT_FALSE(shown(child(screen, "languageEnglishTile"))) << "opening one closes the other";
    // The theme is stored as a number: 0.0 for dark, 1.0 for light and 0.5 for following the
    // system.
    for (const auto& [tile, value] : {std::pair{"themeDarkTile", 0.0}, std::pair{"themeLightTile", 1.0}, std::pair{"themeSystemTile", 0.5}}) {
        click(screen, tile);
        // The value is copied into the lambda by name because C++17 does not let a lambda capture
        // a structured binding directly.
        EXPECT_TRUE(waitUntil([&, v = value] { return stored(StorageKeys::themeMode) == QVariant(v); })) << tile;
    }

    auto& language = root->registry().get<LanguageCubit>();
    // The language cubit has the same rule as the theme: no choice counts before its first state.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<SwitchLanguage>(language.state()); }));
    click(screen, "languageEntryHeader");
    click(screen, "languageEnglishTile");
    EXPECT_TRUE(waitUntil([] { return stored(StorageKeys::appLanguage) == QVariant(QStringLiteral("en")); }));
    // The screen speaks English at once, and the entry stays open.
    EXPECT_TRUE(waitUntil([&] { return child<SettingsTile>(screen, "changePasswordTile")->title() == "Change password"; }));
    EXPECT_TRUE(shown(child(screen, "languageFrenchTile")));
    click(screen, "languageFrenchTile");
    EXPECT_TRUE(waitUntil([] { return stored(StorageKeys::appLanguage) == QVariant(QStringLiteral("fr")); }));
}

// The opposite of the test above: with holders still in their initial state, presses on the tiles
// must neither be stored nor change anything.
TEST_F(AccountScreenTest, NothingChangesBeforeTheHoldersHaveTheirFirstChoice)
{
    // Holders that have not read their stored choice yet.
    RootRegistry registry;
    registry.registerLazy<DoublePrintProvider>(RootHolder::doublePrintProvider, [] {
        return std::make_unique<DoublePrintProvider>(DoublePrintSetting{});
    });
    registry.registerLazy<ThemeModeCubit>(RootHolder::themeModeCubit, [] { return std::make_unique<ThemeModeCubit>(); });
    registry.registerLazy<LanguageCubit>(RootHolder::languageCubit, [] { return std::make_unique<LanguageCubit>(); });
    registry.registerLazy<MerchantBloc>(RootHolder::merchantBloc, [] { return std::make_unique<MerchantBloc>(); });
    Navigator navigator;
    navigator.resize(1200, 700);
    auto* screen = new AccountScreen(BeneficiaryType::pos);
    navigator.pushAndRemoveAll(screen);
    navigator.show();
    ASSERT_TRUE(waitUntil([&] { return screen->isStarted(); }));
    click(screen, "themeEntryHeader");
    click(screen, "themeDarkTile");
    click(screen, "languageEntryHeader");
    click(screen, "languageEnglishTile");
    // Gives a write started by mistake 50 ms to finish, since a write that does not happen cannot
    // be waited for.
    QTest::qWait(50);
    EXPECT_FALSE(stored(StorageKeys::themeMode).isValid());
    EXPECT_FALSE(stored(StorageKeys::appLanguage).isValid());
    EXPECT_TRUE(std::holds_alternative<InitialThemeEvent>(registry.get<ThemeModeCubit>().state()));
    EXPECT_TRUE(std::holds_alternative<LanguageInitial>(registry.get<LanguageCubit>().state()));
    // The screen's own first requests have to end before the local navigator and registry are
    // destroyed at the end of the test.
    EXPECT_TRUE(waitUntil([&] { return backend->finishedRoutes() >= int(backend->requests().size()); }));
}

// The switch shows what the backend accepted, not what was asked: a refused change leaves it as it
// was.
TEST_F(AccountScreenTest, DoublePrintingTellsTheOutcomeTheBackendGave)
{
    AccountScreen* screen = open(BeneficiaryType::pos);
    auto& provider = root->registry().get<DoublePrintProvider>();
    struct Case {
        int status;
        QByteArray reply;
        QString message;
        bool flag;
    } cases[] = {
        {200, "true", "Double impression activée", true},
        {400, "false", kGenericError, true}, // asked to switch off, refused: still on
        {500, "", kGenericError, true},
    };
    // What the next press asks for. The first turns double printing on; the others ask to turn it
    // off, are refused, and so leave it on for the case after.
    bool asked = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        backend->on("POST", kDoublePrint).reply(c.status, c.reply);
        auto* toggle = child<ToggleSwitch>(screen, "autoDoublePrintSwitch");
        ASSERT_EQ(toggle->isChecked(), !asked);
        toggle->click();
        EXPECT_TRUE(waitUntil([&] { return message() == c.message; })) << message().toStdString();
        EXPECT_EQ(provider.doubleImpression(), c.flag);
        EXPECT_EQ(child<ToggleSwitch>(screen, "autoDoublePrintSwitch")->isChecked(), c.flag) << "the switch shows the kept flag";
        // Two switches show the one flag, and both have to follow it, not just the one that was
        // pressed.
        EXPECT_EQ(child<ToggleSwitch>(screen, "doublePrintSwitch")->isChecked(), c.flag);
        asked = false;
        // The last two cases expect the same text. Left on show, the earlier message would satisfy
        // the next wait before the new reply had come.
        root->navigator().messages().removeCurrentSnackBar();
    }
    // A 200 is the backend taking the value, whatever its body says.
    backend->on("POST", kDoublePrint).reply(200, "false");
    // After the refusals the flag is still on, so this press asks to turn it off.
    child<ToggleSwitch>(screen, "autoDoublePrintSwitch")->click();
    EXPECT_TRUE(waitUntil([&] { return message() == "Double impression désactivée"; }));
    EXPECT_FALSE(provider.doubleImpression());
}

// "Non" has to leave everything in place and "Oui" has to clear it all. Both run against the same
// filled storage and memory.
TEST_F(AccountScreenTest, SignOutForgetsTheSessionAndWhatItKeptInMemoryAndOpensSignInWithTheLoginAndFirstName)
{
    SignedInSession::instance().replace(session(R"("login":"awa.k","firstName":"Awa","beneficiairyAccountId":"ACC-1")"));
    // Together with the three writes after it, this fills the four stored keys that have to be
    // empty after signing out.
    QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(signedInRecord()->toJson()));
    QCoro::waitFor(LocalStorage(StorageKeys::accountId).setData(QStringLiteral("ACC-1")));
    QCoro::waitFor(StoredCredentials::write({QStringLiteral("awa.k"), QStringLiteral("pw-SECRET-1")}));
    QCoro::waitFor(OfflineDataManager().saveOfflineLoginTimestamp());
    // What the session's screens hold in memory: its catalogue and a decoded picture.
    ProductModel product;
    product.productId = QStringLiteral("P-1");
    product.name = QStringLiteral("Riz");
    PosCatalogue::instance().putNow(makeProductList({product}));
    QPixmap picture(40, 40);
    picture.fill(Qt::red);
    // The cache key joins the address and the size, here 40x40 to match the picture. The same key
    // is used for the look-ups before and after.
    const QString pictureKey = QStringLiteral("https://img.example.test/riz.png|40x40");
    ImageCache::instance().insert(pictureKey, picture);
    AccountScreen* screen = open(BeneficiaryType::pos);

    click(screen, "logoutTile");
    ASSERT_TRUE(root->navigator().isModalOnTop());
    click(root->navigator().topRoute(), "logoutNoButton");
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
    EXPECT_TRUE(signedInRecord().has_value()) << "Non keeps everything";
    EXPECT_EQ(PosCatalogue::instance().products().size(), 1u);
    EXPECT_TRUE(ImageCache::instance().find(pictureKey));

    click(screen, "logoutTile");
    click(root->navigator().topRoute(), "logoutYesButton");
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginScreen*>(root->navigator().currentPage()); }));
    // The sign-in screen replaces the whole stack, so there is no way back to the account tab.
    EXPECT_EQ(root->navigator().depth(), 1);
    EXPECT_FALSE(signedInRecord().has_value());
    EXPECT_TRUE(PosCatalogue::instance().products().empty()) << "the next session reads its own catalogue";
    EXPECT_FALSE(ImageCache::instance().find(pictureKey)) << "no picture of the session stays in memory";
    for (const char* key : {StorageKeys::authData, StorageKeys::accountId, StorageKeys::credentials, StorageKeys::offlineLoginTimestamp})
        EXPECT_FALSE(stored(key).isValid()) << key;
    QWidget* login = root->navigator().currentPage();
    // The sign-in screen fills its fields once it has started, just after it shows.
    EXPECT_TRUE(waitUntil([&] { return child<QLineEdit>(login, "usernameField")->text() == "awa.k"; }))
        << child<QLineEdit>(login, "usernameField")->text().toStdString();
    EXPECT_TRUE(labelText(login, "loginHeading").endsWith("Awa")) << labelText(login, "loginHeading").toStdString();
    EXPECT_TRUE(waitUntil([&] { return backend->finishedRoutes() >= int(backend->requests().size()); }));
}

// ---- the password sheet -------------------------------------------------------------------

class PasswordSheetTest : public AccountScreenTest {
protected:
    PasswordChangeSheet* openSheet()
    {
        click(root->navigator().currentPage(), "changePasswordTile");
        // Finds a sheet anywhere under the navigator. An earlier one has to be closed first, or
        // the search might return that one, so the tests wait until no modal is on top before they
        // open the next.
        auto* sheet = root->navigator().findChild<PasswordChangeSheet*>();
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }

    void send(PasswordChangeSheet* sheet, const QString& password)
    {
        // Types and presses without waiting: the caller waits for the request or message it
        // expects.
        sheet->findChild<QLineEdit*>("newPasswordField")->setText(password);
        sheet->findChild<QAbstractButton*>("validateButton")->click();
    }

    nlohmann::ordered_json lastPasswordBody() const
    {
        // Goes from the newest request back, so after several changes it is the last one that is
        // read. With none sent the result is an empty JSON value. The ordered type keeps the
        // members as they were sent, so a body can be compared as text.
        for (auto it = backend->requests().rbegin(); it != backend->requests().rend(); ++it)
            if (it->address == kPassword)
                return it->json();
        return {};
    }
};

TEST_F(PasswordSheetTest, RepliesCloseOrKeepTheSheetAndSpacesAreSentAsTyped)
{
    SignedInSession::instance().replace(session(R"("beneficiairyAccountId":"ACC-1")"));
    open(BeneficiaryType::pos);
    PasswordChangeSheet* sheet = openSheet();
    // An empty password is refused on the spot with a note at the field, and no request leaves.
    send(sheet, QString());
    EXPECT_EQ(labelText(sheet, "newPasswordError"), "Champ requis");
    EXPECT_EQ(requestsTo(kPassword), 0);

    // A failed request keeps the sheet for another try. An answered one closes it even when the
    // backend says no, because trying again would not help for the moment.
    struct Case {
        int status;
        QByteArray reply;
        QString message;
        bool closes;
    } cases[] = {
        {500, "{}", kGenericError, false},
        {200, R"({"isSuccess":false})", "Vous ne pouvez plus modifier votre mot de passe sur ce téléphone pour le moment.", true},
        {200, R"({"isSuccess":true})", "Succès !", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        backend->on("POST", kPassword).reply(c.status, c.reply);
        // The first case goes on with the sheet that just showed the error; after a close a new
        // one is opened. Making the password visible on one sheet must not carry over to the next.
        if (!sheet) {
            sheet = openSheet();
            EXPECT_TRUE(sheet->isPasswordHidden()) << "every sheet starts hidden";
            EXPECT_TRUE(sheet->findChild<QLineEdit*>("newPasswordField")->text().isEmpty()) << "and empty";
            sheet->findChild<QToolButton*>("newPasswordVisibilityButton")->click();
            EXPECT_FALSE(sheet->isPasswordHidden());
            EXPECT_EQ(sheet->findChild<QLineEdit*>("newPasswordField")->echoMode(), QLineEdit::Normal);
        }
        const int sent = requestsTo(kPassword);
        send(sheet, QStringLiteral("  pw SECRET  "));
        ASSERT_TRUE(waitUntil([&] { return message() == c.message; })) << message().toStdString();
        EXPECT_EQ(requestsTo(kPassword), sent + 1);
        const auto body = lastPasswordBody();
        EXPECT_EQ(body.dump(), R"({"beneficiairyAccountId":"ACC-1","password":"  pw SECRET  "})");
        // The same wait serves both outcomes: up to 20 seconds for a sheet that has to close, but
        // only 300 ms to see that one stays, since that wait runs to its end.
        EXPECT_EQ(waitUntil([&] { return !root->navigator().isModalOnTop(); }, c.closes ? 20000 : 300), c.closes);
        if (!c.closes) {
            EXPECT_EQ(sheet->findChild<QLineEdit*>("newPasswordField")->text(), "  pw SECRET  ") << "the typed text stays";
        } else {
            // The closed sheet is not to be touched again; null makes the next case open its own.
            sheet = nullptr;
        }
        root->navigator().messages().removeCurrentSnackBar();
    }

    // No network: the sheet stays with the typed text.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    sheet = openSheet();
    EXPECT_TRUE(sheet->findChild<QLineEdit*>("newPasswordField")->text().isEmpty()) << "every sheet starts empty";
    send(sheet, QStringLiteral("pw-SECRET-3"));
    ASSERT_TRUE(waitUntil([&] { return message() == kGenericError; }));
    EXPECT_TRUE(root->navigator().isModalOnTop());
    EXPECT_EQ(sheet->findChild<QLineEdit*>("newPasswordField")->text(), "pw-SECRET-3");
}

// The account comes from the session at the moment of sending. The stored id counts only when the
// session has none, and with neither the change is not sent at all.
TEST_F(PasswordSheetTest, TheChangeIsAimedAtTheSignedInAccountNeverAnEarlierOne)
{
    backend->on("POST", kPassword).reply(200, R"({"isSuccess":true})");
    // A leftover that differs from the session's account: if storage came first, the first request
    // would carry ACC-OLD.
    QCoro::waitFor(LocalStorage(StorageKeys::accountId).setData(QStringLiteral("ACC-OLD"))); // an earlier enrolment
    SignedInSession::instance().replace(session(R"("beneficiairyAccountId":"ACC-1")"));
    open(BeneficiaryType::pos);
    send(openSheet(), QStringLiteral("pw-SECRET-1"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPassword) == 1; }));
    EXPECT_EQ(lastPasswordBody()["beneficiairyAccountId"], "ACC-1");
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));

    // Another user signs in on this screen's process.
    SignedInSession::instance().replace(session(R"("beneficiairyAccountId":"ACC-2")"));
    send(openSheet(), QStringLiteral("pw-SECRET-2"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPassword) == 2; }));
    EXPECT_EQ(lastPasswordBody()["beneficiairyAccountId"], "ACC-2");
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));

    // A session without its account: the one enrolment stored now.
    SignedInSession::instance().replace(session());
    QCoro::waitFor(LocalStorage(StorageKeys::accountId).setData(QStringLiteral("ACC-9")));
    send(openSheet(), QStringLiteral("pw-SECRET-3"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPassword) == 3; }));
    EXPECT_EQ(lastPasswordBody()["beneficiairyAccountId"], "ACC-9");
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));

    // Neither: nothing leaves.
    QCoro::waitFor(LocalStorage(StorageKeys::accountId).removeData());
    root->navigator().messages().removeCurrentSnackBar();
    PasswordChangeSheet* sheet = openSheet();
    send(sheet, QStringLiteral("pw-SECRET-4"));
    ASSERT_TRUE(waitUntil([&] { return message() == kGenericError; }));
    // Still three: the failure was reported without a request, and the sheet stays open with what
    // was typed.
    EXPECT_EQ(requestsTo(kPassword), 3);
    EXPECT_TRUE(root->navigator().isModalOnTop());
}

// "Valider" follows the sheet's own change: the answer of another request (the balance) does not
// end it, and a second press meanwhile sends nothing.
TEST_F(PasswordSheetTest, ValiderStaysBusyUntilItsOwnChangeHasEnded)
{
    SignedInSession::instance().replace(session(R"("beneficiairyAccountId":"ACC-1")"));
    open(BeneficiaryType::pos);
    // Registered after open(), which would otherwise have no trouble, but any hanging request made
    // before it would keep it waiting.
    backend->on("POST", kPassword).hang();
    StateRecorder states(bloc());
    PasswordChangeSheet* sheet = openSheet();
    send(sheet, QStringLiteral("pw-SECRET-1"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPassword) == 1; }));
    auto* validate = sheet->findChild<BusyButton*>();
    ASSERT_NE(validate, nullptr);
    EXPECT_TRUE(validate->isBusy());

    bloc().add(AccountBalanceEvent());
    // The balance answer has passed through the same bloc by now, so a button that listened to
    // just any state would have been released.
    states.waitFor<AccountBalanceSuccessState>();
    QCoreApplication::processEvents();
    EXPECT_TRUE(validate->isBusy()) << "another request's answer";
    sheet->findChild<QAbstractButton*>("validateButton")->click();
    QCoreApplication::processEvents();
    // Each change that starts gives one loading state, so a second press that got through would
    // make this 2.
    EXPECT_EQ(states.names().count(QStringLiteral("ChangePasswordLoadingState")), 1) << "one change sent";
    EXPECT_TRUE(root->navigator().isModalOnTop());
}

// ---- screenshots ------------------------------------------------------------------------------

TEST_F(AccountScreenTest, Screenshots)
{
    const QDir folder(screenshotFolder());
    const QString fields = QStringLiteral(
        R"("firstName":"Awa","lastName":"Koffi","tpeRole":"Manager","beneficiaryName":"Boutique Centrale",)"
        R"("address":"Lomé, Bd du 13 Janvier","email":"awa@boutique.tg","phone":"+228 90 00 00 01","canCashIn":true,)"
        R"("permissions":["MOB.Wallet.ViewBalance","MOB.Reversal.View","MOB.Tpe.Dezidu","MOB.CashRegister.Dezidu"])");
    // The fraction of .6 rounds up, so the pictures show the balance ending in 301.
    backend->on("GET", kBalance).reply(200, "1254300.6");
    SignedInSession::instance().replace(session(fields));
    for (BeneficiaryType module : {BeneficiaryType::pos, BeneficiaryType::restaurant}) {
        AccountScreen* screen = open(module);
        auto& theme = root->registry().get<ThemeModeCubit>();
        // A theme set before the stored one has been read would be ignored, and both pictures
        // would come out alike.
        ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<SwitchThemeMode>(theme.state()); }));
        for (const auto& [name, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
            theme.changeThemeMode(mode);
            for (const QSize& size : {QSize(1200, 700), QSize(1920, 1080)}) {
                root->resize(size);
                QTest::qWait(60);
                // The name is made of module, theme and width, so a pos picture in the light theme
                // at 1200 ends in "_light_1200.png" and no picture overwrites another.
                const QString file = QStringLiteral("account_%1_%2_%3.png").arg(enumName(module), QLatin1String(name)).arg(size.width());
                EXPECT_TRUE(root->grab().save(folder.filePath(file))) << file.toStdString();
            }
        }
        if (module == BeneficiaryType::pos) {
            theme.changeThemeMode(ThemeMode::light);
            click(screen, "languageEntryHeader");
            click(screen, "socialEntryHeader");
            root->resize(1200, 700);
            QTest::qWait(60);
            // Scrolled down to the open entries.
            auto* scroll = child<QScrollArea>(screen, "accountScroll");
            ASSERT_NE(scroll, nullptr);
            // The maximum is read after the layout has settled, because opening an entry makes the
            // content longer.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(60);
            EXPECT_TRUE(root->grab().save(folder.filePath("account_pos_entries_open.png")));
            scroll->verticalScrollBar()->setValue(0);
            click(screen, "changePasswordTile");
            auto* overlay = root->navigator().findChild<ModalOverlay*>();
            ASSERT_NE(overlay, nullptr);
            for (const auto& [name, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
                theme.changeThemeMode(mode);
                for (const QSize& size : {QSize(1200, 700), QSize(1920, 1080)}) {
                    root->resize(size);
                    // The sheet has to be at its resting place before the picture is taken; after
                    // a resize that place is a different one, so it is waited for at each size.
                    ASSERT_TRUE(waitUntil([&] { return overlay->content()->geometry() == overlay->restingContentGeometry(); }));
                    QTest::qWait(30);
                    const QString file = QStringLiteral("password_sheet_%1_%2.png").arg(QLatin1String(name)).arg(size.width());
                    EXPECT_TRUE(root->grab().save(folder.filePath(file))) << file.toStdString();
                }
            }
            // Closes the sheet before the next module gets its own root.
            root->navigator().maybePop();
        }
    }
}
