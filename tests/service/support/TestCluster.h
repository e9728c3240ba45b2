#pragma once
// A PostgreSQL cluster of one test's own (scripts/test-postgres.sh), for
// tests that stop and start the server under a running service.
#include <string>

class TTestCluster {
public:
    TTestCluster(); // fails with std::runtime_error carrying the script's output
    ~TTestCluster();
    TTestCluster(const TTestCluster&) = delete;
    TTestCluster& operator=(const TTestCluster&) = delete;

    const std::string& Uri() const { return FUri; } // of its "postgres" database
    void Pause();                                   // stops the server
    void Resume();                                  // starts it again

private:
    std::string FDir, FUri;
};
