#pragma once
// Helpers of the product-environment and encoding tests: environment
// variables set for one test and restored afterwards, and a temporary
// directory removed at the end.

#include "config/product/C_Product.h"
#include "config/product/InstallationLanguage.h"
#include "config/product/LocaleText.h"
#include "platform/FileSystem.h"

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace encenv_test {

// Sets and unsets environment variables in-process; every variable touched
// gets its old value back on destruction.
class ScopedEnv {
public:
    ~ScopedEnv()
    {
        for (const auto& [name, value] : m_saved) setEnv(name, value ? value->c_str() : nullptr);
    }
    void set(const std::string& name, const std::string& value)
    {
        save(name);
        setEnv(name, value.c_str());
    }
    void unset(const std::string& name)
    {
        save(name);
        setEnv(name, nullptr);
    }

private:
    void save(const std::string& name)
    {
        if (m_saved.count(name)) return;
        const char* value = getEnv(name);
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// The variables that decide the product environment, all unset; the caches
// and the current product forgotten before and after.
class CleanProductState {
public:
    CleanProductState()
    {
        for (const char* name : {"KVCPPBIN", "KVCBIN", "KVCPPTEMPFILES", "KVCPPOUTPATH", "KVCPPRCPATH", "TMP",
                                 "TMPDIR", "LANG", "NO_LANG_CACHE", "HOME"})
            env.unset(name);
        reset();
    }
    ~CleanProductState() { reset(); }
    static void reset()
    {
        resetCurrentProduct();
        resetInstallationLanguageCache();
        resetLocaleTextCodec();
    }
    ScopedEnv env;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string readAll(std::FILE* file)
{
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

} // namespace encenv_test
