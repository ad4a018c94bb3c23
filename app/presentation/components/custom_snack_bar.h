#pragma once

#include "app/presentation/navigation/snack_bar_base.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

enum class SnackBarBehavior { fixed, floating };
enum class HitTestBehavior { deferToChild, opaque, translucent };
enum class DismissDirection { horizontal, endToStart, startToEnd, up, down, none };

struct SnackBarAction {
    QString label;
    std::function<void()> onPressed;
    std::optional<QColor> textColor;
    std::optional<QColor> backgroundColor; // none: the bar's own
};

// Everything an ordinary message bar carries.
struct CustomSnackBarSettings {
    QString text;                       // the content: one text
    std::optional<QColor> backgroundColor;
    std::optional<qreal> elevation;
    std::optional<QMargins> margin;
    std::optional<QMargins> padding;
    std::optional<int> width;
    std::optional<qreal> cornerRadius;  // the shape
    HitTestBehavior hitTestBehavior = HitTestBehavior::opaque;
    std::optional<SnackBarBehavior> behavior;
    std::optional<SnackBarAction> action;
    std::optional<qreal> actionOverflowThreshold;
    bool showCloseIcon = false;
    std::optional<QColor> closeIconColor;
    std::chrono::milliseconds duration{4000};
    std::function<void()> onVisible;
    DismissDirection dismissDirection = DismissDirection::horizontal;
    bool clip = true;
    bool persist = false;
};

// A banner at the top of the screen that slides in from the right and is closed by a tap or a
// sideways swipe; shown through the MessageHost like any message.
class CustomSnackBar : public SnackBarBase {
    Q_OBJECT
public:
    static constexpr int kTopInset = 56;
    static constexpr int kFloatingMargin = 15;
    static constexpr qreal kDefaultElevation = 5;
    static constexpr qreal kDefaultCornerRadius = 5;
    static constexpr qreal kDefaultActionOverflowThreshold = 0.25;
    // Green in the active theme's shade that keeps the text readable.
    static QColor defaultBackground();

    explicit CustomSnackBar(CustomSnackBarSettings settings, const QWidget* themeSource = nullptr);

    const std::optional<SnackBarAction>& action() const { return m_settings.action; }
    HitTestBehavior hitTestBehavior() const { return m_settings.hitTestBehavior; }
    std::optional<qreal> actionOverflowThreshold() const { return m_settings.actionOverflowThreshold; }
    bool showCloseIcon() const { return m_settings.showCloseIcon; }
    std::optional<QMargins> padding() const { return m_settings.padding; }
    SnackBarBehavior behavior() const { return m_settings.behavior.value_or(SnackBarBehavior::fixed); }

    // Whether an action label of labelWidth keeps its place in the content row on a screen
    // screenWidth wide: (label + 8) / (screen − 30) must not pass the threshold.
    static bool actionFitsInRow(qreal labelWidth, int screenWidth, qreal threshold);
    bool isActionOnSecondRow() const { return m_actionOnSecondRow; }

    std::chrono::milliseconds displayDuration() const override { return m_settings.duration; }
    bool persist() const override { return m_settings.persist; }
    QRect placement(const QRect& area) const override;
    void startEntrance(const QRect& area) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void arrange(int screenWidth);
    bool isAccessibleNavigation() const;

    CustomSnackBarSettings m_settings;
    QLabel* m_content;
    QPushButton* m_actionButton = nullptr;
    bool m_actionOnSecondRow = false;
    QVariantAnimation m_entrance;
    QRect m_target;
    std::optional<QPointF> m_pressAt;
    qreal m_dragX = 0;
};
