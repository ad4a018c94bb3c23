#include "app/presentation/navigation/navigator.h"

#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/modal_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

#include "support/wait_until.h"

namespace {

QWidget* page(const QString& name)
{
    auto* widget = new QWidget;
    widget->setObjectName(name);
    return widget;
}

// A dialog body with a text field, as forms in dialogs have.
QWidget* dialogBody(const QString& name)
{
    auto* body = new QWidget;
    body->setObjectName(name);
    auto* layout = new QVBoxLayout(body);
    auto* field = new QLineEdit(body);
    field->setObjectName(name + QStringLiteral("Field"));
    layout->addWidget(field);
    return body;
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator.resize(800, 600);
        navigator.show();
        first = page(QStringLiteral("first"));
        firstOpened = std::make_unique<QCoro::Task<QVariant>>(navigator.push(first));
    }

    Navigator navigator;
    QPointer<QWidget> first;
    std::unique_ptr<QCoro::Task<QVariant>> firstOpened;
};

} // namespace

TEST_F(NavigatorTest, APushedPageGivesItsResultToTheAwaitingOpenerAfterPopReturns)
{
    QPointer<QWidget> second = page(QStringLiteral("second"));
    std::optional<QVariant> received;
    [](Navigator& nav, QWidget* pushed, std::optional<QVariant>& out) -> QCoro::Task<> {
        out = co_await nav.push(pushed);
    }(navigator, second, received);

    EXPECT_EQ(navigator.currentPage(), second);
    EXPECT_FALSE(first->isVisible()) << "only the top page is shown";
    ASSERT_TRUE(navigator.pop(42));
    EXPECT_FALSE(received.has_value()) << "the opener never runs inside pop()";

    ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received->toInt(), 42);
    EXPECT_EQ(navigator.currentPage(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(waitUntil([&] { return second.isNull(); }));
}

TEST_F(NavigatorTest, TheFirstPageIsNeverPopped)
{
    EXPECT_FALSE(navigator.canPop());
    EXPECT_FALSE(navigator.pop(1));
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentPage(), first);
}

TEST_F(NavigatorTest, PopWithoutAResultGivesNothing)
{
    auto opened = navigator.push(page(QStringLiteral("second")));
    navigator.pop();
    const QVariant result = QCoro::waitFor(std::move(opened));
    EXPECT_FALSE(result.isValid());
    EXPECT_FALSE(routeValue<bool>(result).has_value());
}

TEST_F(NavigatorTest, ReplacementHandsTheReplacedPagesOpenerTheGivenResult)
{
    auto secondOpened = navigator.push(page(QStringLiteral("second")));
    QPointer<QWidget> third = page(QStringLiteral("third"));
    auto thirdOpened = navigator.pushReplacement(third, QStringLiteral("replaced"));

    EXPECT_EQ(QCoro::waitFor(std::move(secondOpened)).toString(), QStringLiteral("replaced"));
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.currentPage(), third);
}

TEST_F(NavigatorTest, RemoveAllLeavesOnePageAndReleasesEveryOpener)
{
    auto secondOpened = navigator.push(page(QStringLiteral("second")));
    auto dialogOpened = navigator.showModal(dialogBody(QStringLiteral("dialog")), RouteKind::dialog);
    QPointer<QWidget> home = page(QStringLiteral("home"));
    navigator.pushAndRemoveAll(home);

    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.pages(), QList<QWidget*>{home});
    EXPECT_FALSE(navigator.canPop());
    EXPECT_FALSE(QCoro::waitFor(std::move(dialogOpened)).isValid());
    EXPECT_FALSE(QCoro::waitFor(std::move(secondOpened)).isValid());
    EXPECT_FALSE(QCoro::waitFor(std::move(*firstOpened)).isValid());
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
}

TEST_F(NavigatorTest, ADialogClosingItselfGivesItsResultAndKeepsThePageBelowInView)
{
    QWidget* body = dialogBody(QStringLiteral("dialog"));
    auto opened = navigator.showModal(body, RouteKind::dialog);
    EXPECT_TRUE(first->isVisible()) << "the page stays visible under the barrier";
    EXPECT_TRUE(navigator.isModalOnTop());
    EXPECT_EQ(navigator.currentPage(), first);

    // A button inside the dialog closes the route that holds it.
    auto* field = body->findChild<QLineEdit*>();
    ASSERT_TRUE(navigator.popRoute(field, true));
    EXPECT_EQ(routeValue<bool>(QCoro::waitFor(std::move(opened))), true);
    EXPECT_FALSE(navigator.isModalOnTop());
}

