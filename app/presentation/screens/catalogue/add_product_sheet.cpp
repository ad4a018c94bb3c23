/*
 * Builds the product creation sheet, keeps it in step with the tab's state and sends the new
 * product. Inputs write to the tab's form, and showState() sets the lists, the unit box and the
 * container block from that state, once at the end of construction and again at each stateChanged.
 * The unit is chosen in a separate picker, whose result is handed to the tab rather than stored
 * here. create() requires a unit, validates the fields and turns the form into a request for the
 * write pipeline. Whether the unit is decimal decides how the quantity is checked and parsed.
 */
#include "app/presentation/screens/catalogue/add_product_sheet.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/unit_picker_sheet.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/catalogue/catalogue_edit_page.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/services/scanner/wedge_scan_router.h"
#include "app/utils/globals.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"
#include "app/utils/num_format.h"
#include "app/data/signed_in_session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString starred(const QString& text)
{
    return text + QStringLiteral(" *");
}

// Gives no value when the text cannot be read as an amount, so callers must either check the text
// first or supply a fallback.
std::optional<double> readNumber(const QString& text)
{
    return TypedAmount::value(text);
}

const QString kUnitBoxStyle = QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: 1px solid rgba(128,128,128,0.5);"
                                             " border-radius: 8px; background: transparent; }");

QString noneText()
{
    return Texts::none();
}

// A line in the theme's error colour under a field whose list could not be loaded.
QLabel* lookUpFailure(const QString& objectName, const QString& text)
{
    QLabel* label = styledLabel(objectName, 12, QFont::Normal, activeTheme().colorScheme.error, text);
    label->setWordWrap(true);
    // Stays hidden until showState() finds that loading the matching list failed.
    label->hide();
    return label;
}

} // namespace

// The empty case is tested first so that it gets the message for a required field instead of the
// one for a bad amount. No value means that the price is accepted.
std::optional<QString> AddProductSheet::checkPrice(const QString& text)
{
    if (const std::optional<QString> missing = required(text))
        return missing;
    return TypedAmount::refusal(text);
}

// Without a tab the unit counts as not decimal. The rules are worked out at each call, so they
// follow the unit currently in the form.
TypedAmount::Rules AddProductSheet::quantityRules() const
{
    return CreateItemScreen::quantityRules(m_tab && m_tab->state().form.unitIsDecimal);
}

// The minimum must be a valid price by itself before it is compared. With a selling price of 400,
// a minimum of 500 is refused and one of 400 is accepted, since equality is allowed.
std::optional<QString> AddProductSheet::checkMinimumPrice(const QString& minimum, const QString& selling)
{
    if (const std::optional<QString> problem = checkPrice(minimum))
        return problem;
    // A selling price that cannot be read skips the comparison, as its own field reports that
    // problem. The minimum is dereferenced without a test because checkPrice() has accepted it by
    // then.
    const std::optional<double> sellingPrice = readNumber(selling);
    if (sellingPrice && *readNumber(minimum) > *sellingPrice)
        return minimumAboveSellingText();
    return std::nullopt;
}

QString AddProductSheet::minimumAboveSellingText()
{
    return Texts::theMinimumPriceCannotExceedThe();
}

