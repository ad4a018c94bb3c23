/*
 * Hosts the application in a window whose margin-free layout is filled by the application's root
 * view. open() prepares the hidden window, then loads the library and calls its entry with this
 * window as the AppHost; embedContent() puts the root in place and shows the window if it is still
 * hidden. After that, event handlers keep the minimum size and the title bar theme up to date and
 * end the program on close.
 */
#include "host/host_window.h"

#include "host/host_application.h"
#include "platform/system_theme.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

HostWindow::HostWindow(std::vector<std::string> entryArguments, QString dataDirectory)
    : m_entryArguments(std::move(entryArguments))
    , m_dataDirectory(std::move(dataDirectory))
{
    setObjectName(QStringLiteral("hostWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

bool HostWindow::open(const QString& title, QPoint origin, QSize size)
{
    setWindowTitle(title);
    setMinimumSize(kMinimumSize);
    setGeometry(QRect(origin, size));
    platform::applySystemTitleBarTheme(winId());
    return startApplication();
}

bool HostWindow::startApplication()
{
    if (!m_library.load(m_dataDirectory)) {
        m_error = m_library.errorString();
        return false;
    }
    platform::registerPlatformExtensions(m_extensions);

    // The pointers borrow from m_entryArguments, which lives as long as the window, but the array
    // itself is gone when this method returns. The count passed to the entry leaves out the
    // closing null: two arguments give a count of 2 and three pointers.
    std::vector<const char*> argv;
    argv.reserve(m_entryArguments.size() + 1);
    for (const std::string& argument : m_entryArguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const int status = m_library.entry()(this, int(m_entryArguments.size()), argv.data());
    if (status != 0) {
        m_error = QStringLiteral("the application did not start (code %1)").arg(status);
        return false;
    }
    return true;
}

void HostWindow::embedContent(QWidget* root)
{
    if (!root || root == m_content)
        return;
    // Deletion waits for the event loop, so the old root may itself be the caller. m_content is a
    // QPointer and reads as null if the root was deleted elsewhere.
    if (m_content)
        m_content->deleteLater();
    m_content = root;
    layout()->addWidget(root);
    root->setFocus();
    if (!isVisible())
        showMaximized();
}

void HostWindow::bringToFront()
{
    if (!m_content)
        return;
    // Swaps the minimised flag for the maximised one, so the window comes back at full size.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

void HostWindow::setFrameworkErrorHook(FrameworkErrorHook hook)
{
    if (auto* application = qobject_cast<HostApplication*>(QCoreApplication::instance()))
        application->setFrameworkErrorHook(std::move(hook));
}

bool HostWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize || event->type() == QEvent::Move)
        keepMinimumWithFrame();
    return handled;
}

void HostWindow::keepMinimumWithFrame()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    // With a frame of 16 by 39, for example, 1200x700 leaves a content minimum of 1184x661. A
    // frame larger than kMinimumSize gives 0, not a negative size.
    const QSize minimum = (kMinimumSize - frame).expandedTo(QSize(0, 0));
    // Setting a minimum can resize the window and lead back here through event(); an unchanged
    // value ends that round.
    if (minimum != minimumSize())
        setMinimumSize(minimum);
}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (platform::isSystemColoursChangedMessage(eventType, message))
        platform::applySystemTitleBarTheme(winId());
    return QWidget::nativeEvent(eventType, message, result);
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Needed because runHost() turns off Qt's own quitting on the last closed window.
    if (event->isAccepted() && m_quitWhenClosed)
        QCoreApplication::quit();
}