TEST_F(NavigatorTest, TheBarrierDismissesOnlyADismissibleModal)
{
    struct Case {
        RouteKind kind;
        bool dismissible;
    };
    for (const Case& c : {Case{RouteKind::dialog, true}, Case{RouteKind::dialog, false},
                          Case{RouteKind::bottomSheet, true}, Case{RouteKind::bottomSheet, false}}) {
        SCOPED_TRACE(int(c.kind) * 10 + int(c.dismissible));
        QWidget* body = dialogBody(QStringLiteral("modal"));
        ModalOptions options;
        options.barrierDismissible = c.dismissible;
        auto opened = navigator.showModal(body, c.kind, options);
        QWidget* barrier = body->parentWidget();
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(body->findChild<QLineEdit*>(), Qt::Key_Escape);
        EXPECT_EQ(navigator.isModalOnTop(), !c.dismissible);
        if (!c.dismissible)
            navigator.pop(QStringLiteral("closed by its own button"));
        const QVariant result = QCoro::waitFor(std::move(opened));
        EXPECT_EQ(result.isValid(), !c.dismissible);
    }
}

// A modal body that may not be dismissed and ends itself on a back request (Escape).
class GuardedBody : public QWidget, public BackGuard {
public:
    int backRequests = 0;
    void onBackRequested() override { ++backRequests; }
};

TEST_F(NavigatorTest, EnterInATextLinePressesTheDefaultActionAndEscapeReachesAGuardedModal)
{
    struct Case {
        const char* name;
        bool marked;      // the confirm button is marked as the default action
        bool enabled;
        int pressesWanted;
    };
    for (const Case& c : {Case{"marked", true, true, 1}, Case{"marked but disabled", true, false, 0},
                          Case{"not marked", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        QWidget* body = dialogBody(QStringLiteral("form"));
        auto* confirm = new QPushButton(QStringLiteral("Valider"), body);
        body->layout()->addWidget(confirm);
        confirm->setEnabled(c.enabled);
        if (c.marked)
            ModalOverlay::markDefaultAction(confirm);
        QSignalSpy pressed(confirm, &QPushButton::clicked);
        auto opened = navigator.showModal(body, RouteKind::bottomSheet);
        QTest::keyClick(body->findChild<QLineEdit*>(), Qt::Key_Return);
        EXPECT_EQ(pressed.count(), c.pressesWanted);
        navigator.pop();
        QCoro::waitFor(std::move(opened));
    }

    auto* guarded = new GuardedBody;
    auto opened = navigator.showModal(guarded, RouteKind::dialog, ModalOptions{.barrierDismissible = false});
    QTest::keyClick(guarded, Qt::Key_Escape);
    EXPECT_EQ(guarded->backRequests, 1) << "Escape asks the modal that decides itself";
    EXPECT_TRUE(navigator.isModalOnTop()) << "and does not take it off";
    navigator.pop();
    QCoro::waitFor(std::move(opened));
}

TEST_F(NavigatorTest, AModalOnItsWayOutLetsPressesAndKeysReachThePageBelow)
{
    auto* below = new QPushButton(QStringLiteral("below"), first);
    below->setGeometry(10, 10, 200, 200);
    below->show();
    QSignalSpy pressed(below, &QPushButton::clicked);
    auto* body = new GuardedBody;
    body->setMinimumSize(600, 500);
    auto opened = navigator.showModal(body, RouteKind::dialog, ModalOptions{.barrierDismissible = false});
    // Through the window, so that the press goes to whatever lies under it.
    QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(pressed.count(), 0) << "the barrier takes the press";

    navigator.beginLeaving(body);
    EXPECT_FALSE(navigator.isModalOnTop());
    EXPECT_TRUE(body->isVisible()) << "still drawn while it fades";
    QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, QPoint(20, 120));
    EXPECT_EQ(pressed.count(), 1) << "the first press after it began to leave reaches the page";
    QTest::keyClick(body, Qt::Key_Escape);
    EXPECT_EQ(body->backRequests, 0) << "a leaving modal takes no key";

    navigator.popRoute(body);
    QCoro::waitFor(std::move(opened));
}

TEST_F(NavigatorTest, KeyboardFocusCannotLeaveAnOpenModal)
{
    auto* below = new QLineEdit(first);
    below->setObjectName(QStringLiteral("below"));
    below->show();
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    below->setFocus();
    ASSERT_TRUE(below->hasFocus());

    QWidget* body = dialogBody(QStringLiteral("dialog"));
    auto opened = navigator.showModal(body, RouteKind::dialog);
    EXPECT_EQ(QApplication::focusWidget(), body->findChild<QLineEdit*>()) << "the modal takes the focus";
    below->setFocus();
    EXPECT_TRUE(waitUntil([&] { return body->isAncestorOf(QApplication::focusWidget()); }));

    navigator.pop();
    QCoro::waitFor(std::move(opened));
}

TEST_F(NavigatorTest, APageDeletedByItsOwnerLeavesTheStackAndReleasesItsOpener)
{
    QWidget* second = page(QStringLiteral("second"));
    auto opened = navigator.push(second);
    delete second;
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentPage(), first);
    EXPECT_FALSE(QCoro::waitFor(std::move(opened)).isValid());
}

