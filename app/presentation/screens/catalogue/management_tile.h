#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

// The symbols of the management hub's tiles.
enum class ManagementIcon { people, storageBox, disc, spa, categories, ruler };

// One tile of the management hub: a rounded rectangle filled with a diagonal gradient of its
// colour (full at the top left, 75 % at the bottom right) over a soft shadow of the colour, with
// the white icon and the white title centred on it. The whole tile is the tap target.
class ManagementTile : public QAbstractButton {
    Q_OBJECT
public:
    ManagementTile(const QString& objectName, ManagementIcon icon, const QColor& color, QWidget* parent = nullptr);

    ManagementIcon icon() const { return m_icon; }
    QColor color() const { return m_color; }

    // Draws symbol in color (white on the tiles) into box.
    static void paintSymbol(QPainter& painter, ManagementIcon symbol, const QRectF& box, const QColor& color = Qt::white);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ManagementIcon m_icon;
    QColor m_color;
};
