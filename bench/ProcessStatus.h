#pragma once

#include <fstream>
#include <string>

namespace korvel {

// A field of /proc/<process>/status ("VmRSS:", "VmHWM:"), in MB.
inline double statusMegabytes(const char* field, const std::string& process = "self")
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024;
    return 0;
}

} // namespace korvel
