#pragma once

#include <QLabel>

// A one-line label that cuts its text with an ellipsis when the room is short; text() keeps
// the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
