/*
 * Two coroutine dialogs for editing a package: one asks for a price, the other lets the user pick
 * a product from a given list. Both build their widgets first, hand them over to be shown, and
 * stay suspended until the dialog or sheet closes. The answer comes back as a QVariant whose type
 * tells a confirmed choice from a dismissal, and a dismissal becomes an empty optional. Without a
 * navigator above the context widget both end at once with an empty optional, before any widget is
 * created.
 */
#include "app/presentation/screens/catalogue/package_detail_sheets.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/components/titled_sheet.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/utils/text_helpers.h"
#include "app/utils/typed_amount.h"
#include "app/utils/num_format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

using namespace TilePainting;

namespace {

const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);

QString productText(const ProductModel& product)
{
    return product.name;
}

// A candidate product: name, reference under it, price and " XOF" at the end.
class CandidateDelegate : public QStyledItemDelegate {
public:
    static constexpr int kHeight = 60;
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the price first because its measured width decides how much room the name and
    // reference get at its left. An index without a record leaves the row blank, and that test
    // comes before save() so that save and restore stay paired.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ProductModel* product = RecordListModel<ProductModel>::recordAt(index);
        if (!product)
            return;
        QPainter& p = *painter;
        p.save();
        if (option.state.testFlag(QStyle::State_MouseOver))
            p.fillRect(option.rect, withOpacity(kAccent, 0.08));
        // With the 60 px row the 8 px margins leave 44 px, so the name and the reference get a
        // band of 22 px each.
        const QRect row = option.rect.adjusted(16, 8, -16, -8);
        const QString price = NumFormat::fmtPrice(product->sellingPrice.toDouble()) + QStringLiteral(" XOF");
        const QFont priceFont = TilePainting::font(option.font, 14, QFont::DemiBold);
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price);
        p.setFont(priceFont);
        p.setPen(kAccent);
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, price);
        const QColor text = option.palette.color(QPalette::Text);
        // The 12 px keep a long name from touching the price; the name is elided to this same
        // width further down.
        const QRect texts = row.adjusted(0, 0, -priceWidth - 12, 0);
        const QFont nameFont = TilePainting::font(option.font, 14, QFont::DemiBold);
        p.setFont(nameFont);
        p.setPen(text);
        p.drawText(QRect(texts.left(), texts.top(), texts.width(), texts.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(nameFont).elidedText(product->name, Qt::ElideRight, texts.width()));
        p.setFont(TilePainting::font(option.font, 12));
        p.setPen(withOpacity(text, 0.6));
        p.drawText(QRect(texts.left(), texts.center().y(), texts.width(), texts.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                   product->reference);
        p.setPen(withOpacity(text, 0.1));
        p.drawLine(option.rect.bottomLeft() + QPoint(16, 0), option.rect.bottomRight() - QPoint(16, 0));
        p.restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(rowWidth(option), kHeight);
    }
};

// Enter in the amount field validates it, rather than reaching the dialog's first action.
class EnterValidates : public QObject {
public:
    // The field becomes both the parent and the watched object, so the filter is destroyed with
    // the field and needs no other owner.
    EnterValidates(QLineEdit* field, QPushButton* confirm) : QObject(field), m_confirm(confirm) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_confirm)
                    m_confirm->click();
                // Returning true consumes the key, so neither the field nor the dialog around it
                // handles Enter a second time. The click may already have closed the dialog, which
                // is why nothing is read after it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Becomes null if the button is destroyed before the field, in which case Enter is swallowed
    // without effect.
    QPointer<QPushButton> m_confirm;
};

} // namespace

QCoro::Task<std::optional<double>> showPackagePriceDialog(QWidget* context, double price)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(TypedAmount::fieldText(price));
    field->setObjectName(QStringLiteral("packagePriceInput"));
    field->setPlaceholderText(Texts::amount());
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(40);
    auto* error = styledLabel(QStringLiteral("packagePriceError"), 12, QFont::Normal, QColor::fromRgba(0xFFE53935));
    error->hide();
    column->addWidget(field);
    column->addWidget(error);
    auto* box = new AlertDialogBox(Texts::changeTheAmount(), body);
    box->setObjectName(QStringLiteral("packagePriceDialog"));
    box->setMinimumWidth(340);
    QPushButton* cancel = box->addAction(Texts::cancel(), QStringLiteral("packagePriceCancel"));
    QPushButton* confirm = box->addAction(Texts::confirm(), QStringLiteral("packagePriceConfirm"));
    QPointer<AlertDialogBox> dialog(box);
    // Cancel pops the route without a value, so the awaited answer is not a double and the caller
    // gets an empty optional.
    QObject::connect(cancel, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog);
    });
    // A reading that fails puts its message under the field and returns before the pop, so the
    // dialog stays open with the typed text intact. A valid one travels to the awaiting coroutine
    // as the result of the route. The box is the context object, so the connection ends when the
    // box is destroyed.
    QObject::connect(confirm, &QPushButton::clicked, box, [dialog, navigator, field, error] {
        const TypedAmount::Reading reading = TypedAmount::read(field->text());
        if (!reading.ok()) {
            error->setText(reading.message());
            error->show();
            return;
        }
        if (dialog)
            navigator->popRoute(dialog, reading.value);
    });
    // The message goes away at the first keystroke after a refusal, since it described the earlier
    // text.
    QObject::connect(field, &QLineEdit::textEdited, error, &QWidget::hide);
    new EnterValidates(field, confirm);
    // The prefilled price starts selected, so typing replaces it instead of adding digits to it.
    field->selectAll();
    field->setFocus();
    const QVariant answer = co_await navigator->showModal(box, RouteKind::dialog);
    if (answer.typeId() != QMetaType::Double)
        co_return std::nullopt;
    co_return answer.toDouble();
}

