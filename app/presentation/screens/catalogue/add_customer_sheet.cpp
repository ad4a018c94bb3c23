/*
 * Builds the customer creation sheet, turns the tab's form into a request and sends it. The lists
 * and the date box are filled from the form and write their changes back to it, and request() then
 * reads the form, trims the texts and normalises the phone. The write's target is derived from
 * that same request, so the lookup and the customer sent use the same form of the number. open()
 * shows the sheet, waits until it closes and then clears the form. A successful creation makes the
 * tab reload its customers.
 */
#include "app/presentation/screens/catalogue/add_customer_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/customer_requests.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/birth_date_box.h"
#include "app/presentation/screens/catalogue/customer_form_rules.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QLabel>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Builds an optional list: its validator returns no message for any value. The text is what the
// user sees, while the value is kept as item data, which selectValue() searches.
RegisterFormField* dropDownField(const QString& objectName, const QString& label, const std::vector<std::pair<QString, QString>>& entries)
{
    auto* box = new QComboBox;
    box->setCursor(Qt::PointingHandCursor);
    box->setPlaceholderText(label);
    auto* field = new RegisterFormField(objectName, [](const QString&) { return std::optional<QString>(); }, box);
    field->setLabel(label);
    for (const auto& [text, value] : entries)
        box->addItem(text, value);
    // Index -1 means that nothing is chosen, and QComboBox then shows the placeholder text.
    box->setCurrentIndex(-1);
    return field;
}

// An unset value and a value missing from the list end the same way, since findData() returns -1
// when it finds nothing.
void selectValue(QComboBox* box, const std::optional<QString>& value)
{
    box->setCurrentIndex(value ? box->findData(*value) : -1);
}

CatalogueCreation::Sent sentOf(const CreateCustomerModel& model)
{
    return CatalogueCreation::Sent::customer(model.name.value_or(QString()), model.tel1.value_or(QString()));
}

} // namespace

AddCustomerSheet::AddCustomerSheet(CreateItemScreen* tab, QWidget* parent)
    : CreateItemSheet(tab, QStringLiteral("addCustomerSheet"), Texts::addACustomer(), parent)
{
    m_lastName = boundLine(QStringLiteral("addCustomerLastName"), Texts::lastname() + QStringLiteral(" *"),
                           &CreateItemForm::customerName1, &CreateItemSheet::required);
    m_firstName = boundLine(QStringLiteral("addCustomerFirstName"), Texts::firstname() + QStringLiteral(" *"),
                            &CreateItemForm::customerName2, &CreateItemSheet::required);
    for (RegisterFormField* name : {m_lastName, m_firstName})
        name->line()->setInputMethodHints(Qt::ImhNoPredictiveText);
    m_gender = dropDownField(QStringLiteral("addCustomerGender"), Texts::gender(), CustomerFormRules::genders());
    std::vector<std::pair<QString, QString>> countries;
    // nationalities() gives the code first, but dropDownField() expects the shown text first, so
    // each pair is swapped.
    for (const auto& [code, name] : CustomerFormRules::nationalities())
        countries.emplace_back(name, code);
    m_nationality = dropDownField(QStringLiteral("addCustomerNationality"), Texts::nationality(), countries);
    // The stored choices are restored before the handlers below are connected, so restoring them
    // does not write to the form.
    selectValue(m_gender->dropDown(), form().gender);
    selectValue(m_nationality->dropDown(), form().nationality);
    connect(m_gender->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (m_tab)
            form().gender = chosen(m_gender->dropDown());
    });
    connect(m_nationality->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (m_tab)
            form().nationality = chosen(m_nationality->dropDown());
    });
    RegisterFormField* address = boundLine(QStringLiteral("addCustomerAddress"), Texts::address(), &CreateItemForm::address);
    m_birthDate = new BirthDateBox(QStringLiteral("addCustomerBirthDate"), Texts::dateOfBirth(),
                                   defaultPickerDay(), QLocale(QLocale::French, QLocale::France));
    m_birthDate->setDate(form().dateOfBirth);
    connect(m_birthDate, &BirthDateBox::dateChanged, this, [this](const QDate& date) {
        if (m_tab)
            form().dateOfBirth = date;
    });
    m_phone = boundLine(QStringLiteral("addCustomerPhone"), Texts::phoneNumber() + QStringLiteral(" *"),
                        &CreateItemForm::phone, &CustomerFormRules::checkPhone);
    m_phone->line()->setPlaceholderText(QStringLiteral("+228xxxxxxxx"));
    m_phone->line()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = boundLine(QStringLiteral("addCustomerEmail"), QStringLiteral("Email"), &CreateItemForm::email,
                        &CustomerFormRules::checkOptionalEmail);
    m_email->line()->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    QVBoxLayout* column = content();
    for (QWidget* field : std::initializer_list<QWidget*>{m_lastName, m_firstName, m_gender, m_nationality, address})
        column->addWidget(field);
    column->addWidget(m_birthDate);
    column->addSpacing(6);
    column->addWidget(m_phone);
    column->addWidget(m_email);
    m_beingChecked = styledLabel(QStringLiteral("addCustomerBeingChecked"), 13, QFont::Normal);
    m_beingChecked->setWordWrap(true);
    column->addWidget(m_beingChecked);
    addCreateButton();
    // The phone tells which earlier creation holds the customer back.
    write()->setNoticeLabel(m_beingChecked);
    write()->offerCheckWhileHeld(CatalogueMessages::checkCreation(), Texts::create());
    // Covers a phone already in the form when the sheet opens; the connection below handles later
    // edits.
    write()->setTarget(creationTarget());
    connect(m_phone->line(), &QLineEdit::textChanged, this, [this] { write()->setTarget(creationTarget()); });
    // The callback keeps a QPointer because the tab may be destroyed before the creation succeeds;
    // the reload is then skipped.
    QPointer<CreateItemScreen> owner = tab;
    whenCreated([owner] {
        if (owner)
            unawaited(owner->getAllCustomers());
    });
    m_lastName->line()->setFocus();
}

