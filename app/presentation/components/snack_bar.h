#pragma once

#include "app/config/app_themes.h"
#include "app/presentation/navigation/snack_bar_base.h"

#include <QColor>
#include <QLabel>
#include <QPointF>
#include <QString>

#include <chrono>
#include <optional>

class QVariantAnimation;

struct SnackBarOptions {
    std::optional<QColor> bgColor;   // the theme's default when absent
    std::optional<QColor> textColor; // the theme's default when absent
    std::optional<std::chrono::milliseconds> duration; // 5 s when absent
};

inline constexpr std::chrono::milliseconds kSnackBarDefaultDuration{5000};

// The options of a message of that kind in the active theme's colours (a success is white on
// green, a failure white on red), shown for duration (5 s when absent).
SnackBarOptions messageOptions(MessageKind kind, std::optional<std::chrono::milliseconds> duration = std::nullopt);

// The message colours of the theme in force for widget: the screen colours of the opposite
// theme, so that a message always stands out from the screen behind it.
QColor snackBarBackground(const QWidget* widget);
QColor snackBarTextColor(const QWidget* widget);

// The standard short message over the bottom of the current page. The text is repaired first
// (UTF-8 read as Latin-1, see rec::normalizeMessageText), and the message shown at this moment
// goes at once; messages queued behind it stay queued. Nothing happens when context is in no
// navigator.
void snackBar(QWidget* context, const QString& message, const SnackBarOptions& options = {});

// The floating message that snackBar() shows: one text on a box with rounded corners, near the
// bottom edge. Clicks go through it to what it lies over.
class SnackBarMessage : public SnackBarBase {
    Q_OBJECT
public:
    SnackBarMessage(const QString& text, const SnackBarOptions& options, const QWidget* themeSource);

    QString text() const { return m_label->text(); }
    std::chrono::milliseconds displayDuration() const override { return m_duration; }
    QRect placement(const QRect& area) const override;
    void startEntrance(const QRect& area) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QColor m_background;
    std::chrono::milliseconds m_duration;
};

// The message box a screen places itself and moves with its own animation (the main screen's
// "server unreachable" banner). The caller places this view; the box inside it is moved by
// offset, in units of the box's own size ((1, 0) is one full width to the right, out of
// sight). The text is shown as given; the box reacts to no tap.
class StackSnackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset)
public:
    StackSnackBar(const QString& message, QWidget* parent);

    QString text() const { return m_label->text(); }
    QWidget* box() const { return m_box; }
    QPointF offset() const { return m_offset; }
    void setOffset(const QPointF& offset);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBox();

    QWidget* m_box;
    QLabel* m_label;
    QPointF m_offset;
};

// A StackSnackBar for context's screen, moved by offsetAnimation (its values are QPointF offsets)
// when one is given. The caller places it.
StackSnackBar* stackSnackBar(QWidget* context, const QString& message, QVariantAnimation* offsetAnimation);
