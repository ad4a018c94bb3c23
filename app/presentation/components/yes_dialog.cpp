/*
 * Builds the two-button box, shows it through the navigator that holds the context and waits for
 * its route to close; the value popped with the route tells whether OK was chosen.
 */
#include "app/presentation/components/yes_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/navigation/navigator.h"

#include <QPushButton>

namespace {

const QColor kRed = QColor::fromRgba(0xFFF44336);

} // namespace

QCoro::Task<> yesDialog(QWidget* context, QString message, std::optional<QString> title,
                        std::function<void()> onPressed)
{
    Navigator* navigator = Navigator::of(context);
    // With no navigator around the context nothing is shown and onPressed is not called.
    if (!navigator)
        co_return;
    auto* box = new AlertDialogBox(title, message);
    box->setObjectName(QStringLiteral("yesDialog"));
    QPushButton* ok = box->addAction(QStringLiteral("OK"), QStringLiteral("yesDialogOk"));
    QPushButton* no = box->addAction(Texts::no(),
                                     QStringLiteral("yesDialogNo"), kRed);
    box->setDefaultAction(ok); // "OK" stands first here
    QObject::connect(ok, &QPushButton::clicked, box, [navigator, box] { navigator->popRoute(box, true); });
    QObject::connect(no, &QPushButton::clicked, box, [navigator, box] { navigator->popRoute(box); });

    const QVariant accepted = co_await navigator->showModal(box, RouteKind::dialog);
    // An invalid QVariant reads as false, so a close that brings no value counts as a refusal.
    if (accepted.toBool() && onPressed)
        onPressed();
}
