// The keyboard-wedge router tells a scan from typing by the keys' own times: typing reaches the
// focused field in its order, a scan reaches a destination that takes it or nothing, its Enter
// included, and a field made for codes takes the scanner's keys as they come.
#include "app/services/scanner/wedge_scan_router.h"

#include "support/keyboard_wedge.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WedgeScanRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        field = new QLineEdit;
        codeField = new QLineEdit;
        column->addWidget(field);
        column->addWidget(codeField);
        router = new WedgeScanRouter(window.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QLineEdit* codeField = nullptr;
    WedgeScanRouter* router = nullptr;
};

TEST_F(WedgeScanRouterTest, TypingReachesTheFieldInItsOrder)
{
    QSignalSpy entered(field, &QLineEdit::returnPressed);
    KeyboardWedge::type(QStringLiteral("1250"));
    KeyboardWedge::enter();
    ASSERT_TRUE(waitUntil([&] { return entered.size() == 1; }));
    EXPECT_EQ(field->text(), QStringLiteral("1250"));

    // A short quick run of keys (a typist's roll) is still typing.
    field->clear();
    KeyboardWedge::type(QStringLiteral("4"));
    KeyboardWedge::type(QStringLiteral("56"), 20);
    KeyboardWedge::type(QStringLiteral("7"));
    EXPECT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("4567") && !router->isBusy(); })) << field->text().toStdString();

    // Keys made by a program carry no time: never held back.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("89"));
    EXPECT_EQ(field->text(), QStringLiteral("89"));
}

TEST_F(WedgeScanRouterTest, AScanGoesToADestinationThatTakesItOrNowhere)
{
    QSignalSpy entered(field, &QLineEdit::returnPressed);
    QSignalSpy dropped(router, &WedgeScanRouter::scanDropped);
    bool accepting = false;
    QStringList taken;
    QObject owner;
    WedgeScanRouter::addDestination(&owner, [&] { return accepting; }, [&](const QString& code) { taken << code; });

    // Nothing takes it: nothing is typed, its Enter presses nothing.
    KeyboardWedge::scan(QStringLiteral("92329637"));
    ASSERT_TRUE(waitUntil([&] { return dropped.size() == 1; }));
    EXPECT_EQ(dropped.at(0).at(0).toString(), QStringLiteral("92329637"));
    EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
    EXPECT_EQ(entered.size(), 0);
    EXPECT_TRUE(taken.isEmpty());

    // The destination takes it, letters as capitals.
    accepting = true;
    KeyboardWedge::scan(QStringLiteral("ref-p-7"));
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 1; }));
    EXPECT_EQ(taken, (QStringList{QStringLiteral("REF-P-7")}));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(entered.size(), 0);
}

// Keys into a focused field, told apart by their speed and their end: only a scanner's burst
// ended by its suffix is a scan; everything a person (or a program typing for one) types reaches
// the field, in its order, its Enter included.
TEST_F(WedgeScanRouterTest, OnlyAQuickBurstEndedByItsSuffixIsAScan)
{
    struct Case {
        const char* what;
        const char* keys;
        int gapMs;
        bool enter;
        bool scan;
    };
    const Case cases[] = {
        {"a scanner's burst", "92329637", 8, true, true},
        {"a scanner at the edge of its speed", "4001", 15, true, true},
        {"a fast typist", "ama1", 35, true, false},
        {"a password manager's auto-type", "s3cret!x", 40, true, false},
        {"a burst without its suffix", "40012345", 6, false, false},
        {"a burst too short for a code", "12", 5, true, false},
    };
    bool accepting = true;
    QStringList taken;
    QObject owner;
    WedgeScanRouter::addDestination(&owner, [&] { return accepting; }, [&](const QString& code) { taken << code; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->clear();
        taken.clear();
        QSignalSpy entered(field, &QLineEdit::returnPressed);
        const QString keys = QString::fromLatin1(c.keys);
        KeyboardWedge::type(keys, c.gapMs);
        if (c.enter)
            KeyboardWedge::enter(c.gapMs);
        if (c.scan) {
            ASSERT_TRUE(waitUntil([&] { return taken.size() == 1; }));
            EXPECT_EQ(taken.at(0), keys.toUpper());
            EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
            EXPECT_EQ(entered.size(), 0);
        } else {
            ASSERT_TRUE(waitUntil([&] { return field->text() == keys && !router->isBusy(); })) << field->text().toStdString();
            EXPECT_EQ(entered.size(), c.enter ? 1 : 0);
            EXPECT_TRUE(taken.isEmpty());
        }
    }
}

TEST_F(WedgeScanRouterTest, AFieldMadeForCodesTakesTheScan)
{
    WedgeScanRouter::markScanField(codeField);
    codeField->setFocus();
    ASSERT_TRUE(waitUntil([&] { return codeField->hasFocus(); }));
    QSignalSpy entered(codeField, &QLineEdit::returnPressed);
    KeyboardWedge::scan(QStringLiteral("TK12345678"));
    EXPECT_EQ(codeField->text(), QStringLiteral("TK12345678"));
    EXPECT_EQ(entered.size(), 1);
    EXPECT_FALSE(router->isBusy());
}

} // namespace
