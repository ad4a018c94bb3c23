#pragma once

#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/shell/menu_service.h"
#include "app/presentation/state/app_owners.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QWidget>

class MenuTile;
class QScrollArea;

// The module chooser: the modules the merchant's business category allows, as a grid of tiles
// under the brand header. A tile replaces the chooser with the main screen of its module. The
// chooser never leaves on a back request: it asks whether to quit the application.
class MenuChoice : public QWidget, public BackGuard {
    Q_OBJECT
public:
    // Sizes of a tile's icon square, icon and label for the window.
    struct TileMetrics {
        int square;
        int icon;
        int label;
        bool operator==(const TileMetrics&) const = default;
    };
    static constexpr int kGridSpacing = 15;
    static constexpr double kTileAspectRatio = 1.1; // width / height
    static constexpr int kGridMaximumWidth = 900; // with two columns
    static constexpr int kMinimumTileHeight = 170;
    struct GridShape {
        int columns = 2;
        QSize tile{0, 0};
    };

    explicit MenuChoice(const AppOwners& owners, QWidget* parent = nullptr);

    // Whether the module's tile is shown to the signed-in merchant.
    static bool isServiceAccessible(const MenuService& module);
    // The text on the module's tile: the merchant's own category name on the tile of its
    // category, else the module's label.
    static QString getServiceLabel(const MenuService& module);
    static TileMetrics tileMetrics(const QSize& window);
    // The columns and the tile size for tileCount tiles in room.
    static GridShape gridShape(int tileCount, const QSize& room);

    // The tiles on screen, in order.
    QList<MenuTile*> tiles() const;
    // Whether the grid is taller than its room (its tiles are then reached by scrolling).
    bool scrolls() const;

    void onBackRequested() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void layoutTiles();
    void _navigateToService(BeneficiaryType type);

    AppOwners m_owners;
    QScrollArea* m_scroll;
    QWidget* m_grid;
    QList<MenuTile*> m_tiles;
    QPixmap m_pattern;
};

// One module tile: a white rounded card with the icon in a tinted square and the label below.
class MenuTile : public QAbstractButton {
    Q_OBJECT
public:
    MenuTile(const MenuService& module, const QString& label, QWidget* parent);

    BeneficiaryType type() const { return m_type; }
    void setMetrics(const MenuChoice::TileMetrics& metrics);
    MenuChoice::TileMetrics metrics() const { return m_metrics; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    BeneficiaryType m_type;
    ShellIcon m_icon;
    MenuChoice::TileMetrics m_metrics{50, 30, 14};
    bool m_hovered = false;
};
