// The receipt editors of the account screen: the footer message printed at the end of every
// ticket and the empty lines fed after it before the cut.
#include "app/presentation/screens/account/account_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/local_storage.h"
#include "app/data/preference_values.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/account/settings_controls.h"
#include "app/services/printing/bluetooth_printer_service.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves as the initial text when nothing is stored, as the example in the placeholder, and as the
// text saved when the field is emptied.
const QString kDefaultFooter = QStringLiteral("MERCI DE VOTRE FIDELITE, A BIENTOT !");
// The margin the list opens on when none has been configured.
constexpr int kDefaultBottomFeed = 1;

// A dialog with "Annuler" and "Enregistrer"; Enregistrer closes it with result().
QCoro::Task<QVariant> editorDialog(Navigator* navigator, const QString& objectName, const QString& title, QWidget* body,
                                   std::function<QVariant()> result)
{
    // The dialog takes the body in, and both editors below get their answer through it. Cancel
    // pops the route without a value, which the caller receives as an invalid QVariant; Save pops
    // it with whatever result() returns.
    auto* dialog = new AlertDialogBox(title, body);
    dialog->setObjectName(objectName);
    QPushButton* cancel = dialog->addAction(QStringLiteral("Annuler"), objectName + QStringLiteral("Cancel"));
    QPushButton* save = dialog->addAction(QStringLiteral("Enregistrer"), objectName + QStringLiteral("Save"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [navigator, dialog] { navigator->popRoute(dialog); });
    // result() is evaluated before popRoute() runs, while the widgets it reads still exist. The
    // dialog is the context object, so the connection ends with it.
    QObject::connect(save, &QPushButton::clicked, dialog,
                     [navigator, dialog, result = std::move(result)] { navigator->popRoute(dialog, result()); });
    co_return co_await navigator->showModal(dialog, RouteKind::dialog);
}

} // namespace

// Opens the editor on the stored footer, or on the default when none is stored, and saves the text
// only after Enregistrer.
QCoro::Task<> AccountScreen::_editReceiptFooterMessage()
{
    QPointer<AccountScreen> self(this);
    const std::optional<QString> stored = co_await preference_values::readStoredText(StorageKeys::receiptFooter);
    Navigator* navigator = Navigator::of(this);
    if (!self || !navigator)
        co_return;
    auto* field = new QPlainTextEdit(stored.value_or(kDefaultFooter));
    field->setObjectName(QStringLiteral("receiptFooterField"));
    field->setPlaceholderText(QStringLiteral("Ex: ") + kDefaultFooter);
    // Tab moves on to the buttons instead of putting a tab character into the footer.
    field->setTabChangesFocus(true);
    field->setMinimumWidth(340);
    // One to three lines of text.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 2 * int(field->document()->documentMargin()) + 6);
    // Runs on a later turn of the event loop, once the field has been placed in the dialog. With
    // the field as context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    // Named: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
    const auto typedText = [field] { return QVariant(field->toPlainText()); };
    const QVariant typed = co_await editorDialog(navigator, QStringLiteral("receiptFooterDialog"),
                                                 Texts::receiptFooterMessage(), field,
                                                 typedText);
    // Invalid means cancelled. An emptied field comes back as a valid, empty string, so it passes
    // this test and is replaced by the default below.
    if (!typed.isValid())
        co_return;
    const QString text = typed.toString();
    // The write does not depend on the screen: it is made even if the screen was destroyed while
    // the dialog was open, and only the message is skipped.
    co_await LocalStorage(StorageKeys::receiptFooter).setData(text.isEmpty() ? kDefaultFooter : text);
    if (self)
        snackBar(this, Texts::messageUpdated());
}

// Offers 0 to kMaxBottomFeedLines empty lines, both included, and stores the chosen number. The
// section is rebuilt afterwards because the Bluetooth section shows the same setting.
QCoro::Task<> AccountScreen::editBottomMargin()
{
    QPointer<AccountScreen> self(this);
    const std::optional<int> configured = co_await BluetoothPrinterService::getConfiguredTicketBottomFeedLines();
    Navigator* navigator = Navigator::of(this);
    if (!self || !navigator)
        co_return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* text = styledLabel(QStringLiteral("bottomMarginText"), 13, QFont::Normal, std::nullopt,
                               Texts::appliesToEveryReceiptPrintBluetooth());
    text->setWordWrap(true);
    QList<settings_controls::Choice> lines;
    for (int n = 0; n <= BluetoothPrinterService::kMaxBottomFeedLines; ++n)
        lines << settings_controls::Choice{QString::number(n) + Texts::lines(), n};
    // The change callback is empty on purpose: the choice is read once, on Enregistrer, so
    // cancelling leaves the stored margin alone.
    QComboBox* list = settings_controls::choiceBox(QStringLiteral("bottomMarginList"), lines,
                                                   configured.value_or(kDefaultBottomFeed), [](const QVariant&) {});
    column->addWidget(text);
    column->addWidget(list);
    // Returns the number attached to the item, not its text. It is named outside the co_await
    // expression for the same reason as typedText above.
    const auto chosenLines = [list] { return list->currentData(); };
    const QVariant chosen = co_await editorDialog(navigator, QStringLiteral("bottomMarginDialog"),
                                                  Texts::receiptBottomSpacing(), body,
                                                  chosenLines);
    // A choice of 0 lines is a valid QVariant and is stored; only a dialog left without a result
    // stops here.
    if (!chosen.isValid())
        co_return;
    const int value = chosen.toInt();
    co_await BluetoothPrinterService::setPreferredTicketBottomFeedLines(value);
    if (!self)
        co_return;
    snackBar(this, Texts::receiptBottomSpacingLines().arg(value));
    scheduleBuild();
}

// Clears the stored margin instead of writing a number in its place, then rebuilds the screen if
// it still exists.
QCoro::Task<> AccountScreen::resetBottomMargin()
{
    QPointer<AccountScreen> self(this);
    co_await BluetoothPrinterService::clearPreferredTicketBottomFeedLines();
    if (!self)
        co_return;
    snackBar(this, Texts::bottomSpacingResetBuiltInDefaults());
    scheduleBuild();
}
