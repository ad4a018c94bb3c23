#pragma once

#include <QWidget>

class QVBoxLayout;

// The frame of the sign-in screen's bottom sheets: a drag handle over the content, padded 15
// left and right, 5 at the top and 25 at the bottom. Content goes into content().
class SheetFrame : public QWidget {
    Q_OBJECT
public:
    explicit SheetFrame(QWidget* parent = nullptr);

    QVBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_content;
};
