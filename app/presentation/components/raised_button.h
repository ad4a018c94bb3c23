#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

// A raised button with rounded corners (radius 10, elevation 2.5): either a child view or a
// centred label on a filled surface. A button without a tap action is disabled and keeps its
// colours (a busy button shows its loader on them); a button with an action that is held back
// (setEnabled(false)) is drawn faded and flat, so that it never looks pressable. The shared part
// of CustomButton and CustomTextButton.
class RaisedButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 10;
    static constexpr qreal kElevation = 2.5;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The surface colour as drawn now (enabled or disabled).
    QColor surfaceColor() const { return isEnabled() ? m_color : m_disabledColor; }
    QColor labelColor() const { return m_labelColor; }
    QFont labelFont() const { return m_labelFont; }
    // Whether it is drawn as held back: it has an action but may not be pressed now.
    bool looksHeldBack() const { return !isEnabled() && m_hasAction; }
    QWidget* child() const { return m_child; }

protected:
    RaisedButton(std::function<void()> onPressed, QWidget* parent);

    void setSurface(const QColor& color, const QColor& disabledColor, const std::optional<QColor>& border);
    void setLabel(const QString& text, const QFont& font, const QColor& color);
    void setChild(QWidget* child);
    void setSizes(int minimumWidth, int height);

    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QColor m_disabledColor;
    std::optional<QColor> m_border;
    QFont m_labelFont;
    QColor m_labelColor;
    QWidget* m_child = nullptr;
    bool m_hasAction = false;
    int m_minimumWidth = 64;
    int m_height = 40;
};
