/*
 * Normalises a path's separators in place, turning each backslash into '/'.
 */
#include "driver/text/ForwardSlashes.h"

QString& useForwardSlashes(QString& path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}
