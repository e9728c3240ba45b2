#include "TestCluster.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>

namespace {

// Runs the cluster script; its output, or an error with it.
std::string Script(const std::string& arguments) {
    std::string command =
        "bash '" QB_SOURCE_DIR "/scripts/test-postgres.sh' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = ::pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("test-postgres.sh " + arguments + " failed:\n" + output);
    return output;
}

} // namespace

TTestCluster::TTestCluster() {
    std::string output = Script("start");
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    FDir = output.substr(output.rfind('\n') == std::string::npos ? 0 : output.rfind('\n') + 1);
    std::ifstream uri(FDir + "/uri");
    if (!std::getline(uri, FUri))
        throw std::runtime_error("no test cluster in " + FDir + ":\n" + output);
}

TTestCluster::~TTestCluster() {
    try {
        Script("stop '" + FDir + "'");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void TTestCluster::Pause() {
    Script("pause '" + FDir + "'");
}

void TTestCluster::Resume() {
    Script("resume '" + FDir + "'");
}
