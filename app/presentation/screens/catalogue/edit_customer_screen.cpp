/*
 * Shows an existing customer's values in a form and sends the edited set as one update write. The
 * constructor fills the fields from the record and prepares the write for this customer; a press
 * on Update runs _submit, which checks the form and hands the values built by request() to save.
 * The gender is kept in _selectedGender and not read back from the box, and m_sending marks a save
 * in progress. Because save can outlive the page, it looks at a QPointer before it touches a
 * member again.
 */
#include "app/presentation/screens/catalogue/edit_customer_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/catalogue/birth_date_box.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/customer_form_rules.h"
#include "app/presentation/components/write_action.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

std::optional<QString> requiredText(const QString& text)
{
    // Blanks alone count as empty; a text that passes gives nullopt, meaning there is nothing to
    // refuse.
    if (text.trimmed().isEmpty())
        return AuthMessages::requiredField();
    return std::nullopt;
}

// Without a validator the field is required through requiredText, so a field with another rule,
// such as the e-mail, has to pass its own.
RegisterFormField* line(const QString& objectName, const QString& label, const QString& text,
                        RegisterFormField::Validator validator = &requiredText)
{
    auto* field = new RegisterFormField(objectName, std::move(validator));
    field->setLabel(label);
    field->line()->setText(text);
    return field;
}

// A birth date as the backend writes it ("1990-03-05", possibly followed by a time).
std::optional<QDate> birthDateOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Cutting to ten characters drops a time behind the date: "1990-03-05T00:00:00" is read as
    // 1990-03-05, while "05/03/1990" gives an invalid date.
    const QDate date = QDate::fromString(text->trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    // A date before the box's first day or after today counts as missing, so the user has to
    // choose one and the recorded value is not sent back.
    if (!date.isValid() || date < BirthDateBox::firstDay() || date > QDate::currentDate())
        return std::nullopt;
    return date;
}

} // namespace

// The initialisers depend on the declaration order in the header: _selectedGender reads
// m_customer, and m_genderField wraps m_gender, so each must stay declared after the one it uses.
// A record without a gender code starts as "M".
EditCustomerScreen::EditCustomerScreen(CustomerModel customer, QWidget* parent)
    : QWidget(parent)
    , m_customer(std::move(customer))
    , _selectedGender(m_customer.gendercode.isEmpty() ? QStringLiteral("M") : m_customer.gendercode)
    , m_gender(new QComboBox)
    , m_genderField(new RegisterFormField(QStringLiteral("editCustomerGender"), [](const QString&) { return std::optional<QString>(); }, m_gender))
{
    setObjectName(QStringLiteral("editCustomerScreen"));
    const QString star = QStringLiteral(" *");
    m_firstname = line(QStringLiteral("editCustomerFirstname"), Texts::firstname() + star, m_customer.firstname);
    m_lastname = line(QStringLiteral("editCustomerLastname"), Texts::lastname() + star, m_customer.name);
    m_genderField->setLabel(Texts::gender() + star);
    m_gender->setCursor(Qt::PointingHandCursor);
    m_gender->addItem(Texts::male(), QStringLiteral("M"));
    m_gender->addItem(Texts::female(), QStringLiteral("F"));
    // A code other than "M" or "F" is not found (-1) and leaves the box without a selection;
    // _selectedGender still holds that code, and request() sends it until the user picks an entry.
    m_gender->setCurrentIndex(m_gender->findData(_selectedGender));
    // activated comes from a user's choice, not from setCurrentIndex, so preselecting an entry
    // cannot overwrite the recorded code.
    connect(m_gender, &QComboBox::activated, this, [this](int index) { _selectedGender = m_gender->itemData(index).toString(); });
    m_phone = line(QStringLiteral("editCustomerPhone"), Texts::phoneNumber() + star, m_customer.tel1);
    m_phone->line()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = line(QStringLiteral("editCustomerEmail"), Texts::email(), m_customer.email1.value_or(QString()),
                   &CustomerFormRules::checkRequiredEmail);
    m_email->line()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_address = line(QStringLiteral("editCustomerAddress"), Texts::address() + star, m_customer.address.value_or(QString()));
    m_nationality = line(QStringLiteral("editCustomerNationality"), Texts::nationality() + star, m_customer.nationality);
    m_birthDate = new BirthDateBox(QStringLiteral("editCustomerBirthDate"), Texts::dateOfBirth(), QDate(2000, 1, 1));
    m_birthDate->setDate(birthDateOf(m_customer.dateofbirth));
    // Takes away the error mark that _submit sets when the date is missing.
    connect(m_birthDate, &BirthDateBox::dateChanged, m_birthDate, [this] { m_birthDate->setError(false); });
    m_update = new BusyButton(QStringLiteral("editCustomerUpdate"), [this] { _submit(); }, 52);
    m_update->setText(Texts::update());

    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("editCustomerForm"));
    form->setMaximumWidth(720);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(16, 16, 16, 16);
    fields->setSpacing(6);
    fields->addWidget(m_firstname);
    fields->addWidget(m_lastname);
    fields->addWidget(m_genderField);
    for (QWidget* field : std::initializer_list<QWidget*>{m_phone, m_email, m_address, m_nationality})
        fields->addWidget(field);
    QLabel* birthLabel = styledLabel(QStringLiteral("editCustomerBirthDateLabel"), 13, QFont::DemiBold, std::nullopt,
                                     Texts::dateOfBirth() + star);
    fields->addWidget(birthLabel);
    fields->addWidget(m_birthDate);
    fields->addSpacing(20);
    fields->addWidget(m_update);
    auto* beingChecked = styledLabel(QStringLiteral("editCustomerBeingChecked"), 13, QFont::Normal);
    beingChecked->setWordWrap(true);
    fields->addWidget(beingChecked);
    fields->addStretch(1);
    QScrollArea* scroll = centredScrollArea(QStringLiteral("editCustomerScroll"), form);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("editCustomerTitle"), 18, QFont::Bold, std::nullopt, Texts::edit2());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(scroll, 1);
    // The loader is a child of the page but not part of the column, so it can lie over the form
    // without moving it.
    m_loader = new FullScreenLoader(this);
    m_loader->setObjectName(QStringLiteral("editCustomerLoader"));
    m_loader->hide();

    // The update: the page closes with true once it is done (its answer, or found later while the
    // page is open); while one of this customer is being checked, Update is held.
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->setCloseResult(true);
    // Names the customer by the same id that save() puts in its order.
    m_write->setTarget(CatalogueUpdate::customerTarget(m_customer.customerid));
    m_write->bindButton(m_update->button());
    m_write->setNoticeLabel(beingChecked);
    m_write->setDoneText(Texts::updateCompletedSuccessfully());
    m_write->setRefusedText(HistoryTexts::loadError());
    m_write->setTell(CatalogueMessages::writeTeller(this));
}

