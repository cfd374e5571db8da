/*
 * Makes a uniquely named temporary folder and removes its whole tree on destruction. It also sets
 * an environment variable for a scope, then restores the old value or unsets it.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's in place, so
    // pattern ends up holding the created path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/morquil-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("can't create a temporary folder from " + pattern);
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string &name) const
{
    return path_ + "/" + name;
}

ScopedEnv::ScopedEnv(const char *name, const std::string &value) : name_(name)
{
    // A variable that was set, even to "", is restored rather than unset.
    if (const char *old = std::getenv(name)) {
        hadValue_ = true;
        oldValue_ = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (hadValue_)
        setenv(name_.c_str(), oldValue_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}
