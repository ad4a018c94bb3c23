/*
 * Builds the rows, boxes and dialogs of the settings screens from the app's own components and
 * plain Qt widgets. The builders set the starting value first and connect the callback afterwards,
 * so building a control reports no change. The two dialog functions are coroutines: they find the
 * navigator from the context, show an AlertDialogBox and wait until a button or an entry pops it
 * with a result. The constants at the top tie the pick list's model, its delegate and its height
 * together.
 */
#include "app/presentation/screens/account/settings_controls.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/settings_tile.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/components/tile_painting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace settings_controls {

namespace {

const QColor kGrey = QColor(0x8A, 0x8A, 0x8A);
const QColor kRed = QColor(0xD3, 0x2F, 0x2F);
// Custom roles start above Qt::UserRole to keep clear of Qt's own, such as DisplayRole, which
// holds the title.
constexpr int kSubtitleRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;
// Used for both the delegate's row height and the height of the whole list in pickFromList, so the
// two agree on how many rows fit.
constexpr int kEntryHeight = 44;

// One entry of a pick list: the title in bold, the subtitle in grey 11 under it.
class PickEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(TilePainting::rowWidth(option), kEntryHeight);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        base.text.clear();
        initStyleOption(&base, index);
        // initStyleOption copies the title into the option, so the text has to be cleared after
        // that call. The style then draws only the background and the selection; otherwise the
        // title would appear a second time under the text painted below.
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        // In a row 44 high the margins leave 36: the title gets the upper 18 and the subtitle the
        // lower 18. Without a subtitle the title is centred in the full 36.
        const QRect area = option.rect.adjusted(12, 4, -12, -4);
        const QString subtitle = index.data(kSubtitleRole).toString();
        QFont title = option.font;
        title.setBold(true);
        title.setPixelSize(14);
        // The view paints its rows with the same painter, so the font and pen set here must not
        // leak into the next row.
        painter->save();
        painter->setFont(title);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect titleBox = subtitle.isEmpty() ? area : area.adjusted(0, 0, 0, -area.height() / 2);
        painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        if (!subtitle.isEmpty()) {
            QFont small = option.font;
            small.setPixelSize(11);
            painter->setFont(small);
            painter->setPen(kGrey);
            // The metrics come from the painter after the small font is set, so the text is cut to
            // the width it takes at that size.
            painter->drawText(area.adjusted(0, area.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(subtitle, Qt::ElideRight, area.width()));
        }
        painter->restore();
    }
};

} // namespace

SettingsTile* switchTile(const QString& objectName, const QString& mark, const QString& title, const QString& subtitle,
                         bool checked, std::function<void(bool)> onChange)
{
    auto* toggle = new ToggleSwitch(objectName + QStringLiteral("Switch"));
    toggle->setChecked(checked);
    // The callback is called without a test, so it must not be empty: calling an empty
    // std::function throws.
    QObject::connect(toggle, &ToggleSwitch::clicked, toggle, [onChange = std::move(onChange)](bool value) { onChange(value); });
    return tile(objectName, {.iconText = mark, .title = title, .subtitle = subtitle, .trailing = toggle, .horizontalPadding = 0});
}

QComboBox* choiceBox(const QString& objectName, const QList<Choice>& choices, const QVariant& current,
                     std::function<void(QVariant)> onChoose)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    for (const Choice& choice : choices)
        box->addItem(choice.label, choice.value);
    // findData gives -1 for a value that no choice has, and setCurrentIndex(-1) leaves the box
    // without a selection.
    box->setCurrentIndex(box->findData(current));
    box->setMinimumWidth(110);
    box->setMinimumHeight(34); // room for the rounded border and the arrow
    // activated comes only from the user's choice, not from setCurrentIndex in code. It also comes
    // when the entry already current is picked again, so onChoose may receive an unchanged value.
    QObject::connect(box, &QComboBox::activated, box,
                     [box, onChoose = std::move(onChoose)](int index) { onChoose(box->itemData(index)); });
    return box;
}

SettingsTile* listTile(const QString& objectName, const QString& mark, const QString& title, const QString& subtitle,
                       QComboBox* list)
{
    // Changes the box it is given: one made by choiceBox, at least 110 wide, can then grow to 220
    // and no further, which leaves room for the texts.
    list->setMaximumWidth(220);
    return tile(objectName, {.iconText = mark, .title = title, .subtitle = subtitle, .trailing = list, .horizontalPadding = 0});
}

QWidget* sliderRow(const QString& objectName, const QString& heading, int minimum, int maximum, int value,
                   const QString& unit, std::function<void(int)> onChange)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(styledLabel(objectName + QStringLiteral("Heading"), 13, QFont::Medium, std::nullopt, heading));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(objectName);
    // The range goes in before the value because a slider bounds its value to the range it has, 0
    // to 99 by default. With a range of 100 to 200, a value of 150 set first would be cut to 99
    // and then raised to 100.
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    // A click beside the handle moves by the page step, which is 10 by default; 1 makes it move as
    // finely as an arrow key.
    slider->setPageStep(1);
    slider->setValue(value);
    QLabel* shown = styledLabel(objectName + QStringLiteral("Value"), 13, QFont::Normal, std::nullopt,
                                QString::number(value) + QLatin1Char(' ') + unit);
    // A fixed width keeps the slider from changing length under the pointer when the value gains a
    // digit, as from 9 to 10.
    shown->setFixedWidth(60);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With Qt's default tracking, valueChanged comes during a drag and not only on release, so
    // onChange may run many times for one gesture and should be cheap.
    QObject::connect(slider, &QSlider::valueChanged, slider, [shown, unit, onChange = std::move(onChange)](int moved) {
        shown->setText(QString::number(moved) + QLatin1Char(' ') + unit);
        onChange(moved);
    });
    auto* line = new QHBoxLayout;
    line->addWidget(slider, 1);
    line->addWidget(shown);
    column->addLayout(line);
    return row;
}

