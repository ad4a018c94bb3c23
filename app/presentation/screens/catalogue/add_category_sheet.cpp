#include "app/presentation/screens/catalogue/add_category_sheet.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/catalogue_creation_flow.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/utils/unawaited.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString choose(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

} // namespace

AddCategorySheet::AddCategorySheet(CreateItemScreen* tab, QWidget* parent)
    : CreateItemSheet(tab, QStringLiteral("addCategorySheet"), choose("Ajouter une catégorie", "Add category"), parent)
    , m_top(new ToggleSwitch(QStringLiteral("addCategoryTop")))
    , m_active(new ToggleSwitch(QStringLiteral("addCategoryActive")))
{
    m_code = boundLine(QStringLiteral("addCategoryCode"), QStringLiteral("Code *"), &CreateItemForm::categoryCode, &CreateItemSheet::required);
    m_name = boundLine(QStringLiteral("addCategoryName"), choose("Nom", "Name") + QStringLiteral(" *"), &CreateItemForm::name,
                       &CreateItemSheet::required);
    RegisterFormField* description = boundLine(QStringLiteral("addCategoryDescription"), AppLocalizations::of().choose(QStringLiteral("Description"), QStringLiteral("Description")), &CreateItemForm::description);
    RegisterFormField* parentCode = boundLine(QStringLiteral("addCategoryParent"), choose("Code catégorie parente", "Parent catégorie code"),
                                              &CreateItemForm::parentCategoryCode);
    connect(parentCode->line(), &QLineEdit::returnPressed, this, [this] { createButton()->setFocus(); });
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
    for (const auto& [toggle, text] : {std::pair{m_top, choose("Est top", "Is top")}, std::pair{m_active, choose("Est active", "Is active")}}) {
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
    closeOnceCreated([this] { return CatalogueCreation::Sent::category(form().name, form().categoryCode).target(); });
    m_code->line()->setFocus();
}

CreateCategoryModel AddCategorySheet::request() const
{
    const CreateItemForm& values = m_tab->state().form;
    CreateCategoryModel model;
    model.productcategorycode = values.categoryCode;
    model.name = values.name;
    model.description = values.description;
    model.istop = values.isTop;
    model.isActive = values.isActive;
    if (!values.parentCategoryCode.isEmpty())
        model.parentCategoryCode = values.parentCategoryCode;
    return model;
}

void AddCategorySheet::create()
{
    const bool codeValid = m_code->validate();
    const bool nameValid = m_name->validate();
    if (codeValid && nameValid)
        unawaited(createAfterCheck(request()));
}

QCoro::Task<> AddCategorySheet::createAfterCheck(CreateCategoryModel model)
{
    QPointer<AddCategorySheet> self(this);
    const Pressing pressing(this);
    const CatalogueCreation::Sent sent = CatalogueCreation::Sent::category(model.name, model.productcategorycode);
    const CatalogueCreationFlow::Next next = co_await CatalogueCreationFlow::beforeSending(this, sent);
    if (!self || next == CatalogueCreationFlow::Next::told)
        co_return;
    // A named request: GCC 12 mishandles a lambda made inside a co_await expression.
    Request request = [model, sent, made = next == CatalogueCreationFlow::Next::made]() -> QCoro::Task<std::optional<rec::Json>> {
        if (made) // found: the category exists, as after its answer
            return []() -> QCoro::Task<std::optional<rec::Json>> { co_return rec::Json{{"isSuccess", true}}; }();
        std::function<QCoro::Task<SentWrite>()> send = [model]() { return ApiRequests::sendCreateCategory(model); };
        return CatalogueCreationFlow::sendForSheet(sent, std::move(send));
    };
    co_await runCreation(std::move(request), "isSuccess");
}
