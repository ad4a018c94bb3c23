/*
 * Asks the user one question at a time over the navigator found from a widget: a number, a yes or
 * no, or a service from a list. Each question is a coroutine that builds its widgets, hands them
 * to showModal and waits. A button or a tapped row ends the wait by popping the route with a typed
 * QVariant, and the coroutine turns any other type, such as the empty one left by a cancel, into
 * "nothing" or false. Both number questions share askValue and differ in texts and rules, while
 * the service sheet filters its rows through offeredServices.
 */
#include "app/presentation/screens/catalogue/service_package_dialogs.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/service_package_inputs.h"
#include "app/utils/num_format.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

namespace ServicePackageDialogs {

namespace {

const QColor kDeleteRed = QColor::fromRgba(0xFFE53935);

// Enter in the input presses the dialog's "Valider" rather than its first action.
class EnterPresses : public QObject {
public:
    // The filter is a child of the input it watches, so it is destroyed with it. The button is
    // only pointed at: it must live as long as the input, which holds here because both sit in the
    // same dialog box.
    EnterPresses(QPushButton* button, QObject* parent) : QObject(parent), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Both the main Return key and the keypad's Enter count. The click runs the same checks as
        // a mouse click, and returning true stops the key there, so the dialog does not act on it
        // a second time.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_button;
};

// A dialog of one input, read under rules; what does not pass is refused with its reason.
QCoro::Task<std::optional<double>> askValue(QWidget* context, QString objectName, QString title, QString hint, QString text,
                                            TypedAmount::Rules rules)
{
    // Looked up before any widget is built: the widgets below start without a parent, so leaving
    // after their creation would strand them with no owner.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* input = new QLineEdit(text);
    input->setObjectName(objectName + QStringLiteral("Input"));
    input->setPlaceholderText(hint);
    input->setMinimumHeight(38);
    QLabel* invalid = ServicePackageInputs::invalidDataLine(objectName + QStringLiteral("Error"));
    column->addWidget(input);
    column->addWidget(invalid);
    auto* box = new AlertDialogBox(title, body);
    box->setObjectName(objectName);
    box->setMinimumWidth(420);
    QPushButton* cancel = box->addAction(Texts::cancel(), objectName + QStringLiteral("Cancel"));
    QPushButton* confirm = box->addAction(QStringLiteral("Valider"), objectName + QStringLiteral("Confirm"));
    input->installEventFilter(new EnterPresses(confirm, input));
    // The button handlers hold the box through a QPointer, which reads null once the box is
    // destroyed, so popRoute is not handed a dangling pointer.
    QPointer<AlertDialogBox> dialog(box);
    QObject::connect(cancel, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog);
    });
    // The text is read once per click, and that one reading gives both the message and the value.
    // A refused text leaves the route open with its reason under the input; an accepted one pops
    // the route with the number as a double, the type the end of this function looks for.
    QObject::connect(confirm, &QPushButton::clicked, box, [dialog, navigator, input, invalid, rules] {
        const TypedAmount::Reading reading = TypedAmount::read(input->text(), rules);
        invalid->setText(reading.message());
        if (reading.ok() && dialog)
            navigator->popRoute(dialog, reading.value);
    });
    // A message speaks of the text as it was at the last click, so the first change to that text
    // removes it. The new text is not judged until the next confirmation.
    QObject::connect(input, &QLineEdit::textChanged, invalid, [invalid] { invalid->clear(); });
    input->setFocus();
    // The current value is selected whole, so typing replaces it: with 5 in the field, typing 8
    // gives 8 and not 58.
    input->selectAll();
    const QVariant value = co_await navigator->showModal(box, RouteKind::dialog);
    // The cancel button pops without a value, so the variant is not a double and the caller gets
    // nothing. Testing the type, not the number, keeps an entered 0 apart from a cancel.
    if (value.typeId() != QMetaType::Double)
        co_return std::nullopt;
    co_return value.toDouble();
}

// Handed to the sheet's list model as the function that gives a record's text; the painted row
// reads the record itself instead.
QString serviceText(const ProductModel& service)
{
    return service.name;
}

