#pragma once

#include "app/data/requests/read_result.h"
#include "app/presentation/state/app_owners.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The load-error view: "something went wrong" (or, when the cause is known, that the server does
// not answer or answered with an error) and a retry button. Retrying while the device is
// offline (as the connectivity owner it was handed says then) first tells so with a snack bar;
// the retry action runs in every case.
class CustomErrorWidget : public QWidget {
    Q_OBJECT
public:
    CustomErrorWidget(OwnerRef<ConnectivityCubit> connectivity, std::function<void()> onRetry, QWidget* parent = nullptr);

    void retry();
    // Says why the read failed (ReadFailure::none: the general words).
    void setFailure(ReadFailure failure);
    QString message() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    OwnerRef<ConnectivityCubit> m_connectivity;
    std::function<void()> m_onRetry;
    ReadFailure m_failure = ReadFailure::none;
    QLabel* m_message;
};
