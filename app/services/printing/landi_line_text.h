#pragma once

#include "app/data/models/record.h"
#include "app/utils/enums.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The lines a handheld terminal's built-in printer prints, as its native printing software takes
// them: each kind and alignment travels as its code, not its name.
QString lineTextTypeCode(LineTextType type);
int lineTextAlignCode(LineTextAlign align);

// One line split into weighted columns.
struct TextColumn {
    std::vector<int> weights;          // relative width of each column
    std::vector<LineTextAlign> aligns; // one per column
    QStringList texts;                 // one per column

    rec::Json toMap() const;
    QString toJson() const;
    QString toString() const;
    size_t hashCode() const;
    bool operator==(const TextColumn&) const = default;
};

// One printed line: a text line (or, with textColumn, a row of columns), blank lines to feed,
// or a drawn separator.
struct LandiLineText {
    LineTextType type = LineTextType::text;
    std::optional<QString> content;
    int fontsize = 14;
    LineTextAlign align = LineTextAlign::left;
    double fontScale = 1.0; // never anything else
    int lineBreak = 1;      // for a lineBreak line: how many blank lines
    bool isBold = false;
    std::optional<TextColumn> textColumn;

    // A line of this kind with every other field at its default; set the fields that differ.
    static LandiLineText of(LineTextType type) { return LandiLineText{type}; }
    // A text line of that size; a lineBreak line advancing count lines.
    static LandiLineText textOf(const QString& content, int size, LineTextAlign align = LineTextAlign::left, bool bold = false);
    static LandiLineText feedOf(int count = 1);

    // Keys in the order the native side documents them; position, width and barCodeHeight are
    // never set and travel as null.
    rec::Json toMap() const;
    QString toJson() const;
    QString toString() const;
    size_t hashCode() const;
    bool operator==(const LandiLineText&) const = default;
};