// A row of the add sheet: the name, the reference under it, the price with " XOF" at the end.
class CandidateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kHeight = 58;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // An index without a record gives null, and the row is then left unpainted. The check
        // comes before save() so that each save() has its restore().
        const ProductModel* service = RecordListModel<ProductModel>::recordAt(index);
        if (!service)
            return;
        using namespace TilePainting;
        p->save();
        const QRect row = option.rect.adjusted(16, 0, -16, 0);
        if (option.state.testFlag(QStyle::State_MouseOver))
            box(p, option.rect.adjusted(4, 2, -4, -2), withOpacity(PosServicePackageTile::kAccent, 0.08));
        const QColor text = option.palette.color(QPalette::Text);
        const QFont name = font(option.font, 15, QFont::DemiBold);
        const QFont small = font(option.font, 12);
        const QFont priceFont = font(option.font, 14, QFont::Bold);
        const QString price = NumFormat::fmtPrice(service->sellingPrice.toDouble()) + QStringLiteral(" XOF");
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price);
        // The price is measured first and keeps its full width; the name and reference get what
        // remains, less a gap of 12, and are cut with an ellipsis. For an item 400 wide the row is
        // 368, so a price 80 wide leaves 368 - 80 - 12 = 276 for the text.
        const int textWidth = row.width() - priceWidth - 12;
        p->setFont(name);
        p->setPen(text);
        // The two texts are placed by fixed offsets inside the 58 of kHeight: the name takes 9 to
        // 31 and the reference 32 to 50. A change to the height or the font sizes has to move
        // these offsets too.
        p->drawText(QRect(row.left(), row.top() + 9, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(name).elidedText(service->name, Qt::ElideRight, textWidth));
        p->setFont(small);
        p->setPen(withOpacity(text, 0.55));
        p->drawText(QRect(row.left(), row.top() + 32, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(service->reference, Qt::ElideRight, textWidth));
        p->setFont(priceFont);
        p->setPen(PosServicePackageTile::kAccent);
        p->drawText(QRect(row.right() - priceWidth, row.top(), priceWidth, kHeight), Qt::AlignRight | Qt::AlignVCenter, price);
        p->setPen(withOpacity(text, 0.1));
        p->drawLine(row.left(), option.rect.bottom(), row.right(), option.rect.bottom());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(TilePainting::rowWidth(option), kHeight);
    }
};

} // namespace

// Leaves out the taken product ids, then keeps a service when the query is empty or found in its
// name or reference. A search of "  Mas " becomes "mas" and finds "Massage", while a text of
// spaces alone becomes empty and lists every service not taken. The candidates' order is kept.
std::vector<ProductModel> offeredServices(const std::vector<ProductModel>& candidates, const QStringList& taken, const QString& search)
{
    const QString query = search.trimmed().toLower();
    std::vector<ProductModel> offered;
    for (const ProductModel& service : candidates)
        if (!taken.contains(service.productId)
            && (query.isEmpty() || service.name.toLower().contains(query) || service.reference.toLower().contains(query)))
            offered.push_back(service);
    return offered;
}

QCoro::Task<std::optional<qint64>> askConsumptions(QWidget* context, qint64 current)
{
    const TypedAmount::Rules rules = ServicePackageInputs::kConsumptionRules;
    const std::optional<double> value = co_await askValue(context, QStringLiteral("consumptionsDialog"), Texts::numberOfUses(),
                                                          Texts::uses2(), QString::number(current), rules);
    if (!value)
        co_return std::nullopt;
    // The cast would cut off a fraction, but the rules passed above admit no decimals, so a typed
    // 12 comes back as 12.0 and becomes 12.
    co_return qint64(*value);
}

QCoro::Task<std::optional<double>> askPrice(QWidget* context, double current)
{
    const TypedAmount::Rules rules; // money: whole francs, 0 or more
    // The answer is passed on as it is. A price of 0 is an optional that holds 0, so a caller must
    // test whether there is a value, not whether the number is zero.
    std::optional<double> value = co_await askValue(context, QStringLiteral("priceDialog"), Texts::changeThePrice(),
                                                    Texts::price(), TypedAmount::fieldText(current), rules);
    co_return value;
}

