/*
 * Builds the whole customer page once, in the constructor, from the record it is given, and never
 * refreshes it: after a saved edit the page closes instead of updating itself. The helpers above
 * the class return cards, rows and marks without a parent, and the layouts they are added to take
 * them over. Rights and modules are read while building, so they decide which parts exist at all.
 * The edit coroutine hands the stored customer to the editing screen and acts on the result that
 * comes back.
 */
#include "app/presentation/screens/catalogue/my_customer_detail.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/customer_tile.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/edit_customer_screen.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"
#include "app/utils/num_format.h"

#include <QToolButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

// Lightness runs from 0 to 255, so 128 splits the range in half. The palette is read at each call,
// so a card follows a theme change at its next paint.
bool isDark(const QWidget* widget)
{
    return widget->palette().color(QPalette::Window).lightness() < 128;
}

// A rounded card painted behind its children: the details card (plain) or a loyalty card (a
// brand gradient), with a thin border and a soft shadow.
class Card : public QWidget {
public:
    // Takes no parent: the layout the card is added to must adopt it, or nothing owns it.
    explicit Card(bool branded) : m_branded(branded) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One pixel on each side keeps the border inside the widget; the 3 px at the bottom also
        // hold the shadow, which is the same outline moved down by 2.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
        QPainterPath outline;
        outline.addRoundedRect(box, 20, 20);
        p.fillPath(outline.translated(0, 2), QColor(0, 0, 0, 18));
        if (m_branded) {
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, TilePainting::withOpacity(kBrand, 0.15));
            fill.setColorAt(1, TilePainting::withOpacity(kBrand, 0.05));
            // An opaque base under the gradient: at 15 % to 5 % opacity the gradient alone would
            // let the shadow show through the card.
            p.fillPath(outline, palette().color(QPalette::Window));
            p.fillPath(outline, fill);
            p.setPen(QPen(TilePainting::withOpacity(kBrand, 0.4), 1));
        } else {
            // In a dark theme a white card would stand out, so the card takes the window colour
            // and only its border and shadow set it apart.
            p.fillPath(outline, isDark(this) ? palette().color(QPalette::Window) : QColor(Qt::white));
            p.setPen(QPen(TilePainting::withOpacity(palette().color(QPalette::WindowText), 0.1), 1));
        }
        // No brush has been set on the painter, so this strokes the border and leaves the fill
        // untouched.
        p.drawPath(outline);
    }

private:
    bool m_branded;
};

// The circle of initials over the name.
class Avatar : public QWidget {
public:
    explicit Avatar(QString initials) : m_initials(std::move(initials))
    {
        setObjectName(QStringLiteral("customerDetailInitials"));
        // The fixed square is what makes the ellipse drawn over the whole rectangle a circle.
        setFixedSize(100, 100);
        // The initials are painted, not held in a label, so assistive tools can read them only
        // through this name.
        setAccessibleName(m_initials);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TilePainting::withOpacity(kBrand, 0.10));
        p.drawEllipse(rect());
        p.setFont(TilePainting::font(font(), 32, QFont::Bold));
        p.setPen(kBrand);
        p.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

// A small brand-coloured mark in front of a details row.
QLabel* rowMark()
{
    // Returned without a parent; the row layout in infoCard() adopts it.
    auto* mark = new QLabel;
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBrand, 2));
    p.drawEllipse(QRectF(3, 3, 14, 14));
    p.setBrush(kBrand);
    p.drawEllipse(QRectF(8, 8, 4, 4));
    mark->setPixmap(pixmap);
    return mark;
}

// Shared by the personal and the card section, so that both headings keep the same size and
// colour.
QLabel* sectionTitle(const QString& objectName, const QString& text)
{
    return styledLabel(objectName, 18, QFont::Bold, kBrand, text);
}