// Creates the widgets and their connections, lays them out, then prepares the write. showState()
// comes near the end because it touches widgets from all the earlier steps and would otherwise
// meet pointers not yet set.
AddProductSheet::AddProductSheet(CreateItemScreen* tab, QWidget* parent)
    : CreateItemSheet(tab, QStringLiteral("addProductSheet"), Texts::addProduct(), parent)
    , m_description(new QPlainTextEdit)
    , m_unitBox(new QPushButton)
    , m_unitInfo(new QWidget)
    , m_unitInfoText(styledLabel(QStringLiteral("addProductUnitInfo"), 12, QFont::Normal, QColor(Qt::gray)))
    , m_unitDecimal(new ToggleSwitch(QStringLiteral("addProductUnitDecimal")))
    , m_consigne(new ToggleSwitch(QStringLiteral("addProductConsigne")))
    , m_containerRow(new QWidget)
    , m_container(formDropDown(QStringLiteral("addProductContainer")))
    , m_parent(formDropDown(QStringLiteral("addProductParent")))
    , m_categoriesFailed(lookUpFailure(QStringLiteral("addProductCategoriesFailed"), Texts::theCategoriesCouldNotBeLoaded()))
    , m_unitsFailed(lookUpFailure(QStringLiteral("addProductUnitsFailed"), Texts::theUnitsOfMeasureCouldNot()))
    , m_containersFailed(lookUpFailure(QStringLiteral("addProductContainersFailed"), Texts::theContainersCouldNotBeLoaded()))
{
    // A number field: what it cannot take is said at once, never cut short.
    const auto digits = [](RegisterFormField* field) {
        field->line()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->checkAsTypedWhen([](const QString& text) { return TypedAmount::cannotTake(text); });
    };
    m_name = boundLine(QStringLiteral("addProductName"), starred(Texts::name()), &CreateItemForm::name, &CreateItemSheet::atLeastThree);
    // This field wraps a list and is not made by boundLine(), so its link to the form is the
    // separate currentIndexChanged handler further down.
    m_category = new RegisterFormField(QStringLiteral("addProductCategory"), &CreateItemSheet::required, formDropDown({}));
    m_category->setLabel(starred(Texts::categoryCode()));
    m_reference = boundLine(QStringLiteral("addProductReference"), starred(Texts::reference()), &CreateItemForm::reference,
                            &CreateItemSheet::atLeastThree);
    // The product's bar code: a scanner may type it here.
    WedgeScanRouter::markScanField(m_reference->line());
    m_sellingPrice = boundLine(QStringLiteral("addProductSellingPrice"), starred(Texts::sellingPrice()),
                               &CreateItemForm::sellingPrice, &AddProductSheet::checkPrice);
    digits(m_sellingPrice);
    m_minimumPrice = boundLine(QStringLiteral("addProductMinimumPrice"), starred(Texts::minimumPrice()),
                               &CreateItemForm::minimumPrice, [this](const QString& text) {
                                   return checkMinimumPrice(text, m_sellingPrice->value());
                               });
    digits(m_minimumPrice);
    // An edit of the selling price can make an untouched minimum wrong or right again: a minimum
    // of 500 fits a selling price of 600 but no longer fits once that becomes 400.
    connect(m_sellingPrice->line(), &QLineEdit::textChanged, m_minimumPrice, &RegisterFormField::revalidate);
    m_quantity = boundLine(QStringLiteral("addProductQuantity"), starred(Texts::quantity()), &CreateItemForm::quantity,
                           [this](const QString& text) -> std::optional<QString> {
                               if (const std::optional<QString> missing = required(text))
                                   return missing;
                               // Whether decimals are allowed is known from the tab's form, so
                               // without the tab the quantity cannot be judged and is refused.
                               if (!m_tab)
                                   return AuthMessages::invalidData();
                               return TypedAmount::refusal(text, quantityRules());
                           });
    // The digits helper is not used here because it calls cannotTake() without rules, while a
    // quantity has to follow those of the chosen unit.
    m_quantity->line()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_quantity->checkAsTypedWhen([this](const QString& text) { return TypedAmount::cannotTake(text, quantityRules()); });
    // Enter clicks the button instead of calling create(), so a disabled button ignores the key
    // just as it ignores the mouse.
    connect(m_quantity->line(), &QLineEdit::returnPressed, this, [this] { createButton()->button()->click(); });

    m_description->setObjectName(QStringLiteral("addProductDescription"));
    m_description->setPlaceholderText(Texts::description());
    // Room for three lines of text plus 18 pixels: with a line spacing of 16 the height is 66.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 18);
    // The stored text is set before the handler is connected, so it is not written straight back
    // to the form.
    m_description->setPlainText(form().description);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (m_tab)
            form().description = m_description->toPlainText();
    });

    // The unit: a framed box that opens the picker, and under it whether quantities may be decimal.
    m_unitBox->setObjectName(QStringLiteral("addProductUnit"));
    m_unitBox->setMinimumHeight(44);
    m_unitBox->setCursor(Qt::PointingHandCursor);
    m_unitBox->setIcon(iconFromPainter(20, [](QPainter& p, const QRectF& box) {
        ManagementTile::paintSymbol(p, ManagementIcon::ruler, box, QColor(130, 130, 130));
    }));
    m_unitBox->setIconSize(QSize(20, 20));
    connect(m_unitBox, &QPushButton::clicked, this, [this] { unawaited(pickUnit()); });
    // The switch is a display: the user cannot turn it, and showState() sets it from the chosen
    // unit.
    m_unitDecimal->setEnabled(false);
    auto* infoRow = new QHBoxLayout(m_unitInfo);
    infoRow->setContentsMargins(0, 0, 0, 0);
    auto* infoIcon = new QLabel;
    infoIcon->setObjectName(QStringLiteral("addProductUnitInfoIcon"));
    // Draws a circled "i". In a 16-pixel box starting at 0, the circle spans 1 to 15, the dot sits
    // at 4.5 and the stem runs from 7 to 12.
    infoIcon->setPixmap(iconFromPainter(16, [](QPainter& p, const QRectF& box) {
                            p.setRenderHint(QPainter::Antialiasing);
                            p.setPen(QPen(appColor, 1.4));
                            p.drawEllipse(box.adjusted(1, 1, -1, -1));
                            p.drawLine(QPointF(box.center().x(), box.top() + 7), QPointF(box.center().x(), box.bottom() - 4));
                            p.drawPoint(QPointF(box.center().x(), box.top() + 4.5));
                        }).pixmap(16, 16));
    infoRow->addWidget(infoIcon);
    infoRow->addWidget(m_unitInfoText, 1);
    infoRow->addWidget(m_unitDecimal);

    // The deposit container: the product is one, or it is sold with one.
    m_consigneAmount = boundLine(QStringLiteral("addProductConsigneAmount"), Texts::depositAmount(),
                                 &CreateItemForm::consigneAmount, [](const QString& text) -> std::optional<QString> {
                                     // The deposit amount may stay empty; text that is present
                                     // must be a valid amount.
                                     if (text.trimmed().isEmpty())
                                         return std::nullopt;
                                     return TypedAmount::refusal(text);
                                 });
    m_consigneAmount->line()->setPlaceholderText(Texts::n0AllowedLentFreeOfCharge());
    digits(m_consigneAmount);
    // Runs for a change made by the user, as showState() blocks the switch's signals when it sets
    // it.
    connect(m_consigne, &ToggleSwitch::toggled, this, [this](bool on) {
        if (!m_tab)
            return;
        form().isConsigne = on;
        // A product that is itself a container is not also sold with one, so a container chosen
        // earlier is dropped from the form.
        if (on)
            form().containerProductId.reset();
        // The form was changed directly through form(), so the sheet is refreshed here to swap the
        // amount field and the container list.
        showState();
    });
    // The three lists store their choice in the form, from which showState() passes it back
    // whenever it refills them. A list whose handler were missing would lose its choice at the
    // next refresh.
    connect(m_container, &QComboBox::currentIndexChanged, this, [this] {
        if (m_tab)
            form().containerProductId = chosen(m_container);
    });
    connect(m_parent, &QComboBox::currentIndexChanged, this, [this] {
        if (m_tab)
            form().parentProductId = chosen(m_parent);
    });
    connect(m_category->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (m_tab)
            form().selectedCategoryCode = chosen(m_category->dropDown());
    });
    auto* containerColumn = new QVBoxLayout(m_containerRow);
    containerColumn->setContentsMargins(0, 0, 0, 0);
    containerColumn->addWidget(styledLabel(QStringLiteral("addProductContainerLabel"), 13, QFont::DemiBold, std::nullopt,
                                           Texts::soldWithAContainerPackaging()));
    containerColumn->addWidget(m_container);
    containerColumn->addWidget(m_containersFailed);
    // One widget holds everything about containers, so that showState() can hide it all with a
    // single call when the module is not active.
    m_consigneBlock = new QWidget;
    auto* consigneColumn = new QVBoxLayout(m_consigneBlock);
    consigneColumn->setContentsMargins(0, 4, 0, 0);
    consigneColumn->addWidget(switchRow(QStringLiteral("addProductConsigneRow"), Texts::returnableItemContainer(),
                                        Texts::thisProductIsAReturnableContainer(), m_consigne));
    consigneColumn->addWidget(m_consigneAmount);
    consigneColumn->addWidget(m_containerRow);

    QVBoxLayout* column = content();
    column->addWidget(m_name);
    column->addWidget(m_category);
    column->addWidget(m_categoriesFailed);
    column->addWidget(m_reference);
    auto* prices = new QHBoxLayout;
    prices->addWidget(m_sellingPrice);
    prices->addWidget(m_minimumPrice);
    column->addLayout(prices);
    column->addWidget(m_quantity);
    column->addWidget(styledLabel(QStringLiteral("addProductDescriptionLabel"), 13, QFont::DemiBold, std::nullopt, Texts::description()));
    column->addWidget(m_description);
    column->addWidget(styledLabel(QStringLiteral("addProductUnitLabel"), 13, QFont::DemiBold, std::nullopt, Texts::unitOfMeasure()));
    column->addWidget(m_unitBox);
    column->addWidget(m_unitsFailed);
    column->addWidget(m_unitInfo);
    column->addWidget(m_consigneBlock);
    column->addWidget(styledLabel(QStringLiteral("addProductParentLabel"), 13, QFont::DemiBold, std::nullopt,
                                  Texts::parentProductVariantOf()));
    column->addWidget(m_parent);
    m_beingChecked = styledLabel(QStringLiteral("addProductBeingChecked"), 13, QFont::Normal);
    m_beingChecked->setWordWrap(true);
    column->addWidget(m_beingChecked);
    addCreateButton();

    // Lists that arrive or fail while the sheet is open reach it through this signal.
    connect(tab, &CreateItemScreen::stateChanged, this, &AddProductSheet::showState);
    // The name tells which earlier creation holds the product back.
    write()->setNoticeLabel(m_beingChecked);
    write()->offerCheckWhileHeld(CatalogueMessages::checkCreation(), Texts::create());
    write()->setTarget(creationTarget());
    // creationTarget() reads the form and not the line, so the form must already hold the new
    // name. Qt calls slots in the order they were connected, which is why this connection has to
    // stay after the boundLine() call for the name.
    connect(m_name->line(), &QLineEdit::textChanged, this, [this] { write()->setTarget(creationTarget()); });
    // The tab may have loaded its lists before the sheet was built, and stateChanged tells of
    // later changes only.
    showState();
    m_name->line()->setFocus();
}

