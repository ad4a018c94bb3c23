#pragma once

#include "app/presentation/components/settings_tile.h"

#include <QWidget>

class QVBoxLayout;

// A settings entry that opens to show more entries under it: the header tile ends with a chevron
// that points down while closed and up while open. A click on the header opens or closes it.
class ExpansionEntry : public QWidget {
    Q_OBJECT
public:
    ExpansionEntry(const QString& objectName, SettingsTile::Options header, QWidget* parent = nullptr);

    SettingsTile* header() const { return m_header; }
    // Where the entries shown while open go.
    QVBoxLayout* body() const { return m_bodyLayout; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

signals:
    void expansionChanged(bool expanded);

private:
    void updateChevron();

    SettingsTile* m_header;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_expanded = false;
};
