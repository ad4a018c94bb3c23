#pragma once

#include "app/presentation/screens/shell/main_tabs.h"

#include <QAbstractButton>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The colours of the sidebar for the theme in force.
struct SidebarColors {
    QColor background;
    QColor muted;
    QColor divider;

    static SidebarColors of(const QWidget* widget);
};

// One entry of the sidebar: the icon and, while the sidebar is expanded, the label.
class SidebarEntry : public QAbstractButton {
    Q_OBJECT
public:
    SidebarEntry(const NavItem& item, QWidget* parent = nullptr);

    void setItem(const NavItem& item);
    void setSelected(bool selected);
    void setCollapsed(bool collapsed);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(48, 44); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NavItem m_item;
    bool m_selected = false;
    bool m_collapsed = false;
};

// The account tile at the foot of the sidebar: the avatar letter and, expanded, the user's
// name and the merchant's name.
class SidebarAccountTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarAccountTile(QWidget* parent = nullptr);

    // Reads the session again.
    void refresh();
    void setSelected(bool selected);
    void setCollapsed(bool collapsed);
    QString avatarLetter() const { return m_letter; }
    QString fullName() const { return m_fullName; }
    QString merchantName() const { return m_merchantName; }
    QSize sizeHint() const override { return QSize(48, 56); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_letter;
    QString m_fullName;
    QString m_merchantName;
    bool m_selected = false;
    bool m_collapsed = false;
};

// The main screen's left sidebar: the header with the brand logo and the collapse button, the
// module's entries, the account tile while a session exists, and the footer. Its width moves
// between 220 (expanded) and 60 (collapsed) in 200 ms.
class WindowsSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kExpandedWidth = 220;
    static constexpr int kCollapsedWidth = 60;
    static constexpr int kAnimationMs = 200;
    static constexpr int kHeaderHeight = 56;

    explicit WindowsSidebar(QWidget* parent = nullptr);

    // The tabs of the module; the last one is the account tab, reached through the tile.
    void setTabs(const std::vector<MainTab>& tabs);
    void setSelectedIndex(int index);
    void setCollapsed(bool collapsed);

    bool isCollapsed() const { return m_collapsed; }
    int selectedIndex() const { return m_selectedIndex; }
    int accountIndex() const { return m_accountIndex; }
    QList<SidebarEntry*> entries() const { return m_entries; }
    SidebarAccountTile* accountTile() const { return m_accountTile; }
    // The width the sidebar is moving to (or has).
    int targetWidth() const { return m_collapsed ? kCollapsedWidth : kExpandedWidth; }

signals:
    void toggleRequested();
    void selectRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyState();
    void updateLogo();

    QLabel* m_logo;
    QToolButton* m_collapseButton;
    QVBoxLayout* m_entryColumn;
    QWidget* m_accountDivider;
    SidebarAccountTile* m_accountTile;
    QLabel* m_footer;
    QList<SidebarEntry*> m_entries;
    QVariantAnimation m_width;
    int m_selectedIndex = 0;
    int m_accountIndex = 0;
    bool m_collapsed = false;
};
