#pragma once

#include "app/presentation/screens/auth/sheet_frame.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class BusyButton;
class ConnectivityCubit;
class MerchantBloc;
class OwnRequest;
class QComboBox;
class QLabel;
class QLineEdit;

// What this device sends when it is enrolled.
struct EnrolmentDevice {
    QString serial;
    QString modelCode;
};

// The sheet that enrols this device as a terminal of one of the merchant's points of sale: the
// merchant's e-mail first, then the choice among its positions (made at once when there is only
// one), then the enrolment with this device's serial and model code.
class TerminalEnrolmentSheet : public SheetFrame {
    Q_OBJECT
public:
    // device is asked at the moment of the enrolment (the serial may arrive after the sheet opens).
    TerminalEnrolmentSheet(MerchantBloc& bloc, ConnectivityCubit* connectivity,
                           std::function<EnrolmentDevice()> device, QWidget* parent = nullptr);

    // "Champ requis" for an empty address, "Donnée invalide" for one that is not a merchant
    // e-mail; none for a valid address.
    static std::optional<QString> emailError(const QString& email);

private:
    void retranslate();
    void submit();
    void enrol();
    // The look-up or enrolment this sheet sent has ended; last: the last state it emitted.
    void onEnded(const MerchantStatePtr& last);
    void showPositions();
    void updateErrorLine(const MerchantStatePtr& state);

    QPointer<MerchantBloc> m_bloc;
    QPointer<ConnectivityCubit> m_connectivity;
    std::function<EnrolmentDevice()> m_device;
    std::optional<StorageLocationModel> m_positions;
    bool _positionsShown = false;
    std::optional<StorageLocationBeneficiaryModel> _selectedPosition;
    bool m_closed = false;
    // The look-up, then the enrolment, this sheet sent: the button is busy while one runs, whatever
    // else the machine does, and a press meanwhile sends nothing.
    OwnRequest* m_request = nullptr;

    QLabel* m_errorLine;
    QLineEdit* m_email;
    QLabel* m_emailError;
    QComboBox* m_positionList;
    BusyButton* m_validate;
};