// Sets the widgets from the tab's state and form and can be called again at any moment. With the
// tab gone it leaves the sheet as it is.
void AddProductSheet::showState()
{
    if (!m_tab)
        return;
    const CreateItemState& state = m_tab->state();
    const CreateItemForm& values = state.form;
    std::vector<std::pair<QString, QString>> categories;
    for (const ProductCategoryModel& category : state.categories)
        categories.emplace_back(category.name, category.categoryCode);
    // The choice stored in the form is passed along with the new entries, so that it can be
    // selected again after a reload.
    refill(m_category->dropDown(), categories, values.selectedCategoryCode);
    m_categoriesFailed->setVisible(state.categoriesFailed);
    // Once a unit is chosen, the failed load no longer stands in the way, so its message is
    // hidden.
    m_unitsFailed->setVisible(state.unitsFailed && !values.unitId);
    m_containersFailed->setVisible(state.containersFailed);

    if (values.unitId) {
        const QString code = values.unitCode.value_or(QString());
        // A label "Kilogram" with the code "KG" is shown as "Kilogram (KG)"; without a code the
        // label stands alone.
        m_unitBox->setText(values.unitLabel.value_or(QString()) + (code.isEmpty() ? QString() : QStringLiteral(" (") + code + QLatin1Char(')')));
    } else {
        m_unitBox->setText(Texts::noUnit());
    }
    // setStyleSheet() replaces the whole sheet, so the base style is given each time and the gray
    // text colour is added while no unit is chosen.
    m_unitBox->setStyleSheet(kUnitBoxStyle + (values.unitId ? QString() : QStringLiteral("QPushButton { color: gray; }")));
    m_unitInfo->setVisible(values.unitId.has_value());
    m_unitInfoText->setText(values.unitIsDecimal ? Texts::decimalQuantityAllowed() : Texts::wholeQuantity());
    m_unitDecimal->setChecked(values.unitIsDecimal);

    m_consigneBlock->setVisible(state.consigneModuleActive);
    {
        // Without the blocker, setChecked() could emit toggled, whose handler writes to the form
        // and calls showState() again from inside itself.
        const QSignalBlocker quiet(m_consigne);
        m_consigne->setChecked(values.isConsigne);
    }
    // The amount field and the container row exclude each other: a returnable container has a
    // deposit, any other product may name the container it is sold with.
    m_consigneAmount->setVisible(values.isConsigne);
    m_containerRow->setVisible(!values.isConsigne);
    std::vector<std::pair<QString, QString>> containers;
    for (const ConsigneContainer& container : state.consigneContainers) {
        QString text = container.name;
        // The deposit follows the name in brackets when the container has one; otherwise the name
        // is shown alone.
        if (container.consigneAmount)
            text += QStringLiteral(" (") + NumFormat::money(container.consigneAmount->toDouble()) + QLatin1Char(')');
        containers.emplace_back(text, container.productId);
    }
    // The container and parent lists are given a text for "none" because both are optional. The
    // category list gets no such text, since a category is required.
    refill(m_container, containers, values.containerProductId, noneText());
    std::vector<std::pair<QString, QString>> products;
    for (const ProductModel& product : state.allProducts)
        products.emplace_back(product.name, product.productId);
    refill(m_parent, products, values.parentProductId, noneText());
}

