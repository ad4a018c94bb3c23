#pragma once

#include "app/presentation/navigation/navigator.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>

class Clock;
class PeriodicTimer;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;

// The pop-up of a new order: a bell, the seconds left ("120 secondes"), "Nouvelle commande !", a
// line asking to treat it quickly and "Voir mes commandes". It fades in over 300 ms and counts
// down one second at a time on its clock. Its button, Escape or the end of the countdown
// dismisses it: the alert stops at once, the screen below takes input again, it fades out, then
// onDismiss runs (which closes it).
class NewOrderPopup : public QWidget, public BackGuard {
    Q_OBJECT
public:
    static constexpr int kSeconds = 120;
    static constexpr int kAnimationMs = 300;

    explicit NewOrderPopup(Clock& clock, QWidget* parent = nullptr);
    ~NewOrderPopup() override;

    void setOnDismiss(std::function<void()> onDismiss) { m_onDismiss = std::move(onDismiss); }
    // Run by "Voir mes commandes" (not by Escape or the end of the countdown), before it dismisses.
    void setOnViewOrders(std::function<void()> onViewOrders) { m_onViewOrders = std::move(onViewOrders); }
    int remainingSeconds() const { return m_remaining; }
    QString countdownText() const;
    void _dismissPopup();
    void onBackRequested() override { _dismissPopup(); }

private:
    void tick();

    std::function<void()> m_onDismiss;
    std::function<void()> m_onViewOrders;
    int m_remaining = kSeconds;
    bool m_dismissing = false;
    std::unique_ptr<PeriodicTimer> m_timer;
    QVariantAnimation _animationController;
    QGraphicsOpacityEffect* m_fade;
    QLabel* m_countdown;
    QAbstractButton* m_button;
};

// What a screen needs to show the pop-up over itself once at a time (the orders screen).
class NewOrderPopupMixin {
public:
    bool isPopupShown() const { return m_popupShown; }
    // Opens the pop-up over screen when none is shown and the screen still exists; a tap outside
    // does not close it. viewOrders, when given, is what "Voir mes commandes" shows.
    void showNewOrderPopup(QWidget* screen, Clock& clock, std::function<void()> viewOrders = {});

private:
    bool m_popupShown = false;
};
