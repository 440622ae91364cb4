#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMimeData;

// A plan block on its way through a drag: only its id travels, under a type of
// the program's own, so drops from other programs are never taken for blocks.
inline constexpr char planBlockMimeType[] = "application/x-quorvel-plan-block";

std::unique_ptr<QMimeData> blockMimeData(const QString& blockId);
std::optional<QString> blockIdOf(const QMimeData* data);