TEST_F(NavigatorTest, OfFindsTheNavigatorAboveAnyWidgetOfARoute)
{
    QWidget* body = dialogBody(QStringLiteral("dialog"));
    auto opened = navigator.showModal(body, RouteKind::bottomSheet);
    EXPECT_EQ(Navigator::of(body->findChild<QLineEdit*>()), &navigator);
    EXPECT_EQ(Navigator::of(first), &navigator);
    QWidget stray;
    EXPECT_EQ(Navigator::of(&stray), nullptr);
    navigator.pop();
    QCoro::waitFor(std::move(opened));
}

namespace {

// A page that keeps the region of every repaint it gets.
class RecordingPage : public QWidget {
public:
    QRegion painted;

    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        ++paints;
        if (autoFillBackground())
            QWidget::paintEvent(event);
    }
};

// Fills `page` with `fill` from its next painting on.
void fillWith(QWidget& page, Qt::GlobalColor fill)
{
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, fill);
    page.setPalette(palette);
    page.update();
}

} // namespace

TEST_F(NavigatorTest, AMessageAndAClosingDialogLeaveTheStackInOrderAndThePageUnpainted)
{
    auto* shown = new RecordingPage;
    auto opened = navigator.push(shown);
    ASSERT_TRUE(waitUntil([&] { return !shown->painted.isEmpty(); }));

    // A message over the page: the page repaints only the strip under it, never as a whole.
    shown->painted = QRegion();
    navigator.messages().showSnackBar(new SnackBarMessage(QStringLiteral("Vente effectuée"), SnackBarOptions{}, &navigator));
    QWidget* message = navigator.messages().current();
    ASSERT_NE(message, nullptr);
    QTest::qWait(400); // its entrance is over
    EXPECT_FALSE(shown->painted.contains(QPoint(400, 20))) << "the page's top was not repainted";

    // A dialog goes above the page, the message above the dialog; once the dialog is closed the
    // message is still on top.
    QWidget* body = dialogBody(QStringLiteral("dialog"));
    auto dialogOpened = navigator.showModal(body, RouteKind::dialog);
    const auto stackOrder = [&] {
        QList<QWidget*> order;
        for (QObject* child : navigator.children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isVisible())
                order << widget;
        return order;
    };
    QWidget* overlay = body->parentWidget();
    EXPECT_EQ(stackOrder().mid(stackOrder().indexOf(shown)), QList<QWidget*>({shown, overlay, message}));
    ASSERT_TRUE(navigator.popRoute(body));
    QCoro::waitFor(std::move(dialogOpened));
    EXPECT_EQ(stackOrder().mid(stackOrder().indexOf(shown)), QList<QWidget*>({shown, message}));
}

