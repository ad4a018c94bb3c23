/*
 * Builds the day and night themes from a seed colour and turns a theme into what Qt draws with.
 * day() and night() start from themeOf(), which derives the colour scheme, then set the page and
 * app bar values by hand. apply() installs the result on the application in three parts: palette,
 * font and style sheet. The style sheet governs the widgets it names, and the palette supplies
 * colours for the rest. Drop-down arrows are the one part that touches the disk, as small pictures
 * drawn on demand.
 */
#include "app/config/app_themes.h"

#include "platform/private_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kFontFamily = QStringLiteral("Poppins");

// Alpha is written as a whole number out of 255, not as a fraction, so alpha 97 ends the text with
// "97)". The result holds no percent sign, so a later arg() call finds no stray placeholder in it.
QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Sets the alpha outright instead of scaling it, so a transparency the colour already had is lost.
// Working on a copy leaves the scheme's colour as it was.
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A drop-down's arrow in colour, as a picture the style sheet can name: a style sheet takes
// pictures only from files or resources, so each colour is drawn once into the application's
// cache folder (at twice its size, for dense screens), written whole or not at all. Empty when it
// cannot be written: the box then shows no arrow.
QString dropDownArrowFile(const QColor& colour)
{
    // Failures are remembered too, as an empty name: after a failed write the colour is not tried
    // again until the program restarts.
    static QHash<QRgb, QString> drawn;
    const auto known = drawn.constFind(colour.rgba());
    if (known != drawn.constEnd())
        return *known;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString folder = QDir(cache).filePath(QStringLiteral("theme"));
    // The name is the colour's ARGB value in eight hexadecimal digits: opaque black gives
    // "arrow-ff000000.png", and a faded shade of the same colour gets a file of its own.
    const QString file = QDir(folder).filePath(QStringLiteral("arrow-%1.png").arg(colour.rgba(), 8, 16, QLatin1Char('0')));
    // A file left by an earlier run is used as it stands, so a change to the drawing below shows
    // only under a new file name or once the folder is emptied.
    bool ready = QFileInfo::exists(file);
    // The cache folder is made first, since the theme folder lies inside it.
    if (!ready && platform::makePrivateFolder(cache) && platform::makePrivateFolder(folder)) {
        QImage arrow(24, 24, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before drawing.
        arrow.fill(Qt::transparent);
        QPainter painter(&arrow);
        painter.setRenderHint(QPainter::Antialiasing);
        // A width of 3 here shows as 1.5, because the style sheet displays the 24-pixel picture at
        // 12.
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath chevron;
        chevron.moveTo(5, 9);
        chevron.lineTo(12, 16);
        chevron.lineTo(19, 9);
        painter.drawPath(chevron);
        // The painter must let go of the image before it is saved.
        painter.end();
        QSaveFile out(file);
        // Each step runs only if the one before succeeded. Without commit(), QSaveFile discards
        // what was written and nothing appears under the final name.
        ready = out.open(QIODevice::WriteOnly) && arrow.save(&out, "PNG") && out.commit();
    }
    drawn.insert(colour.rgba(), ready ? file : QString());
    return drawn.value(colour.rgba());
}

// Fills only what both modes share; the page and app bar values are left for the caller to set.
AppTheme themeOf(const QColor& seed, ColorScheme::Brightness brightness)
{
    AppTheme theme;
    theme.colorScheme = ColorScheme::fromSeed(seed, brightness);
    theme.fontFamily = kFontFamily;
    return theme;
}

} // namespace

namespace AppThemes {

// Page and app bar share one background, so the bar shows no edge against the page.
AppTheme day(const QColor& seed)
{
    AppTheme theme = themeOf(seed, ColorScheme::Brightness::light);
    theme.pageBackground = QColor::fromRgba(0xFFF3F3F9);
    theme.appBarBackground = QColor::fromRgba(0xFFF3F3F9);
    theme.appBarForeground = QColor::fromRgba(0xFF1A1D21);
    theme.appBarIcon = QColor::fromRgba(0xFF1A1D21);
    theme.appBarTitleSize = 20;
    theme.appBarTitleWeight = 600;
    return theme;
}

// The night message takes the background of the day page and the day message that of the night
// page, so a message stands out from the page behind it. No seed is involved.
MessageColors standardMessageColors(bool night)
{
    return night ? MessageColors{QColor::fromRgba(0xFFF3F3F9), Qt::black} : MessageColors{QColor::fromRgba(0xFF1A1D21), Qt::white};
}

AppTheme night(const QColor& seed)
{
    AppTheme theme = themeOf(seed, ColorScheme::Brightness::dark);
    theme.pageBackground = QColor::fromRgba(0xFF1A1D21);
    // Slightly lighter than the page, so that at night the bar can be told from it.
    theme.appBarBackground = QColor::fromRgba(0xFF23272E);
    theme.appBarForeground = Qt::white;
    theme.appBarIcon = Qt::white;
    // The Material 3 large title.
    theme.appBarTitleSize = 22;
    theme.appBarTitleWeight = 400;
    return theme;
}

} // namespace AppThemes

