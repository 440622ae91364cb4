#pragma once

#include <string>

// The whole content of a file (or of a /proc entry); empty when it cannot be read.
std::string fileText(const std::string& path);
