/*
 * Lists units in two bottom sheets and hands the tapped one back to the coroutine that opened the
 * sheet. A click pops the sheet's route with the row number as an int; the static functions wait
 * for it in showModal, check it and turn it into a unit, a wish to create or an index. The row
 * number is the only link between sheet and caller, so the model's order must stay that of the
 * vector or table it is looked up in. A result that fits no row and is not kCreateChoice counts as
 * nothing chosen.
 */
#include "app/presentation/screens/catalogue/unit_picker_sheet.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/standard_units.h"
#include "app/presentation/screens/catalogue/unit_row_delegate.h"

#include <QLabel>
#include <QPushButton>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 60;
constexpr int kBadge = 38;

// One unit of the picker; the chosen one tinted, with a check mark. The second line is the
// unit's code, or note when one is given.
class UnitChoiceDelegate : public QStyledItemDelegate {
public:
    // The note replaces the code on the second line only; the badge keeps showing the code. A null
    // parent is fine here, because unitList makes the list the delegate's parent.
    UnitChoiceDelegate(std::optional<QString> chosenId, QObject* parent, QString note = {})
        : QStyledItemDelegate(parent), m_chosenId(std::move(chosenId)), m_note(std::move(note)) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(TilePainting::rowWidth(option), kRowHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const BeneficiaryUnitModel* unit = UnitListModel::recordAt(index);
        // Leaving before save() keeps the painter's save and restore paired when the index holds
        // no record.
        if (!unit)
            return;
        // Compared by id, so two units with the same name are still told apart; without a chosen
        // id no row is marked.
        const bool chosen = m_chosenId && unit->id == *m_chosenId;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The tint covers 56 of the row's 60 pixels, which leaves 2 free above and below it.
        const QRect row = option.rect.adjusted(0, 2, 0, -2);
        if (chosen) {
            QColor tint = appColor;
            tint.setAlphaF(0.10);
            p->setPen(Qt::NoPen);
            p->setBrush(tint);
            p->drawRoundedRect(row, 10, 10);
        }
        // For a row starting at x 0 the badge covers x 10 to 47, and the text then starts at 47 +
        // 12 = 59.
        const QRect badge(row.left() + 10, row.center().y() - kBadge / 2, kBadge, kBadge);
        p->setPen(Qt::NoPen);
        p->setBrush(chosen ? appColor : QColor(0xE0, 0xE0, 0xE0));
        p->drawEllipse(badge);
        QFont small = option.font;
        small.setPixelSize(11);
        small.setBold(true);
        p->setFont(small);
        p->setPen(chosen ? QColor(Qt::white) : QColor(0x61, 0x61, 0x61));
        // The code is cut to 34 pixels, 2 less than the circle on each side, so a long one does
        // not run over its edge.
        p->drawText(badge, Qt::AlignCenter, QFontMetrics(small).elidedText(unit->code, Qt::ElideRight, kBadge - 4));

        const QColor text = option.palette.color(QPalette::WindowText);
        QColor faded = text;
        faded.setAlphaF(0.6);
        const int left = badge.right() + 12;
        // These 40 pixels are kept free in each row, chosen or not, so names are cut at the same
        // place. The check mark fits inside them: it reaches from 29 to 14 pixels before the right
        // edge.
        const int right = row.right() - 40;
        QFont title = option.font;
        title.setPixelSize(15);
        p->setFont(title);
        p->setPen(text);
        p->drawText(QRect(left, row.top() + 8, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(title).elidedText(unit->value, Qt::ElideRight, right - left));
        QFont second = option.font;
        second.setPixelSize(12);
        p->setFont(second);
        p->setPen(faded);
        p->drawText(QRect(left, row.top() + 30, right - left, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(second).elidedText(m_note.isEmpty() ? unit->code : m_note, Qt::ElideRight, right - left));
        if (chosen) {
            p->setPen(QPen(appColor, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c(row.right() - 22, row.center().y());
            p->drawPolyline(QPolygonF({c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(8, -6)}));
        }
        p->restore();
    }

private:
    std::optional<QString> m_chosenId;
    QString m_note;
};

// Builds the list both sheets use. A Qt view owns neither its model nor its delegate, so each gets
// a parent here: the model goes with the sheet, the delegate with the list. The list itself gets
// its parent when the caller adds it to the layout.
QListView* unitList(const QString& objectName, std::vector<BeneficiaryUnitModel> units, QStyledItemDelegate* delegate,
                    QWidget* owner)
{
    auto* model = new UnitListModel(owner);
    model->setRecords(std::move(units));
    auto* list = new QListView;
    list->setObjectName(objectName);
    list->setModel(model);
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    // A tap closes the sheet at once, so there is no selection to show; the mark of the chosen
    // unit comes from the delegate.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->viewport()->setAutoFillBackground(false);
    list->setCursor(Qt::PointingHandCursor);
    // With owner as the context object, the connection ends with the sheet. The row goes out as a
    // plain int, the type the waiting functions test for.
    QObject::connect(list, &QListView::clicked, owner, [owner](const QModelIndex& index) {
        if (Navigator* navigator = Navigator::of(owner))
            navigator->popRoute(owner, index.row());
    });
    return list;
}

// The row that asks for a new unit: a plus in an accent badge, the title and its note.
QPushButton* createRow(QWidget* owner)
{
    auto* row = new QPushButton(Texts::createANewUnitUseThe());
    row->setObjectName(QStringLiteral("unitPickerCreate"));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(58);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 14px; border: 1px dashed %1; border-radius: 10px;"
                                      " color: %1; font-weight: 600; background: transparent; }")
                           .arg(appColor.name()));
    QObject::connect(row, &QPushButton::clicked, owner, [owner] {
        // The value is -1, which no list row can have, so this result cannot be taken for a tapped
        // unit.
        if (Navigator* navigator = Navigator::of(owner))
            navigator->popRoute(owner, UnitPickerSheet::kCreateChoice);
    });
    return row;
}

} // namespace

UnitPickerSheet::UnitPickerSheet(std::vector<BeneficiaryUnitModel> units, std::optional<QString> chosenId, QWidget* parent,
                                 bool offersCreation)
    : SheetFrame(parent)
{
    setObjectName(QStringLiteral("unitPickerSheet"));
    QVBoxLayout* column = content();
    column->setSpacing(10);
    column->addWidget(styledLabel(QStringLiteral("unitPickerTitle"), 17, QFont::DemiBold, std::nullopt,
                                  Texts::chooseAUnitOfMeasure()));
    // Both branches for an empty list return before m_list is set, so list() gives null there and
    // callers must allow for it.
    if (units.empty() && offersCreation) {
        column->addStretch(1);
        QLabel* line = styledLabel(QStringLiteral("unitPickerEmpty"), 14, QFont::Normal, QColor(Qt::gray),
                                   Texts::noUnitCreatedYet());
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
        column->addStretch(1);
        column->addWidget(createRow(this));
        return;
    }
    // Without the creation row, a second text tells the user where a unit can be made.
    if (units.empty()) {
        column->addStretch(1);
        for (const auto& [name, text] :
             {std::pair{"unitPickerEmpty", Texts::noUnitCreatedYet2()},
              std::pair{"unitPickerEmptyHint", Texts::useCreateAUnitOfMeasure()}}) {
            QLabel* line = styledLabel(QString::fromLatin1(name), 14, QFont::Normal, QColor(Qt::gray), text);
            line->setAlignment(Qt::AlignCenter);
            line->setWordWrap(true);
            column->addWidget(line);
        }
        column->addStretch(1);
        return;
    }
    column->addWidget(styledLabel(QStringLiteral("unitPickerHeading"), 13, QFont::DemiBold, QColor(Qt::gray), Texts::myUnits()));
    // The units are moved away here, so nothing below may read them; the tests for an empty list
    // had to come first.
    m_list = unitList(QStringLiteral("unitPickerList"), std::move(units), new UnitChoiceDelegate(std::move(chosenId), nullptr), this);
    column->addWidget(m_list, 1);
    if (offersCreation)
        column->addWidget(createRow(this));
}

QCoro::Task<std::optional<BeneficiaryUnitModel>> UnitPickerSheet::pick(QWidget* context, std::vector<BeneficiaryUnitModel> units,
                                                                       std::optional<QString> chosenId)
{
    Navigator* navigator = Navigator::of(context);
    // Checked before the sheet is built, so no sheet is left without an owner when there is no
    // navigator.
    if (!navigator)
        co_return std::nullopt;
    // The sheet takes the units by move, so this copy, kept in the coroutine while the sheet is
    // open, is what the row number is looked up in. With three units, a tap on the second gives 1
    // and so shown[1]; a 3 or a -1 gives nothing.
    const std::vector<BeneficiaryUnitModel> shown = units;
    ModalOptions options;
    options.sheetHeight = 0.62;
    auto* sheet = new UnitPickerSheet(std::move(units), std::move(chosenId));
    const QVariant row = co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
    // The type is tested first because toInt() of an empty QVariant is 0, which would pass for a
    // tap on the first unit.
    if (row.typeId() != QMetaType::Int || row.toInt() < 0 || row.toInt() >= int(shown.size()))
        co_return std::nullopt;
    co_return BeneficiaryUnitModel(shown[size_t(row.toInt())]);
}

QCoro::Task<UnitPickerSheet::Choice> UnitPickerSheet::pickOrCreate(QWidget* context, std::vector<BeneficiaryUnitModel> units,
                                                                   std::optional<QString> chosenId)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return Choice{};
    // Kept for the same lookup as in pick().
    const std::vector<BeneficiaryUnitModel> shown = units;
    ModalOptions options;
    options.sheetHeight = 0.62;
    // The last argument adds the creation row, so kCreateChoice can come back from this sheet.
    auto* sheet = new UnitPickerSheet(std::move(units), std::move(chosenId), nullptr, true);
    const QVariant row = co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
    // Starts with no unit and create false, and stays so when the sheet is closed without a
    // choice. At most one of the two is set.
    Choice choice;
    if (row.typeId() == QMetaType::Int && row.toInt() == kCreateChoice)
        choice.create = true;
    else if (row.typeId() == QMetaType::Int && row.toInt() >= 0 && row.toInt() < int(shown.size()))
        choice.unit = shown[size_t(row.toInt())];
    co_return choice;
}