QColor AppTheme::fieldBackground() const
{
    return isNight() ? colorScheme.surfaceContainerHigh : colorScheme.surfaceContainerLowest;
}

MessageColors AppTheme::messageColors(MessageKind kind) const
{
    // Green 800 and red 800: the lighter 500 shades hold white text at under 4.5:1.
    const QColor green = QColor::fromRgba(0xFF2E7D32);
    const QColor red = QColor::fromRgba(0xFFC62828);
    switch (kind) {
    case MessageKind::success:
        return {green, Qt::white};
    case MessageKind::failure:
        return {red, Qt::white};
    case MessageKind::banner:
        // The inverse-surface text is near white by day (green 900 under it) and dark at night
        // (green 300 under it).
        return {QColor::fromRgba(isNight() ? 0xFF81C784 : 0xFF1B5E20), colorScheme.onInverseSurface};
    // Leaves the switch for the shared colours below, which depend on the mode but not on the
    // seed.
    case MessageKind::standard:
        break;
    }
    return AppThemes::standardMessageColors(isNight());
}

// setColor() without a group fills the active, inactive and disabled groups alike, so the disabled
// shades must be set after the general ones or they would be overwritten.
QPalette AppTheme::palette() const
{
    const ColorScheme& s = colorScheme;
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    // The fields named in the style sheet are painted with fieldBackground() instead; this colour
    // serves views the sheet does not cover.
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, s.surfaceContainer);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.tertiary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::Light, s.surfaceContainerLowest);
    p.setColor(QPalette::Midlight, s.surfaceContainerLow);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Shadow, s.shadow);
    // Disabled content: on-surface at 38 %, as Material draws it.
    const QColor disabled = withAlpha(s.onSurface, 97);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    // 31 of 255 is about 12 %, fainter than the disabled text so that the label still shows on the
    // button.
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(s.onSurface, 31));
    return p;
}

QFont AppTheme::font() const
{
    // Starting from the font in force keeps its size and weight; applying themes repeatedly
    // changes only the family.
    QFont font = QApplication::font();
    // Qt falls back to the system's default family when Poppins is not installed.
    font.setFamilies({fontFamily});
    return font;
}

