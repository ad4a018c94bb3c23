#include "app/presentation/components/unsettled_write_prompts.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/app_log.h"

#include <QPushButton>

std::optional<UnsettledWrite> unsettledWriteOn(const QString& target)
{
    try {
        return UnsettledWrites::instance().on(target);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The record of unsettled writes cannot be read:" << error.what();
        return std::nullopt;
    }
}

QCoro::Task<bool> askSendingAgain(QWidget* context, QString objectName, QString title, QString text, QString yesText)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(title, text);
    box->setObjectName(objectName);
    QPushButton* no = box->addAction(AppLocalizations::of().choose(QStringLiteral("Annuler"), QStringLiteral("Cancel")),
                                     objectName + QStringLiteral("No"));
    QPushButton* yes = box->addAction(yesText, objectName + QStringLiteral("Yes"));
    box->setDefaultAction(no); // the safe choice
    co_return co_await askYesOrNo(navigator, box, no, yes);
}