QDate AddCustomerSheet::defaultPickerDay()
{
    // The seconds are 6570 days of 86400, that is 18 times 365 with leap days left out. From noon
    // on 15 June 2024 this gives 20 June 2006, five days later than a count by calendar years.
    return QDateTime::currentDateTime().addSecs(-567648000).date();
}

// Needs a live tab. A missing date, gender or nationality becomes an empty text, and the one
// normalised number fills both tel1 and mob1.
CreateCustomerModel AddCustomerSheet::request() const
{
    const CreateItemForm& values = m_tab->state().form;
    const QString phone = CustomerFormRules::normalizedPhone(values.phone);
    CreateCustomerModel model;
    // customerName2 holds the first name and customerName1 the last name, as bound in the
    // constructor.
    model.firstname = values.customerName2.trimmed();
    model.address = values.address.trimmed();
    model.dateofbirth = values.dateOfBirth ? CustomerFormRules::sentDate(*values.dateOfBirth) : QString();
    model.tel1 = phone;
    model.mob1 = phone;
    model.email1 = values.email.trimmed();
    model.gendercode = values.gender.value_or(QString());
    model.name = values.customerName1.trimmed();
    model.nationality = values.nationality.value_or(QString());
    return model;
}

// The answer concerns the target now set on the write, so it can change while the phone is edited.
bool AddCustomerSheet::isUnconfirmed() const
{
    return write()->heldBy().has_value();
}

// Going through request() normalises the phone first, so two spellings that normalise to the same
// number are treated alike.
QString AddCustomerSheet::creationTarget() const
{
    return m_tab ? sentOf(request()).target() : QString();
}

void AddCustomerSheet::create()
{
    bool valid = true;
    // validate() stands before valid in the expression so that it runs for each field; the other
    // order would stop checking after the first failure.
    for (RegisterFormField* field : {m_lastName, m_firstName, m_phone, m_email})
        valid = field->validate() && valid;
    if (!valid)
        return;
    const CreateCustomerModel model = request();
    unawaited(runWrite(CatalogueCreation::order(sentOf(model), [model]() { return CustomerRequests::sendCreateCustomer(model); })));
}

QCoro::Task<> AddCustomerSheet::open(CreateItemScreen& tab)
{
    // The tab may be destroyed while the sheet is open, so it is watched through a QPointer taken
    // before the wait. The form is cleared however the sheet was closed.
    QPointer<CreateItemScreen> self(&tab);
    co_await TitledSheet::open(&tab, new AddCustomerSheet(&tab));
    if (self)
        self->_clearForm();
}