// The selectors rely on the object names "page", "appBar" and "appBarTitle" and on the dynamic
// properties "card" and "link"; Qt evaluates a property when it polishes the widget, so one
// changed later needs a new polish. On focus a field's border grows from 1 to 2 px and its side
// padding shrinks from 11 to 10, so the text stays 12 px from the edge.
QString AppTheme::styleSheet() const
{
    const ColorScheme& s = colorScheme;
    // Each arg() call fills the lowest placeholders still open: the four colours take %1 to %4,
    // the size %5, the weight %6 and the last call %7 to %10. A new placeholder must fit that
    // order, or the values after it shift.
    const QString base =
        QStringLiteral(
            "QWidget#page { background-color: %1; }\n"
            "QWidget#appBar { background-color: %2; color: %3; border: none; }\n"
            "QWidget#appBar QLabel, QWidget#appBar QToolButton { color: %4; background: transparent; }\n"
            "QLabel#appBarTitle { color: %3; font-size: %5px; font-weight: %6; }\n"
            "QFrame[card=\"true\"] { background-color: %7; border: 1px solid %10; border-radius: 16px; }\n"
            "QToolTip { background-color: %8; color: %9; border: none; padding: 4px; }\n")
            .arg(css(pageBackground), css(appBarBackground), css(appBarForeground), css(appBarIcon))
            .arg(appBarTitleSize)
            .arg(appBarTitleWeight)
            .arg(css(s.surfaceContainerLow), css(s.inverseSurface), css(s.onInverseSurface), css(s.outlineVariant));

    // Text fields: a visible border in both themes, the brand's primary when typing.
    const QString fields =
        QStringLiteral(
            "QLineEdit, QComboBox, QAbstractSpinBox, QDateTimeEdit, QTextEdit, QPlainTextEdit {"
            " background-color: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 0 11px;"
            " selection-background-color: %4; selection-color: %5; }\n"
            "QTextEdit, QPlainTextEdit { padding: 6px 11px; }\n"
            "QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus, QTextEdit:focus, QPlainTextEdit:focus {"
            " border: 2px solid %4; padding: 0 10px; }\n"
            "QTextEdit:focus, QPlainTextEdit:focus { padding: 5px 10px; }\n"
            "QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled { color: %6; border-color: %7; }\n"
            "QComboBox::drop-down { border: none; width: 30px; }\n"
            // The list opens as a plain list under the box (not the style's menu, which takes the
            // palette's highlight), its rows in the field's colours.
            "QComboBox { combobox-popup: 0; }\n"
            "QComboBox QAbstractItemView { background-color: %1; color: %2; border: 1px solid %7;"
            " selection-background-color: %8; selection-color: %2; outline: none; }\n"
            "QComboBox QAbstractItemView::item { min-height: 30px; padding: 0 8px; }\n"
            "QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover {"
            " background-color: %8; color: %2; }\n")
            .arg(css(fieldBackground()), css(s.onSurface), css(fieldBorder()), css(s.primary), css(s.onPrimary))
            .arg(css(withAlpha(s.onSurface, 97)), css(s.outlineVariant), css(s.secondaryContainer));

    // A styled drop-down loses the style's arrow: a chevron in the theme's colours.
    const QString arrow = dropDownArrowFile(s.onSurfaceVariant);
    // The same shade as the text of a disabled field, so arrow and text fade together.
    const QString dimmedArrow = dropDownArrowFile(withAlpha(s.onSurface, 97));
    // Both paths go in through one arg() call, so a "%2" inside a folder name is not mistaken for
    // a placeholder.
    const QString arrows = arrow.isEmpty() ? QString()
                                           : QStringLiteral("QComboBox::down-arrow { image: url(\"%1\"); width: 12px; height: 12px; }\n"
                                                            "QComboBox::down-arrow:disabled { image: url(\"%2\"); }\n")
                                                 .arg(arrow, dimmedArrow);

    // Buttons: a ring of the theme's text colour around the one with the keyboard focus, drawn
    // on a border that is always there (transparent at rest) so that nothing moves.
    const QString buttons =
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: 2px solid transparent; border-radius: 10px;"
            " padding: 6px 16px; outline: none; }\n"
            "QPushButton:hover { background-color: %3; }\n"
            "QPushButton:pressed { background-color: %4; }\n"
            "QPushButton:flat, QPushButton[link=\"true\"] { background-color: transparent; }\n"
            "QPushButton:flat:hover, QPushButton[link=\"true\"]:hover { background-color: %5; }\n"
            "QPushButton[link=\"true\"] { color: %6; font-weight: 600; padding: 2px 6px; }\n"
            "QPushButton:disabled { color: %7; }\n"
            "QToolButton { background-color: transparent; border: 2px solid transparent; border-radius: 8px;"
            " padding: 2px; outline: none; }\n"
            "QToolButton:hover { background-color: %5; }\n"
            "QPushButton:focus, QToolButton:focus { border-color: %8; }\n")
            .arg(css(s.surfaceContainerHigh), css(s.onSurface), css(s.surfaceContainerHighest),
                 css(s.outlineVariant), css(withAlpha(s.onSurface, 20)), css(s.primary))
            .arg(css(withAlpha(s.onSurface, 97)), css(focusRing()));

    // Scroll bars: a slim rounded handle on no track.
    const QString scrollBars =
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
            "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
            "QScrollBar::handle { background-color: %1; border-radius: 3px; }\n"
            "QScrollBar::handle:hover { background-color: %2; }\n"
            "QScrollBar::handle:vertical { min-height: 32px; }\n"
            "QScrollBar::handle:horizontal { min-width: 32px; }\n"
            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }\n"
            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
            .arg(css(withAlpha(s.onSurfaceVariant, 110)), css(withAlpha(s.onSurfaceVariant, 190)));

    // Between equally specific rules the later one wins, so the order inside the blocks matters:
    // the disabled text colour follows the link colour and dims a disabled link, and the text
    // areas' focus padding follows the general one.
    return base + fields + arrows + buttons + scrollBars;
}

// Replaces the application's whole style sheet, so a change of theme leaves no rule of the old one
// behind.
void AppTheme::apply(QApplication& application) const
{
    application.setPalette(palette());
    application.setFont(font());
    application.setStyleSheet(styleSheet());
}
