#pragma once

#include <QString>

#include <optional>

// A country code becomes the first label of the backend's host name ("tg" in
// https://tg.<domain>/api/...), so only two ASCII letters are ever accepted, whatever their source
// (geolocation reply, countries service, stored preference).
namespace CountryCode {

// The country whose host serves when no usable code is known.
inline constexpr const char* fallback = "tg";

// The code in lower case when it is exactly two ASCII letters; none otherwise.
std::optional<QString> validated(const QString& code);
// The code in lower case, or the fallback when it is not two letters.
QString orFallback(const QString& code);

} // namespace CountryCode
