#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

// Holds the seed colour of the themes: the brand colour until a merchant's branding colour is
// applied.
class AppColorCubit : public QObject {
    Q_OBJECT
public:
    explicit AppColorCubit(QObject* parent = nullptr);

    const QColor& state() const { return m_color; }

    // Reads "#RRGGBB" or "#AARRGGBB" (the "#" optional, surrounding spaces and either case
    // allowed) and switches to that colour; anything else leaves the colour as it is.
    void applyBrandingColor(const std::optional<QString>& text);

signals:
    void stateChanged();

private:
    QColor m_color;
};

// The one instance of the process, created at first use and never closed.
AppColorCubit& appColorCubit();