QCoro::Task<std::optional<ProductModel>> showPackageProductPicker(QWidget* context, std::vector<ProductModel> candidates)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* sheet = new TitledSheet(QStringLiteral("packageAddSheet"), Texts::addProduct2());
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("packageAddSearch"));
    search->setPlaceholderText(Texts::searchAProduct());
    search->addAction(paintedIcon(PaintedIcon::search, QColor(130, 130, 130), 20), QLineEdit::LeadingPosition);
    search->setMinimumHeight(42);
    auto* list = tileListView(QStringLiteral("packageAddList"));
    auto* model = new RecordListModel<ProductModel>(&productText, list);
    list->setModel(model);
    list->setItemDelegate(new CandidateDelegate(list));
    list->setCursor(Qt::PointingHandCursor);
    auto* none = styledLabel(QStringLiteral("packageAddNone"), 14, QFont::Normal, QColor(Qt::gray), Texts::noProductAvailable());
    none->setAlignment(Qt::AlignCenter);
    auto* area = new QStackedWidget;
    area->addWidget(list);
    area->addWidget(none);
    // The height is fixed so the sheet keeps its size when the list gives way to the empty
    // message. It is 55% of the navigator's height but at least 200: 800 gives 440, while 300
    // would give 165 and is raised to 200.
    area->setFixedHeight(std::max(200, int(navigator->height() * 0.55)));
    // The filter is copied into the signal connection and outlives the statement that made it; the
    // shared pointer lets both copies read one unchanging list of candidates.
    const auto all = std::make_shared<const std::vector<ProductModel>>(std::move(candidates));
    // Rebuilds the shown products from the full list at each change, so deleting a letter brings
    // products back and the given order is kept. Typing " NOIR " becomes "noir" and matches a name
    // such as "Café Noir"; a text of spaces alone becomes empty and lets all candidates through.
    const auto filter = [all, model, area, list, none](const QString& typed) {
        const QString query = typed.trimmed().toLower();
        std::vector<ProductModel> shown;
        for (const ProductModel& product : *all)
            if (query.isEmpty() || product.name.toLower().contains(query) || product.reference.toLower().contains(query))
                shown.push_back(product);
        // The page is chosen before the records are handed over, because shown is moved from on
        // the next line and its emptiness could no longer be relied on.
        area->setCurrentWidget(shown.empty() ? static_cast<QWidget*>(none) : list);
        model->setRecords(std::move(shown));
    };
    // Run once by hand to fill the list, as textChanged is not emitted for a field that starts out
    // empty.
    filter(QString());
    QObject::connect(search, &QLineEdit::textChanged, list, filter);
    QPointer<TitledSheet> guard(sheet);
    // Carries the tapped product out of the click handler, since the sheet itself closes with just
    // a bool. It is shared because both the handler and this coroutine hold it.
    const auto picked = std::make_shared<std::optional<ProductModel>>();
    QObject::connect(list, &QListView::clicked, list, [guard, picked](const QModelIndex& index) {
        const ProductModel* product = RecordListModel<ProductModel>::recordAt(index);
        if (!guard || !product)
            return;
        *picked = *product;
        // The product is copied into picked before closing, so it is there when the coroutine
        // resumes and no longer depends on the model's record.
        guard->close(true);
    });
    sheet->content()->addWidget(search);
    sheet->content()->addSpacing(8);
    sheet->content()->addWidget(area);
    const QVariant closed = co_await TitledSheet::open(context, sheet);
    // Both conditions are needed: a bool shows the sheet was closed with a result, and a filled
    // picked shows that a product was tapped.
    if (closed.typeId() != QMetaType::Bool || !*picked)
        co_return std::nullopt;
    co_return std::optional<ProductModel>(**picked);
}
