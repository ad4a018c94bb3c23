#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

// A text holds a character that the printer's code table cannot show. The message names the
// character's code point and the table, never the whole text.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A single-byte character code table of a ticket printer: which byte prints which character.
// Bytes 0x00 to 0x7F are ASCII in every table.
class CodeTable {
public:
    static const CodeTable& cp437();
    static const CodeTable& cp850();
    static const CodeTable& cp1252();
    // ISO 8859-1: every character up to U+00FF is its own byte.
    static const CodeTable& latin1();
    // "CP437", "CP850" or "CP1252", compared after trimming and upper-casing; nothing otherwise.
    static const CodeTable* byName(const QString& name);

    const QString& name() const { return m_name; }
    // The byte that prints `ch` in this table, if the table has it.
    std::optional<uchar> byteFor(char16_t ch) const;
    // Every character as its byte; throws EncodingError at the first one the table lacks.
    QByteArray encodeStrict(const QString& text) const;
    // Every character as its byte; '?' for a character the table lacks.
    QByteArray encodeOrMark(const QString& text) const;

private:
    CodeTable(QString name, const std::array<char16_t, 128>& upperHalf);

    QString m_name;
    // Indexed by code point, up to the highest character any table holds; 0 = not in the
    // table (byte 0 is ASCII NUL, looked up directly).
    std::vector<uchar> m_bytes;
};