// A message shown while a bottom sheet is open (a validation error of the sheet, say) rises
// above the sheet, or over its heading when the sheet is as tall as the window, so that the
// button to press again stays in sight; a dialog has the message at the bottom as before.
TEST_F(NavigatorTest, AMessageShownOverABottomSheetLeavesTheSheetInSight)
{
    const struct {
        const char* name;
        RouteKind kind;
        std::optional<qreal> sheetHeight; // of the window's
        bool aboveTheSheet;
    } cases[] = {
        {"a low sheet", RouteKind::bottomSheet, 0.4, true},
        {"a sheet as tall as the window", RouteKind::bottomSheet, 0.95, false},
        {"a dialog", RouteKind::dialog, std::nullopt, false},
    };
    const int sheetTopRoom = 120; // the heading of a tall sheet, where its message may go
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* body = dialogBody(QStringLiteral("sheet"));
        auto opened = navigator.showModal(body, c.kind, ModalOptions{.sheetHeight = c.sheetHeight});
        auto* overlay = qobject_cast<ModalOverlay*>(body->parentWidget());
        ASSERT_NE(overlay, nullptr);
        const QRect sheet = overlay->restingContentGeometry();

        navigator.messages().showSnackBar(new SnackBarMessage(QStringLiteral("Veuillez saisir au moins une coupure."),
                                                              SnackBarOptions{}, &navigator));
        SnackBarBase* message = navigator.messages().current();
        ASSERT_NE(message, nullptr);
        const QRect placed = message->placement(navigator.messageArea());
        EXPECT_EQ(placed.bottom() < sheet.top(), c.aboveTheSheet);
        if (c.kind == RouteKind::bottomSheet) {
            EXPECT_LT(placed.bottom(), std::max(sheet.top(), sheetTopRoom)) << "the sheet's buttons stay in sight";
        } else {
            EXPECT_EQ(navigator.messageArea(), navigator.rect());
        }

        navigator.messages().removeCurrentSnackBar();
        navigator.pop();
        QCoro::waitFor(std::move(opened));
        EXPECT_EQ(navigator.messageArea(), navigator.rect()) << "the sheet gone, the whole navigator again";
    }
}

// A bottom sheet shows all its content when the window can hold it (its buttons come last),
// leaving a strip above it; a window made smaller gives it less, never more than the window.
TEST_F(NavigatorTest, ABottomSheetIsAsTallAsItsContentWhileTheWindowHoldsIt)
{
    QWidget* body = dialogBody(QStringLiteral("sheet"));
    body->layout()->addItem(new QSpacerItem(0, 460, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto opened = navigator.showModal(body, RouteKind::bottomSheet);
    auto* overlay = qobject_cast<ModalOverlay*>(body->parentWidget());
    ASSERT_NE(overlay, nullptr);
    const int wanted = body->sizeHint().height(); // as styled in its sheet
    ASSERT_GT(wanted, 600 * 9 / 16);
    ASSERT_LT(wanted, 600 - ModalOverlay::kSheetTopGap);
    EXPECT_EQ(overlay->restingContentGeometry().height(), wanted) << "more than 9/16 of the window when the content needs it";

    navigator.resize(800, 400);
    EXPECT_EQ(overlay->restingContentGeometry().height(), 400 - ModalOverlay::kSheetTopGap);
    EXPECT_GE(overlay->restingContentGeometry().top(), ModalOverlay::kSheetTopGap);
    navigator.pop();
    QCoro::waitFor(std::move(opened));
    navigator.resize(800, 600);
}

TEST_F(NavigatorTest, ADialogBuiltInItsBarrierResumesItsOpenerBeforeThePageIsRepainted)
{
    auto* shown = new RecordingPage;
    auto opened = navigator.push(shown);
    ASSERT_TRUE(waitUntil([&] { return !shown->painted.isEmpty(); }));

    QWidget* barrier = nullptr;
    QWidget* body = nullptr;
    const Navigator::ModalBuilder build = [&](QWidget* holder) {
        barrier = holder;
        body = dialogBody(QStringLiteral("dialog"));
        body->setParent(holder);
        return body;
    };
    std::optional<QRegion> paintedWhenResumed;
    std::optional<QVariant> result;
    const auto opener = [&]() -> QCoro::Task<> {
        const QVariant chosen = co_await navigator.showModal(build, RouteKind::dialog);
        paintedWhenResumed = shown->painted;
        result = chosen;
    };
    auto running = opener();
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(body->parentWidget(), barrier);
    EXPECT_TRUE(body->isVisible());
    auto* overlay = qobject_cast<ModalOverlay*>(barrier);
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !overlay->isEntering(); }));
    QCoreApplication::processEvents(); // the entrance's last frame is painted

    shown->painted = QRegion();
    ASSERT_TRUE(navigator.popRoute(body, 7));
    ASSERT_TRUE(waitUntil([&] { return result.has_value() && !shown->painted.isEmpty(); }));
    EXPECT_EQ(routeValue<int>(*result), 7);
    EXPECT_TRUE(paintedWhenResumed->isEmpty()) << "what the dialog chose runs before the window repaints";
}

