/*
 * Reads block by block until fread returns nothing instead of asking for the size first, because
 * /proc entries report a size of zero.
 */
#include "file_text.h"

#include <cstdio>
#include <memory>

std::string fileText(const std::string& path)
{
    std::string text;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return text;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get()))
        text.append(buffer, n);
    return text;
}
