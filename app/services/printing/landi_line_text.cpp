/*
 * Turns receipt lines and column rows into the JSON sent to the terminal, into readable text and
 * into hash values. The JSON side rests on toMap(): toJson() dumps its result, and a row of
 * columns travels nested inside its line. Kinds and alignments pass through the two code
 * functions, which the hashes use as well. textOf() and feedOf() start from of(), so a field they
 * leave alone keeps the struct's default.
 */
#include "app/services/printing/landi_line_text.h"

QString lineTextTypeCode(LineTextType type)
{
    return enumName(type); // "text", "lineBreak", "drawLine"
}

// The code is the enum's own numeric value, so renumbering the enum changes what the terminal
// receives.
int lineTextAlignCode(LineTextAlign align)
{
    return int(align); // left 0, center 1, right 2
}

rec::Json TextColumn::toMap() const
{
    // Alignments go out as numbers in column order: left, right, right becomes [0, 2, 2].
    rec::Json aligned = rec::Json::array();
    for (LineTextAlign align : aligns)
        aligned.push_back(lineTextAlignCode(align));
    rec::Json m = rec::Json::object();
    m["weights"] = rec::json(weights);
    m["aligns"] = aligned;
    m["texts"] = rec::json(texts);
    return m;
}

QString TextColumn::toJson() const
{
    return rec::dump(toMap());
}

QString TextColumn::toString() const
{
    QStringList alignNames;
    for (LineTextAlign align : aligns)
        alignNames << enumText(align);
    return rec::TextForm("TextColumn").field("weights", weights).field("aligns", alignNames).field("texts", texts).str();
}

size_t TextColumn::hashCode() const
{
    std::vector<int> alignCodes;
    for (LineTextAlign align : aligns)
        alignCodes.push_back(lineTextAlignCode(align));
    return rec::hashAll(weights, alignCodes, texts);
}

rec::Json LandiLineText::toMap() const
{
    rec::Json m = rec::Json::object();
    m["type"] = rec::json(lineTextTypeCode(type));
    m["content"] = rec::json(content);
    m["fontsize"] = rec::json(fontsize);
    m["align"] = lineTextAlignCode(align);
    m["fontScale"] = rec::json(fontScale);
    m["lineBreak"] = rec::json(lineBreak);
    m["position"] = nullptr;
    m["width"] = nullptr;
    m["barCodeHeight"] = nullptr;
    m["isBold"] = rec::json(isBold);
    m["textColumn"] = rec::json(textColumn);
    return m;
}

QString LandiLineText::toJson() const
{
    return rec::dump(toMap());
}

QString LandiLineText::toString() const
{
    // The line has no members for position, width and barCodeHeight, so one empty optional stands
    // in for all three.
    const std::optional<QString> absent;
    return rec::TextForm("LineText")
        .field("type", enumText(type))
        .field("content", content)
        .field("fontsize", fontsize)
        .field("align", enumText(align))
        .field("fontScale", fontScale)
        .field("lineBreak", lineBreak)
        .field("position", absent)
        .field("width", absent)
        .field("barCodeHeight", absent)
        .field("isBold", isBold)
        .field("textColumn", textColumn)
        .str();
}

// fontScale takes no part in the hash although operator== compares it; equal lines still hash
// alike, which is what hashing requires.
size_t LandiLineText::hashCode() const
{
    return rec::hashAll(lineTextTypeCode(type), content, fontsize, lineTextAlignCode(align), lineBreak, isBold, textColumn);
}

LandiLineText LandiLineText::textOf(const QString& content, int size, LineTextAlign align, bool bold)
{
    LandiLineText line = of(LineTextType::text);
    line.content = content;
    line.fontsize = size;
    line.align = align;
    line.isBold = bold;
    return line;
}

LandiLineText LandiLineText::feedOf(int count)
{
    LandiLineText line = of(LineTextType::lineBreak);
    line.lineBreak = count;
    return line;
}
