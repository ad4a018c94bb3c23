/*
 * Drives the snack bars, banners and the confirmation dialog through a real Navigator. Messages go
 * to navigator.messages(), which shows one at a time: showSnackBar() queues behind the visible
 * message, while snackBar() first takes the visible one away. The tests then read current() and
 * queuedCount(), or simulate presses and clicks, to see what is shown and why it closed. Each test
 * starts with a freshly pushed page.
 */
#include "app/presentation/components/custom_snack_bar.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/yes_dialog.h"

#include "app/config/app_localizations.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog test expects the French label "Non", so the language is fixed before anything
        // is built.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        navigator.resize(400, 700);
        page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        navigator.push(page);
        navigator.show();
    }

    QString shownText()
    {
        auto* bar = qobject_cast<SnackBarMessage*>(navigator.messages().current());
        return bar ? bar->text() : QStringLiteral("<none>");
    }

    CustomSnackBar* banner(const QString& text, std::optional<SnackBarAction> action = {})
    {
        CustomSnackBarSettings settings;
        settings.text = text;
        settings.action = std::move(action);
        // Long enough that a banner does not time out while a test still looks at it.
        settings.duration = 10s;
        return new CustomSnackBar(settings, &navigator);
    }

    Navigator navigator;
    QWidget* page = nullptr;
};

} // namespace

TEST_F(MessagesTest, ASnackBarShowsItsTextRepairedAsTheMessageRepairSays)
{
    struct Case {
        QString sent;
        QString shown;
    };
    const QString replacement(QChar(0xFFFD));
    // "Ã©" is the UTF-8 form of "é" read one byte per character, and is turned back; "pâte" is
    // already right and stays. The text with "€" is left whole, although its "Ã©" alone would be
    // repairable: the repair applies to the entire text or not at all. Outer spaces go in each
    // case, and a blank text still shows a bar, with an empty text.
    const Case cases[] = {
        {QStringLiteral("CafÃ© crÃ¨me"), QStringLiteral("Café crème")},
        {QStringLiteral("  Paiement effectuÃ©  "), QStringLiteral("Paiement effectué")},
        {QStringLiteral("pâte"), QStringLiteral("pâte")},
        {QStringLiteral(" Erreur ") + replacement + QStringLiteral(" "), QStringLiteral("Erreur ") + replacement},
        {QStringLiteral("LancÃ© â€“ 2025"), QStringLiteral("LancÃ© â€“ 2025")},
        {QStringLiteral(" Vente enregistrée "), QStringLiteral("Vente enregistrée")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases) {
        // No bar is removed between cases: with nothing queued, each call replaces the bar of the
        // case before.
        snackBar(page, c.sent);
        EXPECT_EQ(shownText(), c.shown) << c.sent.toStdString();
    }
}

TEST_F(MessagesTest, ASecondSnackBarReplacesTheVisibleOneAtOnceWhileQueuedMessagesWait)
{
    navigator.messages().showSnackBar(banner(QStringLiteral("first banner")));
    navigator.messages().showSnackBar(banner(QStringLiteral("queued banner")));
    ASSERT_EQ(navigator.messages().queuedCount(), 1);

    // The visible banner goes at once; the one queued behind it stays first in line.
    snackBar(page, QStringLiteral("one"));
    // The first banner was removed and the queued banner took its place, so "one" is now the
    // single message waiting.
    ASSERT_NE(qobject_cast<CustomSnackBar*>(navigator.messages().current()), nullptr);
    EXPECT_EQ(navigator.messages().queuedCount(), 1);
    snackBar(page, QStringLiteral("two"));
    // The same step again: the second banner goes, "one" moves up, and "two" waits behind it.
    EXPECT_EQ(shownText(), QStringLiteral("one"));
    navigator.messages().removeCurrentSnackBar();
    // "two" is already on show here with an empty queue, so this call replaces it by a new bar
    // with the same text.
    snackBar(page, QStringLiteral("two"));
    EXPECT_EQ(shownText(), QStringLiteral("two"));
}

TEST_F(MessagesTest, ASnackBarTakesTheOppositeThemesColoursAndClosesByItself)
{
    snackBar(page, QStringLiteral("timed"), {.duration = 1ms});
    // The QPointer turns null when the bar is destroyed, so the wait below covers its deletion as
    // well as its closing.
    QPointer<SnackBarBase> bar = navigator.messages().current();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->displayDuration(), 1ms);
    EXPECT_TRUE(waitUntil([&] { return bar.isNull(); }));

    snackBar(page, QStringLiteral("default"));
    EXPECT_EQ(navigator.messages().current()->displayDuration(), 5000ms);
    EXPECT_EQ(snackBarBackground(page), QColor::fromRgba(0xFF1A1D21)) << "a light screen gets a dark message";
    // Changing the Window colour of the page's palette is enough to flip both message colours; no
    // application-wide theme is involved.
    QPalette night = page->palette();
    night.setColor(QPalette::Window, QColor::fromRgba(0xFF1A1D21));
    page->setPalette(night);
    EXPECT_EQ(snackBarBackground(page), QColor::fromRgba(0xFFF3F3F9));
    EXPECT_EQ(snackBarTextColor(page), QColor(Qt::black));
}

