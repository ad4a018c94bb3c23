/*
 * Paints the rows of a list from which services are chosen, and supplies the two input fields of a
 * chosen row. The delegate stores neither the choice nor the typed values: it asks for them
 * through its hooks and reports changes through them, with the product id as key. A chosen row is
 * taller by the height of the inputs, and the editor is placed in that extra space, below the part
 * that paint fills with circle and text. In the editor, each valid text goes out as a signal,
 * which the delegate passes on to the matching hook.
 */
#include "app/presentation/screens/catalogue/service_choice_delegate.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/screens/catalogue/service_package_inputs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QColor kAccent = PosServicePackageTile::kAccent;

} // namespace

// The fields get their first text before textChanged is connected, so the starting values send no
// signal and show no refusal. A value is reported once the user changes it.
ServiceRowInputs::ServiceRowInputs(const QString& consumptions, const QString& price, QWidget* parent)
    : QWidget(parent)
    , m_consumptions(new QLineEdit(consumptions))
    , m_price(new QLineEdit(price))
    , m_consumptionsInvalid(ServicePackageInputs::invalidDataLine(QStringLiteral("serviceConsumptionsError")))
    , m_priceInvalid(ServicePackageInputs::invalidDataLine(QStringLiteral("servicePriceError")))
{
    setObjectName(QStringLiteral("serviceRowInputs"));
    setAutoFillBackground(false);
    m_consumptions->setObjectName(QStringLiteral("serviceConsumptionsInput"));
    m_consumptions->setPlaceholderText(Texts::uses2());
    // The hint merely suggests a keyboard and does not restrict what can be typed or pasted, so
    // the text is still checked on each change.
    m_consumptions->setInputMethodHints(Qt::ImhDigitsOnly);
    m_price->setObjectName(QStringLiteral("servicePriceInput"));
    m_price->setPlaceholderText(Texts::price());
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_consumptions->setMinimumHeight(34);
    m_price->setMinimumHeight(34);
    row->addWidget(ServicePackageInputs::captioned(Texts::uses2(), m_consumptions, m_consumptionsInvalid), 1);
    row->addWidget(ServicePackageInputs::captioned(Texts::price(), m_price, m_priceInvalid), 1);
    connect(m_consumptions, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<qint64> read = ServicePackageInputs::readConsumptions(text);
        ServicePackageInputs::showRefusal(m_consumptionsInvalid, text, ServicePackageInputs::kConsumptionRules);
        // A text that cannot be read sends nothing, so the receiver keeps the last accepted number
        // while the line under the field tells of the refusal. The price field below works the
        // same way.
        if (read)
            emit consumptionsChanged(*read);
    });
    connect(m_price, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<double> read = ServicePackageInputs::readPrice(text);
        ServicePackageInputs::showRefusal(m_priceInvalid, text, {});
        if (read)
            emit priceChanged(*read);
    });
}

QString ServiceRowInputs::consumptionsError() const
{
    return m_consumptionsInvalid->text();
}

QString ServiceRowInputs::priceError() const
{
    return m_priceInvalid->text();
}

ServiceChoiceDelegate::ServiceChoiceDelegate(Hooks hooks, QObject* parent) : QStyledItemDelegate(parent), m_hooks(std::move(hooks)) {}

// The upper band of the card, with the same height whether or not the row is chosen. The inputs
// lie below it, so a point inside them is outside this rectangle.
QRect ServiceChoiceDelegate::toggleRect(const QRect& row)
{
    return QRect(row.left() + kMarginH, row.top() + kMarginV, row.width() - 2 * kMarginH, kTopHeight);
}

// An index without a record counts as not chosen, which gives it the lower row height.
bool ServiceChoiceDelegate::selected(const QModelIndex& index) const
{
    const ProductModel* service = RecordListModel<ProductModel>::recordAt(index);
    return service && m_hooks.isSelected(service->productId);
}

// The height depends on the choice, which lives outside the model. Whoever changes the choice must
// therefore have the view lay out its rows again, or the row will not open or close.
QSize ServiceChoiceDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(TilePainting::rowWidth(option), 2 * kMarginV + kTopHeight + (selected(index) ? kInputsHeight : 0));
}

void ServiceChoiceDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ProductModel* service = RecordListModel<ProductModel>::recordAt(index);
    if (!service)
        return;
    const bool chosen = m_hooks.isSelected(service->productId);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Covers the whole row less its margins, so in a chosen row the card also surrounds the
    // inputs.
    const QRect card = option.rect.adjusted(kMarginH, kMarginV, -kMarginH, -kMarginV);
    const qreal border = chosen ? 2 : 1;
    TilePainting::shadowedCard(*p, card, option.palette.color(QPalette::Window), 12);
    p->setPen(QPen(chosen ? kAccent : TilePainting::withOpacity(option.palette.color(QPalette::WindowText), 0.15), border));
    p->setBrush(Qt::NoBrush);
    // A pen draws half its width on each side of the path. Moving the path inwards by that half, 1
    // for the chosen border and 0.5 for the other, keeps the line inside the card.
    p->drawRoundedRect(QRectF(card).adjusted(border / 2, border / 2, -border / 2, -border / 2), 12, 12);

    const QRect top = toggleRect(option.rect);
    const QRectF circle(top.left() + 12, top.center().y() - 11, 22, 22);
    if (chosen) {
        p->setPen(Qt::NoPen);
        p->setBrush(kAccent);
        p->drawEllipse(circle);
        p->setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPolyline(QPolygonF({circle.topLeft() + QPointF(6, 11.5), circle.topLeft() + QPointF(9.5, 15),
                                   circle.topLeft() + QPointF(16, 8)}));
    } else {
        p->setPen(QPen(QColor(150, 150, 150), 2));
        p->setBrush(Qt::NoBrush);
        // The pen is 2 wide, so shrinking by 1 on each side gives the ring the same outer size of
        // 22 as the filled circle.
        p->drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    const int textLeft = int(circle.right()) + 12;
    // Leaves 12 free on both sides of the text. If the band starts at 0 and is 300 wide, the
    // circle ends at 34, the text starts at 46 and its width is 299 - 12 - 46 = 241.
    const int textWidth = top.right() - 12 - textLeft;
    const QFont name = TilePainting::font(option.font, 15, QFont::Bold);
    const QFont small = TilePainting::font(option.font, 12);
    const bool hasReference = !service->reference.isEmpty();
    // With a reference the name moves up to leave room for a second line; without one it is
    // centred in the band.
    const int nameTop = hasReference ? top.top() + 10 : top.center().y() - QFontMetrics(name).height() / 2;
    p->setFont(name);
    p->setPen(option.palette.color(QPalette::WindowText));
    p->drawText(QRect(textLeft, nameTop, textWidth, QFontMetrics(name).height()), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(name).elidedText(service->name, Qt::ElideRight, textWidth));
    if (hasReference) {
        p->setFont(small);
        p->setPen(QColor(130, 130, 130));
        p->drawText(QRect(textLeft, nameTop + QFontMetrics(name).height() + 2, textWidth, QFontMetrics(small).height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(QStringLiteral("Ref: ") + service->reference, Qt::ElideRight, textWidth));
    }
    p->restore();
}

// Creates the inputs from the values the hooks know; where they know none, the fields start with 1
// use and the service's own selling price. Without a record there is no editor.
QWidget* ServiceChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const ProductModel* service = RecordListModel<ProductModel>::recordAt(index);
    if (!service)
        return nullptr;
    // The connections below capture this copy of the id, not the index or the record pointer,
    // which may no longer be valid when the user types.
    const QString id = service->productId;
    const std::optional<qint64> consumptions = m_hooks.consumptions(id);
    const std::optional<double> price = m_hooks.price(id);
    // Tests whether a price is present, not its value, so a stored price of 0 is shown as it is
    // and not replaced by the selling price.
    const QString priceText = TypedAmount::fieldText(price ? *price : service->sellingPrice.toDouble());
    auto* inputs = new ServiceRowInputs(QString::number(consumptions.value_or(1)), priceText, parent);
    connect(inputs, &ServiceRowInputs::consumptionsChanged, this, [this, id](qint64 value) { m_hooks.onConsumptionsChanged(id, value); });
    connect(inputs, &ServiceRowInputs::priceChanged, this, [this, id](double value) { m_hooks.onPriceChanged(id, value); });
    return inputs;
}

// Puts the inputs directly under the band, 12 inside the card on the left and right, which makes
// the 24 taken from the width. The 8 taken from the height stay free above the card's lower edge.
void ServiceChoiceDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QRect row = option.rect;
    // Takes the smaller of the two widths, so the fields do not reach past the width that sizeHint
    // gives the row.
    const int width = std::min(row.width(), TilePainting::rowWidth(option));
    editor->setGeometry(row.left() + kMarginH + 12, row.top() + kMarginV + kTopHeight, width - 2 * kMarginH - 24, kInputsHeight - 8);
}
