/*
 * Builds the sheet that creates a product category and sends the request for it. The constructor
 * fills the inputs from the tab's form, and changes of the switches go back to that form, because
 * request() reads the form and not the widgets. create() validates the two required fields, builds
 * the request and hands it to runWrite() as a CatalogueCreation order. The code and name also give
 * the target set on the write, which is refreshed at each change of the code so that it follows
 * what is typed.
 */
#include "app/presentation/screens/catalogue/add_category_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/utils/unawaited.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

} // namespace

AddCategorySheet::AddCategorySheet(CreateItemScreen* tab, QWidget* parent)
    : CreateItemSheet(tab, QStringLiteral("addCategorySheet"), Texts::addCategory(), parent)
    , m_top(new ToggleSwitch(QStringLiteral("addCategoryTop")))
    , m_active(new ToggleSwitch(QStringLiteral("addCategoryActive")))
{
    m_code = boundLine(QStringLiteral("addCategoryCode"), QStringLiteral("Code *"), &CreateItemForm::categoryCode, &CreateItemSheet::required);
    m_name = boundLine(QStringLiteral("addCategoryName"), Texts::name() + QStringLiteral(" *"), &CreateItemForm::name,
                       &CreateItemSheet::required);
    RegisterFormField* description = boundLine(QStringLiteral("addCategoryDescription"), Texts::description(), &CreateItemForm::description);
    RegisterFormField* parentCode = boundLine(QStringLiteral("addCategoryParent"), Texts::parentCategoryCode(),
                                              &CreateItemForm::parentCategoryCode);
    // This handler moves the focus to the create button and does not call create().
    connect(parentCode->line(), &QLineEdit::returnPressed, this, [this] { createButton()->setFocus(); });
    // The switches take the form's values before their handlers are connected, so filling them
    // does not write back to the form.
    m_top->setChecked(form().isTop);
    m_active->setChecked(form().isActive);
    connect(m_top, &ToggleSwitch::toggled, this, [this](bool on) {
        if (m_tab)
            form().isTop = on;
    });
    connect(m_active, &ToggleSwitch::toggled, this, [this](bool on) {
        if (m_tab)
            form().isActive = on;
    });
    auto* switches = new QHBoxLayout;
    switches->setSpacing(10);
    // Each label's object name is derived from its switch: addCategoryTop gives
    // addCategoryTopLabel.
    for (const auto& [toggle, text] : {std::pair{m_top, Texts::isTop()}, std::pair{m_active, Texts::isActive()}}) {
        switches->addWidget(styledLabel(toggle->objectName() + QStringLiteral("Label"), 14, QFont::Medium, std::nullopt, text));
        switches->addWidget(toggle);
        switches->addSpacing(24);
    }
    switches->addStretch(1);

    QVBoxLayout* column = content();
    column->addWidget(m_code);
    column->addWidget(m_name);
    column->addWidget(description);
    column->addWidget(parentCode);
    column->addLayout(switches);
    addCreateButton();
    write()->offerCheckWhileHeld(CatalogueMessages::checkCreation(), Texts::create());
    // The form may already hold a code, and textChanged reports later edits only, so the first
    // target is set by hand.
    write()->setTarget(creationTarget());
    connect(m_code->line(), &QLineEdit::textChanged, this, [this] { write()->setTarget(creationTarget()); });
    m_code->line()->setFocus();
}

// Needs a live tab, since m_tab is used without a check. Texts are passed on as the form holds
// them, with no trimming.
CreateCategoryModel AddCategorySheet::request() const
{
    const CreateItemForm& values = m_tab->state().form;
    CreateCategoryModel model;
    model.productcategorycode = values.categoryCode;
    model.name = values.name;
    model.description = values.description;
    model.istop = values.isTop;
    model.isActive = values.isActive;
    // An empty parent code leaves the model's field at its default instead of setting an empty
    // text.
    if (!values.parentCategoryCode.isEmpty())
        model.parentCategoryCode = values.parentCategoryCode;
    return model;
}

void AddCategorySheet::create()
{
    // Both checks run before either result is tested, so a bad code does not keep the name from
    // being checked.
    const bool codeValid = m_code->validate();
    const bool nameValid = m_name->validate();
    if (!codeValid || !nameValid)
        return;
    const CreateCategoryModel model = request();
    const CatalogueCreation::Sent sent = CatalogueCreation::Sent::category(model.name, model.productcategorycode);
    // The lambda holds its own copy of the model because create() returns without waiting for the
    // write.
    unawaited(runWrite(CatalogueCreation::order(sent, [model]() { return CatalogueRequests::sendCreateCategory(model); })));
}

QString AddCategorySheet::creationTarget() const
{
    return m_tab ? CatalogueCreation::Sent::category(m_tab->state().form.name, m_tab->state().form.categoryCode).target() : QString();
}

