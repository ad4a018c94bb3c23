/*
 * Keeps at most one page under a tab bar. A change of the current tab reaches showTab(), which
 * deletes the page held, makes the next one with the tab's make function and announces it with
 * contentMade. Construction makes no page: the owner calls ensureContent() when the group is to be
 * shown, and releaseContent() empties it again.
 */
#include "app/presentation/screens/history/history_tabs.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/styled_label.h"

#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QString tabBarStyle(HistoryTabs::Kind kind)
{
    const QString brand = appColor.name();
    if (kind == HistoryTabs::Kind::secondary)
        return QStringLiteral("QTabBar { border-bottom: 1px solid %1; }"
                              "QTabBar::tab { background: transparent; border: none; padding: 10px 22px; font-size: 14px;"
                              " margin-bottom: 0; border-bottom: 3px solid transparent; }"
                              "QTabBar::tab:selected { color: %1; border-bottom: 3px solid %1; font-weight: 600; }")
            .arg(brand);
    return QStringLiteral("QTabBar::tab { background: transparent; border: none; padding: 12px 26px; font-size: 15px;"
                          " border-bottom: 2px solid transparent; }"
                          "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; font-weight: 700; }")
        .arg(brand);
}

} // namespace

HistoryTabs::HistoryTabs(Kind kind, std::vector<Tab> tabs, const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , m_tabs(std::move(tabs))
    , m_bar(new QTabBar)
    , m_host(new QVBoxLayout)
{
    setObjectName(objectName);
    m_bar->setObjectName(objectName + QStringLiteral("Bar"));
    m_bar->setExpanding(kind == Kind::secondary);
    m_bar->setDrawBase(false);
    m_bar->setDocumentMode(true);
    m_bar->setCursor(Qt::PointingHandCursor);
    m_bar->setStyleSheet(tabBarStyle(kind));
    for (const Tab& tab : m_tabs)
        m_bar->addTab(tab.label());
    m_host->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A primary bar gets no parent here; it has one only once its owner has placed it.
    if (kind == Kind::secondary)
        column->addWidget(m_bar);
    column->addLayout(m_host, 1);
    // Connected after the tabs are added, because the first addTab() already makes its tab current
    // and would emit currentChanged, making a page before it is wanted.
    connect(m_bar, &QTabBar::currentChanged, this, &HistoryTabs::showTab);
}

void HistoryTabs::ensureContent()
{
    // The page made is that of the tab the bar stands on: after releaseContent() on the third tab,
    // the third one comes back.
    if (!m_content && !m_tabs.empty())
        showTab(m_bar->currentIndex());
}

void HistoryTabs::releaseContent()
{
    // The guarded pointer turns null with the deletion, so ensureContent() then sees an empty
    // group. With no page this deletes null, which does nothing.
    delete m_content.data();
}

void HistoryTabs::retranslate()
{
    for (int i = 0; i < count(); ++i)
        m_bar->setTabText(i, m_tabs[size_t(i)].label());
}

void HistoryTabs::showTab(int index)
{
    // The old page goes before the new one is made, so that the two never exist side by side.
    if (m_content)
        delete m_content.data();
    // A bar without tabs has the current index -1.
    if (index < 0 || index >= count())
        return;
    QWidget* content = m_tabs[size_t(index)].make();
    // A page that has named itself keeps its name.
    if (content->objectName().isEmpty())
        content->setObjectName(m_tabs[size_t(index)].objectName);
    m_content = content;
    m_host->addWidget(content);
    emit contentMade(index, content);
}

QWidget* historyPlaceholder(const QString& screenName)
{
    auto* page = new QWidget;
    QLabel* name = styledLabel(QStringLiteral("historyPlaceholderName"), 18, QFont::DemiBold, std::nullopt, screenName);
    name->setForegroundRole(QPalette::PlaceholderText);
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}