QAbstractButton* actionButton(const QString& objectName, const QString& text, std::function<void()> onPressed,
                              std::optional<QColor> color, const QIcon& icon)
{
    QWidget* child = nullptr;
    if (!icon.isNull()) {
        child = new QWidget;
        // The icon and text lie on top of the button; without this attribute they could take the
        // clicks meant for it.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(child);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        auto* symbol = new QLabel;
        symbol->setPixmap(icon.pixmap(18, 18));
        row->addWidget(symbol);
        row->addWidget(styledLabel(objectName + QStringLiteral("Text"), 14, QFont::Normal, Qt::white, text));
    }
    // Without an icon, child is still null and the button has only the text to show.
    auto* button = new CustomButton({.onPressed = std::move(onPressed), .child = child, .color = color, .text = text});
    button->setObjectName(objectName);
    return button;
}

QLabel* helpText(const QString& objectName, const QString& text)
{
    QLabel* label = styledLabel(objectName, 11, QFont::Normal, kGrey, text);
    label->setWordWrap(true);
    return label;
}

QWidget* configuredBox(const QString& objectName, const QString& label, const QString& value)
{
    auto* box = new QFrame;
    box->setObjectName(objectName);
    // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule would
    // also give the two labels inside a tint and round corners. The alpha of 30 out of 255 is
    // about 12 percent, and HexArgb is needed to keep it in the colour's name, as a leading 1e.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                           .arg(objectName, QColor(appColor.red(), appColor.green(), appColor.blue(), 30).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(styledLabel(objectName + QStringLiteral("Label"), 13, QFont::Normal, std::nullopt, label));
    row->addWidget(styledLabel(objectName + QStringLiteral("Value"), 13, QFont::DemiBold, std::nullopt, value), 1);
    return box;
}

QCoro::Task<std::optional<QString>> pickFromList(QWidget* context, const QString& objectName, const QString& title,
                                                 const QList<PickEntry>& entries)
{
    Navigator* navigator = Navigator::of(context);
    // Leaving before a widget is made means there is nothing to free.
    if (!navigator)
        co_return std::nullopt;
    auto* list = new QListView;
    list->setObjectName(objectName + QStringLiteral("List"));
    // setModel and setItemDelegate do not take ownership, so the model and the delegate get the
    // list as parent and go with it.
    auto* model = new QStandardItemModel(list);
    for (const PickEntry& entry : entries) {
        auto* item = new QStandardItem(entry.title);
        item->setData(entry.subtitle, kSubtitleRole);
        item->setData(entry.value, kValueRole);
        item->setEditable(false);
        model->appendRow(item);
    }
    list->setModel(model);
    list->setItemDelegate(new PickEntryDelegate(list));
    list->setUniformItemSizes(true);
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    list->setMinimumWidth(320);
    // Shows six rows at most and scrolls the rest: 3 entries give 3 * 44 + 4 = 136, and 10 entries
    // give 6 * 44 + 4 = 268.
    list->setFixedHeight(std::min(int(entries.size()), 6) * kEntryHeight + 4);
    auto* dialog = new AlertDialogBox(title, list);
    dialog->setObjectName(objectName);
    QPushButton* cancel = dialog->addAction(Texts::cancel(), objectName + QStringLiteral("Cancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [navigator, dialog] { navigator->popRoute(dialog); });
    QObject::connect(list, &QListView::clicked, dialog, [navigator, dialog](const QModelIndex& index) {
        navigator->popRoute(dialog, index.data(kValueRole));
    });
    // The parameters taken by reference are not read after this wait, so the caller's strings and
    // entries need not live until the dialog closes.
    const QVariant picked = co_await navigator->showModal(dialog, RouteKind::dialog);
    // Cancel pops the route without a result, which leaves the variant invalid. An entry whose
    // value is an empty string still counts as a choice, since a variant holding a string is
    // valid.
    if (!picked.isValid())
        co_return std::nullopt;
    co_return picked.toString();
}

QCoro::Task<bool> confirm(QWidget* context, const QString& objectName, const QString& title, const QString& message,
                          const QString& confirmText)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* dialog = new AlertDialogBox(title, message);
    dialog->setObjectName(objectName);
    QPushButton* cancel = dialog->addAction(Texts::cancel(), objectName + QStringLiteral("Cancel"));
    QPushButton* yes = dialog->addAction(confirmText, objectName + QStringLiteral("Confirm"), kRed);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [navigator, dialog] { navigator->popRoute(dialog); });
    QObject::connect(yes, &QPushButton::clicked, dialog, [navigator, dialog] { navigator->popRoute(dialog, true); });
    const QVariant answer = co_await navigator->showModal(dialog, RouteKind::dialog);
    // An invalid variant converts to false, so closing the dialog without a result counts as a
    // refusal.
    co_return answer.toBool();
}

} // namespace settings_controls
