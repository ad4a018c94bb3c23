#pragma once

#include <QTabBar>

// A tab bar whose tabs keep their width whichever one is selected: each tab is as wide as its
// label set in bold (the weight the selected tab is drawn in) plus its side padding, so that
// choosing a tab never makes the bar scroll or cut a label at either end.
class SteadyTabBar : public QTabBar {
    Q_OBJECT
public:
    // labelPixelSize and sidePadding: those of the bar's style sheet for its tabs.
    SteadyTabBar(int labelPixelSize, int sidePadding, QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    int m_labelPixelSize;
    int m_sidePadding;
};