// Each pair is a caption and its value. The row index goes into the object names, so a row's names
// depend on its position: the second phone, when shown, is row 2.
QWidget* infoCard(const std::vector<std::pair<QString, QString>>& rows)
{
    auto* card = new Card(false);
    card->setObjectName(QStringLiteral("customerDetailInfo"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 8, 16, 10);
    column->setSpacing(0);
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 10, 0, 10);
        row->setSpacing(12);
        row->addWidget(rowMark());
        QLabel* label = styledLabel(QStringLiteral("customerDetailLabel%1").arg(i), 14, QFont::Normal, QColor(Qt::gray), rows[i].first);
        // The caption takes the stretch, which pushes the value to the right edge.
        row->addWidget(label, 1);
        row->addWidget(styledLabel(QStringLiteral("customerDetailValue%1").arg(i), 14, QFont::Bold, std::nullopt, rows[i].second));
        column->addLayout(row);
        // Dividers stand only between rows: three rows get two, a single row none.
        if (i + 1 < rows.size()) {
            auto* divider = new QFrame;
            divider->setObjectName(QStringLiteral("customerDetailDivider%1").arg(i));
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 50);"));
            auto* indented = new QHBoxLayout;
            // The column already starts 16 px in, so 32 more put the divider at 48 px, exactly
            // where the captions begin: 16 margin + 20 mark + 12 spacing.
            indented->setContentsMargins(48 - 16, 0, 0, 0);
            indented->addWidget(divider);
            column->addLayout(indented);
        }
    }
    return card;
}

// The index only makes the object names unique; the assignment is read while building and not
// kept.
QWidget* loyaltyCard(int index, const LoyaltyCardAssignment& assignment)
{
    auto* card = new Card(true);
    card->setObjectName(QStringLiteral("customerDetailCard%1").arg(index));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 18);
    row->setSpacing(14);
    auto* icon = new QLabel;
    QPixmap square(44, 44);
    square.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&square);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kBrand);
        p.drawRoundedRect(QRectF(0, 0, 44, 44), 12, 12);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(10, 14, 24, 17), 3, 3);
        p.drawLine(QPointF(10, 19), QPointF(34, 19));
    }
    icon->setPixmap(square);
    row->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->addWidget(styledLabel(QStringLiteral("customerDetailCardReference%1").arg(index), 16, QFont::Bold, std::nullopt,
                                 assignment.loyaltycard.reference));
    names->addWidget(styledLabel(QStringLiteral("customerDetailCardCaption%1").arg(index), 12, QFont::Normal, QColor(Qt::gray),
                                 Texts::loyaltyPoint()));
    row->addLayout(names, 1);
    // Builds a number over its unit, for the points and the balance alike. The returned layout has
    // no owner until addLayout() takes it; capturing by reference is fine because the lambda is
    // not used after this function returns.
    const auto figure = [&](const char* name, const QString& value, const QString& unit) {
        auto* column = new QVBoxLayout;
        QLabel* number = styledLabel(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(index), 18, QFont::Bold, kBrand, value);
        number->setAlignment(Qt::AlignCenter);
        QLabel* caption = styledLabel(QString(), 12, QFont::Normal, QColor(Qt::gray), unit);
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(number);
        column->addWidget(caption);
        return column;
    };
    // Points are rounded to a whole number, while the balance goes through the price format; its
    // unit is fixed to XOF.
    row->addLayout(figure("customerDetailCardPoints", MyCustomerDetail::wholeNumber(assignment.loyaltycard.points), Texts::pts()));
    auto* divider = new QFrame;
    divider->setFixedSize(1, 40);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(kBrand.name()));
    row->addWidget(divider);
    row->addLayout(figure("customerDetailCardBalance", NumFormat::fmtPrice(assignment.loyaltycard.balance), QStringLiteral("XOF")));
    return card;
}

// Stands in for the list of cards when the customer has none, so the section's title is never left
// with nothing below it.
QWidget* noCard()
{
    auto* box = new QLabel(Texts::noDisplayValue());
    box->setObjectName(QStringLiteral("customerDetailNoCard"));
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumHeight(80);
    box->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(128, 128, 128, 90); border-radius: 20px; }"));
    return box;
}

} // namespace