// Opens the picker and hands the chosen unit to the tab; this sheet stores nothing itself and
// shows what the form holds at the next showState(). Leaving the picker without a unit changes
// nothing.
QCoro::Task<> AddProductSheet::pickUnit()
{
    if (!m_tab)
        co_return;
    QPointer<AddProductSheet> self(this);
    // The units are copied because the tab's state may be replaced while the picker is open.
    const std::vector<BeneficiaryUnitModel> units = m_tab->state().units;
    const std::optional<QString> chosenId = form().unitId;
    const std::optional<BeneficiaryUnitModel> unit = co_await UnitPickerSheet::pick(this, units, chosenId);
    // The sheet or the tab may be destroyed during the wait. self has to be tested first, since
    // reading m_tab needs a living sheet.
    if (!self || !m_tab || !unit)
        co_return;
    m_tab->_applySelectedUnit(*unit);
}

// Needs a live tab and is meant for a form that has passed the checks in create(). Fallbacks such
// as 0 for a price fill in for text that cannot be read.
CreateProductModel AddProductSheet::request() const
{
    const CreateItemForm& values = m_tab->state().form;
    CreateProductModel model;
    model.reference = rec::json(values.reference);
    model.name = values.name;
    model.description = values.description;
    model.productCategoryCode = values.selectedCategoryCode.value_or(QString());
    model.sellingPrice = readNumber(values.sellingPrice).value_or(0);
    model.minimumPrice = readNumber(values.minimumPrice).value_or(0);
    // The quantity is parsed with the same decimal flag that quantityRules() uses, so checking and
    // sending agree on what the text may contain.
    model.quantity = CreateItemScreen::_parseQuantityValue(values.quantity, values.unitIsDecimal).value_or(rec::Number(0));
    // The location comes from the signed-in record and not from the form; without a record or a
    // location, a default rec::Json is sent.
    model.storageLocationId = signedInRecord() && signedInRecord()->storageLocationId ? rec::json(*signedInRecord()->storageLocationId) : rec::Json();
    model.alertStock = QString();
    model.beneficiaryUnitId = values.unitId;
    model.isDecimal = values.unitIsDecimal;
    model.isConsigne = values.isConsigne;
    // Sends either the deposit or the container, not both. An amount of 500 typed before the
    // switch was turned off stays in the form but is left out here.
    if (values.isConsigne) {
        model.consigneAmount = readNumber(values.consigneAmount).value_or(0);
    } else {
        model.containerProductId = values.containerProductId;
    }
    model.parentProductId = values.parentProductId;
    return model;
}

