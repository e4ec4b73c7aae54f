/*
 * Maps encoding kinds to Qt codecs through a table filled on first use, and checks, with a
 * per-process cache, that the Japanese and UTF-8 codecs exist.
 */
#include "encoding/QtCodecTable.h"

#include "platform/FileSystem.h"

#include <QTextCodec>

#include <array>

namespace {
struct PluginCheck {
    bool recompute = true;
    bool result = true;
};

PluginCheck& pluginCheck()
{
    static PluginCheck check;
    return check;
}
} // namespace

QTextCodec* codecOfKind(EncodingKind kind)
{
    static const std::array<QTextCodec*, 8> table = {
        nullptr,
        nullptr,
        QTextCodec::codecForName("EUC-JP"),
        QTextCodec::codecForName("Shift_JIS"),
        nullptr,
        nullptr,
        nullptr,
        QTextCodec::codecForName("UTF-8"),
    };
    // The kind's integer value indexes the table; values out of range give null rather than a read
    // past its end.
    const int index = static_cast<int>(kind);
    return (index >= 0 && index < static_cast<int>(table.size())) ? table[index] : nullptr;
}

bool loadCodecPlugins(bool /*skipQtPluginsPath*/)
{
    PluginCheck& check = pluginCheck();
    if (!check.recompute) return check.result;
    // The cached answer is kept only while NO_LANG_CACHE is unset; setEnv runs only on calls that
    // compute the answer again.
    check.recompute = getEnv("NO_LANG_CACHE") != nullptr;
    check.result = QTextCodec::codecForName("EUC-JP") != nullptr && QTextCodec::codecForName("Shift_JIS") != nullptr
        && QTextCodec::codecForName("UTF-8") != nullptr;
    setEnv("UNICODEMAP_JP", "open-ms");
    return check.result;
}