// The parameter is moved into m_customer before the body runs, so everything below must read
// m_customer; customer itself no longer holds the record.
MyCustomerDetail::MyCustomerDetail(CustomerModel customer, QWidget* parent)
    : QWidget(parent)
    , m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("myCustomerDetail"));
    auto* body = new QWidget;
    // Keeps the rows readable on a wide window, where caption and value would otherwise drift far
    // apart.
    body->setMaximumWidth(760);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(new Avatar(CustomerTile::initials(m_customer)), 0, Qt::AlignHCenter);
    QLabel* name = styledLabel(QStringLiteral("customerDetailName"), 24, QFont::Bold, std::nullopt, CustomerTile::fullName(m_customer));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    QLabel* phone = styledLabel(QStringLiteral("customerDetailPhone"), 15, QFont::Normal, QColor(Qt::gray), m_customer.tel1);
    phone->setAlignment(Qt::AlignCenter);
    column->addWidget(phone);
    column->addSpacing(12);
    column->addWidget(sectionTitle(QStringLiteral("customerDetailPersonalTitle"), Texts::personalDetails()));
    // Gender and nationality always have a row, even when the nationality is empty; the second
    // phone is optional and is added only when it is set and not empty, which also guards the
    // dereference.
    std::vector<std::pair<QString, QString>> rows{{Texts::gender(), genderText(m_customer.gendercode)},
                                                  {Texts::nationality(), m_customer.nationality}};
    if (m_customer.tel2 && !m_customer.tel2->isEmpty())
        rows.emplace_back(Texts::phoneNumber(), *m_customer.tel2);
    column->addWidget(infoCard(rows));
    // Without the module the title goes too, so the page does not suggest that the customer has no
    // card.
    if (hasModule(QStringLiteral("CRM"))) {
        column->addSpacing(12);
        column->addWidget(sectionTitle(QStringLiteral("customerDetailCardsTitle"), Texts::fidelityCard()));
        int index = 0;
        for (const LoyaltyCardAssignment& assignment : m_customer.loyaltyCardAssignment)
            column->addWidget(loyaltyCard(index++, assignment));
        if (m_customer.loyaltyCardAssignment.empty())
            column->addWidget(noCard());
    }
    // Takes up the spare height, so a short page stays at the top instead of spreading out.
    column->addStretch(1);
    QScrollArea* scroll = centredScrollArea(QStringLiteral("customerDetailScroll"), body);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("customerDetailTitle"), 18, QFont::Bold, std::nullopt, Texts::details());
    // Checked once, here: without the right the button is never created, and a right gained later
    // shows only on a newly opened page.
    if (can(QStringLiteral("MOB.Customer.Edit"))) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("customerDetailEdit"));
        edit->setIcon(shellIcon(ShellIcon::edit, kBrand, 20));
        edit->setIconSize(QSize(20, 20));
        edit->setFixedSize(38, 38);
        edit->setCursor(Qt::PointingHandCursor);
        // A radius of 19 on the 38 px button makes it a circle.
        edit->setStyleSheet(QStringLiteral("QToolButton { background: white; border: none; border-radius: 19px; }"));
        // With this as the context object, the connection ends with the page. The coroutine's
        // outcome is not waited for; _edit() handles it itself.
        connect(edit, &QToolButton::clicked, this, [this] { unawaited(_edit()); });
        bar.actions = {edit};
    }
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(customAppBar(this, bar));
    page->addWidget(scroll, 1);
}

// The comparison is exact, so a lower-case "m" or an empty code also gives the female text.
QString MyCustomerDetail::genderText(const QString& code)
{
    return code == QStringLiteral("M") ? Texts::male() : Texts::female();
}

QString MyCustomerDetail::wholeNumber(double value)
{
    // NaN and the infinities have no plain digits, so they show as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The 'f' format with no decimals avoids an exponent: 1234567.5 gives "1234568", where the
    // default format would give "1.23457e+06".
    return QString::number(std::round(value), 'f', 0);
}

QCoro::Task<> MyCustomerDetail::_edit()
{
    // The page can be destroyed while the editing screen is open; the guarded pointer then becomes
    // null, and no member may be touched after the wait without testing it.
    QPointer<MyCustomerDetail> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new EditCustomerScreen(m_customer));
    // Only a real boolean true counts as saved: an empty result, or one of another type, leaves
    // this page open. The navigator is looked up again because the earlier pointer may no longer
    // hold after the wait.
    if (self && result.typeId() == QMetaType::Bool && result.toBool())
        if (Navigator* owner = Navigator::of(self))
            owner->popRoute(self, true);
}