TEST_F(MessagesTest, TheBannerActionMovesToASecondRowOnlyPastItsThreshold)
{
    struct Case {
        qreal labelWidth;
        int screenWidth;
        bool fits;
    };
    // 0.25 × (400 − 30) − 8 = 84.5
    for (const Case& c : {Case{84.5, 400, true}, Case{84.6, 400, false}, Case{20, 400, true}, Case{200, 1200, true}}) {
        // A label of exactly 84.5 still fits, so the limit is inclusive. At a width of 1200 the
        // limit is 0.25 × (1200 − 30) − 8 = 284.5, which leaves room for 200.
        EXPECT_EQ(CustomSnackBar::actionFitsInRow(c.labelWidth, c.screenWidth, 0.25), c.fits) << c.labelWidth;
    }

    CustomSnackBar* shortAction = banner(QStringLiteral("Ticket valide"), SnackBarAction{QStringLiteral("OK"), {}, {}});
    navigator.messages().showSnackBar(shortAction);
    EXPECT_FALSE(shortAction->isActionOnSecondRow());
    navigator.messages().removeCurrentSnackBar();
    // Same message as before with a longer action label, so the label alone causes the second row.
    CustomSnackBar* longAction = banner(QStringLiteral("Ticket valide"), SnackBarAction{QStringLiteral("VOIR TOUS LES DÉTAILS DU TICKET"), {}, {}});
    navigator.messages().showSnackBar(longAction);
    EXPECT_TRUE(longAction->isActionOnSecondRow());
}

TEST_F(MessagesTest, TheBannerSitsAtTheTopAndClosesOnATapOrASidewaysSwipe)
{
    struct Case {
        const char* name;
        QPoint releaseOffset;
        SnackBarClosedReason reason;
    };
    for (const Case& c : {Case{"tap", QPoint(0, 0), SnackBarClosedReason::dismiss},
                          Case{"swipe right", QPoint(300, 0), SnackBarClosedReason::swipe},
                          Case{"swipe left", QPoint(-300, 0), SnackBarClosedReason::swipe}}) {
        SCOPED_TRACE(c.name);
        CustomSnackBar* bar = banner(QStringLiteral("Ticket valide"));
        std::optional<SnackBarClosedReason> closedBy;
        QObject::connect(bar, &SnackBarBase::closed, [&](SnackBarClosedReason reason) { closedBy = reason; });
        navigator.messages().showSnackBar(bar);
        // The expected height is taken from the placement itself; what this checks is the left
        // edge, the top inset and the full width of 400.
        EXPECT_EQ(bar->placement(navigator.rect()), QRect(0, CustomSnackBar::kTopInset, 400, bar->placement(navigator.rect()).height()))
            << "a fixed banner spans the width below the top inset";

        const QPoint start = bar->rect().center();
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // The event names the left button as held, which makes the move a drag. For the tap the
        // offset is zero, and a move without distance must still count as a tap.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + c.releaseOffset), bar->mapToGlobal(QPointF(start + c.releaseOffset)),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start + c.releaseOffset);
        EXPECT_EQ(closedBy, c.reason);
        EXPECT_EQ(navigator.messages().current(), nullptr);
    }
}

TEST_F(MessagesTest, AStackSnackBarFollowsItsOffsetAnimationInUnitsOfItsOwnSize)
{
    QVariantAnimation slide;
    slide.setStartValue(QPointF(1, 0));
    slide.setEndValue(QPointF(0, 0));
    StackSnackBar* box = stackSnackBar(page, QStringLiteral("  Serveur injoignable  "), &slide);
    box->show();
    box->setGeometry(0, 15, 400, 50);
    EXPECT_EQ(box->text(), QStringLiteral("  Serveur injoignable  ")) << "shown unchanged";
    EXPECT_EQ(box->box()->geometry(), QRect(400, 0, 400, 50)) << "one full width to the right";
    // The animation is never started; its time is set by hand. Halfway from 1 to 0 the offset is
    // 0.5, and 0.5 × the width of 400 puts the box at x = 200.
    slide.setCurrentTime(slide.duration() / 2);
    EXPECT_EQ(box->box()->pos(), QPoint(200, 0));
    slide.setCurrentTime(slide.duration());
    EXPECT_EQ(box->box()->pos(), QPoint(0, 0));
    EXPECT_EQ(box->pos(), QPoint(0, 15)) << "the caller's placement is left alone";
    EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(MessagesTest, YesDialogCallsOnPressedOnlyAfterOkAndAlwaysCompletes)
{
    struct Case {
        const char* name;
        const char* button; // nullptr: a tap outside
        bool withCallback;
        int calls;
    };
    for (const Case& c : {Case{"ok", "yesDialogOk", true, 1}, Case{"no", "yesDialogNo", true, 0},
                          Case{"outside", nullptr, true, 0}, Case{"ok without callback", "yesDialogOk", false, 0}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        bool openAtCall = false;
        std::function<void()> onPressed;
        if (c.withCallback)
            onPressed = [&] {
                ++calls;
                // Records whether the dialog was still open at the moment of the callback, which
                // cannot be told after the wait below.
                openAtCall = navigator.isModalOnTop();
            };
        auto closed = yesDialog(page, QStringLiteral("Supprimer ce panier ?"), QStringLiteral("Confirmation"), onPressed);
        auto* box = navigator.findChild<QWidget*>(QStringLiteral("yesDialog"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("yesDialogNo"))->text(), QStringLiteral("Non"));
        if (c.button)
            box->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        else
            QTest::mouseClick(box->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
        // Returns only when the dialog's task has finished, so a callback that is due has run
        // before the calls are counted.
        QCoro::waitFor(std::move(closed));
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(openAtCall) << "the dialog is closed before onPressed runs";
        EXPECT_FALSE(navigator.isModalOnTop());
        // Runs pending deleteLater() deletions now. A closed dialog still waiting for its deletion
        // could otherwise be the one findChild() returns in the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
