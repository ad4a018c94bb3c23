#include "support/app_root.h"

#include "app/main/root_registry.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/connectitivity_cubit.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/utils/unawaited.h"

#include <QDir>

QCoro::Task<bool> SimulatedNetwork::resolves(QString, std::chrono::milliseconds)
{
    co_return !m_kinds.contains(platform::ConnectionKind::none);
}

void SimulatedNetwork::setOnline(bool online)
{
    m_kinds = {online ? platform::ConnectionKind::ethernet : platform::ConnectionKind::none};
    emit changed(m_kinds);
}

std::unique_ptr<MyApp> makeAppRoot(SimulatedNetwork& network)
{
    auto* registry = new RootRegistry;
    registry->registerInstance(RootHolder::appColorCubit, appColorCubit());
    registry->registerLazy<ThemeModeCubit>(RootHolder::themeModeCubit, [] {
        auto cubit = std::make_unique<ThemeModeCubit>();
        unawaited(cubit->init());
        return cubit;
    });
    registry->registerLazy<LanguageCubit>(RootHolder::languageCubit, [] {
        auto cubit = std::make_unique<LanguageCubit>();
        unawaited(cubit->init());
        return cubit;
    });
    registry->registerLazy<ConnectitivityCubit>(RootHolder::connectitivityCubit, [&network] {
        return std::make_unique<ConnectitivityCubit>(network, network, QStringList{QStringLiteral("probe.test")});
    });
    registry->get<ConnectitivityCubit>();
    auto root = std::make_unique<MyApp>(registry, AppServices{});
    root->resize(1280, 720);
    root->show();
    return root;
}

QString screenshotFolder()
{
    const QDir folder(qEnvironmentVariable("MERCHANT_TEST_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots"));
    folder.mkpath(QStringLiteral("."));
    return folder.path();
}