// The barrier's fade repaints the whole barrier at each frame: the page below is painted once for
// it, not at each frame, and shows live again (as it is then) once the fade is over.
TEST_F(NavigatorTest, TheBarrierFadesInOverOnePaintingOfThePageBelowThenShowsItLive)
{
    auto* below = new RecordingPage;
    const auto colour = [&](Qt::GlobalColor fill) { fillWith(*below, fill); };
    colour(Qt::red);
    auto opened = navigator.push(below);
    ASSERT_TRUE(waitUntil([&] { return below->paints > 0; }));

    // Changed right before the dialog opens, its painting still waiting: the fade starts from
    // the page as it is now, not from what the window showed a moment before.
    colour(Qt::green);
    below->update();
    below->paints = 0;
    QWidget* body = dialogBody(QStringLiteral("dialog"));
    auto dialogOpened = navigator.showModal(body, RouteKind::dialog);
    auto* overlay = qobject_cast<ModalOverlay*>(body->parentWidget());
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isEntering());
    const QColor underAtOpen = navigator.grab().toImage().pixelColor(10, 10);
    EXPECT_GT(underAtOpen.green(), underAtOpen.red() + 60) << "the fade starts from the page as it is";
    colour(Qt::red);
    below->update();
    ASSERT_TRUE(waitUntil([&] { return !overlay->isEntering(); }));
    EXPECT_LE(below->paints, 2) << "painted for the fade, and once more as it ends";
    // The page shows under the barrier, a corner away from the dialog.
    const QColor underDuring = navigator.grab().toImage().pixelColor(10, 10);
    EXPECT_GT(underDuring.red(), underDuring.blue() + 60);

    // Changed once the fade is over, the page shows as it is now under the barrier.
    colour(Qt::blue);
    below->paints = 0;
    below->update();
    ASSERT_TRUE(waitUntil([&] { return below->paints > 0; }));
    const QColor underAfter = navigator.grab().toImage().pixelColor(10, 10);
    EXPECT_GT(underAfter.blue(), underAfter.red() + 60) << "no picture of the page kept from before";
    navigator.pop();
    QCoro::waitFor(std::move(dialogOpened));
}

// The picture a barrier took is kept a moment for the next one to fill again: a barrier opened
// right after another starts its fade from the page as it is then, not as the first one saw it.
TEST_F(NavigatorTest, ABarrierRightAfterAnotherFadesInOverThePageAsItIsThen)
{
    auto* below = new RecordingPage;
    fillWith(*below, Qt::green);
    auto opened = navigator.push(below);
    ASSERT_TRUE(waitUntil([&] { return below->paints > 0; }));
    for (const Qt::GlobalColor fill : {Qt::red, Qt::blue}) {
        fillWith(*below, fill);
        QWidget* body = dialogBody(QStringLiteral("dialog"));
        auto dialogOpened = navigator.showModal(body, RouteKind::dialog);
        auto* overlay = qobject_cast<ModalOverlay*>(body->parentWidget());
        ASSERT_NE(overlay, nullptr);
        const QColor underAtOpen = navigator.grab().toImage().pixelColor(10, 10);
        EXPECT_GT(fill == Qt::red ? underAtOpen.red() : underAtOpen.blue(), underAtOpen.green() + 60)
            << "the fade starts from the page as it is, not from the picture an earlier barrier took";
        ASSERT_TRUE(waitUntil([&] { return !overlay->isEntering(); }));
        navigator.pop();
        QCoro::waitFor(std::move(dialogOpened));
    }
}