// Tells whether the write is held for the target now set, so the answer can change as the name is
// edited.
bool AddProductSheet::isUnconfirmed() const
{
    return write()->heldBy().has_value();
}

// The name is the one form value used here, which is why edits of the other fields do not refresh
// the target. Without a tab the target is empty.
QString AddProductSheet::creationTarget() const
{
    return m_tab ? CatalogueCreation::Sent::product(m_tab->state().form.name, {}).target() : QString();
}

void AddProductSheet::create()
{
    // The unit is chosen with a plain button that has no validator, so it is tested by hand. This
    // comes first: without a unit, one message is shown and no field is validated.
    if (!form().unitId) {
        CatalogueMessages::showFailure(this, Texts::pleaseSelectAUnitOfMeasure());
        return;
    }
    bool valid = true;
    // validate() is called before valid is looked at, so each field is checked even after an
    // earlier one has failed.
    for (RegisterFormField* field : {m_name, m_category, m_reference, m_sellingPrice, m_minimumPrice, m_quantity})
        valid = field->validate() && valid;
    // The amount field is hidden while the switch is off. Checking it then would let an old bad
    // amount block the sheet with no visible cause.
    if (form().isConsigne)
        valid = m_consigneAmount->validate() && valid;
    if (!valid)
        return;
    // While a product of that name is being checked, it is looked up again and nothing is sent.
    const CreateProductModel model = request();
    const CatalogueCreation::Sent sent = CatalogueCreation::Sent::product(model.name, rec::anyTextOr(rec::Value(model.reference)));
    // The order's lambda copies the model, as the write goes on after create() has returned and
    // the form may change meanwhile.
    unawaited(runWrite(CatalogueCreation::order(sent, [model]() { return CatalogueRequests::sendCreateProduct(model); })));
}

