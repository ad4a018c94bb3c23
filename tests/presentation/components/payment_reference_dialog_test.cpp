// The payment-reference dialog through the navigator, as the selling screen, the cashier desk and
// the sale details open it.
#include "app/presentation/components/payment_reference_dialog.h"

#include "app/config/app_localizations.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// Each test drives the dialog through a real navigator and reads the outcome from two members,
// answer and answered, which the coroutine started by open() fills once the dialog is over. The
// members' order matters: network is declared before root, so it outlives the view built over it.
class PaymentReferenceDialogTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The expected titles, field labels and error text below are the French ones, so the
        // language is set before the view is built.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        root = makeAppRoot(network);
        // The dialog is asked for from currentPage(), so a blank page has to be on the navigator
        // first.
        root->navigator().pushAndRemoveAll(new QWidget);
    }
    void TearDown() override
    {
        // The view goes while the backend fixture it was built under is still set up.
        root.reset();
        BackendTest::TearDown();
    }

    // Opens the dialog (not awaited); the answer lands in `answer` and `answered` turns true.
    PaymentReferenceDialog* open(const QString& key, const QString& label, bool askLabel, PaymentFieldTap tap = {})
    {
        // Cleared on each opening, because the table test opens several dialogs in one fixture and
        // a leftover true would end its wait at once. The answer itself is only overwritten when
        // the dialog ends.
        answered = false;
        // The lambda captures nothing on purpose: it is a temporary that is gone while its
        // coroutine is still suspended, so captures would dangle. Strings and the tap are
        // parameters by value, kept in the coroutine's frame; the references point to fixture
        // members, which outlive the call.
        [](RootView& app, QString k, QString l, bool ask, PaymentFieldTap t, std::optional<PaymentMethodDetails>& out,
           bool& done) -> QCoro::Task<> {
            out = co_await askPaymentReference(app.navigator().currentPage(), k, l, ask, std::move(t));
            done = true;
        }(*root, key, label, askLabel, std::move(tap), answer, answered);
        QCoreApplication::processEvents();
        // Null when no dialog was opened, which is why the tests check the pointer before using
        // it.
        return root->navigator().findChild<PaymentReferenceDialog*>();
    }
    static void type(RegisterFormField* field, const QString& text) { QTest::keyClicks(field->line(), text); }
    static void validate(PaymentReferenceDialog* dialog)
    {
        dialog->findChild<QAbstractButton*>(QStringLiteral("paymentReferenceValidate"))->click();
    }

    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    std::optional<PaymentMethodDetails> answer;
    bool answered = false;
};

TEST_F(PaymentReferenceDialogTest, GivesTheTrimmedLabelOrTheMethodKeyAndTheTrimmedReference)
{
    struct Case {
        const char* key;
        const char* title;
        bool askLabel;
        const char* label;
        const char* reference;
        PaymentMethodDetails expected;
    };
    // Spaces around both texts are dropped. An empty or blank label falls back to the method's
    // key, "Other", not to the title shown, "Autre"; without a label field the key is always what
    // comes back.
    const Case cases[] = {
        {"Other", "Autre", true, "  Wave pro  ", "  REF 42 ", {"Wave pro", "REF 42"}},
        {"Other", "Autre", true, "", "R-2", {"Other", "R-2"}},
        {"Other", "Autre", true, "   ", "R-3", {"Other", "R-3"}},
        {"Cheque", "Chèque", false, "", " CHQ-9", {"Cheque", "CHQ-9"}},
        {"MobileMoney", "Mobile money", false, "", "MM1", {"MobileMoney", "MM1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        PaymentReferenceDialog* dialog = open(c.key, QString::fromUtf8(c.title), c.askLabel);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("paymentReferenceTitle"))->text(), QString::fromUtf8(c.title));
        // Fatal on a mismatch, since the next step types into the label field and would go through
        // a null pointer.
        ASSERT_EQ(dialog->labelField() != nullptr, c.askLabel);
        if (c.askLabel)
            type(dialog->labelField(), QString::fromUtf8(c.label));
        type(dialog->referenceField(), QString::fromUtf8(c.reference));
        validate(dialog);
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.expected);
    }
}

TEST_F(PaymentReferenceDialogTest, ChequeAsksOnlyAFocusedReferenceAndRefusesBlanks)
{
    PaymentReferenceDialog* dialog = open(QStringLiteral("Cheque"), QStringLiteral("Chèque"), false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("paymentMethodLabelField")), nullptr);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == dialog->referenceField()->line(); }));
    saveScreenshots(*root, QStringLiteral("payment_reference_dialog"));

    type(dialog->referenceField(), QStringLiteral("   "));
    // Return in the field must validate as the button does, and meet the same refusal of a blank
    // reference.
    QTest::keyClick(dialog->referenceField()->line(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->referenceField()->errorText(), QStringLiteral("Champ requis"));
    EXPECT_FALSE(answered);
    EXPECT_EQ(root->navigator().findChild<PaymentReferenceDialog*>(), dialog) << "the dialog stays open";
}

TEST_F(PaymentReferenceDialogTest, ClosingGivesNothingAndATappedFieldReachesTheHost)
{
    std::vector<QString> tapped;
    // Records the label the host is given for each tapped field. The list is compared straight
    // after the clicks with no wait, so the tap has to reach the host within the click itself.
    PaymentFieldTap tap = [&](QWidget*, QLineEdit*, QString label) -> QCoro::Task<> {
        tapped.push_back(label);
        co_return;
    };
    PaymentReferenceDialog* dialog = open(QStringLiteral("Other"), QStringLiteral("Autre"), true, tap);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->labelField()->line(), Qt::LeftButton);
    QTest::mouseClick(dialog->referenceField()->line(), Qt::LeftButton);
    EXPECT_EQ(tapped, (std::vector<QString>{QStringLiteral("Moyen de paiement"), QStringLiteral("Référence du paiement")}));

    dialog->findChild<QAbstractButton*>(QStringLiteral("paymentReferenceClose"))->click();
    // Closing still completes the awaited call, so answered turns true; only the empty optional
    // tells it from a validated dialog.
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(answer.has_value());
}
