#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QIcon;
class QToolButton;

// The round back button: a white disc holding the back symbol in the brand colour. A tap
// closes the current page when there is one to return to; otherwise nothing happens.
class BackButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 19;

    explicit BackButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(2 * kRadius, 2 * kRadius); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};

QWidget* backButton(QWidget* context);

// An icon button for the bar's actions: 24 × 24 icon, flat until pointed at, with a tooltip when
// one is given.
QToolButton* appBarAction(const QString& objectName, const QString& tooltip, const QIcon& icon);

struct CustomAppBarOptions {
    QWidget* title = nullptr;   // centred in the room left
    QList<QWidget*> actions;    // at the right, in order
    bool showBackBtn = true;
    bool isTransparent = false; // no background of its own: the screen shows through
};

// The screens' top bar: the back button (or an empty box 40 wide) at the left, the title
// centred, the actions (or an empty box 40 wide) at the right, so the title stays centred; 8 clear
// of the window's edges on both sides.
class CustomAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kSideBoxWidth = 40;
    static constexpr int kGap = 3;
    static constexpr int kEdgeMargin = 8;

    CustomAppBar(const CustomAppBarOptions& options, QWidget* parent = nullptr);
    bool isTransparent() const { return m_transparent; }

private:
    bool m_transparent;
};

QWidget* customAppBar(QWidget* context, const CustomAppBarOptions& options = {});
