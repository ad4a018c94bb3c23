#pragma once

#include "app/presentation/screens/auth/welcome_language.h"

#include <QAbstractButton>

// The welcome screen's language chip: the current language's flag and label and a down arrow
// on a light rounded background.
class LanguageChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit LanguageChip(QWidget* parent = nullptr);

    void setLanguage(const WelcomeLanguage& language);
    QString languageCode() const { return m_language.code; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WelcomeLanguage m_language;
};
