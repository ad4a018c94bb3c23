#include "app/services/scanner/wedge_scan_router.h"

#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/utils/app_log.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

struct Destination {
    QPointer<QObject> owner;
    WedgeScanRouter::Accepts accepts;
    WedgeScanRouter::Take take;
};

std::vector<Destination>& destinations()
{
    static std::vector<Destination> all;
    return all;
}

constexpr const char* kScanFieldProperty = "takesScans";

bool isEndKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
}

} // namespace

WedgeScanRouter::WedgeScanRouter(QWidget* root) : QObject(root), m_root(root)
{
    m_holdTimer.setSingleShot(true);
    // Twice the gap: the next key of a scan, late in the queue of a busy moment, still comes first.
    m_holdTimer.setInterval(2 * kKeystrokeGap);
    connect(&m_holdTimer, &QTimer::timeout, this, &WedgeScanRouter::release);
    qApp->installEventFilter(this);
}

WedgeScanRouter::~WedgeScanRouter()
{
    qApp->removeEventFilter(this);
}

void WedgeScanRouter::addDestination(QObject* owner, Accepts accepts, Take take)
{
    std::vector<Destination>& all = destinations();
    std::erase_if(all, [](const Destination& d) { return !d.owner; });
    all.push_back({owner, std::move(accepts), std::move(take)});
}

void WedgeScanRouter::markScanField(QWidget* field)
{
    if (field)
        field->setProperty(kScanFieldProperty, true);
}

bool WedgeScanRouter::isScanField(const QWidget* widget)
{
    return widget && widget->property(kScanFieldProperty).toBool();
}

QString WedgeScanRouter::scanCharacter(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return {};
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar('0' + (key - Qt::Key_0)));
    // The keypad gives its digits only: its operator and decimal keys are no part of a code.
    if (modifiers & Qt::KeypadModifier)
        return {};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar('A' + (key - Qt::Key_A)));
    switch (key) {
    case Qt::Key_Minus:
        return QStringLiteral("-");
    case Qt::Key_Period:
        return QStringLiteral(".");
    case Qt::Key_Slash:
        return QStringLiteral("/");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        return {};
    }
}

bool WedgeScanRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_releasing || !watched->isWidgetType() || !m_root)
        return false;
    // A key press travels from the focused widget up to its parents while nobody takes it: it is
    // seen once, at its first widget.
    auto* target = static_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    if (focused ? target != focused : !target->isWindow())
        return false;
    if (target->window() != m_root->window())
        return false;
    return onKey(target, static_cast<QKeyEvent*>(event));
}

bool WedgeScanRouter::onKey(QWidget* target, QKeyEvent* key)
{
    const quint64 time = key->timestamp();
    const QString character = scanCharacter(key->key(), key->modifiers());
    const bool timed = time != 0 && !key->isAutoRepeat();

    if (!m_held.empty()) {
        const bool quick = timed && time >= m_lastTime && time - m_lastTime <= quint64(kKeystrokeGap.count());
        if (quick && !character.isEmpty()) {
            m_held.push_back({target, std::unique_ptr<QKeyEvent>(key->clone())});
            m_code += character;
            m_lastTime = time;
            m_holdTimer.start();
            return true;
        }
        if (quick && isEndKey(key->key()) && key->modifiers() == Qt::NoModifier && int(m_held.size()) >= kScanRunLength) {
            // A scanner's burst ended by its suffix: a scan, whose keys go to no control.
            finishScan();
            return true;
        }
        // Typing, or another key: the held keys first, in their order.
        release();
    }

    // A blank opens no code, and stays a key of its own: Space presses the focused button on its
    // press and its release, which would come apart were the press held back.
    if (character.isEmpty() || character == QLatin1String(" ") || !timed || isScanField(target))
        return false;
    startHolding(target, key, character);
    return true;
}

void WedgeScanRouter::startHolding(QWidget* target, QKeyEvent* key, const QString& character)
{
    m_held.push_back({target, std::unique_ptr<QKeyEvent>(key->clone())});
    m_code = character;
    m_lastTime = key->timestamp();
    m_holdTimer.start();
}

void WedgeScanRouter::release()
{
    m_holdTimer.stop();
    std::vector<Held> held = std::move(m_held);
    m_held.clear();
    m_code.clear();
    m_releasing = true;
    for (Held& key : held) {
        if (key.target)
            QCoreApplication::sendEvent(key.target, key.event.get());
    }
    m_releasing = false;
}

void WedgeScanRouter::finishScan()
{
    m_holdTimer.stop();
    m_held.clear();
    BarcodeScannerPresenceService::instance().markScannerActivity();
    const QString code = m_code.trimmed();
    m_code.clear();
    if (code.isEmpty())
        return;
    for (const Destination& destination : destinations()) {
        if (destination.owner && destination.accepts && destination.accepts()) {
            emit scanRouted(code);
            destination.take(code);
            return;
        }
    }
    // Over a dialog, a sheet or a screen that sells nothing: the scan changes nothing.
    qCInfo(appLog).noquote() << QStringLiteral("Scan of %1 characters set aside: nothing here takes a scan").arg(code.size());
    emit scanDropped(code);
}
