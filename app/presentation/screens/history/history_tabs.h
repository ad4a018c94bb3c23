#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QTabBar;
class QVBoxLayout;

// A tab bar over one content: the content of the selected tab is made when the tab is selected
// and deleted when another one is (or when the group goes), so that each tab starts afresh.
// The history screen's outer tabs and its inner groups (sales, cash-in, subscriptions) are of
// this kind; an inner group (secondary) has an indicator 3 thick and a divider line in the brand
// colour. A primary group's bar is placed by its owner (tabBar()), a secondary group's sits
// above its content.
class HistoryTabs : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QString objectName;                // of the tab's content ("allSales", …)
        std::function<QString()> label;    // in the active language
        std::function<QWidget*()> make;    // the tab's content
    };
    enum class Kind { primary, secondary };

    HistoryTabs(Kind kind, std::vector<Tab> tabs, const QString& objectName, QWidget* parent = nullptr);

    QTabBar* tabBar() const { return m_bar; }
    int count() const { return int(m_tabs.size()); }
    QWidget* content() const { return m_content; }
    // Makes the first tab's content unless it is there (a group starts on its first tab).
    void ensureContent();
    // Deletes the selected tab's content; ensureContent() makes it anew.
    void releaseContent();
    void retranslate();

signals:
    // The selected tab's content was made anew.
    void contentMade(int index, QWidget* content);

private:
    void showTab(int index);

    std::vector<Tab> m_tabs;
    QTabBar* m_bar;
    QVBoxLayout* m_host;
    QPointer<QWidget> m_content;
};

// The page a history tab shows until its list exists: the list's name, centred.
QWidget* historyPlaceholder(const QString& screenName);
