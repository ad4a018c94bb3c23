#pragma once

#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The frame of a form sheet: a surface with rounded top corners (radius 20), a first row with
// the title (17, medium, one line) and a close button, then the content, which scrolls when the
// window is too short for it, and under it the footer (the sheet's action), always in sight.
// The sheet grows and shrinks with its content (a notice shown or hidden) while the window has
// room. The close button takes the sheet off without a result. Its parts are named from
// objectName: objectName + "Title", + "Close", + "Scroll".
class TitledSheet : public QWidget {
    Q_OBJECT
public:
    TitledSheet(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return m_content; }
    // Puts footer under the content, outside the part that scrolls.
    void setFooter(QWidget* footer);
    QLabel* titleLabel() const { return m_title; }
    QToolButton* closeButton() const { return m_close; }
    void setTitle(const QString& title);
    // As tall as its title and its whole content: the navigator gives it that height while the
    // window can hold it, again at every change of the window's size.
    QSize sizeHint() const override;

    // Opens sheet as a modal bottom sheet over context's navigator, as tall as its content
    // wants (up to nearly the window's height); completes with its result when it leaves.
    static QCoro::Task<QVariant> open(QWidget* context, TitledSheet* sheet);
    // Takes the sheet off its navigator with result.
    void close(const QVariant& result = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int preferredHeight() const;
    void paintCloseIcon();

    QLabel* m_title;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QVBoxLayout* m_content;
    QWidget* m_footer = nullptr;
};
