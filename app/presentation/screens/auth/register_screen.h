#pragma once

#include "app/data/models/record.h"
#include "app/presentation/state/app_owners.h"

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class BusyButton;
class QAbstractButton;
class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RegisterFormField;
class RegisterStepIndicator;
class RegistrationCategoryCard;

// Merchant sign-up in two steps: the identity (company name, e-mail, mobile phone, address, the
// country of the business), then the activity (the business category). Leaving the identity
// step asks the backend whether an account exists for the e-mail; finishing the activity step
// sends the registration, and a success ends on the login screen telling the merchant that the
// credentials were sent by e-mail. Nothing is signed in and nothing is stored.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepTransitionMs = 280;

    explicit RegisterScreen(const AppOwners& owners, QWidget* parent = nullptr);
    ~RegisterScreen() override;

    int currentStep() const { return _currentStep; }
    QString chosenCountryCode() const { return _chosenCountryCode; }
    std::optional<QString> chosenCategoryCode() const { return _chosenCategoryCode; }
    bool isSubmitting() const { return _submitting; }
    bool isCheckingEmail() const { return _checkingEmail; }
    bool areCategoriesLoading() const { return _categoriesLoading; }
    QList<RegistrationCategoryCard*> categoryCards() const { return m_cards; }

    QCoro::Task<> _goNext();
    void _goBack();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* _buildHeader();
    QWidget* _buildStep1();
    QWidget* _buildStep2();
    void retranslate();
    void showStep(int step);
    void rebuildCategories();
    void fillCountryOptions();
    void chooseCategory(const QString& code, const QString& label);
    void openLogin();
    bool isOffline() const;
    void showNetworkMessage();

    QCoro::Task<> _collectDeviceInfo();
    QCoro::Task<> _loadCategories();
    QCoro::Task<> _loadCountries();
    QCoro::Task<bool> _register();
    void _showAccountExistsDialog();

    int _currentStep = 0;
    QString _chosenCountryCode = QStringLiteral("TG");
    std::vector<rec::Json> _registrationCategories;
    bool _categoriesLoading = false;
    std::optional<QString> _chosenCategoryCode;
    std::optional<QString> _chosenCategoryLabel;
    bool _submitting = false;
    bool _checkingEmail = false;
    QString _serialNumber;
    QString _deviceModel;
    QString _deviceIdentifier;
    QString _osVersion;
    AppOwners m_owners;
    bool m_leaving = false;

    QToolButton* m_closeOrBack = nullptr;
    RegisterStepIndicator* m_steps = nullptr;
    QStackedWidget* m_pages = nullptr;
    QVariantAnimation m_transition;

    QLabel* m_step1Title = nullptr;
    QLabel* m_step1Subtitle = nullptr;
    RegisterFormField* m_companyName = nullptr;
    RegisterFormField* m_email = nullptr;
    RegisterFormField* m_mobile = nullptr;
    RegisterFormField* m_address = nullptr;
    RegisterFormField* m_country = nullptr;
    QComboBox* m_countryBox = nullptr;
    BusyButton* m_step1Next = nullptr;
    QLabel* m_haveAccount = nullptr;
    QAbstractButton* m_signInLink = nullptr;

    QLabel* m_step2Title = nullptr;
    QLabel* m_step2Subtitle = nullptr;
    QWidget* m_categoriesLoader = nullptr;
    QWidget* m_categoriesEmpty = nullptr;
    QLabel* m_categoriesEmptyText = nullptr;
    QAbstractButton* m_categoriesRetry = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    QList<RegistrationCategoryCard*> m_cards;
    BusyButton* m_step2Next = nullptr;
};
