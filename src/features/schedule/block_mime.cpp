/*
 * Packs a block's id as UTF-8 under the program's own type and reads it back, giving nothing for
 * null data, a foreign type or an empty id.
 */
#include "features/schedule/block_mime.h"

#include <QMimeData>

std::unique_ptr<QMimeData> blockMimeData(const QString& blockId)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QLatin1String(planBlockMimeType), blockId.toUtf8());
    return data;
}

std::optional<QString> blockIdOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(QLatin1String(planBlockMimeType)))
        return std::nullopt;
    const QString id = QString::fromUtf8(data->data(QLatin1String(planBlockMimeType)));
    if (id.isEmpty())
        return std::nullopt;
    return id;
}
