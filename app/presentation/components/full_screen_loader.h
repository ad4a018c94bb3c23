#pragma once

#include <QWidget>

// Covers its parent with black at 60 % and shows the wave loader in the centre; screens lay it
// over a form while a request runs. It keeps covering the parent when the parent is resized,
// and takes every tap meant for what is below.
class FullScreenLoader : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenLoader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
