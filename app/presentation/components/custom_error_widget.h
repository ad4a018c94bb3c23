#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The load-error view: "something went wrong" and a retry button. Retrying while the device is
// offline first tells so with a snack bar; the retry action runs in every case.
class CustomErrorWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomErrorWidget(std::function<void()> onRetry, QWidget* parent = nullptr);

    void retry();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::function<void()> m_onRetry;
    QLabel* m_message;
};
