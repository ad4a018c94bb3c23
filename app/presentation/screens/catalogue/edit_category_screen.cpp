/*
 * Edits an existing category: the form is filled from the category given, and a submission sends
 * the values as an update addressed by the category code. The base page supplies the form column,
 * the cards and the sending, while this class adds the fields, the name check and the request. The
 * category is kept as received, so that what has no field here, such as its parent and image, is
 * sent back as it came.
 */
#include "app/presentation/screens/catalogue/edit_category_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/utils/unawaited.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The base is built before the members, so category.image is read before category is moved from.
// After that, only m_category may be used.
EditCategoryScreen::EditCategoryScreen(ProductCategoryModel category, QWidget* parent)
    : CatalogueEditPage(QStringLiteral("editCategoryScreen"), category.image, 100, parent)
    , m_category(std::move(category))
    , _nameController(new RegisterFormField(QStringLiteral("editCategoryName"), [](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return AuthMessages::requiredField();
        return std::nullopt;
    }))
    , _descriptionController(new QPlainTextEdit(m_category.description.value_or(QString())))
    , _isTop(new ToggleSwitch(QStringLiteral("editCategoryIsTop")))
    , _isActive(new ToggleSwitch(QStringLiteral("editCategoryIsActive")))
{
    _nameController->setLabel(Texts::name());
    _nameController->line()->setText(m_category.name);
    _descriptionController->setObjectName(QStringLiteral("editCategoryDescription"));
    // Room for three lines of text plus 18 pixels: a line spacing of 16 gives a height of 66.
    _descriptionController->setFixedHeight(3 * _descriptionController->fontMetrics().lineSpacing() + 18);
    // A category without these flags shows as not main but active. Since request() reads the
    // switches, saving then sends both as definite values.
    _isTop->setChecked(m_category.istop.value_or(false));
    _isActive->setChecked(m_category.isActive.value_or(true));

    QVBoxLayout* column = form();
    column->addWidget(_nameController);
    column->addWidget(styledLabel(QStringLiteral("editCategoryDescriptionLabel"), 14, QFont::Medium, std::nullopt,
                                  Texts::description()));
    column->addWidget(_descriptionController);
    column->addWidget(formCard(QStringLiteral("editCategoryFlags"),
                               {switchRow(QStringLiteral("editCategoryIsTopRow"), Texts::mainCategory(), std::nullopt, _isTop),
                                switchRow(QStringLiteral("editCategoryIsActiveRow"), Texts::activeSwitch(), std::nullopt, _isActive)}));
    finish();
    // Uses the same category code as the order built in _submit(), so both name the same category.
    setWriteTarget(CatalogueUpdate::categoryTarget(m_category.categoryCode));
}

CreateCategoryModel EditCategoryScreen::request() const
{
    CreateCategoryModel model;
    model.productcategorycode = m_category.categoryCode;
    model.name = _nameController->value().trimmed();
    // A description of blanks alone counts as none: the model's field is then not set, rather than
    // given an empty string.
    const QString description = _descriptionController->toPlainText().trimmed();
    if (!description.isEmpty())
        model.description = description;
    model.istop = _isTop->isChecked();
    model.isActive = _isActive->isChecked();
    model.parentCategoryCode = m_category.productcategoryparentcode;
    model.image = m_category.image;
    return model;
}

void EditCategoryScreen::_submit()
{
    // The name is the one field checked here; when it is blank, no order is built. Otherwise the
    // request is read from the fields at this moment.
    if (!_nameController->validate())
        return;
    unawaited(sendWrite(CatalogueUpdate::categoryOrder(m_category.categoryCode, request())));
}
