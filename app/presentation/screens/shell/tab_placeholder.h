#pragma once

#include "app/presentation/screens/shell/main_tabs.h"

#include <QWidget>

class QLabel;

// The page a tab shows until its screen exists: the tab's symbol, its label and the screen's
// name, centred.
class TabPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit TabPlaceholder(const MainTab& tab, QWidget* parent = nullptr);

    TabScreen screen() const { return m_screen; }
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    TabScreen m_screen;
    QLabel* m_title;
};
