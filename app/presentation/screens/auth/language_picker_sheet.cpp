/*
 * Stacks one self-painting button per entry of welcomeLanguages() on a hand-painted panel. A row
 * gets its language and its current mark when it is made and does not change them; a click passes
 * the row's code to onChosen. The sheet neither remembers the choice nor closes itself, which is
 * left to the receiver of the code.
 */
#include "app/presentation/screens/auth/language_picker_sheet.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/flag_painter.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/screens/auth/welcome_language.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 60;
constexpr qreal kTopRadius = 20;

// One language row of the sheet.
class LanguageOption : public QAbstractButton {
public:
    LanguageOption(const WelcomeLanguage& language, bool current, QWidget* parent)
        : QAbstractButton(parent)
        , m_language(language)
        , m_current(current)
    {
        setObjectName(QStringLiteral("languageOption_") + language.code);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() shade
        // needs.
        setAttribute(Qt::WA_Hover);
        setText(language.label);
        setAccessibleName(language.flag + QLatin1Char(' ') + language.label);
        setCheckable(false);
        setFixedHeight(kRowHeight);
    }

    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse())
            painter.fillRect(rect(), QColor(0, 0, 0, isDown() ? 18 : 8));
        // (60 - 26) / 2 = 17 above and below centres the 26-high flag.
        paintLanguageFlag(painter, m_language.code, QRectF(24, (kRowHeight - 26) / 2.0, 39, 26));
        QFont font = painter.font();
        font.setPixelSize(16);
        font.setWeight(m_current ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(QColor(0x1A, 0x1D, 0x21));
        // The text may run from 80 to 60 before the right edge, 8 short of the check mark, which
        // begins 52 before it.
        painter.drawText(QRectF(80, 0, width() - 140, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft, m_language.label);
        if (m_current)
            paintIcon(painter, PaintedIcon::check, QRectF(width() - 52, (kRowHeight - 26) / 2.0, 26, 26), appColor);
    }

private:
    WelcomeLanguage m_language;
    bool m_current;
};

} // namespace

LanguagePickerSheet::LanguagePickerSheet(const QString& currentCode, std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("languageSheet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 28, 0, 20);
    layout->setSpacing(0);
    for (const WelcomeLanguage& language : welcomeLanguages()) {
        auto* option = new LanguageOption(language, language.code == currentCode, this);
        // onChosen must hold a function, for an empty std::function throws when called. It is
        // copied into each row's connection along with the code.
        connect(option, &QAbstractButton::clicked, this, [onChosen, code = language.code] { onChosen(code); });
        layout->addWidget(option);
    }
}

void LanguagePickerSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The shape reaches 20 below the widget, so its lower rounded corners are cut off and the
    // panel ends square at the bottom.
    panel.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kTopRadius), kTopRadius, kTopRadius);
    painter.fillPath(panel, Qt::white);
    // The handle.
    QPainterPath handle;
    handle.addRoundedRect(QRectF(width() / 2.0 - 20, 10, 40, 5), 2.5, 2.5);
    painter.fillPath(handle, QColor(0xC7, 0xC7, 0xC7));
}
