#pragma once

#include "app/presentation/state/app_owners.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <functional>

class ManagementTile;
class QScrollArea;

// The management screens the hub opens, in tile order.
enum class ManagementScreen { customers, products, packages, servicePackages, categories, units };

// The "Gestion" tab of the point-of-sale module: a fixed grid of six tiles, one per management
// screen of the catalogue and of the customers. It holds nothing and loads nothing; each tile
// pushes its screen as a new page. The grid has 2 columns below 600 of width, 3 below 900 and 4
// from 900 on; it is centred, at most 220 per column wide, with a margin of 24.
class PosProductsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 24;
    static constexpr int kGap = 20;
    static constexpr int kColumnWidth = 220;

    explicit PosProductsScreen(const AppOwners& owners, QWidget* parent = nullptr);

    // Where a screen joins the hub: the page its tile pushes. A tile whose screen is not set
    // only writes a log line. The units screen is set from the start.
    using ScreenFactory = std::function<QWidget*(const AppOwners& owners)>;
    static ScreenFactory& screenFactory(ManagementScreen screen);

    static int columnsFor(int availableWidth);
    int columnCount() const { return m_columns; }
    // The grid's place in the tab's scrolled content.
    QRect gridGeometry() const { return m_gridGeometry; }
    ManagementTile* tile(ManagementScreen screen) const { return m_tiles[size_t(screen)]; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void placeTiles();
    void open(ManagementScreen screen);

    std::array<ManagementTile*, 6> m_tiles{};
    AppOwners m_owners;
    QScrollArea* m_scroll;
    QWidget* m_canvas;
    int m_columns = 4;
    QRect m_gridGeometry;
};
