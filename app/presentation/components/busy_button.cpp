/*
 * Stacks two buttons of equal height and shows one at a time, so turning busy swaps them without
 * shifting the layout around. The stack's current page is itself the busy state: setBusy selects
 * it and isBusy reads it back, with no separate flag to keep in step.
 */
#include "app/presentation/components/busy_button.h"

#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/navigation/modal_overlay.h"

namespace {

constexpr int kLoaderSize = 24;

} // namespace

BusyButton::BusyButton(const QString& objectName, std::function<void()> onPressed, int height, QWidget* parent)
    : QStackedWidget(parent)
{
    m_button = new CustomButton({.onPressed = std::move(onPressed), .height = height});
    m_button->setObjectName(objectName);
    // The request button of its form: Enter in the dialog or sheet holding it presses it.
    ModalOverlay::markDefaultAction(m_button);
    // Without an onPressed this button has no tap action, so a second press during the request
    // starts nothing.
    m_busy = new CustomButton({.child = loader(Qt::white, kLoaderSize), .height = height});
    m_busy->setObjectName(objectName + QStringLiteral("Busy"));
    // m_button goes in first, and a QStackedWidget shows its first page, so the control starts out
    // not busy.
    for (CustomButton* b : {m_button, m_busy}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        addWidget(b);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
}

void BusyButton::setText(const QString& text)
{
    m_button->setText(text);
}

void BusyButton::setBusy(bool busy)
{
    setCurrentWidget(busy ? m_busy : m_button);
}

bool BusyButton::isBusy() const
{
    return currentWidget() == m_busy;
}
