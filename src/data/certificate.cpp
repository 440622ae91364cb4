/*
 * Names a certificate's day through daySlug, the call dayKey also uses.
 */
#include "data/certificate.h"

#include "data/journal.h"

QString Certificate::slug() const
{
    return daySlug(date);
}
