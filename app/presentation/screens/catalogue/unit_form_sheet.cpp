/*
 * Builds the sheet that creates a unit of measure, or edits the one it is given, and sends it
 * through a WriteAction. The name input alone holds the name: a tap on a standard unit's chip
 * fills it, and markChips works out from its text which chip is checked. _submit trims the name,
 * refuses an empty one, then builds a creation or an update order and waits for the send.
 * m_submitting, shared by _submit and the button's condition, keeps a second send from starting
 * while one runs.
 */
#include "app/presentation/screens/catalogue/unit_form_sheet.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/chip_wrap.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/standard_units.h"
#include "app/utils/unawaited.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString chipStyle()
{
    // The single arg() call replaces both %1 marks, so the background and border of a checked chip
    // share the app colour.
    return QStringLiteral("QPushButton { border: 1px solid rgba(128,128,128,0.45); border-radius: 15px; padding: 5px 12px; }"
                          "QPushButton:checked { background: %1; color: white; border-color: %1; }")
        .arg(appColor.name());
}

} // namespace

// The base class is initialised before m_existing, so existing is still whole when the title is
// chosen. Once it has been moved from, only m_existing may be read.
UnitFormSheet::UnitFormSheet(std::optional<BeneficiaryUnitModel> existing, QWidget* parent)
    : TitledSheet(QStringLiteral("unitFormSheet"),
                  existing ? Texts::editTheUnit() : Texts::createAUnitOfMeasure(), parent)
    , m_existing(std::move(existing))
    , _value(new QLineEdit)
    , _isDecimal(new ToggleSwitch(QStringLiteral("unitFormDecimal")))
    , m_decimalNote(styledLabel(QStringLiteral("unitFormDecimalNote"), 12, QFont::Normal, QColor(Qt::gray)))
    , m_chips(new ChipWrap)
{
    _value->setObjectName(QStringLiteral("unitFormName"));
    _value->setPlaceholderText(Texts::eGKilogramLitreCarton());
    _value->setMinimumHeight(44);
    _value->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(128,128,128,0.5); border-radius: 10px; padding: 0 10px; }"
                                         "QLineEdit:focus { border: 2px solid %1; }")
                              .arg(appColor.name()));
    if (m_existing) {
        _value->setText(m_existing->value);
        _isDecimal->setChecked(m_existing->isDecimal);
    }
    connect(_value, &QLineEdit::textChanged, this, [this] { markChips(); });
    connect(_value, &QLineEdit::returnPressed, this, [this] { unawaited(_submit()); });

    for (const StandardUnit& unit : kStandardUnits) {
        // fromLatin1 suits the table as long as its names stay plain ASCII, as "Piece" and "Boite"
        // are; an accented name stored as UTF-8 would come out garbled.
        const QString value = QString::fromLatin1(unit.value);
        auto* chip = new QPushButton(value);
        chip->setObjectName(QStringLiteral("unitChip") + value);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle());
        // A tap puts the value in the input; the input decides which chip shows selected.
        connect(chip, &QPushButton::clicked, this, [this, value] {
            _value->setText(value);
            // Needed even though textChanged also leads to markChips. With "Litre" in the input, a
            // tap on the Litre chip unchecks that button by itself, and setting the same text
            // emits no signal; this call checks it again.
            markChips();
        });
        m_chips->addChip(chip);
    }
    connect(_isDecimal, &ToggleSwitch::toggled, this, [this] { showDecimalNote(); });

    m_submit = new BusyButton(QStringLiteral("unitFormSubmit"), [this] { unawaited(_submit()); }, 48);
    m_submit->setText(_isEditing() ? Texts::update()
                                   : Texts::create());
    m_submit->setMinimumWidth(300);
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->setCloseResult(true);
    m_write->bindButton(m_submit->button(), [this] { return !m_submitting; });
    m_write->setDoneText(CatalogueMessages::success());
    m_write->setRefusedText(AuthMessages::genericError());
    m_write->setTell(CatalogueMessages::writeTeller(this));
    // An existing unit is identified by its id, which does not change. A new one has no id yet and
    // is identified by the name typed, so the target has to follow each edit of the input.
    const auto target = [this] {
        return m_existing ? CatalogueUpdate::unitTarget(m_existing->id) : CatalogueUpdate::unitCreationTarget(_value->text());
    };
    m_write->setTarget(target());
    connect(_value, &QLineEdit::textChanged, m_write, [this, target] { m_write->setTarget(target()); });

    auto* decimalRow = new QHBoxLayout;
    auto* decimalTexts = new QVBoxLayout;
    decimalTexts->setSpacing(2);
    decimalTexts->addWidget(styledLabel(QStringLiteral("unitFormDecimalTitle"), 14, QFont::Medium, std::nullopt,
                                        Texts::allowDecimalQuantities()));
    decimalTexts->addWidget(m_decimalNote);
    decimalRow->addLayout(decimalTexts, 1);
    decimalRow->addWidget(_isDecimal, 0, Qt::AlignVCenter);

    QVBoxLayout* column = content();
    column->addWidget(styledLabel(QStringLiteral("unitFormNameLabel"), 14, QFont::DemiBold, std::nullopt,
                                  Texts::name() + QStringLiteral(" *")));
    column->addWidget(_value);
    column->addWidget(styledLabel(QStringLiteral("unitFormCodeNote"), 12, QFont::Normal, QColor(Qt::gray),
                                  Texts::theCodeIsGeneratedAutomatically()));
    column->addSpacing(6);
    column->addWidget(styledLabel(QStringLiteral("unitFormStandardHeading"), 14, QFont::DemiBold, std::nullopt,
                                  Texts::standardUnits()));
    column->addWidget(m_chips);
    column->addSpacing(6);
    column->addLayout(decimalRow);
    column->addSpacing(10);
    column->addWidget(m_submit);
    // The name and the decimal switch were filled in before their signals were connected, so the
    // chips and the note are brought in line here once.
    markChips();
    showDecimalNote();
    _value->setFocus();
}