// Texts are trimmed here, and the one phone field, normalised once, fills both tel1 and mob1. A
// missing date becomes an empty string, which _submit rules out before it calls this.
CreateCustomerModel EditCustomerScreen::request() const
{
    const QString phone = CustomerFormRules::normalizedPhone(m_phone->line()->text());
    CreateCustomerModel model;
    model.firstname = m_firstname->line()->text().trimmed();
    model.address = m_address->line()->text().trimmed();
    model.dateofbirth = m_birthDate->date() ? CustomerFormRules::sentDate(*m_birthDate->date()) : QString();
    model.tel1 = phone;
    model.mob1 = phone;
    model.email1 = m_email->line()->text().trimmed();
    model.gendercode = _selectedGender;
    model.name = m_lastname->line()->text().trimmed();
    model.nationality = m_nationality->line()->text().trimmed();
    return model;
}

void EditCustomerScreen::_submit()
{
    // A press does nothing while a save is running or while the write does not allow one.
    if (m_sending || !m_write->mayPress())
        return;
    // The date box is not a RegisterFormField, so it is checked on its own and first; without a
    // date the text fields are not validated on this press.
    if (!m_birthDate->date()) {
        m_birthDate->setError(true);
        CatalogueMessages::showFailure(this, AuthMessages::requiredField());
        return;
    }
    bool valid = true;
    for (RegisterFormField* field : {m_firstname, m_lastname, m_phone, m_email, m_address, m_nationality})
        valid = field->validate() && valid;
    if (!valid)
        return;
    unawaited(save(request()));
}

QCoro::Task<> EditCustomerScreen::save(CreateCustomerModel model)
{
    // A finished write closes the page, so it may be gone when the wait below ends; nothing after
    // the wait may use a member before self is checked.
    QPointer<EditCustomerScreen> self(this);
    // Set before the first wait, so a second press already finds it.
    m_sending = true;
    setLoading(true);
    WriteOrder order = CatalogueUpdate::customerOrder(m_customer.customerid, model, m_customer);
    co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    m_sending = false;
    setLoading(false);
}

void EditCustomerScreen::setLoading(bool loading)
{
    m_update->setBusy(loading);
    m_loader->setVisible(loading);
    // Raised on each showing, so that it lies above the page's other children.
    if (loading)
        m_loader->raise();
}