QCoro::Task<bool> confirmDeletion(QWidget* context)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(Texts::deleteText(),
                                   Texts::deleteThisServicePackageThisCannot());
    box->setObjectName(QStringLiteral("deleteServicePackageDialog"));
    box->setMinimumWidth(360);
    QPushButton* cancel = box->addAction(Texts::cancel(), QStringLiteral("deleteServicePackageCancel"));
    QPushButton* confirm = box->addAction(Texts::deleteText(), QStringLiteral("deleteServicePackageConfirm"), kDeleteRed);
    QPointer<AlertDialogBox> dialog(box);
    QObject::connect(cancel, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog, false);
    });
    QObject::connect(confirm, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog, true);
    });
    const QVariant answer = co_await navigator->showModal(box, RouteKind::dialog);
    // Only a bool that is true confirms. Closing the dialog without pressing a button leaves a
    // variant of another type, which counts as a refusal.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

// Candidates and taken ids are taken by value because the coroutine outlives the call: its own
// copies are still there after the wait, when the picked id is looked up.
QCoro::Task<std::optional<ProductModel>> pickService(QWidget* context, std::vector<ProductModel> candidates, QStringList taken)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("addServiceSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    // The rule names the sheet by its object name so that the background and rounded corners do
    // not spread to the search line, the list and the labels inside it.
    sheet->setStyleSheet(QStringLiteral("QWidget#addServiceSheet { background: palette(window); border-top-left-radius: 20px;"
                                        " border-top-right-radius: 20px; }"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 16, 0, 12);
    QLineEdit* search = ServicePackageInputs::searchLine(QStringLiteral("addServiceSearch"), Texts::searchAService());
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(search);
    column->addLayout(searchRow);
    auto* model = new RecordListModel<ProductModel>(&serviceText, sheet);
    QListView* list = tileListView(QStringLiteral("addServiceList"));
    list->setModel(model);
    list->setItemDelegate(new CandidateDelegate(list));
    list->setCursor(Qt::PointingHandCursor);
    list->setMinimumHeight(int(navigator->height() * 0.55));
    auto* empty = new QLabel(Texts::noServiceAvailable());
    empty->setObjectName(QStringLiteral("addServiceEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: gray; font-size: 14px;"));
    // The list and the empty text are shown in turn; equal minimum heights keep the sheet from
    // shrinking when a search finds nothing.
    empty->setMinimumHeight(list->minimumHeight());
    column->addWidget(list, 1);
    column->addWidget(empty, 1);
    // Runs for each change of the search text and chooses between list and empty text from the
    // rows just set, so the two are not shown together. It holds copies of the candidates and
    // taken ids, since the connection keeps it beyond this statement.
    const auto refill = [model, list, empty, candidates, taken](const QString& text) {
        model->setRecords(offeredServices(candidates, taken, text));
        list->setVisible(model->rowCount() > 0);
        empty->setVisible(model->rowCount() == 0);
    };
    // Called once by hand, because textChanged is not emitted until the user types and the list
    // would start without rows.
    refill(QString());
    QObject::connect(search, &QLineEdit::textChanged, sheet, refill);
    QPointer<QWidget> self(sheet);
    QObject::connect(list, &QListView::clicked, sheet, [self, navigator](const QModelIndex& index) {
        // The route is popped with the product id, not the row number, because a row's position
        // depends on the search text of the moment.
        if (const ProductModel* service = RecordListModel<ProductModel>::recordAt(index); self && service)
            navigator->popRoute(self, service->productId);
    });
    ModalOptions options;
    options.sheetHeight = 0.8;
    const QVariant picked = co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
    if (picked.typeId() != QMetaType::QString)
        co_return std::nullopt;
    const QString id = picked.toString();
    // Turns the id back into the full record, searching all the candidates and not just the rows
    // listed last. An id found in none of them gives nothing.
    for (const ProductModel& service : candidates)
        if (service.productId == id)
            co_return ProductModel(service);
    co_return std::nullopt;
}

} // namespace ServicePackageDialogs
