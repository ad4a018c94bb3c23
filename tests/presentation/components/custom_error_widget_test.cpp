#include "app/presentation/components/custom_error_widget.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/connectivity_cubit.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

class FixedConnections : public platform::NetworkConnections {
public:
    QList<platform::ConnectionKind> kinds;
    QList<platform::ConnectionKind> current() const override { return kinds; }
};

class AnyHostResolves : public platform::HostLookup {
public:
    // Answers true without suspending or touching the network, so the connection kind alone
    // separates the online case from the offline one.
    QCoro::Task<bool> resolves(QString, std::chrono::milliseconds) override { co_return true; }
};

} // namespace

TEST(CustomErrorWidgetTest, RetryWarnsOnlyWhenOfflineAndAlwaysCallsTheRetryAction)
{
    // The texts below are compared literally in French, so the language is fixed first.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    struct Case {
        const char* name;
        platform::ConnectionKind connection;
        bool warned;
    };
    for (const Case& c : {Case{"online", platform::ConnectionKind::wifi, false}, Case{"offline", platform::ConnectionKind::none, true}}) {
        SCOPED_TRACE(c.name);
        FixedConnections connections;
        connections.kinds = {c.connection};
        AnyHostResolves lookup;
        ConnectivityCubit connectivity(connections, lookup, QStringList{QStringLiteral("example.test")});
        // Waiting here settles the connection state before the click; otherwise the page could
        // read a state not yet determined.
        QCoro::waitFor(connectivity.init());
        Navigator navigator;

        int retries = 0;
        auto* page = new CustomErrorWidget(OwnerRef<ConnectivityCubit>([&] { return &connectivity; }), [&] { ++retries; });
        navigator.push(page);
        navigator.show();
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("errorMessage"))->text(),
                  QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît."));
        // click() runs the connected handlers before it returns when they are connected directly,
        // so the counter and the message are read without waiting.
        page->findChild<QToolButton*>(QStringLiteral("retryButton"))->click();

        EXPECT_EQ(retries, 1);
        // The cast gives null both when there is no message and when it is of another type, so
        // online passes only without a snack bar message.
        auto* shown = qobject_cast<SnackBarMessage*>(navigator.messages().current());
        EXPECT_EQ(shown != nullptr, c.warned);
        if (shown) {
            EXPECT_EQ(shown->text(),
                      QStringLiteral("Nous n'avons pas pu accéder au serveur. Vérifiez votre accès à inernet puis réessayer."));
        }
        connectivity.close();
    }
}
