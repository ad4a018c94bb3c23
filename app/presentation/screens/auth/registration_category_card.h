#pragma once

#include "app/presentation/custom_painters/shell_icons.h"

#include <QAbstractButton>

// One business category of the sign-up's activity step: its icon, its label and a round mark
// at the right; the chosen card has an accent border, icon and label and a filled mark.
class RegistrationCategoryCard : public QAbstractButton {
    Q_OBJECT
public:
    // The icon of a category code: restaurant for "01", shopping cart for "05", shop otherwise.
    static ShellIcon _categoryIcon(const QString& code);

    RegistrationCategoryCard(const QString& code, const QString& label, QWidget* parent = nullptr);

    QString code() const { return m_code; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override { return QSize(320, 64); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_code;
    bool m_chosen = false;
};
