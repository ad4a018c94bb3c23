/*
 * Builds a dialog surface from a title, a body and a row of actions, and awaits a yes or no answer
 * from it. The constructor lays out the parts; addAction then fills the row and remembers the
 * colour asked for each button, so that a theme change can style them again. Enter and Escape work
 * through marks set on the buttons with ModalOverlay, which are brought up to date as actions are
 * added. askYesOrNo ties two buttons to popRoute and turns the route's result into a bool.
 */
#include "app/presentation/components/alert_dialog_box.h"

#include "app/presentation/components/active_theme.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCornerRadius = 28;
constexpr int kTitleSize = 22;
constexpr int kBodySize = 14;

QLabel* textLabel(const QString& text, int pixelSize, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

AlertDialogBox::AlertDialogBox(const std::optional<QString>& title, QWidget* body, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_actions(new QHBoxLayout)
    , m_restyle(this, [this] {
        // The optional colour is stored rather than the resolved one, so an action without a
        // colour of its own picks up the new theme's primary here.
        for (const auto& [action, color] : m_actionColors)
            styleAction(action, color);
    })
{
    setObjectName(QStringLiteral("alertDialog"));
    m_layout->setContentsMargins(24, 24, 24, 20);
    m_layout->setSpacing(16);
    if (title)
        m_layout->addWidget(textLabel(*title, kTitleSize, QStringLiteral("dialogTitle")));
    m_layout->addWidget(body);
    m_actions->setSpacing(8);
    // The stretch goes in before any button, which pushes the actions to the trailing end of the
    // row.
    m_actions->addStretch();
    m_layout->addLayout(m_actions);
}

AlertDialogBox::AlertDialogBox(const std::optional<QString>& title, const QString& message, QWidget* parent)
    : AlertDialogBox(title, textLabel(message, kBodySize, QStringLiteral("dialogMessage")), parent)
{
}

QPushButton* AlertDialogBox::addAction(const QString& text, const QString& objectName, const std::optional<QColor>& color)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    styleAction(button, color);
    m_actionColors.emplace_back(button, color);
    m_actions->addWidget(button);
    // Until setDefaultAction is called, each new action takes the mark over from the one before
    // it.
    if (!m_defaultChosen)
        markDefault(button);
    // A single action acknowledges the dialog: Escape presses it where a tap outside does not
    // close the dialog. With a choice, Escape never picks one.
    ++m_actionCount;
    // All the actions are marked again on each call, because a second one must take the Escape
    // mark off the first. Searching direct children only leaves out buttons nested in the body.
    for (QPushButton* action : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        ModalOverlay::markEscapeAction(action, m_actionCount == 1);
    return button;
}

void AlertDialogBox::styleAction(QPushButton* action, const std::optional<QColor>& color)
{
    // The hover background is the same colour at alpha 20 of 255, about 8 %, so both colours are
    // written in the form that carries alpha.
    const QColor foreground = color.value_or(activeTheme().colorScheme.primary);
    // The border and the focus ring come from the theme.
    action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; padding: 8px 12px;"
                                         " font-weight: 500; border-radius: 20px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(foreground.name(QColor::HexArgb), QColor(foreground.red(), foreground.green(), foreground.blue(), 20).name(QColor::HexArgb)));
}

void AlertDialogBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    m_restyle.changed(event);
}

void AlertDialogBox::setDefaultAction(QPushButton* action)
{
    markDefault(action);
    m_defaultChosen = true;
}

void AlertDialogBox::markDefault(QPushButton* action)
{
    // The old mark comes off before the new one is set, so the dialog never has two defaults of
    // its own. On the first call the pointer passed here is null.
    ModalOverlay::markDefaultAction(m_defaultAction, false);
    m_defaultAction = action;
    ModalOverlay::markDefaultAction(m_defaultAction);
}

void AlertDialogBox::keyPressEvent(QKeyEvent* event)
{
    // Enter outside any button (a focused button takes it itself) presses the default action: a
    // marked action of the body (a busy button that sends the form) before the dialog's own.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        if (QAbstractButton* action = ModalOverlay::defaultActionOf(this)) {
            // Returning without the base call leaves the event accepted, so the same key press
            // does not travel on to the parent widget.
            action->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void AlertDialogBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(surface, activeTheme().colorScheme.surfaceContainerHigh);
}

QCoro::Task<bool> askYesOrNo(Navigator* navigator, AlertDialogBox* box, QPushButton* no, QPushButton* yes)
{
    if (!navigator) {
        delete box;
        co_return false;
    }
    QPointer<AlertDialogBox> dialog(box);
    for (const auto& [button, result] : {std::pair{no, false}, std::pair{yes, true}}) {
        // Captured by value in the handler, since the pair it comes from is gone by the time a
        // button is clicked.
        const bool answer = result;
        QObject::connect(button, &QPushButton::clicked, box, [dialog, navigator, answer] {
            if (dialog)
                navigator->popRoute(dialog, answer);
        });
    }
    // An invalid QVariant reads as false, so a route that ends without a value counts as no.
    const QVariant answer = co_await navigator->showModal(box, RouteKind::dialog);
    co_return answer.toBool();
}