// Every dialog of the application is an AlertDialogBox of one of these kinds: Enter presses the
// action that confirms (the last, or the one the dialog names), and Escape leaves it: a tap
// outside would, or its only action acknowledges it. A choice that a tap outside may not end is
// never made by Escape.
TEST_F(NavigatorTest, EnterConfirmsAndEscapeLeavesEveryKindOfDialog)
{
    struct Case {
        const char* name;
        QStringList actions;
        std::optional<int> namedDefault;
        bool dismissible;
        int enterPresses;  // the action Enter presses
        int escapePresses; // the action Escape presses; -1: none
        bool escapeLeaves;
    };
    const Case cases[] = {
        {"cancel, then confirm", {"Annuler", "Confirmer"}, std::nullopt, true, 1, -1, true},
        {"OK named before No", {"OK", "Non"}, 0, true, 0, -1, true},
        {"a lone acknowledgement", {"OK"}, std::nullopt, false, 0, 0, true},
        {"a choice that must be made", {"Annuler", "Supprimer"}, std::nullopt, false, 1, -1, false},
    };
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            auto* box = new AlertDialogBox(QStringLiteral("Question"), QStringLiteral("Continuer ?"));
            std::vector<int> presses;
            QList<QPushButton*> buttons;
            for (int i = 0; i < c.actions.size(); ++i) {
                QPushButton* button = box->addAction(c.actions[i], QStringLiteral("action%1").arg(i));
                QObject::connect(button, &QPushButton::clicked, box, [this, box, &presses, i] {
                    presses.push_back(i);
                    navigator.popRoute(box, i);
                });
                buttons << button;
            }
            if (c.namedDefault)
                box->setDefaultAction(buttons[*c.namedDefault]);
            auto opened = navigator.showModal(box, RouteKind::dialog, ModalOptions{.barrierDismissible = c.dismissible});
            EXPECT_EQ(QApplication::focusWidget(), buttons[c.enterPresses]) << "the focus starts on the confirming action";
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, key);
            if (key == Qt::Key_Return) {
                EXPECT_EQ(presses, std::vector<int>{c.enterPresses});
            } else {
                EXPECT_EQ(presses, c.escapePresses < 0 ? std::vector<int>{} : std::vector<int>{c.escapePresses});
                EXPECT_EQ(!navigator.isModalOnTop(), c.escapeLeaves);
            }
            if (navigator.isModalOnTop())
                navigator.popRoute(box);
            QCoro::waitFor(std::move(opened));
        }
    }
}

// A kept modal (a dialog opened at every sale) is hidden, not deleted, when it leaves, and each
// opening is a new route: a fresh entrance, input taken again after it let input through on its
// way out, its own result; an opening while it is open already gives nothing.
TEST_F(NavigatorTest, AKeptModalLeavesHiddenAndEachOpeningIsANewRoute)
{
    QPointer<ModalOverlay> overlay =
        navigator.makeKeptModal([](QWidget* barrier) { return new QWidget(barrier); }, RouteKind::dialog);
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(navigator.depth(), 1);

    auto opened = navigator.showKeptModal(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->isEntering());
    EXPECT_TRUE(navigator.isModalOnTop());
    EXPECT_FALSE(QCoro::waitFor(navigator.showKeptModal(overlay)).isValid()) << "open already";
    EXPECT_EQ(navigator.depth(), 2);
    navigator.beginLeaving(overlay->content());
    ASSERT_TRUE(navigator.popRoute(overlay->content(), 7));
    EXPECT_EQ(QCoro::waitFor(std::move(opened)), QVariant(7));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(overlay) << "kept";
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(navigator.isModalOnTop());

    auto reopened = navigator.showKeptModal(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->isEntering()) << "its entrance plays again";
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << "it takes input again";
    // A tap on the barrier outside the dialog dismisses it, without a result.
    QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(QCoro::waitFor(std::move(reopened)).isValid());
    EXPECT_FALSE(navigator.isModalOnTop());
    ASSERT_TRUE(overlay);
    delete overlay.data();
    EXPECT_EQ(navigator.depth(), 1);
}
