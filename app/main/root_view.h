#pragma once

#include "app/main/app_services.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class Navigator;
class RootRegistry;

// The root view: holds the registry of application-wide holders and the navigator, shows the
// first screen (the start router when a session was restored, else the welcome screen),
// applies the day or night theme built from the branding colour, follows the chosen theme
// mode and language, and starts the services that wait for the first frame.
class RootView : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Brivo Dezidu");

    // Takes ownership of registry, whose holders must already be registered.
    RootView(RootRegistry* registry, AppServices services, QWidget* parent = nullptr);
    ~RootView() override;

    Navigator& navigator() const { return *m_navigator; }
    RootRegistry& registry() const { return *m_registry; }
    // Whether the night theme is the one applied.
    bool isNightTheme() const { return m_appliedNight.value_or(false); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initState();
    void build();
    void applyTheme();
    void applyLanguage();
    QWidget* firstScreen() const;
    void initDeferredServices();

    RootRegistry* m_registry;
    AppServices m_services;
    Navigator* m_navigator;
    bool m_firstFrameSeen = false;
    std::optional<QRgb> m_appliedColor;
    std::optional<bool> m_appliedNight;
};