StandardUnitSheet::StandardUnitSheet(QWidget* parent)
    : SheetFrame(parent)
{
    setObjectName(QStringLiteral("standardUnitSheet"));
    std::vector<BeneficiaryUnitModel> entries;
    for (const StandardUnit& unit : kStandardUnits) {
        // Only the name and code are filled in, enough for the delegate to draw. These records
        // stay inside the sheet: pick() returns the index, not the record.
        BeneficiaryUnitModel entry;
        entry.value = QString::fromLatin1(unit.value);
        entry.code = QString::fromLatin1(unit.code);
        entries.push_back(entry);
    }
    QVBoxLayout* column = content();
    column->setSpacing(10);
    column->addWidget(styledLabel(QStringLiteral("standardUnitTitle"), 17, QFont::DemiBold, std::nullopt,
                                  Texts::createANewUnit()));
    // No id is passed, so no entry is tinted, and the note stands on each second line where the
    // code would be.
    m_list = unitList(QStringLiteral("standardUnitList"), std::move(entries),
                      new UnitChoiceDelegate(std::nullopt, nullptr, Texts::willBeCreatedWithAnAutomatically()),
                      this);
    column->addWidget(m_list, 1);
}

QCoro::Task<std::optional<int>> StandardUnitSheet::pick(QWidget* context)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    ModalOptions options;
    options.sheetHeight = 0.70;
    const QVariant row = co_await navigator->showModal(new StandardUnitSheet, RouteKind::bottomSheet, options);
    // The upper bound is the size of the table the rows were built from, so an index returned here
    // can be used on kStandardUnits directly.
    if (row.typeId() != QMetaType::Int || row.toInt() < 0 || row.toInt() >= int(kStandardUnits.size()))
        co_return std::nullopt;
    co_return row.toInt();
}
