#pragma once

#include "data/certificate.h"

#include <QString>

#include <optional>

class CertificateCard;

// The text shown when the picture could not be written.
inline constexpr auto certificatePngFailed = "Couldn't write the PNG — the text one is in certificates.txt.";

// Writes `card` as it is drawn, at 360 × 360 pixels, to
// <folder>/certificates/<day slug>.png, replacing that day's picture. The
// file appears whole or not at all. Answers the file's full path, or
// nothing when the card is gone or anything fails (which is logged).
std::optional<QString> saveCertificatePng(const CertificateCard* card, const QString& folder,
                                          const Certificate& certificate);
