#pragma once
// The one form of a path's separators inside the run: '/'. Paths that come
// from the analyser's files or the options may be written with '\'.

#include <QString>

// Replaces every '\' of `path` by '/' and returns `path`. Never fails.
QString& useForwardSlashes(QString& path);
