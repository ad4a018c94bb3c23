#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

// The sign-up steps in a row: one circle of 32 per step with its label below, joined by lines.
// Done steps show a white check on green, the current one its number on the accent colour with
// an accent ring, later ones their number on grey. Changes of step animate over 250 ms.
class RegisterStepIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCircle = 32;

    explicit RegisterStepIndicator(QWidget* parent = nullptr);

    void setLabels(const QStringList& labels);
    void setCurrentStep(int step);
    int currentStep() const { return m_step; }
    QSize sizeHint() const override { return QSize(320, kCircle + 26); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_labels;
    int m_step = 0;
    QVariantAnimation m_change;
};