// Finds the chip by the object name given in the constructor, so the prefix must be the same in
// both places. The value must match exactly: "Litre" finds a chip, "litre" gives null.
QPushButton* UnitFormSheet::chip(const QString& value) const
{
    return findChild<QPushButton*>(QStringLiteral("unitChip") + value);
}

// Ignores case and outer spaces: " litre " checks Litre, while "Lit" checks nothing and unchecks
// the rest. setChecked does not emit clicked, so this never writes back to the input.
void UnitFormSheet::markChips()
{
    const QString typed = _value->text().trimmed().toLower();
    for (QWidget* widget : m_chips->chips())
        if (auto* chipButton = qobject_cast<QPushButton*>(widget))
            chipButton->setChecked(chipButton->text().toLower() == typed);
}

void UnitFormSheet::showDecimalNote()
{
    m_decimalNote->setText(_isDecimal->isChecked() ? QStringLiteral("ex : 1,5 kg — 0,75 L") : Texts::wholeQuantitiesOnly());
}

QCoro::Task<> UnitFormSheet::_submit()
{
    // The Enter key reaches this method without passing through the button, so disabling the
    // button alone would not stop a second send.
    if (m_submitting)
        co_return;
    const QString value = _value->text().trimmed();
    // A name made only of spaces is empty after the trim. The test comes before m_submitting is
    // set, so this early return leaves the form ready for another try.
    if (value.isEmpty()) {
        CatalogueMessages::showFailure(this, AuthMessages::requiredField());
        co_return;
    }
    QPointer<UnitFormSheet> self(this);
    m_submitting = true;
    m_submit->setBusy(true);
    const bool isDecimal = _isDecimal->isChecked();
    WriteOrder order = m_existing ? CatalogueUpdate::unitUpdateOrder(m_existing->id, value, isDecimal)
                                  : CatalogueUpdate::unitCreationOrder(value, isDecimal);
    co_await m_write->send(std::move(order));
    // The sheet may be closed and destroyed during the send; its members may be used again only
    // after this test.
    if (!self)
        co_return;
    // Cleared before refresh(), because the condition given to bindButton reads it.
    m_submitting = false;
    m_submit->setBusy(false);
    m_write->refresh();
}

QCoro::Task<bool> showUnitFormSheet(QWidget* context, std::optional<BeneficiaryUnitModel> existing)
{
    const QVariant result = co_await TitledSheet::open(context, new UnitFormSheet(std::move(existing)));
    // Only a real bool that is true counts. A sheet closed without a result gives false, and so
    // does a value of another type that toBool() alone could convert, such as the text "true".
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}
